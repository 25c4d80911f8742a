/*
 * Checks palettes of each form, and near misses of them, against the plain lookup Colour(level).
 * The list from Palettes() feeds three tests: one runs the kernels directly through
 * ConvertLevelsWith, one looks colours back up with LevelOf, and one compares SoleColour and
 * ConvertLevels with what the 256 colours say. Colour reads the stored table whatever the
 * palette's form, so its answer does not depend on the arithmetic being tested.
 */
#include "raster/palette.h"

#include "raster/level_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

struct NamedPalette
{
    const char *name;
    Palette palette;
};

// The palette whose level L shows colour(L).
template <typename Function> Palette Made(Function colour)
{
    // Left uninitialised: the loop sets all 256 entries before the constructor reads them.
    std::array<uint32_t, 256> colours;
    for (int level = 0; level < 256; ++level)
        colours[level] = colour(level);
    return Palette(colours);
}

// Must match the constructor's ramp formula exactly, or no palette made from it counts as a ramp:
// level 0 gives 255, level 77 gives 178.
uint32_t Grey(int level)
{
    const auto grey = static_cast<uint8_t>(255 - level);
    return PackedRgb(grey, grey, grey);
}

// Ramps, steps and tables, and palettes that come within one level of the other forms.
const std::vector<NamedPalette> &Palettes()
{
    static const std::vector<NamedPalette> palettes = {
        { "grey map", PaletteOf(GreyMap) },
        { "threshold map", PaletteOf(ThresholdMap) },
        { "grey ramp", Made(Grey) },
        { "ramp but one level",
            Made([](int level) { return level == 77 ? PackedRgb(1, 2, 3) : Grey(level); }) },
        { "step at 0",
            Made([](int level) { return level > 0 ? PackedRgb(4, 5, 6) : PackedRgb(1, 2, 3); }) },
        { "step at 254",
            Made([](int level) { return level > 254 ? PackedRgb(6, 5, 4) : PackedRgb(9, 8, 7); }) },
        { "two steps", Made([](int level) {
             // Levels 0 to 100 and 201 to 255 share a colour. The first change comes at 101, but
             // level 201 differs from 101 again, so this must stay a table; comparing only the
             // first and last colours would take it for plain.
             return level > 200 ? PackedRgb(1, 1, 1)
                                : (level > 100 ? PackedRgb(2, 2, 2) : PackedRgb(1, 1, 1));
         }) },
        { "table", Made([](int level) {
             // Green is the level itself, so all 256 colours differ and a wrong lookup shows. Red
             // wraps: level 40 gives 280, kept as 24.
             return PackedRgb(static_cast<uint8_t>(level * 7), static_cast<uint8_t>(level),
                 static_cast<uint8_t>(level ^ 0x5a));
         }) },
        { "plain", Palette::Plain(PackedRgb(0xf0, 0xf0, 0xf0)) },
    };
    return palettes;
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

// LevelOf finds a level for exactly the colours a palette shows.
TEST(PaletteTest, LevelOfFindsTheColoursShown)
{
    for (const NamedPalette &named : Palettes()) {
        for (int level = 0; level < 256; ++level) {
            const uint32_t colour = named.palette.Colour(static_cast<uint8_t>(level));
            const std::optional<uint8_t> found = named.palette.LevelOf(colour);
            ASSERT_TRUE(found) << named.name << ", level " << level;
            // Compares colours, not levels, since LevelOf gives the lowest match: in the step at
            // 0, level 200 comes back as 1.
            EXPECT_EQ(named.palette.Colour(*found), colour) << named.name << ", level " << level;
        }
        // The last value is the ramp's white without its opaque top byte, which must count in the
        // comparison.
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
