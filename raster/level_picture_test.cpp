#include "raster/level_picture.h"

#include "field/column_levels.h"
#include "field/field.h"
#include "render/memory_surface.h"
#include "render/render.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Background = PackedRgb(0xf0, 0xf0, 0xf0);

std::vector<uint32_t> Painted(LevelPicture &picture)
{
    std::vector<uint32_t> pixels(
        static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height()));
    picture.Paint(0, 0, picture.Width(), picture.Height(), pixels.data(), picture.Width());
    return pixels;
}

std::vector<uint32_t> Packed(const MemorySurface &surface)
{
    std::vector<uint32_t> pixels;
    for (const Colour &c : surface.Pixels())
        pixels.push_back(PackedColour(c));
    return pixels;
}

class LevelPictureTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetSources(); }
    void TearDown() override { ResetSources(); }
};

// A render shows on the picture exactly what it writes to a surface of pixels, whatever was
// drawn there before, in either mode.
TEST_F(LevelPictureTest, ShowsWhatARenderWrites)
{
    SourceX[2] = 64; // a marker in the first column of the second strip
    SourceY[2] = 31;
    for (const auto &[width, height] : { std::pair { 482, 378 }, std::pair { 1, 1 },
             std::pair { 130, 1030 }, std::pair { 65, 17 } }) {
        LevelPicture picture;
        picture.Reset(width, height, Background);
        for (MapMode mode :
            { MapMode::Grey, MapMode::Threshold, MapMode::Threshold, MapMode::Grey }) {
            MemorySurface expected(width, height);
            RenderFieldMap(mode, expected);
            RenderFieldMap(mode, picture);
            ASSERT_EQ(Painted(picture), Packed(expected))
                << width << "x" << height << ", mode " << static_cast<int>(mode);
        }
    }
}

// Writes that no render makes, levels in another mode that start no map or many pixels of
// other colours, show as written, and the next map shows as a render writes it.
TEST_F(LevelPictureTest, KeepsWritesOutOfARendersOrder)
{
    MemorySurface grey(40, 30);
    RenderFieldMap(MapMode::Grey, grey);
    MemorySurface threshold(40, 30);
    RenderFieldMap(MapMode::Threshold, threshold);
    for (const bool manyColours : { false, true }) {
        LevelPicture picture;
        picture.Reset(40, 30, Background);
        RenderFieldMap(MapMode::Grey, picture);
        std::vector<uint32_t> expected = Packed(grey);
        if (manyColours) {
            for (size_t i = 0; i < 600; ++i) {
                const auto x = static_cast<int32_t>(i % 40);
                const auto y = static_cast<int32_t>(i / 40);
                const Colour colour { static_cast<uint8_t>(i), 1, static_cast<uint8_t>(i >> 8) };
                picture.SetPixel(x, y, colour);
                expected[i] = PackedColour(colour);
            }
        } else {
            uint8_t levels[30];
            ColumnLevels(12, 0, 30, levels);
            picture.SetLevels(MapMode::Threshold, 12, 0, 30, levels);
            for (int32_t y = 0; y < 30; ++y)
                expected[static_cast<size_t>(y * 40 + 12)] = PackedColour(threshold.Pixel(12, y));
        }
        ASSERT_EQ(Painted(picture), expected) << (manyColours ? "colours" : "levels");
        RenderFieldMap(MapMode::Threshold, picture);
        ASSERT_EQ(Painted(picture), Packed(threshold)) << (manyColours ? "colours" : "levels");
    }
}

// Colours that the palette does not show lie over the levels until levels are written there;
// the threshold map's yellow markers are such colours.
TEST_F(LevelPictureTest, KeepsOtherColoursOverTheLevels)
{
    LevelPicture picture;
    picture.Reset(482, 378, Background);
    RenderFieldMap(MapMode::Threshold, picture);
    const std::vector<uint32_t> threshold = Painted(picture);
    EXPECT_EQ(threshold[100 * 482 + 100], PackedColour(Yellow));

    picture.SetPixel(5, 6, { 1, 2, 3 });
    picture.SetPixel(7, 8, Red);
    picture.SetPixel(9, 9, { 7, 7, 7 });
    picture.SetPixel(9, 9, Red); // a colour of the palette over one of another
    std::vector<uint32_t> expected = threshold;
    expected[6 * 482 + 5] = PackedRgb(1, 2, 3);
    expected[8 * 482 + 7] = expected[9 * 482 + 9] = PackedColour(Red);
    EXPECT_EQ(Painted(picture), expected);

    // Levels written over them take their place.
    const uint8_t levels[3] = { 255, 0, 255 };
    picture.SetLevels(MapMode::Threshold, 5, 5, 3, levels);
    expected[5 * 482 + 5] = expected[7 * 482 + 5] = PackedColour(Red);
    expected[6 * 482 + 5] = PackedColour(Black);
    EXPECT_EQ(Painted(picture), expected);

    // The next render writes over every one of them.
    RenderFieldMap(MapMode::Grey, picture);
    MemorySurface grey(482, 378);
    RenderFieldMap(MapMode::Grey, grey);
    EXPECT_EQ(Painted(picture), Packed(grey));
}

// Painted for a canvas, each pixel's bytes are its red, green, blue and 255, whether the picture
// is cleared, holds levels and listed pixels, or a pixel of its own colour everywhere.
TEST_F(LevelPictureTest, PaintsBytesInCanvasOrder)
{
    LevelPicture picture;
    picture.Reset(67, 5, Background);
    const auto expectCanvasOrder = [&](const char *state) {
        const std::vector<uint32_t> packed = Painted(picture);
        std::vector<uint32_t> rgba(packed.size());
        picture.Paint(0, 0, 67, 5, rgba.data(), 67, PixelOrder::Rgba8);
        const auto *bytes = reinterpret_cast<const uint8_t *>(rgba.data());
        for (size_t i = 0; i < packed.size(); ++i) {
            const uint8_t want[4] = { static_cast<uint8_t>(packed[i] >> 16),
                static_cast<uint8_t>(packed[i] >> 8), static_cast<uint8_t>(packed[i]), 255 };
            ASSERT_EQ(std::vector(bytes + 4 * i, bytes + 4 * i + 4), std::vector(want, want + 4))
                << state << ", pixel " << i;
        }
    };
    expectCanvasOrder("cleared");
    SourceX[1] = 3;
    SourceY[1] = 2;
    RenderFieldMap(MapMode::Grey, picture);
    picture.SetPixel(4, 4, { 1, 2, 3 });
    expectCanvasOrder("grey map");
    RenderFieldMap(MapMode::Threshold, picture);
    expectCanvasOrder("threshold map");
    for (int32_t x = 0; x < 67; ++x)
        for (int32_t y = 0; y < 5; ++y)
            picture.SetPixel(x, y, { static_cast<uint8_t>(x), static_cast<uint8_t>(y), 9 });
    expectCanvasOrder("a colour a pixel");
}

// Any mix of writes, in any order and mode, clipped or not, with paints of any part now and
// then: the picture shows what a plain picture of colours written pixel by pixel shows.
TEST_F(LevelPictureTest, ShowsEveryWriteOfAnyMix)
{
    constexpr int32_t Width = 150;
    constexpr int32_t Height = 70;
    LevelPicture picture;
    picture.Reset(Width, Height, Background);
    std::vector<uint32_t> expected(Width * Height, Background);
    const auto set = [&](int64_t x, int64_t y, uint32_t colour) {
        if (x >= 0 && x < Width && y >= 0 && y < Height)
            expected[static_cast<size_t>(y * Width + x)] = colour;
    };
    std::mt19937 random(20261215);
    const auto number = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    for (int step = 0; step < 3000; ++step) {
        const int32_t x = number(-2, Width + 1);
        const int32_t y = number(-20, Height + 10);
        const MapMode mode = number(1, 2) == 1 ? MapMode::Grey : MapMode::Threshold;
        const int kind = number(0, 20);
        if (kind == 0) {
            // A paint of a random part, into memory with a border that must stay untouched.
            const int32_t left = number(0, Width - 1);
            const int32_t top = number(0, Height - 1);
            const int32_t columns = number(1, Width - left);
            const int32_t rows = number(1, Height - top);
            std::vector<uint32_t> out(static_cast<size_t>((columns + 2) * rows), 7);
            picture.Paint(left, top, columns, rows, out.data() + 1, columns + 2);
            for (int32_t r = 0; r < rows; ++r) {
                ASSERT_EQ(out[static_cast<size_t>(r * (columns + 2))], 7u);
                for (int32_t c = 0; c < columns; ++c)
                    ASSERT_EQ(out[static_cast<size_t>(r * (columns + 2) + c + 1)],
                        expected[static_cast<size_t>((top + r) * Width + left + c)])
                        << "step " << step << " at " << left + c << "," << top + r;
                ASSERT_EQ(out[static_cast<size_t>(r * (columns + 2) + columns + 1)], 7u);
            }
        } else if (kind < 8) {
            // A colour of the map's palettes or any other.
            const Colour colours[] = { Red, Black, White, Yellow,
                { static_cast<uint8_t>(step), static_cast<uint8_t>(step),
                    static_cast<uint8_t>(step) },
                { static_cast<uint8_t>(step), 7, static_cast<uint8_t>(step >> 8) } };
            const Colour colour = colours[number(0, 5)];
            picture.SetPixel(x, y, colour);
            set(x, y, PackedColour(colour));
        } else if (kind == 8) {
            // A map of random levels, as a render writes one: every pixel, column by column,
            // from (0, 0), in one mode.
            for (int32_t column = 0; column < Width; ++column) {
                std::vector<uint8_t> levels;
                for (int32_t row = 0; row < Height; ++row) {
                    levels.push_back(static_cast<uint8_t>(number(0, 255)));
                    set(column, row, PackedColour(FieldColour(mode, levels.back())));
                }
                picture.SetLevels(mode, column, 0, Height, levels.data());
            }
        } else {
            // Levels down a part of a column, made in the lent memory where there is some.
            const int32_t x0 = x;
            const int32_t y0 = y;
            const int32_t count = number(0, 80);
            std::vector<uint8_t> levels;
            for (int32_t i = 0; i < count; ++i) {
                levels.push_back(static_cast<uint8_t>(number(0, 255)));
                set(x0, int64_t { y0 } + i, PackedColour(FieldColour(mode, levels.back())));
            }
            const uint8_t *from = levels.data();
            if (kind % 2 == 0) {
                const bool inside =
                    x0 >= 0 && x0 < Width && y0 >= 0 && count > 0 && y0 + count <= Height;
                uint8_t *space = picture.LendLevelMemory(x0, y0, count);
                ASSERT_EQ(space != nullptr, inside) << "step " << step;
                if (space) {
                    std::copy(levels.begin(), levels.end(), space);
                    from = space;
                }
            }
            picture.SetLevels(mode, x0, y0, count, from);
        }
    }
    EXPECT_EQ(Painted(picture), expected);
}

// Parts of columns far outside the picture, or reaching past its rows, are clipped in 64 bits.
TEST_F(LevelPictureTest, ClipsPartsAtTheExtremes)
{
    LevelPicture picture;
    picture.Reset(20, 10, Background);
    const std::vector<uint8_t> levels(64, 0);
    picture.SetLevels(MapMode::Grey, 3, INT32_MAX - 5, 10, levels.data());
    picture.SetLevels(MapMode::Grey, 4, INT32_MIN, 20, levels.data());
    picture.SetLevels(MapMode::Grey, -1, 0, 10, levels.data());
    picture.SetLevels(MapMode::Grey, 20, 0, 10, levels.data());
    picture.SetPixel(INT32_MIN, INT32_MAX, Red);
    EXPECT_EQ(Painted(picture), std::vector<uint32_t>(200, Background));
    EXPECT_EQ(picture.LendLevelMemory(5, INT32_MAX - 5, 10), nullptr);
    picture.SetLevels(MapMode::Grey, 5, 8, 10, levels.data());
    std::vector<uint32_t> expected(200, Background);
    expected[8 * 20 + 5] = expected[9 * 20 + 5] = PackedColour(White);
    EXPECT_EQ(Painted(picture), expected);
}

TEST_F(LevelPictureTest, ResetClearsToTheBackground)
{
    LevelPicture picture;
    picture.Reset(30, 20, Background);
    RenderFieldMap(MapMode::Threshold, picture);
    picture.Reset(31, 21, PackedRgb(1, 2, 3));
    EXPECT_EQ(Painted(picture), std::vector<uint32_t>(31 * 21, PackedRgb(1, 2, 3)));
    picture.Reset(-5, 3, Background);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 3);
}

} // namespace
