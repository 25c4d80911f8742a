#include "field/extended.h"

#include "field/field.h"
#include "field/test_maps.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using u128 = unsigned __int128;

#if defined(__x86_64__) || defined(__i386__)
// The x87 unit's control word, and its precision control (bits 8 and 9): 0b11 rounds to 64-bit
// significands, 0b10 to 53-bit ones, at which Windows starts every thread but the first.
constexpr uint16_t PrecisionControl = 0x300;
constexpr uint16_t Precision53 = 0x200;

uint16_t X87ControlWord()
{
    uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void SetX87ControlWord(uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word));
}

// Runs work on a new thread whose x87 unit rounds to 53 bits; returns the precision control
// that the thread has after it.
template <typename Work> uint16_t OnAThreadAt53Bits(Work work)
{
    uint16_t after = 0;
    std::thread([&] {
        SetX87ControlWord((X87ControlWord() & ~PrecisionControl) | Precision53);
        work();
        after = X87ControlWord() & PrecisionControl;
    }).join();
    return after;
}
#endif

// FNV-1a over the levels of a w x h map, column by column.
template <typename Level> uint64_t MapChecksum(int32_t width, int32_t height, Level level)
{
    uint64_t hash = 0xcbf29ce484222325u;
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            hash ^= level(x, y);
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

// A map and the checksum of FieldLevel's map there, from the long double steps on x86-64.
struct MapCase : NamedCase<MapCase>
{
    TestMap map;
    uint64_t checksum = 0;
};

MapCase WithChecksum(const TestMap &map, uint64_t checksum)
{
    return { { map.name }, map, checksum };
}

// The built-in sources, and sources on one point or on lattice offsets, where many sums land on
// or next to k + 0.5 and the last place of every step matters.
const MapCase Maps[] = {
    WithChecksum(BuiltInMap, 0xa1627c42031f0f3f),
    WithChecksum(ThreeOnOnePointMap, 0xe5197406cf985a88),
    WithChecksum(TwoOnOnePointMap, 0xf92928b9df8d2835),
    WithChecksum(Lattice100Map, 0x8eb68cf1676613d6),
    WithChecksum({ "FarAndNear", 300, 200, { 0, -40000, 32767, 150 }, { 0, 40000, -32768, 100 } },
        0xf42c4be0723769b5),
};

class WholeMaps : public ::testing::TestWithParam<MapCase>
{
protected:
    void SetUp() override { GetParam().map.Apply(); }
    void TearDown() override { ResetSources(); }
};

// The levels of whole maps, by whichever steps this build uses, match those that the 80-bit
// long double steps gave on x86-64.
TEST_P(WholeMaps, MatchTheLongDoubleLevels)
{
    const MapCase &c = GetParam();
    const uint64_t checksum = MapChecksum(c.map.width, c.map.height, FieldLevel);
    EXPECT_EQ(checksum, c.checksum);
}

#if FIELDMAP_HAS_X87_EXTENDED
TEST_P(WholeMaps, SoftwareStepsGiveTheHardwareMap)
{
    const TestMap &c = GetParam().map;
    for (int32_t x = 0; x < c.width; ++x) {
        for (int32_t y = 0; y < c.height; ++y) {
            ASSERT_EQ(
                FieldLevelWith<SoftwareExtended>(x, y), FieldLevelWith<HardwareExtended>(x, y))
                << x << "," << y;
        }
    }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// A thread whose x87 unit rounds to 53 bits gets the same levels, and keeps its precision.
TEST_P(WholeMaps, AreTheSameOnAThreadAt53Bits)
{
    const MapCase &c = GetParam();
    uint64_t checksum = 0;
    const uint16_t after =
        OnAThreadAt53Bits([&] { checksum = MapChecksum(c.map.width, c.map.height, FieldLevel); });
    EXPECT_EQ(checksum, c.checksum);
    EXPECT_EQ(after, Precision53);
}
#endif

INSTANTIATE_TEST_SUITE_P(Checksums, WholeMaps, ::testing::ValuesIn(Maps), CaseName());

#if defined(__x86_64__) || defined(__i386__)
// Every contribution, near the sources and far from them, is bit for bit the main thread's on a
// thread whose x87 unit rounds to 53 bits; rounding each step to 53 bits would give 50 at the
// origin for source 1, not the value just below it.
TEST(ExtendedOnAThreadAt53Bits, GivesTheMainThreadsContributions)
{
    ResetSources();
    struct Point
    {
        int32_t x, y;
        int k;
    };
    std::vector<Point> points { { 0, 0, 1 } };
    for (int32_t x = -64; x < 600; x += 3) {
        for (int32_t y = -64; y < 500; y += 3) {
            for (int k = 1; k <= FieldSources; ++k)
                points.push_back({ x, y, k });
        }
    }
    const auto contributions = [&] {
        std::vector<double> values;
        for (const Point &p : points)
            values.push_back(SourceContribution(p.x, p.y, p.k));
        return values;
    };
    const std::vector<double> onMainThread = contributions();
    std::vector<double> onThread;
    const uint16_t after = OnAThreadAt53Bits([&] { onThread = contributions(); });

    EXPECT_EQ(onMainThread[0], std::nextafter(50.0, 0.0));
    ASSERT_EQ(onThread.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(onThread[i], onMainThread[i])
            << "source " << points[i].k << " at " << points[i].x << "," << points[i].y << ": "
            << std::hexfloat << onThread[i] << " against " << onMainThread[i];
    }
    EXPECT_EQ(after, Precision53);
}
#endif

// Hand-worked results of the software steps, independent of any long double.
TEST(SoftwareExtended, KnownResults)
{
    EXPECT_EQ(SoftwareExtended::Root(0), 0.0);
    EXPECT_EQ(SoftwareExtended::Root(1), 1.0);
    EXPECT_EQ(SoftwareExtended::Root(80000), std::sqrt(80000.0) + 0x1p-45); // one ulp above
    EXPECT_EQ(SoftwareExtended::Root(u128 { 1 } << 64), 0x1p32);
    EXPECT_EQ(SoftwareExtended::MillionOverSquare(1.0), 1e6);
    EXPECT_EQ(SoftwareExtended::MillionOverSquare(1000.0), 1.0);
    EXPECT_EQ(SoftwareExtended::Sum(0.0, 12.5), 12.5);
    EXPECT_EQ(SoftwareExtended::Sum(1.0, 0x1p-60), 1.0);
    // 1 + 2^-53 is a tie for double but exact in 64 bits: rounded twice, it goes to even (1).
    EXPECT_EQ(SoftwareExtended::Sum(1.0, 0x1p-53), 1.0);
    // 1 + 3 * 2^-53 is exact in 64 bits and a tie for double, which goes to the even 1 + 2^-51.
    EXPECT_EQ(SoftwareExtended::Sum(1.0 + 0x1p-52, 0x1p-53), 1.0 + 0x1p-51);
}

#if FIELDMAP_HAS_X87_EXTENDED
// Several million seeded cases of each step, at random and on rounding boundaries: the software
// steps give the same doubles as the long double ones.
TEST(SoftwareExtended, EqualsLongDoubleStepByStep)
{
    std::mt19937_64 random(20261215);
    const auto bits = [&](int n) {
        return n >= 64 ? random() : random() & ((uint64_t { 1 } << n) - 1);
    };

    for (int i = 0; i < 1500000; ++i) {
        u128 s;
        switch (i % 5) {
        case 0:
            s = bits(1 + i % 31);
            break; // 32-bit squared distances
        case 1: { // squares of integers and their neighbours
            const u128 k = 1 + bits(i % 33);
            s = k * k + (i % 3) - 1;
            break;
        }
        case 2: { // sums of two squares
            const u128 a = bits(16), b = bits(16);
            s = a * a + b * b;
            break;
        }
        case 3:
            s = (u128 { bits(2) } << 64) | random();
            break; // beyond 2^64
        default: {
            const u128 k = bits(33);
            s = k * k;
            break;
        }
        }
        ASSERT_EQ(SoftwareExtended::Root(s), HardwareExtended::Root(s)) << static_cast<double>(s);
    }

    for (int i = 0; i < 1500000; ++i) {
        double d;
        if (i % 2 == 0) {
            d = HardwareExtended::Root(1 + (u128 { random() } >> (i % 60)));
        } else {
            d = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, i % 34);
        }
        ASSERT_EQ(SoftwareExtended::MillionOverSquare(d), HardwareExtended::MillionOverSquare(d))
            << d;
    }

    const auto anyDouble = [&](int lowExponent, int highExponent) {
        const double fraction = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
        return std::ldexp(
            fraction, lowExponent + static_cast<int>(random() % (highExponent - lowExponent + 1)));
    };
    for (int i = 0; i < 3000000; ++i) {
        double a, b;
        switch (i % 4) {
        case 0:
            a = anyDouble(-50, 20);
            b = anyDouble(-50, 20);
            break;
        case 1: { // b just where a's 64-bit and 53-bit last places and their halves lie
            a = anyDouble(-5, 8);
            int e = 0;
            std::frexp(a, &e);
            b = std::ldexp(1.0 + static_cast<double>(random() % 8) * 0x1p-52,
                e - 53 - static_cast<int>(random() % 16));
            break;
        }
        case 2:
            a = 1e30;
            b = anyDouble(-40, 20);
            break;
        default: { // half-integers and their neighbours, as sums of contributions
            a = std::nextafter(static_cast<double>(random() % 255) + 0.5, (i & 8) ? 0.0 : 300.0);
            b = anyDouble(-60, -30);
            break;
        }
        }
        ASSERT_EQ(SoftwareExtended::Sum(a, b), HardwareExtended::Sum(a, b)) << a << " + " << b;
        ASSERT_EQ(SoftwareExtended::Sum(b, a), HardwareExtended::Sum(b, a)) << b << " + " << a;
    }
}
#endif

} // namespace
