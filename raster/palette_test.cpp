#include "raster/palette.h"

#include "raster/level_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct NamedPalette
{
    const char *name;
    Palette palette;
};

// Must match the constructor's ramp formula exactly, or no palette made from it counts as a ramp:
// level 0 gives 255, level 77 gives 178.
uint32_t Grey(int level)
{
    const auto grey = static_cast<uint8_t>(255 - level);
    return PackedRgb(grey, grey, grey);
}

// The maps' palettes, and steps at either end, of two colours or one.
const std::vector<NamedPalette> &Palettes()
{
    static const std::vector<NamedPalette> palettes = {
        { "grey map", PaletteOf(MapMode::Grey) },
        { "threshold map", PaletteOf(MapMode::Threshold) },
        { "step at 0", Palette::Step(0, PackedRgb(1, 2, 3), PackedRgb(4, 5, 6)) },
        { "step at 254", Palette::Step(254, PackedRgb(9, 8, 7), PackedRgb(6, 5, 4)) },
        { "step at 255", Palette::Step(255, PackedRgb(9, 8, 7), PackedRgb(6, 5, 4)) },
        { "step of one colour", Palette::Step(100, PackedRgb(7, 7, 7), PackedRgb(7, 7, 7)) },
        { "plain", Palette::Plain(PackedRgb(0xf0, 0xf0, 0xf0)) },
        { "threshold map in canvas order", PaletteOf(MapMode::Threshold).In(PixelOrder::Rgba8) },
    };
    return palettes;
}

// The palettes the program makes show each level in its FieldColour, and the forms make the
// colours they say.
TEST(PaletteTest, ShowTheColoursTheyAreMadeOf)
{
    for (MapMode mode : { MapMode::Grey, MapMode::Threshold }) {
        for (int level = 0; level < 256; ++level) {
            const auto l = static_cast<uint8_t>(level);
            EXPECT_EQ(PaletteOf(mode).Colour(l), PackedColour(FieldColour(mode, l)))
                << "mode " << static_cast<int>(mode) << ", level " << level;
        }
    }
    for (int level = 0; level < 256; ++level) {
        const auto l = static_cast<uint8_t>(level);
        EXPECT_EQ(Palette::GreyRamp().Colour(l), Grey(level)) << level;
        EXPECT_EQ(Palette::Step(77, 1, 2).Colour(l), level > 77 ? 2u : 1u) << level;
        EXPECT_EQ(Palette::Plain(5).Colour(l), 5u) << level;
    }
}

// In a canvas's byte order, every level's colour is the same colour's bytes R, G, B, 255.
TEST(PaletteTest, GiveColoursInEitherOrder)
{
    for (const NamedPalette &named : Palettes()) {
        const Palette reordered = named.palette.In(PixelOrder::Rgba8);
        for (int level = 0; level < 256; ++level) {
            const auto l = static_cast<uint8_t>(level);
            EXPECT_EQ(named.palette.In(PixelOrder::Rgb32).Colour(l), named.palette.Colour(l));
            ASSERT_EQ(reordered.Colour(l), RgbaBytes(named.palette.Colour(l)))
                << named.name << ", level " << level;
        }
    }
}

class Kernels : public ::testing::TestWithParam<InstructionSet>
{
};

// Every kernel gives each palette's colours, for parts of any length starting anywhere (short
// parts and tails take the plain loop, long ones also the widest vectors).
TEST_P(Kernels, GiveThePalettesColours)
{
    std::vector<uint8_t> levels(4 * 256 + 37);
    // As 7 is odd, i * 7 % 256 meets every level once per run of 256; the XOR with the run's
    // number only reorders them, so i = 256 gives 0 ^ 1 = 1.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint8_t>(i * 7 % 256 ^ i / 256);
    for (const NamedPalette &named : Palettes()) {
        // The 1061 levels divide evenly only into parts of 1: parts of 512 leave a tail of 37,
        // parts of 200 one of 61.
        for (size_t part : { 1, 15, 64, 65, 200, 512 }) {
            // The extra pixel is a guard: PackedRgb sets the top byte to 0xff, so writing one of
            // its colours there cannot leave 0.
            std::vector<uint32_t> pixels(levels.size() + 1, 0);
            for (size_t i = 0; i < levels.size(); i += part) {
                const size_t count = std::min(part, levels.size() - i);
                ConvertLevelsWith(GetParam(), named.palette, levels.data() + i,
                    static_cast<int32_t>(count), &pixels[i]);
            }
            for (size_t i = 0; i < levels.size(); ++i)
                ASSERT_EQ(pixels[i], named.palette.Colour(levels[i]))
                    << named.name << ", parts of " << part << ", level " << int { levels[i] };
            EXPECT_EQ(pixels.back(), 0u) << "written past the end";
        }
    }
}

// GoogleTest needs these names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Available, Kernels, ::testing::ValuesIn(ConvertKernels()),
    [](const auto &info) { return std::string(InstructionSetName(info.param)); });

// LevelOf finds the lowest level of exactly the colours a palette shows.
TEST(PaletteTest, LevelOfFindsTheColoursShown)
{
    for (const NamedPalette &named : Palettes()) {
        for (int level = 0; level < 256; ++level) {
            const uint32_t colour = named.palette.Colour(static_cast<uint8_t>(level));
            const std::optional<uint8_t> found = named.palette.LevelOf(colour);
            ASSERT_TRUE(found) << named.name << ", level " << level;
            EXPECT_EQ(named.palette.Colour(*found), colour) << named.name << ", level " << level;
            for (int lower = 0; lower < *found; ++lower)
                ASSERT_NE(named.palette.Colour(static_cast<uint8_t>(lower)), colour) << named.name;
        }
        for (uint32_t other : { PackedRgb(255, 255, 0), PackedRgb(1, 2, 4), 0x00ffffffu })
            EXPECT_FALSE(named.palette.LevelOf(other)) << named.name;
    }
}

// A palette has a sole colour exactly where every level shows it, and ConvertLevels, which
// fills with that colour without reading the levels, gives the same pixels as for any other.
TEST(PaletteTest, SoleColourWhereEveryLevelShowsOne)
{
    std::vector<uint8_t> levels(256 + 9);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint8_t>(i * 11);
    for (const NamedPalette &named : Palettes()) {
        std::vector<uint32_t> colours;
        for (int level = 0; level < 256; ++level)
            colours.push_back(named.palette.Colour(static_cast<uint8_t>(level)));
        const bool one = std::all_of(
            colours.begin(), colours.end(), [&](uint32_t c) { return c == colours.front(); });
        EXPECT_EQ(named.palette.SoleColour(), one ? std::optional(colours.front()) : std::nullopt)
            << named.name;

        std::vector<uint32_t> pixels(levels.size() + 1, 0);
        ConvertLevels(
            named.palette, levels.data(), static_cast<int32_t>(levels.size()), pixels.data());
        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_EQ(pixels[i], named.palette.Colour(levels[i])) << named.name << ", pixel " << i;
        EXPECT_EQ(pixels.back(), 0u) << named.name << ": written past the end";
    }
}

} // namespace
