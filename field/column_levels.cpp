#include "field/column_levels.h"

#include "field/field.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// The levels rest on IEEE arithmetic taken as written: every operation rounded once to its own
// type (whole numbers are found by adding and subtracting 1.5·2^23 or 1.5·2^52, which
// reassociation folds away and excess precision rounds twice) and infinite sums at a source's
// own pixel (which finite-only math assumes away). A build that gives that up draws wrong levels
// (with -ffast-math, on about a tenth of the pixels), so it is refused here.
#if defined(__FAST_MATH__)
#error "-ffast-math or -Ofast (__FAST_MATH__ is defined) breaks the exact rounding of the levels"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "-ffinite-math-only (__FINITE_MATH_ONLY__ is 1) breaks the infinite sums of the levels"
#elif !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "excess precision (FLT_EVAL_METHOD is not 0, -mfpmath=387) breaks the levels' rounding"
#endif

// How a column's levels are found, and why each step gives FieldLevel's level.
//
// A column is taken in runs: four runs of 128 pixels are bounded at once, the runs whose bounds
// do not settle them are split into four runs of 32 and bounded again, and the pixels of runs
// still unsettled are estimated in single precision, a vector at a time. An estimate that lies
// near a boundary k + 0.5 is checked in double precision, and a check that lies near one too is
// settled by FieldLevel. Single precision is what makes this fast: a vector holds twice as many
// lanes as in double.
//
// Let S be a pixel's true sum of 1e6 / s over the three sources, u = 2^-24, v = 2^-53 and
// w = 2^-64 the unit roundoffs of float, double and the 64-bit significand. FieldLevel's sum is
// S(1 + F) with |F| < 5.1v: the root is rounded twice, d = sqrt(s)(1 + a) with
// |a| <= v + w + vw; d·d adds a factor (1 + b), the quotient (1 + c), both |.| <= w, and its
// rounding to double (1 + g), |g| <= v, so each contribution is (1e6 / s)(1 + e) with
// |e| < 3.01v; each of the two additions rounds twice, (1 + h) with |h| <= v + w, and all terms
// are positive.
//
// The single-precision estimate (estimateMargin). Offsets from a source are whole numbers: a
// base a = y - sy, exact in double, rounded to float, plus a whole number j below 2^9, rounded
// again. Below 2^24 the base is exact in float; above, its rounding moves it by at most
// u·|a| < 1.0001u·|a + j|. So an offset is (a + j)(1 + t), |t| < 2.001u, and its square is
// within 5.01u. The squared x distance, exact or rounded once in double, is rounded once more
// to float. Their sum s rounds once more (within 6.02u), the quotient 1e6 / s once (7.03u), and
// the three positive contributions are added with two roundings: the estimate is S(1 + E),
// |E| < 9.1u < 5.43e-7. (No step overflows or leaves the normal range: s <= 2^65 and
// 1e6 / s >= 2^-46.) Estimates are bounded at 300 and rounded by adding and subtracting
// 1.5·2^23, exact to the nearest whole number. Where the bounded estimate is below 300,
// S < 300.001, and the estimate and FieldLevel's sum differ by less than 1.63e-4; where it lies
// farther than that from every k + 0.5, both round to the same whole number, and both give 255
// above 254.5. estimateMargin = 2^-12, about 2.44e-4, covers that with room to spare. (The loop
// compares squared offsets from the rounded value with a squared threshold, each rounded to
// float, which moves the margin by less than 1e-7.) A source's own pixel (s = 0) gives an
// infinite estimate and level 255, as FieldLevel's 1e30 does.
//
// The double-precision check (checkMargin). The same sum in double: each s is exact below 2^53
// and within a factor (1 + 2v) beyond; the quotient rounds once and the two additions once
// each, so it is S(1 + E'), |E'| < 5.1v. Check and FieldLevel differ by less than
// 10.2v·S < 1.2e-15·S, below 3.1e-13 where it matters; checkMargin = 2^-32, about 2.3e-10, is
// far more than that.
//
// The bounds of a run (runSlack). Over the pixels y0..y1 of a run, each source's s is smallest
// at the pixel nearest to it and largest at the one farthest from it, and 1e6 / s falls as s
// grows: every pixel's S lies between Slo, the sum of the contributions at the farthest pixels,
// and Shi, the sum at the nearest ones. The run's ends are offsets as above, within 2.001u of
// the true ones; the nearest offset is 0 where the run passes the source (rounding keeps the
// signs of the ends) and otherwise an end, and the farthest is the end with the larger square.
// So lo = Slo(1 + E) and hi = Shi(1 + E') with |E|, |E'| < 9.1u, and each pixel's FieldLevel
// sum S(1 + F) lies in [lo(1 - 9.2u), hi(1 + 9.2u)]. Widening lo and hi by runSlack, with one
// rounding each, covers that if runSlack >= 10.2u; runSlack = 2^-20 = 16u. If the widened
// interval lies between r - 0.5 and r + 0.5 for a whole number r, FieldLevel rounds every
// pixel's sum to r; if its lower end is above 254.5, every level is 255. An infinite hi (a
// source's own pixel in the run) never settles a run below 255.
const LevelTolerances ExactTolerances = { 0x1p-12, 0x1p-20, 0x1p-32 };

namespace {

// Estimates are bounded at this, above any sum that matters; it keeps infinite sums finite.
constexpr double SumCeiling = 300.0;
constexpr float FloatSumCeiling = static_cast<float>(SumCeiling);

// Adding and subtracting these rounds a double in [0, 2^51), a float in [0, 2^22), to a whole
// number, ties to even.
constexpr double RoundingShift = 0x1.8p52;
constexpr float FloatRoundingShift = 0x1.8p23f;

// Runs bounded first, and the runs whose pixels are estimated one by one: 128 and 32 pixels,
// bounded four at a time. Against runs of 64 and 16, of 256, 64 and 16, and of 32 alone,
// natively and as WebAssembly, none was clearly faster at both 1920x1080 and 3840x2160.
constexpr int32_t FirstRun = 128;
constexpr int32_t EstimatedRun = 32;
constexpr int32_t RunsAtOnce = 4;
static_assert(FirstRun == EstimatedRun * RunsAtOnce && EstimatedRun % 16 == 0);

using Floats4 = float __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// The column's sources as the checks use them: squared x distances and y positions.
struct ColumnSources
{
    double dx2[FieldSources];
    double sy[FieldSources];
};

// The double-precision level of pixel y of the column, or -1 where it lies within margin of a
// boundary.
inline int CheckedLevel(const ColumnSources &sources, double y, double margin)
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

// Whether any lane of a comparison's result is set.
template <typename Mask> [[gnu::always_inline]] inline bool AnyLane(Mask mask)
{
    static_assert(sizeof mask % sizeof(uint64_t) == 0);
    uint64_t words[sizeof mask / sizeof(uint64_t)];
    std::memcpy(words, &mask, sizeof mask);
    uint64_t any = 0;
    for (uint64_t word : words)
        any |= word;
    return any != 0;
}

// Vectors of a kernel's native width: 16 bytes for the baseline of every target (SSE2 on x86-64,
// NEON on arm64, SIMD128 in WebAssembly), 32 for AVX2, 64 for AVX-512. (GCC takes no
// vector_size that depends on a template parameter, hence the macro.)
template <int Width, typename FloatsType, typename FloatIntsType, typename FloatBytesType>
struct VectorTypes
{
    static constexpr int FloatLanes = Width / 4;
    using Floats = FloatsType;
    using FloatInts = FloatIntsType;
    using FloatBytes = FloatBytesType;
};

#define FIELDMAP_VECTOR_TYPES(width)                                                               \
    VectorTypes<width, float __attribute__((vector_size(width))),                                  \
        int32_t __attribute__((vector_size(width))),                                               \
        uint8_t __attribute__((vector_size(width / 4)))>

using BaselineVectors = FIELDMAP_VECTOR_TYPES(16);
using Avx2Vectors = FIELDMAP_VECTOR_TYPES(32);
using Avx512Vectors = FIELDMAP_VECTOR_TYPES(64);
#undef FIELDMAP_VECTOR_TYPES

// A vector of levels, whole numbers 0 to 255, as bytes.
template <typename V>
[[gnu::always_inline]] inline typename V::FloatBytes LevelBytes(typename V::Floats level)
{
#if defined(__wasm_simd128__)
    // Emscripten converts floats to integers one lane at a time. A level is the low byte of the
    // significand of level + 2^23, exactly: an addition and a shuffle of bytes instead.
    static_assert(V::FloatLanes == 4);
    const Bytes16 raw = reinterpret_cast<Bytes16>(level + 0x1p23f);
    return __builtin_shufflevector(raw, raw, 0, 4, 8, 12);
#else
    return __builtin_convertvector(
        __builtin_convertvector(level, typename V::FloatInts), typename V::FloatBytes);
#endif
}

// Whole numbers 0, 1, 2, ... for the lanes of a vector of up to 16 floats.
constexpr float LaneNumbers[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };

// The levels of count pixels of column x from y0 on, as the comment at the top describes. Every
// member is inlined into the kernel's function, so that it is compiled for its instruction set.
template <typename V> class ColumnKernel
{
public:
    using Floats = typename V::Floats;
    static constexpr int Lanes = V::FloatLanes;
    static_assert(FieldSources == 3 && EstimatedRun % Lanes == 0);

    [[gnu::always_inline]] ColumnKernel(
        const LevelTolerances &tolerances, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
        : x(x),
          y0(y0),
          count(count),
          levels(levels),
          runSlack(static_cast<float>(tolerances.runSlack)),
          checkMargin(tolerances.checkMargin)
    {
        for (int k = 0; k < FieldSources; ++k) {
            const double dx = static_cast<double>(x) - SourceX[k + 1];
            sources.dx2[k] = dx * dx;
            sources.sy[k] = SourceY[k + 1];
            dx2[k] = static_cast<float>(sources.dx2[k]);
        }
        const double near = 0.5 - tolerances.estimateMargin;
        nearHalf = static_cast<float>(near * near);
    }

    [[gnu::always_inline]] void Levels()
    {
        for (int32_t begin = 0; begin < count; begin += RunsAtOnce * FirstRun)
            Runs<FirstRun>(begin);
    }

private:
    // The four runs of Length pixels from begin on, cut at count: settled by their bounds, or
    // split, or estimated pixel by pixel.
    template <int32_t Length> [[gnu::always_inline]] void Runs(int32_t begin)
    {
        constexpr Floats4 starts = Floats4 { 0.0f, 1.0f, 2.0f, 3.0f } * static_cast<float>(Length);
        constexpr Floats4 wholeEnds = starts + static_cast<float>(Length - 1);
        const float last = static_cast<float>(count - 1 - begin);
        const Floats4 ends = wholeEnds < last ? wholeEnds : last;
        const double first = static_cast<double>(y0) + begin;
        Floats4 lo {};
        Floats4 hi {};
        for (int k = 0; k < FieldSources; ++k) {
            const float base = static_cast<float>(first - sources.sy[k]);
            const Floats4 start = base + starts;
            const Floats4 end = base + ends;
            const Floats4 endOrZero = end < 0.0f ? end : Floats4 {};
            const Floats4 nearest = start > endOrZero ? start : endOrZero;
            const Floats4 start2 = start * start;
            const Floats4 end2 = end * end;
            const Floats4 farthest2 = start2 > end2 ? start2 : end2;
            lo += 1e6f / (dx2[k] + farthest2);
            hi += 1e6f / (dx2[k] + nearest * nearest);
        }
        lo *= 1.0f - runSlack;
        hi *= 1.0f + runSlack;
        const Floats4 boundedLo = lo < FloatSumCeiling ? lo : FloatSumCeiling;
        const Floats4 r = (boundedLo + FloatRoundingShift) - FloatRoundingShift;
        const Ints4 settled = (lo > 254.5f) | ((r - 0.5f < lo) & (hi < r + 0.5f));
        const Floats4 level = r < 255.0f ? r : 255.0f;
        // For each run, 0 where it is not settled, else 0x100 plus its level: worked out in the
        // vector, since taken apart lane by lane the compiler may redo the bounds in scalars.
        const Ints4 fills = ((reinterpret_cast<Ints4>(level + 0x1p23f) & 0xff) | 0x100) & settled;
        int32_t fill[RunsAtOnce];
        std::memcpy(fill, &fills, sizeof fill);

        for (int j = 0; j < RunsAtOnce; ++j) {
            const int32_t runBegin = begin + j * Length;
            if (runBegin >= count)
                return;
            const int32_t runEnd = std::min(count, runBegin + Length);
            if (fill[j]) {
                const auto value = static_cast<uint8_t>(fill[j]);
                if (runEnd - runBegin == Length) [[likely]] {
                    const Bytes16 bytes = Bytes16 {} + value;
                    for (int32_t i = runBegin; i < runEnd; i += 16)
                        std::memcpy(levels + i, &bytes, sizeof bytes);
                } else {
                    std::memset(levels + runBegin, value, static_cast<size_t>(runEnd - runBegin));
                }
            } else if constexpr (Length > EstimatedRun) {
                Runs<Length / RunsAtOnce>(runBegin);
            } else {
                Estimate(runBegin, runEnd);
            }
        }
    }

    // The pixels from begin to end, estimated a vector at a time; those near a boundary checked.
    [[gnu::always_inline]] void Estimate(int32_t begin, int32_t end)
    {
        const double first = static_cast<double>(y0) + begin;
        const Floats base0 = Floats {} + static_cast<float>(first - sources.sy[0]);
        const Floats base1 = Floats {} + static_cast<float>(first - sources.sy[1]);
        const Floats base2 = Floats {} + static_cast<float>(first - sources.sy[2]);
        const Floats dx20 = Floats {} + dx2[0];
        const Floats dx21 = Floats {} + dx2[1];
        const Floats dx22 = Floats {} + dx2[2];
        // The lanes' offsets from begin: whole numbers below EstimatedRun, exact in float.
        static_assert(sizeof(Floats) <= sizeof LaneNumbers);
        Floats offset;
        std::memcpy(&offset, LaneNumbers, sizeof offset);

        for (int32_t i = begin; i < end; i += Lanes, offset += static_cast<float>(Lanes)) {
            const Floats dy0 = base0 + offset;
            const Floats dy1 = base1 + offset;
            const Floats dy2 = base2 + offset;
            const Floats sum =
                1e6f / (dx20 + dy0 * dy0) + 1e6f / (dx21 + dy1 * dy1) + 1e6f / (dx22 + dy2 * dy2);
            const Floats bounded = sum < FloatSumCeiling ? sum : FloatSumCeiling;
            const Floats rounded = (bounded + FloatRoundingShift) - FloatRoundingShift;
            const Floats level = rounded < 255.0f ? rounded : 255.0f;
            const Floats fraction = bounded - rounded;
            const auto near = fraction * fraction > nearHalf;

            const typename V::FloatBytes bytes = LevelBytes<V>(level);
            const int32_t inRun = std::min(Lanes, end - i);
            if (inRun == Lanes) [[likely]] {
                std::memcpy(levels + i, &bytes, sizeof bytes);
            } else {
                // Lanes past the end estimate pixels beyond the run: their levels are dropped.
                std::memcpy(levels + i, &bytes, static_cast<size_t>(inRun));
            }
            if (AnyLane(near)) [[unlikely]] {
                for (int lane = 0; lane < inRun; ++lane) {
                    if (near[lane])
                        levels[i + lane] = Checked(y0 + i + lane);
                }
            }
        }
    }

    [[gnu::always_inline]] uint8_t Checked(int32_t y) const
    {
        const int level = CheckedLevel(sources, static_cast<double>(y), checkMargin);
        return static_cast<uint8_t>(level >= 0 ? level : FieldLevel(x, y));
    }

    int32_t x = 0;
    int32_t y0 = 0;
    int32_t count = 0;
    uint8_t *levels = nullptr;
    float runSlack = 0.0f;
    double checkMargin = 0.0;
    // The squared distance from a whole number beyond which an estimate is checked.
    float nearHalf = 0.0f;
    ColumnSources sources {};
    float dx2[FieldSources] {};
};

void LevelsBaseline(
    const LevelTolerances &tolerances, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    ColumnKernel<BaselineVectors>(tolerances, x, y0, count, levels).Levels();
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void LevelsAvx2(
    const LevelTolerances &tolerances, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    ColumnKernel<Avx2Vectors>(tolerances, x, y0, count, levels).Levels();
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void LevelsAvx512(
    const LevelTolerances &tolerances, int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    ColumnKernel<Avx512Vectors>(tolerances, x, y0, count, levels).Levels();
}
#endif

using KernelFunction = void (*)(
    const LevelTolerances &tolerances, int32_t x, int32_t y0, int32_t count, uint8_t *levels);

KernelFunction FunctionOf(InstructionSet set)
{
    switch (set) {
#if defined(__x86_64__)
    case InstructionSet::Avx512:
        return LevelsAvx512;
    case InstructionSet::Avx2:
        return LevelsAvx2;
#endif
    default:
        return LevelsBaseline;
    }
}

} // namespace

void ColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels)
{
    static const KernelFunction best = FunctionOf(AvailableInstructionSets().back());
    best(ExactTolerances, x, y0, count, levels);
}

void ColumnLevelsWith(InstructionSet set, const LevelTolerances &tolerances, int32_t x, int32_t y0,
    int32_t count, uint8_t *levels)
{
    FunctionOf(set)(tolerances, x, y0, count, levels);
}
