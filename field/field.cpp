#include "field/field.h"

#include <cmath>
#include <limits>

// The levels are defined by arithmetic on a 64-bit significand. GCC's long double on x86 is
// exactly that format; elsewhere the steps would have to be reproduced another way.
static_assert(std::numeric_limits<long double>::digits == 64,
    "field levels need long double with a 64-bit significand (x87 extended precision)");

namespace {

constexpr SourceTable BuiltInX = { 0, 100, 270, 100, 300, 150 };
constexpr SourceTable BuiltInY = { 0, 100, 200, 300, 200, 120 };

} // namespace

SourceTable SourceX = BuiltInX;
SourceTable SourceY = BuiltInY;

void ResetSources()
{
    SourceX = BuiltInX;
    SourceY = BuiltInY;
}

double SourceContribution(int32_t x, int32_t y, int k)
{
    // Two 32-bit coordinates differ by up to 2^32 - 1, so each square fits in 64 unsigned bits
    // and their sum in 128. While |dx| and |dy| stay below 2^15 this is the exact 32-bit squared
    // distance the levels are defined with; beyond, the conversion to long double rounds it once,
    // so a far source still contributes its (tiny) share instead of an overflowed value.
    const uint64_t adx = static_cast<uint64_t>(std::abs(int64_t { x } - SourceX[k]));
    const uint64_t ady = static_cast<uint64_t>(std::abs(int64_t { y } - SourceY[k]));
    const unsigned __int128 s = static_cast<unsigned __int128>(adx * adx) + ady * ady;

    const double d = static_cast<double>(std::sqrt(static_cast<long double>(s)));
    if (static_cast<long double>(d) < 1e-6L)
        return 1e30;
    // d·d stays in extended precision: it is the square of the rounded root, not s.
    const long double dd = static_cast<long double>(d) * d;
    return static_cast<double>(1000000.0L / dd);
}

uint8_t FieldLevel(int32_t x, int32_t y)
{
    double sum = 0.0;
    for (int k = 1; k <= FieldSources; ++k)
        sum = static_cast<double>(static_cast<long double>(sum) + SourceContribution(x, y, k));
    if (sum > 255.0)
        return 255;
    // The default rounding mode rounds to nearest with ties to even.
    return static_cast<uint8_t>(std::nearbyint(sum));
}
