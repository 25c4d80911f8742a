/*
 * Computes the levels of a run of rows in one column, several rows at a time. One template holds
 * the whole loop; thin wrappers instantiate it for 2, 4 or 8 doubles, the wider two compiled for
 * their own instruction sets. The entry point picks a wrapper on its first call and goes through
 * that function pointer from then on.
 */
#include "bench/plain_levels.h"

#include "cpu/instruction_sets.h"
#include "field/field.h"

#include <cstring>

namespace {

// Adding and subtracting this rounds a double in [0, 2^51) to a whole number, ties to even.
constexpr double RoundingShift = 0x1.8p52;

// Vectors of doubles of each kernel's width, and the integers and bytes their lanes become.
// (GCC takes no vector_size that depends on a template parameter: one type each.)
struct Vectors16
{
    // Must match the element count of all three types, as the loop steps by it and copies that
    // many bytes: 16 / 8 doubles, 8 / 4 ints, 2 bytes.
    static constexpr int Lanes = 2;
    using Doubles = double __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(8)));
    using Bytes = uint8_t __attribute__((vector_size(2)));
};

struct Vectors32
{
    static constexpr int Lanes = 4;
    using Doubles = double __attribute__((vector_size(32)));
    using Ints = int32_t __attribute__((vector_size(16)));
    using Bytes = uint8_t __attribute__((vector_size(4)));
};

struct Vectors64
{
    static constexpr int Lanes = 8;
    using Doubles = double __attribute__((vector_size(64)));
    using Ints = int32_t __attribute__((vector_size(32)));
    using Bytes = uint8_t __attribute__((vector_size(8)));
};

// A division per source and no settling of the pixels near a boundary.
template <typename V>
[[gnu::always_inline]] inline void PlainLevels(
    int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    using Doubles = typename V::Doubles;
    constexpr int Lanes = V::Lanes;
    Doubles dx2[FieldSources];
    Doubles sy[FieldSources];
    // The source tables are read from index 1. The column's x is fixed, so each squared horizontal
    // distance is computed once and spread over the lanes.
    for (int k = 0; k < FieldSources; ++k) {
        const double dx = static_cast<double>(x) - SourceX[k + 1];
        dx2[k] = Doubles {} + dx * dx;
        sy[k] = Doubles {} + static_cast<double>(SourceY[k + 1]);
    }
    Doubles lane {};
    for (int j = 0; j < Lanes; ++j)
        lane[j] = j;
    for (int32_t i = 0; i < count; i += Lanes) {
        const Doubles y = lane + static_cast<double>(y0 + i);
        Doubles sum {};
        for (int k = 0; k < FieldSources; ++k) {
            const Doubles dy = y - sy[k];
            sum += 1e6 / (dx2[k] + dy * dy);
        }
        // On a source itself the divisor is 0 and the sum infinite, so the comparison fails and
        // the lane takes 255.
        sum = sum < 255.0 ? sum : 255.0;
        // Rounds before the integer conversion, which would truncate: 2.5 gives 2, 3.5 gives 4.
        const Doubles rounded = (sum + RoundingShift) - RoundingShift;
        const auto bytes = __builtin_convertvector(
            __builtin_convertvector(rounded, typename V::Ints), typename V::Bytes);
        // With 4 lanes and a count of 10, the last pass computes 4 rows but stores 2, so nothing
        // is written past the count.
        if (count - i >= Lanes) [[likely]] {
            std::memcpy(levels + i, &bytes, Lanes);
        } else {
            for (int32_t j = 0; j < count - i; ++j)
                levels[i + j] = bytes[j];
        }
    }
}

void PlainLevelsBaseline(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Vectors16>(x, y0, count, levels);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void PlainLevelsAvx2(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Vectors32>(x, y0, count, levels);
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void PlainLevelsAvx512(
    int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Vectors64>(x, y0, count, levels);
}
#endif

using PlainFunction = void (*)(int32_t x, int32_t y0, int32_t count, uint8_t *levels);

PlainFunction FunctionOf(InstructionSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case InstructionSet::Avx512:
        return PlainLevelsAvx512;
    case InstructionSet::Avx2:
        return PlainLevelsAvx2;
#endif
    default:
        return PlainLevelsBaseline;
    }
}

} // namespace

void PlainColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    static const PlainFunction best = FunctionOf(AvailableInstructionSets().back());
    best(x, y0, count, levels);
}
