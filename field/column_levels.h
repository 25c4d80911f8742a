#pragma once

#include <cstdint>
#include <vector>

// Field levels of many pixels at once, equal bit for bit to FieldLevel's, at close to the speed
// of a vectorised double-precision estimate. Runs of pixels down a column whose bounds settle
// them all are not estimated one by one.

// The instruction sets a level kernel can be built for, slowest first.
enum class LevelKernel {
    Generic, // the compiler's baseline: SSE2 on x86-64
    Avx2,
    Avx512,
};

// The kernels this processor can run, slowest first; the last is the one ColumnLevels uses.
const std::vector<LevelKernel> &AvailableLevelKernels();

const char *LevelKernelName(LevelKernel kernel);

// How far from a rounding boundary (k + 0.5) the double estimate must lie for its level to be
// taken; closer estimates are settled by FieldLevel. See column_levels.cpp for the bound.
extern const double LevelMargin;

// How far a run's bounds are widened, relatively, before they may settle its pixels' levels all
// at once. See column_levels.cpp for the bound.
extern const double RunSlack;

// Writes levels[i] = FieldLevel(x, y0 + i) for 0 <= i < count.
// Requires: count >= 0; y0 + count - 1 does not overflow.
void ColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);

// The same with a given kernel, margin and slack, for tests and measurements.
// Requires: kernel is among AvailableLevelKernels().
void ColumnLevelsWith(LevelKernel kernel, double margin, double slack, int32_t x, int32_t y0,
    int32_t count, uint8_t *levels);

// The plain double-precision estimate of the same levels (the sum of 1e6 / s rounded), with the
// best kernel: NOT exact near rounding boundaries. Only for measuring what exactness costs.
void PlainColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);
