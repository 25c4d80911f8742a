/*
 * Probes the processor on the first request and keeps the list, slowest set first, for later
 * callers.
 */
#include "cpu/instruction_sets.h"

namespace {

std::vector<InstructionSet> Detect()
{
    std::vector<InstructionSet> sets { InstructionSet::Baseline };
#if defined(__x86_64__)
    __builtin_cpu_init();
    // Leaving here keeps the list without gaps: Avx512 is not considered without AVX2.
    if (!__builtin_cpu_supports("avx2"))
        return sets;
    sets.push_back(InstructionSet::Avx2);
    // The AVX-512 kernels are compiled for all four extensions; lacking one, the list ends at
    // Avx2.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
        sets.push_back(InstructionSet::Avx512);
#endif
    return sets;
}

} // namespace

const std::vector<InstructionSet> &AvailableInstructionSets()
{
    static const std::vector<InstructionSet> sets = Detect();
    return sets;
}

const char *InstructionSetName(InstructionSet set)
{
    switch (set) {
    case InstructionSet::Avx2:
        return "avx2";
    case InstructionSet::Avx512:
        return "avx512";
    case InstructionSet::Baseline:
        break;
    }
    return "baseline";
}
