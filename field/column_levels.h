#pragma once

#include "cpu/instruction_sets.h"

#include <cstdint>

// Field levels of many pixels at once, equal bit for bit to FieldLevel's, at close to the speed
// of a vectorised single-precision estimate. Runs of pixels down a column whose bounds settle
// them all are not estimated one by one.

// The levels are computed by a kernel for each of the instruction sets (InstructionSet); the
// best that the processor runs serves ColumnLevels.

// How far from the rounding boundaries (k + 0.5) the kernels keep; column_levels.cpp proves that
// ExactTolerances suffices.
struct LevelTolerances
{
    // A pixel's single-precision estimate within this of a boundary is checked in double.
    double estimateMargin = 0.0;
    // Relative widening of a run's single-precision bounds before they may settle its pixels.
    double runSlack = 0.0;
    // A pixel's double-precision check within this of a boundary is settled by FieldLevel.
    double checkMargin = 0.0;
};

extern const LevelTolerances ExactTolerances;

// Writes levels[i] = FieldLevel(x, y0 + i) for 0 <= i < count.
// Requires: count >= 0; y0 + count - 1 does not overflow.
void ColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);

// The same with the kernel of a given instruction set and given tolerances, for tests and
// measurements.
// Requires: set is among AvailableInstructionSets().
void ColumnLevelsWith(InstructionSet set, const LevelTolerances &tolerances, int32_t x, int32_t y0,
    int32_t count, uint8_t *levels);
