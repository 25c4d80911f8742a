#include "field/column_levels.h"

#include "field/field.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Error bound of the estimate, which justifies LevelMargin.
//
// Let S be the true sum of 1e6 / s over the three sources, u = 2^-53 and w = 2^-64 the unit
// roundoffs of double and of the 64-bit significand.
// - FieldLevel: the root is rounded twice, d = sqrt(s)(1 + a) with |a| <= u + w + uw; d·d adds
//   a factor (1 + b), the quotient (1 + c), both |.| <= w, and its rounding to double (1 + g),
//   |g| <= u. So each contribution is (1e6 / s)(1 + e) with |e| <= 3u + 4w + O(u²) < 3.01u.
//   Each of the two additions rounds twice, (1 + h) with |h| <= u + w; all terms are positive,
//   so the sum is S(1 + E) with |E| < 5.1u.
// - The estimate, the sum of 1e6 / s in double: each s is exact below 2^53 and within a factor
//   (1 + 2u) beyond; the quotient rounds once and the two additions once each, so it is
//   S(1 + E') with |E'| < 5.1u.
// So estimate and FieldLevel differ by less than 10.2u·S < 1.2e-15·S. Only sums below 255 are
// at stake (above, both give 255), where that is below 3.1e-13. Away from a boundary k + 0.5 by
// LevelMargin, far more than that, both round to the same level. (The vector loop compares
// squared offsets with a squared threshold, which moves the margin by some 1e-16 only.)
// A source's own pixel (s = 0) gives an infinite estimate and level 255, as FieldLevel's 1e30
// does.
const double LevelMargin = 0x1p-32; // about 2.3e-10

// Error bound of a run's bounds, which justifies RunSlack.
//
// Over the pixels y0..y1 of a column, each source's s is smallest at the pixel nearest to it
// and largest at the end farthest from it, and 1e6 / s falls as s grows; so the true sum S of
// every pixel of the run lies between Slo, the sum of the contributions at the farthest pixels,
// and Shi, the sum at the nearest ones. Computed in double like the estimate above, they come
// out as lo = Slo(1 + E) and hi = Shi(1 + E'), |E|, |E'| < 5.1u. FieldLevel's sum is S(1 + F),
// |F| < 5.1u. So every pixel's sum lies in [lo(1 - 10.3u), hi(1 + 10.3u)]; widening lo and hi by
// RunSlack = 16u, one rounded product each, covers that with room to spare. If no k + 0.5 lies
// in the widened interval, FieldLevel rounds every pixel's sum to the same level; if its lower
// end is above 254.5, every level is 255. An infinite hi (a source's own pixel in the run) never
// settles a run below 255.
const double RunSlack = 0x1p-49;

namespace {

// Above any sum that matters; keeps infinite sums (a source's own pixel) finite.
constexpr double SumCeiling = 300.0;

// Adding and subtracting this rounds a double in [0, 2^51) to an integer, ties to even.
constexpr double RoundingShift = 0x1.8p52;

// Pixels whose estimates are checked together: if any of them lies near a boundary, the whole
// group is gone over again one pixel at a time.
constexpr int32_t Group = 64;

// The column's sources as the estimate uses them: squared x distances and y positions.
struct ColumnSources
{
    double dx2[FieldSources];
    double sy[FieldSources];
};

// The estimated level of pixel y of the column, or -1 where it lies within margin of a boundary.
inline int EstimatedLevel(const ColumnSources &sources, double y, double margin)
{
    double sum = 0.0;
    for (int k = 0; k < FieldSources; ++k) {
        const double dy = y - sources.sy[k];
        sum += 1e6 / (sources.dx2[k] + dy * dy);
    }
    const double bounded = sum < SumCeiling ? sum : SumCeiling;
    const double rounded = (bounded + RoundingShift) - RoundingShift;
    if (bounded < 255.0 && 0.5 - std::abs(bounded - rounded) < margin)
        return -1;
    return static_cast<int>(std::min(rounded, 255.0));
}

// The level of every pixel of column x from y0 to y1 (whole numbers, y0 <= y1) when the run
// settles them all at once (see RunSlack), else -1.
inline int RunLevel(const ColumnSources &sources, double y0, double y1, double slack)
{
    double lo = 0.0;
    double hi = 0.0;
    for (int k = 0; k < FieldSources; ++k) {
        const double sy = sources.sy[k];
        const double nearest = std::clamp(sy, y0, y1) - sy;
        const double farthest = (sy - y0 > y1 - sy ? y0 : y1) - sy;
        lo += 1e6 / (sources.dx2[k] + farthest * farthest);
        hi += 1e6 / (sources.dx2[k] + nearest * nearest);
    }
    lo *= 1.0 - slack;
    hi *= 1.0 + slack;
    if (lo > 254.5)
        return 255;
    // The nearest k + 0.5 above lo; lo itself on (or rounded onto) a half settles nothing.
    const double level = std::floor(lo + 0.5);
    if (level == lo + 0.5 || hi >= level + 0.5)
        return -1;
    return static_cast<int>(level);
}

// Vectors of a kernel's native width: two doubles for SSE2, four for AVX2, eight for AVX-512.
template <int LaneCount, typename DoublesType, typename IntsType, typename BytesType>
struct VectorTypes
{
    static constexpr int Lanes = LaneCount;
    using Doubles = DoublesType;
    using Ints = IntsType;
    using Bytes = BytesType;
};

#define FIELDMAP_VECTOR_TYPES(lanes)                                                               \
    VectorTypes<lanes, double __attribute__((vector_size(lanes * sizeof(double)))),                \
        int32_t __attribute__((vector_size(lanes * sizeof(int32_t)))),                             \
        uint8_t __attribute__((vector_size(lanes)))>

using Sse2Vectors = FIELDMAP_VECTOR_TYPES(2);
using Avx2Vectors = FIELDMAP_VECTOR_TYPES(4);
using Avx512Vectors = FIELDMAP_VECTOR_TYPES(8);
#undef FIELDMAP_VECTOR_TYPES

// A vector of levels, whole numbers 0 to 255, as bytes.
template <typename V>
[[gnu::always_inline]] inline typename V::Bytes LevelBytes(typename V::Doubles level)
{
#if defined(__wasm_simd128__)
    // Emscripten converts doubles to integers one lane at a time. A level is the low byte of the
    // significand of level + 2^52, exactly: an addition and a shuffle of bytes instead, which
    // takes a quarter off a press under Node.js and less in the browsers (docs/performance.md).
    static_assert(V::Lanes == 2);
    using Raw = uint8_t __attribute__((vector_size(16)));
    const Raw raw = reinterpret_cast<Raw>(level + 0x1p52);
    return __builtin_shufflevector(raw, raw, 0, 8);
#else
    return __builtin_convertvector(
        __builtin_convertvector(level, typename V::Ints), typename V::Bytes);
#endif
}

// The levels of count pixels of column x from y0 on. The vector loop estimates them all and
// keeps the largest squared distance of an estimate from its rounded value; a group in which
// that comes within margin of 0.5 is gone over again by EstimatedLevel and FieldLevel.
template <typename V>
[[gnu::always_inline]] inline void Levels(
    double margin, double slack, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    using Doubles = typename V::Doubles;
    constexpr int Lanes = V::Lanes;
    static_assert(FieldSources == 3 && Group % Lanes == 0);

    ColumnSources sources;
    for (int k = 0; k < FieldSources; ++k) {
        const double dx = static_cast<double>(x) - SourceX[k + 1];
        sources.dx2[k] = dx * dx;
        sources.sy[k] = SourceY[k + 1];
    }
    const Doubles dx20 = Doubles {} + sources.dx2[0];
    const Doubles dx21 = Doubles {} + sources.dx2[1];
    const Doubles dx22 = Doubles {} + sources.dx2[2];
    const Doubles sy0 = Doubles {} + sources.sy[0];
    const Doubles sy1 = Doubles {} + sources.sy[1];
    const Doubles sy2 = Doubles {} + sources.sy[2];
    // Squared offsets from the rounded value above this lie within margin of a half.
    const double nearHalf = (0.5 - margin) * (0.5 - margin);

    // The pixels' y, a vector at a time: whole numbers, so the additions are exact.
    Doubles y {};
    for (int j = 0; j < Lanes; ++j)
        y[j] = static_cast<double>(y0) + j;

    for (int32_t group = 0; group < count; group += Group, y += Group) {
        const int32_t groupEnd = std::min(count, group + Group);
        const double first = static_cast<double>(y0) + group;
        if (const int level = RunLevel(sources, first, first + (groupEnd - group - 1), slack);
            level >= 0) {
            std::memset(levels + group, level, static_cast<size_t>(groupEnd - group));
            continue;
        }
        Doubles yi = y;
        Doubles farthest {};
        for (int32_t i = group; i < groupEnd; i += Lanes, yi += Lanes) {
            const Doubles dy0 = yi - sy0;
            const Doubles dy1 = yi - sy1;
            const Doubles dy2 = yi - sy2;
            const Doubles s0 = dx20 + dy0 * dy0;
            const Doubles s1 = dx21 + dy1 * dy1;
            const Doubles s2 = dx22 + dy2 * dy2;
            const Doubles sum = 1e6 / s0 + 1e6 / s1 + 1e6 / s2;
            const Doubles bounded = sum < SumCeiling ? sum : SumCeiling;
            const Doubles rounded = (bounded + RoundingShift) - RoundingShift;
            const Doubles level = rounded < 255.0 ? rounded : 255.0;
            const Doubles offset = bounded - rounded;
            const Doubles squared = offset * offset;
            farthest = squared > farthest ? squared : farthest;

            const typename V::Bytes bytes = LevelBytes<V>(level);
            if (groupEnd - i >= Lanes) [[likely]] {
                std::memcpy(levels + i, &bytes, Lanes);
            } else {
                // Lanes past the end estimate pixels beyond the part: their levels are
                // dropped, and at worst they make the group be gone over again.
                std::memcpy(levels + i, &bytes, static_cast<size_t>(groupEnd - i));
            }
        }

        double largest = 0.0;
        for (int j = 0; j < Lanes; ++j)
            largest = std::max(largest, farthest[j]);
        if (largest > nearHalf) [[unlikely]] {
            for (int32_t i = group; i < groupEnd; ++i) {
                const int level = EstimatedLevel(sources, static_cast<double>(y0 + i), margin);
                levels[i] = static_cast<uint8_t>(level >= 0 ? level : FieldLevel(x, y0 + i));
            }
        }
    }
}

// The plain estimate alone, a division per source and no settling of the pixels near a
// boundary: not exact. It shows what the exact levels cost over the plainest vector loop.
template <typename V>
[[gnu::always_inline]] inline void PlainLevels(
    int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    using Doubles = typename V::Doubles;
    constexpr int Lanes = V::Lanes;
    Doubles dx2[FieldSources];
    Doubles sy[FieldSources];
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
        sum = sum < 255.0 ? sum : 255.0;
        const Doubles rounded = (sum + RoundingShift) - RoundingShift;
        const auto bytes = __builtin_convertvector(
            __builtin_convertvector(rounded, typename V::Ints), typename V::Bytes);
        if (count - i >= Lanes) [[likely]] {
            std::memcpy(levels + i, &bytes, Lanes);
        } else {
            for (int32_t j = 0; j < count - i; ++j)
                levels[i + j] = bytes[j];
        }
    }
}

void LevelsBaseline(
    double margin, double slack, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    Levels<Sse2Vectors>(margin, slack, x, y0, count, levels);
}

void PlainLevelsBaseline(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Sse2Vectors>(x, y0, count, levels);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void LevelsAvx2(
    double margin, double slack, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    Levels<Avx2Vectors>(margin, slack, x, y0, count, levels);
}

[[gnu::target("avx2")]] void PlainLevelsAvx2(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Avx2Vectors>(x, y0, count, levels);
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void LevelsAvx512(
    double margin, double slack, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    Levels<Avx512Vectors>(margin, slack, x, y0, count, levels);
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void PlainLevelsAvx512(
    int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    PlainLevels<Avx512Vectors>(x, y0, count, levels);
}
#endif

// The exact and the plain loop of each kernel.
struct KernelFunctions
{
    void (*exact)(
        double margin, double slack, int32_t x, int32_t y0, int32_t count, uint8_t *levels);
    void (*plain)(int32_t x, int32_t y0, int32_t count, uint8_t *levels);
};

KernelFunctions FunctionsOf(InstructionSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case InstructionSet::Avx512:
        return { LevelsAvx512, PlainLevelsAvx512 };
    case InstructionSet::Avx2:
        return { LevelsAvx2, PlainLevelsAvx2 };
#endif
    default:
        return { LevelsBaseline, PlainLevelsBaseline };
    }
}

const KernelFunctions &Best()
{
    static const KernelFunctions best = FunctionsOf(AvailableInstructionSets().back());
    return best;
}

} // namespace

void ColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    Best().exact(LevelMargin, RunSlack, x, y0, count, levels);
}

void ColumnLevelsWith(InstructionSet set, double margin, double slack, int32_t x, int32_t y0,
    int32_t count, uint8_t *levels)
{
    FunctionsOf(set).exact(margin, slack, x, y0, count, levels);
}

void PlainColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    Best().plain(x, y0, count, levels);
}
