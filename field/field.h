#pragma once

#include <array>
#include <cstdint>

// The source table and the field that the sources produce over the drawing area.
//
// Coordinates are pixels of the drawing area: origin at its top-left pixel, x to the right,
// y downward, each a 32-bit signed value. Any pair of 32-bit positions is valid, including
// positions far outside the drawing area.

// Number of slots in the source table. Slots are numbered 1 to SourceSlots; index 0 is unused.
inline constexpr int SourceSlots = 5;

// Number of slots, from slot 1 on, that take part in the field and get a marker.
inline constexpr int FieldSources = 3;

// Source positions, indexed by slot number 1 to SourceSlots. Read and written directly.
using SourceTable = std::array<int32_t, SourceSlots + 1>;
extern SourceTable SourceX;
extern SourceTable SourceY;

// Puts every slot back at its built-in position.
void ResetSources();

// Contribution of slot k at pixel (x, y): 1,000,000 / d², where d is the distance from the
// source, with the root, the square and the quotient taken in extended precision (64-bit
// significand, round to nearest even) and the root and the quotient rounded to double.
// At the source's own pixel the contribution is 1e30.
// Requires: 1 <= k <= SourceSlots.
double SourceContribution(int32_t x, int32_t y, int k);

// Field level of pixel (x, y), 0 to 255: the contributions of slots 1 to FieldSources added in
// that order in extended precision, each partial sum rounded to double; a sum above 255 gives
// 255, anything else is rounded to the nearest integer with ties to even.
uint8_t FieldLevel(int32_t x, int32_t y);
