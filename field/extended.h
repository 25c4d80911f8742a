#pragma once

#include <cstdint>

// The three steps of the field's arithmetic that are defined on a 64-bit significand (x87
// extended precision), each rounded to nearest with ties to even and then to double:
//   Root(s)            - the square root of an integer s, rounded to 64 bits, then to double;
//   MillionOverSquare  - 1e6 / (d·d), with d·d rounded to 64 bits, the quotient too, then to
//                        double;
//   Sum(a, b)          - a + b rounded to 64 bits, then to double.
// Two implementations give bit for bit the same results: the processor's own 80-bit long
// double where there is one, and plain integer arithmetic everywhere.
//
// Requires: operands are finite and not negative; d >= 1.

// Integer arithmetic, on any processor.
struct SoftwareExtended
{
    static double Root(unsigned __int128 s);
    static double MillionOverSquare(double d);
    static double Sum(double a, double b);
};

// The 80-bit long double of x86 processors, where the compiler has it. Each step rounds to 64
// bits whatever precision the calling thread has set its x87 unit to.
#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define FIELDMAP_HAS_X87_EXTENDED 1

struct HardwareExtended
{
    static double Root(unsigned __int128 s);
    static double MillionOverSquare(double d);
    static double Sum(double a, double b);
};
#else
#define FIELDMAP_HAS_X87_EXTENDED 0
#endif

// The implementation FieldLevel uses: long double where it is the 80-bit format (x86), else the
// integer one (64-bit Arm, WebAssembly). The tests compare the two where both exist.
#if FIELDMAP_HAS_X87_EXTENDED
using Extended = HardwareExtended;
#else
using Extended = SoftwareExtended;
#endif
