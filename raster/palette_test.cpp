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

const std::vector<NamedPalette> &Palettes()
{
    static const std::vector<NamedPalette> palettes = {
        { "grey", Palette::Grey() },
        { "threshold map", PaletteOf(ThresholdMap) },
        { "threshold 0", Palette::Threshold(0, PackedRgb(1, 2, 3), PackedRgb(4, 5, 6)) },
        { "threshold 254", Palette::Threshold(254, PackedRgb(9, 8, 7), PackedRgb(6, 5, 4)) },
        { "plain", Palette::Plain(PackedRgb(0xf0, 0xf0, 0xf0)) },
        { "threshold of one colour",
            Palette::Threshold(7, PackedRgb(3, 3, 3), PackedRgb(3, 3, 3)) },
    };
    return palettes;
}

class Kernels : public ::testing::TestWithParam<ConvertKernel>
{
};

// Every kernel gives each palette's colours, for parts of any length starting anywhere (short
// parts and tails take the plain loop, long ones also the widest vectors).
TEST_P(Kernels, GiveThePalettesColours)
{
    std::vector<uint8_t> levels(4 * 256 + 37);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint8_t>(i * 7 % 256 ^ i / 256);
    for (const NamedPalette &named : Palettes()) {
        for (size_t part : { 1, 15, 64, 65, 200, 512 }) {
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

INSTANTIATE_TEST_SUITE_P(Available, Kernels, ::testing::ValuesIn(AvailableConvertKernels()),
    [](const auto &info) { return std::string(ConvertKernelName(info.param)); });

TEST(PaletteTest, MapPalettesShowTheFieldColours)
{
    for (int32_t mode : { GreyMap, ThresholdMap }) {
        for (int level = 0; level < 256; ++level)
            ASSERT_EQ(PaletteOf(mode).Colour(static_cast<uint8_t>(level)),
                PackedColor(FieldColor(mode, static_cast<uint8_t>(level))))
                << "mode " << mode << ", level " << level;
    }
    EXPECT_EQ(PackedColor({ 0x12, 0x34, 0x56 }), 0xff123456u);
}

// LevelOf finds a level for exactly the colours a palette shows.
TEST(PaletteTest, LevelOfFindsTheColoursShown)
{
    for (const NamedPalette &named : Palettes()) {
        for (int level = 0; level < 256; ++level) {
            const uint32_t colour = named.palette.Colour(static_cast<uint8_t>(level));
            const std::optional<uint8_t> found = named.palette.LevelOf(colour);
            ASSERT_TRUE(found) << named.name << ", level " << level;
            EXPECT_EQ(named.palette.Colour(*found), colour) << named.name << ", level " << level;
        }
        for (uint32_t other : { PackedRgb(255, 255, 0), PackedRgb(1, 2, 4), 0x00ffffffu })
            EXPECT_FALSE(named.palette.LevelOf(other)) << named.name;
    }
    // A threshold that no level passes shows only the colour below it.
    const Palette none = Palette::Threshold(255, PackedRgb(1, 1, 1), PackedRgb(2, 2, 2));
    EXPECT_FALSE(none.LevelOf(PackedRgb(2, 2, 2)));
    EXPECT_EQ(none.LevelOf(PackedRgb(1, 1, 1)), 0);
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
