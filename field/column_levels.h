#pragma once

#include "cpu/instruction_sets.h"

#include <cstdint>

// Field levels of many pixels at once, equal bit for bit to FieldLevel's, at close to the speed
// of a vectorised double-precision estimate. Runs of pixels down a column whose bounds settle
// them all are not estimated one by one.

// The levels are computed by a kernel for each of the instruction sets (InstructionSet); the
// best that the processor runs serves ColumnLevels.

// How far from a rounding boundary (k + 0.5) the double estimate must lie for its level to be
// taken; closer estimates are settled by FieldLevel. See column_levels.cpp for the bound.
extern const double LevelMargin;

// How far a run's bounds are widened, relatively, before they may settle its pixels' levels all
// at once. See column_levels.cpp for the bound.
extern const double RunSlack;

// Writes levels[i] = FieldLevel(x, y0 + i) for 0 <= i < count.
// Requires: count >= 0; y0 + count - 1 does not overflow.
void ColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);

// The same with the kernel of a given instruction set, margin and slack, for tests and
// measurements.
// Requires: set is among AvailableInstructionSets().
void ColumnLevelsWith(InstructionSet set, double margin, double slack, int32_t x, int32_t y0,
    int32_t count, uint8_t *levels);

// The plain double-precision estimate of the same levels (the sum of 1e6 / s rounded), with the
// best kernel: NOT exact near rounding boundaries. Only for measuring what exactness costs.
void PlainColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);
