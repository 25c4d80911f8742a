#include "field/column_levels.h"

#include "field/extended.h"
#include "field/field.h"
#include "field/test_maps.h"
#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The three steps the levels are defined with, each in the 64-bit significand (field/extended.h).
#if FIELDMAP_HAS_X87_EXTENDED
// Written out here on the x87's 80-bit long double, whose significand has those 64 bits:
// independent of the library's own steps.
struct OracleSteps
{
    static double Root(int32_t s)
    {
        return static_cast<double>(std::sqrt(static_cast<long double>(s)));
    }
    static double MillionOverSquare(double d)
    {
        const long double square = static_cast<long double>(d) * static_cast<long double>(d);
        return static_cast<double>(1000000.0L / square);
    }
    static double Sum(double a, double b)
    {
        return static_cast<double>(static_cast<long double>(a) + b);
    }
};
static_assert(std::numeric_limits<long double>::digits == 64);
#else
// Elsewhere long double has another significand (113 bits on arm64), and rounding twice through
// it can differ from one rounding to 64 bits; the oracle takes the project's integer steps,
// which extended_test checks against the x87's on x86-64.
using OracleSteps = SoftwareExtended;
#endif

// The level of a pixel by the defining steps, one by one, independent of the level kernels:
// 32-bit squared distance (all positions here stay within 2^15 of the pixels), its root, the
// contribution 1e6 / d², each partial sum, each step in the 64-bit significand rounded to
// double.
uint8_t LiteralLevel(int32_t x, int32_t y)
{
    double sum = 0.0;
    for (int k = 1; k <= 3; ++k) {
        const int32_t dx = x - SourceX[k];
        const int32_t dy = y - SourceY[k];
        const int32_t s = dx * dx + dy * dy;
        const double d = OracleSteps::Root(s);
        const double contribution = d < 1e-6 ? 1e30 : OracleSteps::MillionOverSquare(d);
        sum = OracleSteps::Sum(sum, contribution);
    }
    if (sum > 255.0)
        return 255;
    return static_cast<uint8_t>(std::nearbyint(sum));
}

std::vector<uint8_t> LiteralMap(const TestMap &c)
{
    std::vector<uint8_t> map;
    map.reserve(static_cast<size_t>(c.width) * c.height);
    for (int32_t x = 0; x < c.width; ++x)
        for (int32_t y = 0; y < c.height; ++y)
            map.push_back(LiteralLevel(x, y));
    return map;
}

// The map by a kernel, a column at a time in uneven parts, so that parts start anywhere.
std::vector<uint8_t> KernelMap(
    const TestMap &c, InstructionSet kernel, const LevelTolerances &tolerances = ExactTolerances)
{
    std::vector<uint8_t> map(static_cast<size_t>(c.width) * c.height);
    for (int32_t x = 0; x < c.width; ++x) {
        uint8_t *column = map.data() + static_cast<size_t>(x) * c.height;
        for (int32_t y0 = 0; y0 < c.height;) {
            const int32_t count = std::min(c.height - y0, 1 + (x * 37 + y0) % 300);
            ColumnLevelsWith(kernel, tolerances, x, y0, count, column + y0);
            y0 += count;
        }
    }
    return map;
}

size_t Differences(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

std::vector<TestMap> RandomTestMaps()
{
    const uint32_t seed = 20261215;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> position(-500, 1500);
    std::uniform_int_distribution<int32_t> width(1, 800);
    std::uniform_int_distribution<int32_t> height(1, 600);
    std::vector<TestMap> maps;
    for (int i = 0; i < 12; ++i) {
        TestMap c { "seed" + std::to_string(seed) + "_" + std::to_string(i), width(random),
            height(random), {}, {} };
        for (int k = 1; k <= 3; ++k) {
            c.x[k] = position(random);
            c.y[k] = position(random);
        }
        maps.push_back(c);
    }
    return maps;
}

std::vector<TestMap> AllTestMaps()
{
    std::vector<TestMap> all { BuiltInMap };
    for (const auto &group : { RandomTestMaps(), TieRichMaps() })
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

class ColumnLevelsTest : public ::testing::TestWithParam<TestMap>
{
protected:
    void TearDown() override { ResetSources(); }
};

// Every kernel this processor can run gives the literal levels on every pixel.
TEST_P(ColumnLevelsTest, EqualsTheLiteralStepsOnEveryKernel)
{
    const TestMap &c = GetParam();
    c.Apply();
    const std::vector<uint8_t> expected = LiteralMap(c);
    for (InstructionSet kernel : AvailableInstructionSets()) {
        EXPECT_EQ(Differences(KernelMap(c, kernel), expected), 0u) << InstructionSetName(kernel);
    }

    std::vector<uint8_t> byFieldLevel;
    for (int32_t x = 0; x < c.width; ++x)
        for (int32_t y = 0; y < c.height; ++y)
            byFieldLevel.push_back(FieldLevel(x, y));
    EXPECT_EQ(Differences(byFieldLevel, expected), 0u) << "FieldLevel";

    std::vector<uint8_t> byColumnLevels(static_cast<size_t>(c.width) * c.height);
    for (int32_t x = 0; x < c.width; ++x)
        ColumnLevels(x, 0, c.height, byColumnLevels.data() + static_cast<size_t>(x) * c.height);
    EXPECT_EQ(Differences(byColumnLevels, expected), 0u) << "ColumnLevels";
}

INSTANTIATE_TEST_SUITE_P(Maps, ColumnLevelsTest, ::testing::ValuesIn(AllTestMaps()), CaseName());

// The exact tolerances with one of them cut.
struct CutTolerances : NamedCase<CutTolerances>
{
    LevelTolerances tolerances;
};

std::vector<CutTolerances> CutToleranceCases()
{
    const LevelTolerances exact = ExactTolerances;
    return {
        { { "NoEstimateMargin" }, { 0.0, exact.runSlack, exact.checkMargin } },
        { { "NoCheckMargin" }, { exact.estimateMargin, exact.runSlack, 0.0 } },
        { { "RunBoundsNarrowed" }, { exact.estimateMargin, -1e-6, exact.checkMargin } },
    };
}

class ColumnLevelsTolerancesTest : public ::testing::TestWithParam<CutTolerances>
{
protected:
    void TearDown() override { ResetSources(); }
};

// Each tolerance is needed: with any one of them cut, every kernel gives wrong levels on the maps
// above, and the comparison there would see it. The tie-rich maps hold pixels that a double sum
// rounds to another level, which only the check's margin sends to FieldLevel; bounds narrowed by
// a millionth settle runs that cross a boundary. (Tolerances smaller than the exact ones but not
// cut, such as a margin of 2^-18 or no slack, show no wrong level here: the rounding errors on
// these maps stay far below the bounds that column_levels.cpp proves, which are what suffices.)
TEST_P(ColumnLevelsTolerancesTest, CuttingOneGivesWrongLevels)
{
    for (InstructionSet kernel : AvailableInstructionSets()) {
        size_t differing = 0;
        for (const TestMap &c : AllTestMaps()) {
            c.Apply();
            differing += Differences(KernelMap(c, kernel, GetParam().tolerances), LiteralMap(c));
        }
        EXPECT_GT(differing, 0u) << InstructionSetName(kernel);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, ColumnLevelsTolerancesTest, ::testing::ValuesIn(CutToleranceCases()), CaseName());

// Far positions, up to the 32-bit extremes, where a 32-bit squared distance would overflow: the
// kernels agree with FieldLevel, and far sources add next to nothing to a near one's field.
TEST(ColumnLevelsEdges, ExtremePositionsMatchFieldLevel)
{
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const int32_t placements[][6] = {
        { -32768, -32768, 32767, 32767, 20, 30 },
        { Min, Min, Max, Max, 40000, -40000 },
        { Min, Max, 32768, -32769, 60, 10 },
        { Max, 0, 0, Min, 0, 0 },
    };
    for (const auto &p : placements) {
        ResetSources();
        SourceX = { 0, p[0], p[2], p[4], 0, 0 };
        SourceY = { 0, p[1], p[3], p[5], 0, 0 };
        std::vector<uint8_t> expected;
        for (int32_t x = 0; x < 64; ++x)
            for (int32_t y = 0; y < 48; ++y)
                expected.push_back(FieldLevel(x, y));
        for (InstructionSet kernel : AvailableInstructionSets()) {
            std::vector<uint8_t> levels(expected.size());
            for (int32_t x = 0; x < 64; ++x)
                ColumnLevelsWith(kernel, ExactTolerances, x, 0, 48, levels.data() + x * 48);
            EXPECT_EQ(Differences(levels, expected), 0u)
                << InstructionSetName(kernel) << " with source 1 at " << p[0] << "," << p[1];
        }
        // Where source 3 is near, 100 pixels from it the level is its 1e6 / 100² = 100 alone.
        if (std::abs(p[4]) < 100) {
            EXPECT_EQ(FieldLevel(p[4] + 100, p[5]), 100);
        }
    }
    ResetSources();
}

TEST(ColumnLevelsEdges, EmptyAndSinglePixelColumns)
{
    ResetSources();
    uint8_t levels[9] = { 7, 7, 7, 7, 7, 7, 7, 7, 7 };
    ColumnLevels(0, 0, 0, levels);
    EXPECT_EQ(levels[0], 7);
    ColumnLevels(101, 100, 1, levels);
    EXPECT_EQ(levels[0], 255);
    EXPECT_EQ(levels[1], 7);
    // Far sources: the estimate and the exact levels agree on 0.
    SourceX = { 0, -40000, 40000, 2000000000, 0, 0 };
    SourceY = { 0, -40000, 40000, -2000000000, 0, 0 };
    ColumnLevels(5, -3, 9, levels);
    for (uint8_t level : levels)
        EXPECT_EQ(level, 0);
    ResetSources();
}

} // namespace
