#include "field/field.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

class FieldTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetSources(); }
    void TearDown() override { ResetSources(); }
};

struct LevelCase : NamedCase<LevelCase>
{
    int32_t x;
    int32_t y;
    int level;
};

class KnownLevels : public FieldTest, public ::testing::WithParamInterface<LevelCase>
{
};

// Levels of the built-in configuration, worked out by hand, including the rounding edges: the
// cap above 255, rounding up to 255 from 254.52, and both sides of the threshold at 192.5.
TEST_P(KnownLevels, MatchHandWorkedValues)
{
    const LevelCase &c = GetParam();
    EXPECT_EQ(FieldLevel(c.x, c.y), c.level);
}

INSTANTIATE_TEST_SUITE_P(BuiltInSources, KnownLevels,
    ::testing::Values(LevelCase { "Source1Pixel", 100, 100, 255 },
        LevelCase { "NextToSource1", 101, 100, 255 }, LevelCase { "Origin", 0, 0, 69 },
        LevelCase { "TopRight", 481, 0, 23 }, LevelCase { "BottomRight", 481, 377, 24 },
        LevelCase { "Between1And3", 100, 200, 235 }, LevelCase { "CappedAbove255", 174, 100, 255 },
        LevelCase { "JustBelowCap", 175, 100, 252 }, LevelCase { "RoundsUpTo255", 185, 200, 255 },
        LevelCase { "AboveThreshold", 196, 100, 193 }, LevelCase { "AtThreshold", 197, 100, 192 },
        LevelCase { "Source4PixelNearSource2", 300, 200, 255 },
        LevelCase { "Source5PixelNearSource1", 150, 120, 255 }),
    CaseName());

// The extended-precision steps leave these just below the round values that plain double
// arithmetic gives.
TEST_F(FieldTest, ContributionsAtOriginFallJustBelowRoundValues)
{
    EXPECT_EQ(SourceContribution(0, 0, 1), std::nextafter(50.0, 0.0));
    EXPECT_EQ(SourceContribution(0, 0, 3), std::nextafter(10.0, 0.0));
    EXPECT_NEAR(SourceContribution(0, 0, 2), 1e6 / (270.0 * 270 + 200 * 200), 1e-12);
}

TEST_F(FieldTest, ContributionAtSourcePixelIs1e30)
{
    for (int k = 1; k <= SourceSlots; ++k)
        EXPECT_EQ(SourceContribution(SourceX[k], SourceY[k], k), 1e30) << "slot " << k;
}

// Where the root, its square and the quotient are all exact, the contribution is exactly
// 1e6 / r², in every direction from the source.
TEST_F(FieldTest, ContributionIsExactInverseSquareAtWholeDistances)
{
    SourceX[1] = 0;
    SourceY[1] = 0;
    for (int32_t r : { 1, 2, 5, 10, 100, 1000, 3000, 4000, 5000 }) {
        const double expected = 1e6 / (static_cast<double>(r) * r);
        EXPECT_EQ(SourceContribution(r, 0, 1), expected) << r;
        EXPECT_EQ(SourceContribution(-r, 0, 1), expected) << r;
        EXPECT_EQ(SourceContribution(0, r, 1), expected) << r;
        EXPECT_EQ(SourceContribution(0, -r, 1), expected) << r;
    }
    // A 3-4-5 triangle: distance 5000 off the axes.
    EXPECT_EQ(SourceContribution(3000, -4000, 1), 1e6 / 25e6);
}

TEST_F(FieldTest, ContributionFallsWithDistance)
{
    double previous = SourceContribution(SourceX[2] + 1, SourceY[2], 2);
    for (int32_t dx = 2; dx < 40000; dx = dx * 3 / 2 + 1) {
        const double next = SourceContribution(SourceX[2] + dx, SourceY[2] + dx / 3, 2);
        EXPECT_LT(next, previous) << dx;
        previous = next;
    }
}

// Three sources on one point, at a pixel with s = 80000: 1e6 / s is exactly 12.5, but the
// extended-precision root of 80000 rounds so that each contribution is just below 12.5, and the
// sum 37.49999999999999 rounds to 37. Plain double arithmetic would give 37.5 and level 38.
TEST_F(FieldTest, SumJustBelowHalfRoundsDown)
{
    for (int k = 1; k <= FieldSources; ++k) {
        SourceX[k] = 0;
        SourceY[k] = 0;
    }
    EXPECT_EQ(SourceContribution(200, 200, 1), 12.499999999999998);
    EXPECT_EQ(FieldLevel(200, 200), 37);
    EXPECT_EQ(FieldLevel(-200, 200), 37);
}

// Exact halves go to the even neighbour. Sources at whole distances 250, 500, 1000 and 2000
// contribute exactly 16, 4, 1 and 0.25, so the sums below are exact.
TEST_F(FieldTest, ExactHalfRoundsToEven)
{
    SourceX = { 0, 0, 0, -2000, 0, 0 };
    SourceY = { 0, 0, 2000, 0, 0, 0 };
    const struct
    {
        int32_t source1X;
        int level;
    } cases[] = { { 500, 4 }, { 1000, 2 }, { 250, 16 } }; // sums 4.5, 1.5, 16.5
    for (const auto &c : cases) {
        SourceX[1] = c.source1X;
        EXPECT_EQ(FieldLevel(0, 0), c.level) << "source 1 at x = " << c.source1X;
    }
}

TEST_F(FieldTest, Slots4And5ChangeNoLevel)
{
    const int32_t probes[][2] = { { 0, 0 }, { 300, 200 }, { 150, 120 }, { 481, 377 }, { 50, 60 } };
    uint8_t before[std::size(probes)];
    for (size_t i = 0; i < std::size(probes); ++i)
        before[i] = FieldLevel(probes[i][0], probes[i][1]);
    for (const auto &p : probes) {
        SourceX[4] = SourceX[5] = p[0];
        SourceY[4] = SourceY[5] = p[1];
        for (size_t i = 0; i < std::size(probes); ++i)
            EXPECT_EQ(FieldLevel(probes[i][0], probes[i][1]), before[i]);
    }
}

// Slots 1 and 2 share a pixel, slot 3 is far away: that pixel is saturated, and elsewhere the
// pair gives twice the contribution of one source (1e6 / r² each at whole distances r).
TEST_F(FieldTest, TwoSourcesOnOnePixelContributeTwice)
{
    SourceX = { 0, 10, 10, 1000000, 0, 0 };
    SourceY = { 0, 20, 20, 1000000, 0, 0 };
    EXPECT_EQ(FieldLevel(10, 20), 255);
    EXPECT_EQ(SourceContribution(13, 24, 1), SourceContribution(13, 24, 2));
    const struct
    {
        int32_t r;
        int level;
    } cases[] = { { 100, 200 }, { 200, 50 }, { 400, 13 }, { 1000, 2 }, { 60, 255 } };
    for (const auto &c : cases) {
        EXPECT_EQ(FieldLevel(10 + c.r, 20), c.level) << "r = " << c.r;
        EXPECT_EQ(FieldLevel(10, 20 - c.r), c.level) << "r = " << c.r;
    }
}

struct FarCase : NamedCase<FarCase>
{
    int32_t sourceX;
    int32_t sourceY;
    int32_t pixelX;
    int32_t pixelY;
};

class FarSources : public FieldTest, public ::testing::WithParamInterface<FarCase>
{
};

// Differences of 2^15 and more overflow a 32-bit squared distance; they must still give the
// tiny inverse-square contribution of a far source.
TEST_P(FarSources, ContributeTheirInverseSquare)
{
    const FarCase &c = GetParam();
    SourceX[1] = c.sourceX;
    SourceY[1] = c.sourceY;
    const double dx = static_cast<double>(c.pixelX) - c.sourceX;
    const double dy = static_cast<double>(c.pixelY) - c.sourceY;
    const double expected = 1e6 / (dx * dx + dy * dy);
    const double contribution = SourceContribution(c.pixelX, c.pixelY, 1);
    EXPECT_TRUE(std::isfinite(contribution));
    EXPECT_NEAR(contribution, expected, expected * 4e-15);

    SourceX[2] = SourceX[3] = c.sourceX;
    SourceY[2] = SourceY[3] = c.sourceY;
    EXPECT_EQ(FieldLevel(c.pixelX, c.pixelY), 0);
}

INSTANTIATE_TEST_SUITE_P(Extremes, FarSources,
    ::testing::Values(FarCase { "OneAxisOverflows32Bits", 50000, 0, 0, 0 },
        FarCase { "Both2Pow15", -32768, -32768, 0, 0 },
        FarCase { "FarBeyondArea", 40000, -40000, 481, 377 },
        FarCase { "Int16Corners", -32768, 32767, 32767, -32768 },
        FarCase { "Int32Extremes", std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
            std::numeric_limits<int32_t>::max() },
        FarCase { "Int32MinToZero", std::numeric_limits<int32_t>::min(), 0, 0, 0 }),
    CaseName());

} // namespace
