#include "field/extended.h"

#include <bit>
#include <cmath>
#include <utility>

namespace {

using u128 = unsigned __int128;

// A positive value significand × 2^exponent with a 64-bit significand whose top bit is set;
// zero has significand 0.
struct Wide
{
    uint64_t significand = 0;
    int exponent = 0;
};

int BitLength(u128 v)
{
    const auto high = static_cast<uint64_t>(v >> 64);
    return high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<uint64_t>(v));
}

// v × 2^exponent rounded to the given number of significant bits, ties to even. sticky says
// that nonzero bits lie below v's lowest bit (the value is a little more than v); it is only
// given where v has more bits than are kept, so that those bits lie below the rounding place.
Wide Round(u128 v, int exponent, bool sticky, int bits)
{
    if (v == 0)
        return {};
    const int length = BitLength(v);
    if (length <= bits)
        return { static_cast<uint64_t>(v << (bits - length)), exponent + length - bits };
    const int drop = length - bits;
    const u128 dropped = v & ((u128 { 1 } << drop) - 1);
    const u128 half = u128 { 1 } << (drop - 1);
    u128 significand = v >> drop;
    exponent += drop;
    const bool tie = dropped == half && !sticky;
    if (dropped > half || (dropped == half && sticky) || (tie && (significand & 1))) {
        ++significand;
        if (significand >> bits) { // carried into a new leading bit
            significand >>= 1;
            ++exponent;
        }
    }
    return { static_cast<uint64_t>(significand), exponent };
}

Wide Round64(u128 v, int exponent, bool sticky)
{
    return Round(v, exponent, sticky, 64);
}

// The double nearest to a wide value, ties to even. Values here are far from overflow and from
// the subnormal range.
double ToDouble(Wide w)
{
    const Wide rounded = Round(w.significand, w.exponent, false, 53);
    return std::ldexp(static_cast<double>(rounded.significand), rounded.exponent);
}

// A double as an integer significand (53 bits at most) times a power of two.
void Split(double d, uint64_t &significand, int &exponent)
{
    int e = 0;
    const double fraction = std::frexp(d, &e); // d = fraction × 2^e, fraction in [0.5, 1)
    significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
    exponent = e - 53;
}

// The integer square root, rounded down.
uint64_t FloorSqrt(u128 radicand)
{
    const double estimate = std::sqrt(static_cast<double>(radicand));
    u128 root = estimate >= 0x1p64 ? ~uint64_t { 0 } : static_cast<uint64_t>(estimate);
    if (root == 0)
        root = 1;
    root = (root + radicand / root) / 2; // one Newton step: now within one of the true root
    if (root > ~uint64_t { 0 })
        root = ~uint64_t { 0 };
    while (root * root > radicand)
        --root;
    while (root < ~uint64_t { 0 } && (root + 1) * (root + 1) <= radicand)
        ++root;
    return static_cast<uint64_t>(root);
}

} // namespace

double SoftwareExtended::Root(u128 s)
{
    // s itself first becomes a 64-bit significand, as loading it into the x87 unit does.
    const Wide x = Round64(s, 0, false);
    if (x.significand == 0)
        return 0.0;
    // sqrt(m × 2^e) = sqrt(m × 2^k) × 2^((e - k) / 2), with k = 63 or 64 making e - k even and
    // m × 2^k a radicand of 127 or 128 bits, whose root has exactly 64.
    const int k = ((x.exponent - 63) & 1) == 0 ? 63 : 64;
    const u128 radicand = u128 { x.significand } << k;
    const uint64_t root = FloorSqrt(radicand);
    const u128 remainder = radicand - u128 { root } * root;
    // sqrt(R) > root + 1/2 exactly when R - root² > root; it is never exactly root + 1/2.
    Wide rounded { root, (x.exponent - k) / 2 };
    if (remainder > root)
        rounded = Round64(u128 { root } + 1, rounded.exponent, false);
    return ToDouble(rounded);
}

double SoftwareExtended::MillionOverSquare(double d)
{
    uint64_t m = 0;
    int e = 0;
    Split(d, m, e);
    const Wide square = Round64(u128 { m } * m, 2 * e, false);
    // 1e6 / (q × 2^f) = (1e6 × 2^128 / q) × 2^(-128 - f), the quotient taken in two 128-by-64
    // steps: it has 84 or 85 bits, the remainder says whether anything is left below them.
    const u128 million = 1000000;
    const u128 divisor = square.significand;
    const u128 high = (million << 64) / divisor;
    const u128 rest = (million << 64) % divisor;
    const u128 low = (rest << 64) / divisor;
    const bool sticky = (rest << 64) % divisor != 0;
    const u128 quotient = (high << 64) | low;
    return ToDouble(Round64(quotient, -128 - square.exponent, sticky));
}

double SoftwareExtended::Sum(double a, double b)
{
    if (a < b)
        std::swap(a, b);
    if (b == 0.0)
        return a;
    uint64_t ma = 0, mb = 0;
    int ea = 0, eb = 0;
    Split(a, ma, ea);
    Split(b, mb, eb);
    // Line both up below a's significand, shifted to the top of 128 bits less headroom for
    // the carry; what falls off the smaller one's end only makes the sum slightly larger.
    const int shift = 64;
    const u128 wa = u128 { ma } << shift;
    const int gap = ea - eb;
    u128 wb = 0;
    bool sticky = false;
    if (gap < shift + 53) {
        const u128 full = u128 { mb } << shift;
        wb = full >> gap;
        sticky = (wb << gap) != full;
    } else {
        sticky = true;
    }
    return ToDouble(Round64(wa + wb, ea - shift, sticky));
}

#if FIELDMAP_HAS_X87_EXTENDED
namespace {

// The x87 unit rounds long double to the significand that its precision control asks for, bits
// 8 and 9 of its control word: the steps need 0b11, 64 bits. Linux starts every thread so, as
// mingw-w64's start-up code does Windows' first thread, but a thread that Windows' CreateThread
// starts rounds to 53 bits (0b10), like double. So each step sets 64 bits for its own arithmetic
// where they are not set, and gives the caller's control word back after it; where nothing is to
// change, that is a read of the word and a branch.
class FullPrecision
{
public:
    FullPrecision()
    {
        asm volatile("fnstcw %0" : "=m"(caller));
        if (!Full(caller)) [[unlikely]] {
            const uint16_t full = caller | PrecisionControl;
            asm volatile("fldcw %0" : : "m"(full));
        }
    }
    ~FullPrecision()
    {
        if (!Full(caller)) [[unlikely]] {
            asm volatile("fldcw %0" : : "m"(caller));
        }
    }
    FullPrecision(const FullPrecision &) = delete;
    FullPrecision &operator=(const FullPrecision &) = delete;

    // The compiler may move arithmetic across the control word's changes: a step's operands
    // pass through here after the constructor, and its result before the destructor, which
    // keeps the arithmetic between them (GCC and Clang keep volatile asm statements in order).
    static double Pinned(double value)
    {
        asm volatile("" : "+x"(value));
        return value;
    }
    static u128 Pinned(u128 value)
    {
        asm volatile("" : "+r"(value));
        return value;
    }

private:
    static constexpr uint16_t PrecisionControl = 0x300;
    static bool Full(uint16_t controlWord)
    {
        return (controlWord & PrecisionControl) == PrecisionControl;
    }

    uint16_t caller = 0;
};

} // namespace

double HardwareExtended::Root(u128 s)
{
    const FullPrecision precision;
    const long double x = static_cast<long double>(FullPrecision::Pinned(s));
    return FullPrecision::Pinned(static_cast<double>(std::sqrt(x)));
}

double HardwareExtended::MillionOverSquare(double d)
{
    const FullPrecision precision;
    // d·d stays in extended precision: it is the square of the rounded root.
    const long double square = static_cast<long double>(FullPrecision::Pinned(d)) * d;
    return FullPrecision::Pinned(static_cast<double>(1000000.0L / square));
}

double HardwareExtended::Sum(double a, double b)
{
    const FullPrecision precision;
    const long double sum = static_cast<long double>(FullPrecision::Pinned(a)) + b;
    return FullPrecision::Pinned(static_cast<double>(sum));
}
#endif
