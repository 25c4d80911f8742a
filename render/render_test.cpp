#include "render/render.h"

#include "field/field.h"
#include "render/memory_surface.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSources();
        ResetRenderMode();
    }
    void TearDown() override { SetUp(); }
};

struct Write
{
    int32_t x;
    int32_t y;
    Colour colour;

    friend bool operator==(const Write &, const Write &) = default;
};

// Logs every pixel write, clipped or not, and counts the size queries. The height may differ
// from one query to the next.
class RecordingSurface : public DrawingSurface
{
public:
    RecordingSurface(int32_t w, std::vector<int32_t> h) : width(w), heights(std::move(h)) { }

    int32_t Width() override
    {
        ++widthReads;
        return width;
    }
    int32_t Height() override
    {
        const size_t i = heightReads++;
        return heights[i < heights.size() ? i : heights.size() - 1];
    }
    void SetPixel(int32_t x, int32_t y, Colour colour) override
    {
        writes.push_back({ x, y, colour });
    }

    int32_t width;
    std::vector<int32_t> heights;
    int widthReads = 0;
    size_t heightReads = 0;
    std::vector<Write> writes;
};

// A part of a column handed over as levels.
struct Part
{
    MapMode mode;
    int32_t x;
    int32_t y0;
    std::vector<uint8_t> levels;
    bool madeInLentMemory;

    friend bool operator==(const Part &, const Part &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Part &part)
    {
        return os << "part of " << part.levels.size() << " at " << part.x << "," << part.y0
                  << (part.madeInLentMemory ? " (lent)" : "");
    }
};

// A RecordingSurface that takes parts of columns as levels and logs them as they come, and lends
// memory for the parts of every third column that start at a multiple of a part.
class PartSurface final : public RecordingSurface
{
public:
    using RecordingSurface::RecordingSurface;

    static bool Lends(int32_t x, int32_t y0) { return x % 3 == 0 && y0 % LevelsPerPart == 0; }

    void SetLevels(
        MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels) override
    {
        parts.push_back({ mode, x, y0, std::vector<uint8_t>(levels, levels + count),
            lent != nullptr && levels == lent });
        lent = nullptr;
    }
    uint8_t *LendLevelMemory(int32_t x, int32_t y0, int32_t count) override
    {
        lent = nullptr;
        if (Lends(x, y0)) {
            space.assign(static_cast<size_t>(count), 0);
            lent = space.data();
        }
        return lent;
    }

    std::vector<Part> parts;
    std::vector<uint8_t> space;
    uint8_t *lent = nullptr;
};

std::vector<Write> ExpectedMarkers(MapMode mode)
{
    std::vector<Write> markers;
    for (int k = 1; k <= FieldSources; ++k)
        markers.push_back({ SourceX[k], SourceY[k], MarkerColour(mode) });
    return markers;
}

// The writes of a map of width x heights[x] pixels: every pixel in the colour of its FieldLevel,
// column by column from the left and each from the top, then the markers.
std::vector<Write> ExpectedWrites(MapMode mode, const std::vector<int32_t> &heights)
{
    std::vector<Write> expected;
    for (int32_t x = 0; x < static_cast<int32_t>(heights.size()); ++x)
        for (int32_t y = 0; y < heights[static_cast<size_t>(x)]; ++y)
            expected.push_back({ x, y, FieldColour(mode, FieldLevel(x, y)) });
    for (const Write &w : ExpectedMarkers(mode))
        expected.push_back(w);
    return expected;
}

// The parts of the same map: each column from the top in parts of LevelsPerPart pixels and a
// shorter last one, made in the memory lent for them.
std::vector<Part> ExpectedParts(MapMode mode, const std::vector<int32_t> &heights)
{
    std::vector<Part> expected;
    for (int32_t x = 0; x < static_cast<int32_t>(heights.size()); ++x) {
        const int32_t height = heights[static_cast<size_t>(x)];
        for (int32_t y0 = 0; y0 < height; y0 += LevelsPerPart) {
            Part part { mode, x, y0, {}, PartSurface::Lends(x, y0) };
            for (int32_t y = y0; y < std::min(height, y0 + LevelsPerPart); ++y)
                part.levels.push_back(FieldLevel(x, y));
            expected.push_back(part);
        }
    }
    return expected;
}

struct MapCase : NamedCase<MapCase>
{
    // The height that each column reads.
    std::vector<int32_t> heights;
    // Where slot 2 is, to put a source's own pixel (level 255) inside a column.
    int32_t source2X;
    int32_t source2Y;
};

class Maps : public RenderTest, public ::testing::WithParamInterface<MapCase>
{
};

// A render reads the width once and the height before each column, writes every pixel column by
// column and then the markers, and records its mode last. A surface of the three operations
// gets every pixel as a write; one that takes levels gets the same pixels as parts of columns,
// made where it lent memory for them, and the same markers.
TEST_P(Maps, WriteEveryPixelInOrderThenTheMarkers)
{
    const MapCase &c = GetParam();
    SourceX[2] = c.source2X;
    SourceY[2] = c.source2Y;
    EXPECT_EQ(RenderMode, MapMode::NoMap);
    const auto width = static_cast<int32_t>(c.heights.size());
    for (MapMode mode : { MapMode::Grey, MapMode::Threshold }) {
        SCOPED_TRACE(mode == MapMode::Grey ? "grey map" : "threshold map");
        RecordingSurface pixels(width, c.heights);
        RenderFieldMap(mode, pixels);
        EXPECT_EQ(pixels.writes, ExpectedWrites(mode, c.heights));
        EXPECT_EQ(pixels.widthReads, 1);
        EXPECT_EQ(pixels.heightReads, c.heights.size());
        EXPECT_EQ(RenderMode, mode);

        ResetRenderMode();
        PartSurface parts(width, c.heights);
        RenderFieldMap(mode, parts);
        EXPECT_EQ(parts.parts, ExpectedParts(mode, c.heights));
        EXPECT_EQ(parts.writes, ExpectedMarkers(mode));
        EXPECT_EQ(parts.widthReads, 1);
        EXPECT_EQ(parts.heightReads, c.heights.size());
        EXPECT_EQ(RenderMode, mode);
    }
}

// A map of 720 x 400 with a few columns of other heights.
std::vector<int32_t> LargeMapHeights()
{
    std::vector<int32_t> heights(720, 400);
    heights[100] = 399;
    heights[101] = 0;
    heights[300] = 401;
    std::fill(heights.begin() + 650, heights.begin() + 660, 100);
    return heights;
}

INSTANTIATE_TEST_SUITE_P(Sizes, Maps,
    ::testing::Values(MapCase { "ColumnsOfOtherHeights", { 3, 5, 0, 2 }, 270, 200 },
        MapCase { "ColumnsOfSeveralParts", { 3, LevelsPerPart + 7, 0, 2 * LevelsPerPart, 1, 9, 4 },
            3, LevelsPerPart },
        MapCase { "Large", LargeMapHeights(), 500, 200 }),
    CaseName());

struct EmptyCase : NamedCase<EmptyCase>
{
    int32_t width;
    int32_t height;
};

class EmptySurfaces : public RenderTest, public ::testing::WithParamInterface<EmptyCase>
{
};

// An empty area gets no field pixels, but the markers are still written (and clipped away by
// the surface) and the mode is still recorded.
TEST_P(EmptySurfaces, GetOnlyTheMarkersAndTheMode)
{
    const EmptyCase &c = GetParam();
    for (MapMode mode : { MapMode::Grey, MapMode::Threshold }) {
        RecordingSurface surface(c.width, { c.height });
        RenderFieldMap(mode, surface);
        EXPECT_EQ(surface.writes, ExpectedMarkers(mode));
        EXPECT_EQ(RenderMode, mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptySurfaces,
    ::testing::Values(EmptyCase { "ZeroWidth", 0, 378 }, EmptyCase { "ZeroHeight", 482, 0 },
        EmptyCase { "ZeroBoth", 0, 0 }, EmptyCase { "NegativeWidth", -3, 378 }),
    CaseName());

struct PixelCase : NamedCase<PixelCase>
{
    MapMode mode;
    int32_t x;
    int32_t y;
    Colour colour;
};

class KnownPixels : public RenderTest, public ::testing::WithParamInterface<PixelCase>
{
};

TEST_P(KnownPixels, HaveTheirColour)
{
    const PixelCase &c = GetParam();
    MemorySurface surface(482, 378);
    RenderFieldMap(c.mode, surface);
    EXPECT_EQ(surface.Pixel(c.x, c.y), c.colour);
}

constexpr Colour Grey(uint8_t g)
{
    return { g, g, g };
}

INSTANTIATE_TEST_SUITE_P(BuiltInSources, KnownPixels,
    ::testing::Values(PixelCase { "GreyOrigin", MapMode::Grey, 0, 0, Grey(186) },
        PixelCase { "GreyBottomRight", MapMode::Grey, 481, 377, Grey(231) },
        PixelCase { "GreyNextToSource1", MapMode::Grey, 101, 100, Black },
        PixelCase { "GreyMarker1", MapMode::Grey, 100, 100, White },
        PixelCase { "GreyMarker2", MapMode::Grey, 270, 200, White },
        PixelCase { "GreyMarker3", MapMode::Grey, 100, 300, White },
        PixelCase { "GreyNoMarkerSlot4", MapMode::Grey, 300, 200, Black },
        PixelCase { "GreyNoMarkerSlot5", MapMode::Grey, 150, 120, Black },
        PixelCase { "ThresholdRed", MapMode::Threshold, 196, 100, Red },
        PixelCase { "ThresholdBlackAt192", MapMode::Threshold, 197, 100, Black },
        PixelCase { "ThresholdOrigin", MapMode::Threshold, 0, 0, Black },
        PixelCase { "ThresholdMarker1", MapMode::Threshold, 100, 100, Yellow },
        PixelCase { "ThresholdMarker2", MapMode::Threshold, 270, 200, Yellow },
        PixelCase { "ThresholdMarker3", MapMode::Threshold, 100, 300, Yellow },
        PixelCase { "ThresholdNoMarkerSlot4", MapMode::Threshold, 300, 200, Red }),
    CaseName());

// Every pixel of the area is written, so nothing of the previous content survives, and the two
// modes agree: red exactly where the grey map is darker than grey(63), i.e. level above 192.
TEST_F(RenderTest, MapsCoverTheAreaAndAgreeOnTheThreshold)
{
    MemorySurface grey(482, 378);
    MemorySurface threshold(482, 378);
    RenderFieldMap(MapMode::Grey, grey);
    RenderFieldMap(MapMode::Threshold, threshold);

    int redPixels = 0;
    for (int32_t x = 0; x < 482; ++x) {
        for (int32_t y = 0; y < 378; ++y) {
            const Colour g = grey.Pixel(x, y);
            const Colour t = threshold.Pixel(x, y);
            if (g == White) {
                EXPECT_EQ(t, Yellow) << x << "," << y;
                continue;
            }
            ASSERT_TRUE(g.r == g.g && g.g == g.b) << x << "," << y;
            EXPECT_EQ(t, g.r < 63 ? Red : Black) << x << "," << y;
            redPixels += t == Red;
        }
    }
    EXPECT_GT(redPixels, 0);
    EXPECT_LT(redPixels, 482 * 378 / 2);
}

TEST_F(RenderTest, MarkersOutsideTheAreaAreClippedAndDoNotDisturbIt)
{
    SourceX[1] = -1;
    SourceY[1] = 50;
    SourceX[2] = 482;
    SourceY[2] = 377;
    SourceX[3] = 40000;
    SourceY[3] = -40000;
    MemorySurface surface(482, 378);
    RenderFieldMap(MapMode::Grey, surface);
    // The column next to source 1 is saturated, not marked.
    EXPECT_EQ(surface.Pixel(0, 50), Black);
    EXPECT_EQ(surface.Pixel(481, 377), Black);
    for (const Colour &c : surface.Pixels())
        ASSERT_NE(c, White);
}

} // namespace
