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
    Color color;

    friend bool operator==(const Write &, const Write &) = default;
};

// Logs every write, clipped or not, and counts the size queries. The height may change from one
// query to the next, as a window being resized during a render would.
class RecordingSurface final : public DrawingSurface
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
    void SetPixel(int32_t x, int32_t y, Color color) override { writes.push_back({ x, y, color }); }

    int32_t width;
    std::vector<int32_t> heights;
    int widthReads = 0;
    size_t heightReads = 0;
    std::vector<Write> writes;
};

// RecordingSurface that also takes parts of columns as levels, logged as the pixel writes they
// stand for, and lends memory for the parts of some columns (LevelStorage), checking that the
// parts written there are made there.
class LevelRecordingSurface final : public DrawingSurface
{
public:
    LevelRecordingSurface(int32_t w, std::vector<int32_t> h, bool lends)
        : pixels(w, std::move(h)), lends(lends)
    {
    }

    int32_t Width() override { return pixels.Width(); }
    int32_t Height() override { return pixels.Height(); }
    void SetPixel(int32_t x, int32_t y, Color color) override { pixels.SetPixel(x, y, color); }
    void SetLevels(
        int32_t mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels) override
    {
        ++parts;
        if (lent) {
            EXPECT_EQ(levels, lent) << "a lent part made elsewhere at " << x << "," << y0;
            ++partsMadeInStorage;
        }
        lent = nullptr;
        for (int32_t i = 0; i < count; ++i)
            pixels.SetPixel(x, y0 + i, FieldColor(mode, levels[i]));
    }
    uint8_t *LevelStorage(int32_t x, int32_t y0, int32_t count) override
    {
        // Every third column is lent, and then only its parts that start at a multiple of a part.
        ++storageAsked;
        lent = nullptr;
        if (lends && x % 3 == 0 && y0 % ColumnPart == 0) {
            space.assign(static_cast<size_t>(count), 0);
            lent = space.data();
        }
        return lent;
    }

    RecordingSurface pixels;
    bool lends = false;
    std::vector<uint8_t> space;
    uint8_t *lent = nullptr;
    int parts = 0;
    int storageAsked = 0;
    int partsMadeInStorage = 0;
};

std::vector<Write> ExpectedMarkers(int32_t mode)
{
    std::vector<Write> markers;
    for (int k = 1; k <= FieldSources; ++k)
        markers.push_back({ SourceX[k], SourceY[k], MarkerColor(mode) });
    return markers;
}

TEST_F(RenderTest, WritesColumnsLeftToRightThenMarkersThenSetsMode)
{
    // The height is read per column: columns of 3, 5, 0 and 2 pixels.
    RecordingSurface surface(4, { 3, 5, 0, 2 });
    RenderFieldMap(GreyMap, surface);

    std::vector<Write> expected;
    const int32_t heights[] = { 3, 5, 0, 2 };
    for (int32_t x = 0; x < 4; ++x)
        for (int32_t y = 0; y < heights[x]; ++y)
            expected.push_back({ x, y, FieldColor(GreyMap, FieldLevel(x, y)) });
    for (const Write &w : ExpectedMarkers(GreyMap))
        expected.push_back(w);

    EXPECT_EQ(surface.writes, expected);
    EXPECT_EQ(surface.widthReads, 1);
    EXPECT_EQ(surface.heightReads, 4u);
    EXPECT_EQ(RenderMode, GreyMap);
}

// A surface that takes parts of columns as levels sees the same writes, in the same order, with
// the same size queries, as one that takes pixels only; columns longer than a part come in parts.
TEST_F(RenderTest, LevelWritesStandForThePixelWritesInOrder)
{
    const std::vector<int32_t> heights = { 3, ColumnPart + 7, 0, 2 * ColumnPart, 1 };
    for (int32_t mode : { GreyMap, ThresholdMap }) {
        SourceX[2] = 2;
        SourceY[2] = ColumnPart; // a source's own pixel, level 255, inside a column
        RecordingSurface pixels(5, heights);
        LevelRecordingSurface columns(5, heights, false);
        RenderFieldMap(mode, pixels);
        RenderFieldMap(mode, columns);
        EXPECT_EQ(columns.pixels.writes, pixels.writes) << "mode " << mode;
        EXPECT_EQ(columns.pixels.widthReads, 1);
        EXPECT_EQ(columns.pixels.heightReads, heights.size());
        EXPECT_EQ(columns.parts, 1 + 2 + 0 + 2 + 1);
    }
}

// A surface that lends memory for some parts sees the same writes again, those parts made in
// the memory it lent.
TEST_F(RenderTest, PartsMadeInLentMemoryAreTheSameWrites)
{
    const std::vector<int32_t> heights = { 3, ColumnPart + 7, 0, 2 * ColumnPart, 1, 9, 4 };
    for (int32_t mode : { GreyMap, ThresholdMap }) {
        RecordingSurface pixels(7, heights);
        LevelRecordingSurface lending(7, heights, true);
        RenderFieldMap(mode, pixels);
        RenderFieldMap(mode, lending);
        EXPECT_EQ(lending.pixels.writes, pixels.writes) << "mode " << mode;
        EXPECT_EQ(lending.pixels.heightReads, heights.size());
        EXPECT_EQ(lending.storageAsked, lending.parts);
        // Columns 0 (one part), 3 (two parts) and 6 (one part).
        EXPECT_EQ(lending.partsMadeInStorage, 4);
    }
}

// The writes of a map of width x heights[x] pixels, as FieldLevel and the markers make them.
std::vector<Write> ExpectedWrites(int32_t mode, const std::vector<int32_t> &heights)
{
    std::vector<Write> expected;
    for (int32_t x = 0; x < static_cast<int32_t>(heights.size()); ++x)
        for (int32_t y = 0; y < heights[static_cast<size_t>(x)]; ++y)
            expected.push_back({ x, y, FieldColor(mode, FieldLevel(x, y)) });
    for (const Write &w : ExpectedMarkers(mode))
        expected.push_back(w);
    return expected;
}

// A map of 720 x 400, with a source inside, and a few columns of other heights.
std::vector<int32_t> LargeMapHeights()
{
    std::vector<int32_t> heights(720, 400);
    heights[100] = 399;
    heights[101] = 0;
    heights[300] = 401;
    std::fill(heights.begin() + 650, heights.begin() + 660, 100);
    return heights;
}

TEST_F(RenderTest, LargeMapsGiveTheSameWritesInOrder)
{
    const std::vector<int32_t> heights = LargeMapHeights();
    SourceX[2] = 500;
    SourceY[2] = 200;
    for (int32_t mode : { GreyMap, ThresholdMap }) {
        const std::vector<Write> expected = ExpectedWrites(mode, heights);
        RecordingSurface pixels(720, heights);
        LevelRecordingSurface columns(720, heights, false);
        LevelRecordingSurface lending(720, heights, true);
        RenderFieldMap(mode, pixels);
        RenderFieldMap(mode, columns);
        RenderFieldMap(mode, lending);
        EXPECT_EQ(pixels.writes, expected) << "mode " << mode;
        EXPECT_EQ(columns.pixels.writes, expected) << "mode " << mode;
        EXPECT_EQ(lending.pixels.writes, expected) << "mode " << mode;
        EXPECT_EQ(pixels.heightReads, heights.size());
        EXPECT_EQ(lending.pixels.heightReads, heights.size());
        EXPECT_EQ(RenderMode, mode);
    }
}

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
    for (int32_t mode : { GreyMap, ThresholdMap }) {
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
    int32_t mode;
    int32_t x;
    int32_t y;
    Color color;
};

class KnownPixels : public RenderTest, public ::testing::WithParamInterface<PixelCase>
{
};

TEST_P(KnownPixels, HaveTheirColour)
{
    const PixelCase &c = GetParam();
    MemorySurface surface(482, 378);
    RenderFieldMap(c.mode, surface);
    EXPECT_EQ(surface.Pixel(c.x, c.y), c.color);
}

constexpr Color Grey(uint8_t g)
{
    return { g, g, g };
}

INSTANTIATE_TEST_SUITE_P(BuiltInSources, KnownPixels,
    ::testing::Values(PixelCase { "GreyOrigin", GreyMap, 0, 0, Grey(186) },
        PixelCase { "GreyBottomRight", GreyMap, 481, 377, Grey(231) },
        PixelCase { "GreyNextToSource1", GreyMap, 101, 100, Black },
        PixelCase { "GreyMarker1", GreyMap, 100, 100, White },
        PixelCase { "GreyMarker2", GreyMap, 270, 200, White },
        PixelCase { "GreyMarker3", GreyMap, 100, 300, White },
        PixelCase { "GreyNoMarkerSlot4", GreyMap, 300, 200, Black },
        PixelCase { "GreyNoMarkerSlot5", GreyMap, 150, 120, Black },
        PixelCase { "ThresholdRed", ThresholdMap, 196, 100, Red },
        PixelCase { "ThresholdBlackAt192", ThresholdMap, 197, 100, Black },
        PixelCase { "ThresholdOrigin", ThresholdMap, 0, 0, Black },
        PixelCase { "ThresholdMarker1", ThresholdMap, 100, 100, Yellow },
        PixelCase { "ThresholdMarker2", ThresholdMap, 270, 200, Yellow },
        PixelCase { "ThresholdMarker3", ThresholdMap, 100, 300, Yellow },
        PixelCase { "ThresholdNoMarkerSlot4", ThresholdMap, 300, 200, Red }),
    CaseName());

// Every pixel of the area is written, so nothing of the previous content survives, and the two
// styles agree: red exactly where the grey map is darker than grey(63), i.e. level above 192.
TEST_F(RenderTest, MapsCoverTheAreaAndAgreeOnTheThreshold)
{
    MemorySurface grey(482, 378);
    MemorySurface threshold(482, 378);
    RenderFieldMap(GreyMap, grey);
    RenderFieldMap(ThresholdMap, threshold);

    int redPixels = 0;
    for (int32_t x = 0; x < 482; ++x) {
        for (int32_t y = 0; y < 378; ++y) {
            const Color g = grey.Pixel(x, y);
            const Color t = threshold.Pixel(x, y);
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
    RenderFieldMap(GreyMap, surface);
    // The column next to source 1 is saturated, not marked.
    EXPECT_EQ(surface.Pixel(0, 50), Black);
    EXPECT_EQ(surface.Pixel(481, 377), Black);
    for (const Color &c : surface.Pixels())
        ASSERT_NE(c, White);
}

TEST_F(RenderTest, RecordsTheStyleDrawnLast)
{
    MemorySurface surface(20, 10);
    EXPECT_EQ(RenderMode, 0);
    RenderFieldMap(GreyMap, surface);
    EXPECT_EQ(RenderMode, GreyMap);
    RenderFieldMap(ThresholdMap, surface);
    EXPECT_EQ(RenderMode, ThresholdMap);
    RenderFieldMap(GreyMap, surface);
    EXPECT_EQ(RenderMode, GreyMap);
}

TEST_F(RenderTest, SameMapTwiceGivesTheSamePicture)
{
    for (int32_t mode : { GreyMap, ThresholdMap }) {
        MemorySurface first(482, 378);
        RenderFieldMap(mode, first);
        MemorySurface second(482, 378);
        RenderFieldMap(GreyMap + ThresholdMap - mode, second);
        RenderFieldMap(mode, second);
        EXPECT_EQ(first.Pixels(), second.Pixels()) << "mode " << mode;
    }
}

} // namespace
