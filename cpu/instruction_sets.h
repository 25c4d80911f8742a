#pragma once

#include <vector>

// The instruction sets that the vector kernels are built for, and which of them this processor
// runs.

// Slowest first; each includes the ones before it.
enum class InstructionSet {
    Baseline, // the compiler's baseline: SSE2 on x86-64, NEON on arm64, SIMD128 in WebAssembly
    Avx2,
    Avx512, // AVX-512 F, VL, BW and DQ
};

// The sets this processor runs, slowest first: Baseline, then on x86-64 whichever of the others
// it has.
const std::vector<InstructionSet> &AvailableInstructionSets();

// A short lower-case name: "baseline", "avx2", "avx512".
const char *InstructionSetName(InstructionSet set);
