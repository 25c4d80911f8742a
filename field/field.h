#pragma once

#include "field/extended.h"

#include <array>
#include <cmath>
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

// SourceContribution and FieldLevel with a given implementation of the extended-precision
// steps (field/extended.h); the plain functions use Extended.
template <typename Steps> double SourceContributionWith(int32_t x, int32_t y, int k)
{
    // Two 32-bit coordinates differ by up to 2^32 - 1, so each square fits in 64 unsigned bits
    // and their sum in 128. While |dx| and |dy| stay below 2^15 this is the exact 32-bit squared
    // distance the levels are defined with; beyond, the root's first step rounds it to 64 bits,
    // so a far source still contributes its (tiny) share instead of an overflowed value.
    const auto adx = static_cast<uint64_t>(std::abs(int64_t { x } - SourceX[k]));
    const auto ady = static_cast<uint64_t>(std::abs(int64_t { y } - SourceY[k]));
    const unsigned __int128 s = static_cast<unsigned __int128>(adx * adx) + ady * ady;

    const double d = Steps::Root(s);
    // The threshold 1e-6 separates d = 0 from every other root, which is at least 1: comparing
    // with it in double or in extended precision gives the same answer.
    if (d < 1e-6)
        return 1e30;
    return Steps::MillionOverSquare(d);
}

template <typename Steps> uint8_t FieldLevelWith(int32_t x, int32_t y)
{
    double sum = 0.0;
    for (int k = 1; k <= FieldSources; ++k)
        sum = Steps::Sum(sum, SourceContributionWith<Steps>(x, y, k));
    if (sum > 255.0)
        return 255;
    // The default rounding mode rounds to nearest with ties to even.
    return static_cast<uint8_t>(std::nearbyint(sum));
}
