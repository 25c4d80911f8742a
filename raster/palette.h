#pragma once

#include "cpu/instruction_sets.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The colours in which a picture of levels is shown, and the conversion of levels into 32-bit
// pixels 0xffRRGGBB (opaque, red in bits 16 to 23: QImage's RGB32 layout).

// A colour as one 32-bit pixel, 0xffRRGGBB.
constexpr uint32_t PackedRgb(uint8_t r, uint8_t g, uint8_t b)
{
    return 0xff000000u | uint32_t { r } << 16 | uint32_t { g } << 8 | b;
}

// A colour 0xffRRGGBB as the 32-bit value whose bytes lie in memory as R, G, B, 255 on a
// little-endian machine (WebAssembly's, x86-64's, arm64 Linux's): a canvas's ImageData layout.
constexpr uint32_t RgbaBytes(uint32_t colour)
{
    return (colour & 0xff00ff00u) | (colour >> 16 & 0xffu) | (colour & 0xffu) << 16;
}

// The colour of each of the 256 levels. A palette that is a grey ramp (level L shows grey
// 255 - L) or a step (levels up to a threshold show one colour, those above it another) is
// converted by arithmetic a vector at a time; any other by looking each level up.
class Palette
{
public:
    // The palette that shows level L in colours[L].
    explicit Palette(const std::array<uint32_t, 256> &colours);
    // Every level shows colour, as a picture cleared to its background.
    static Palette Plain(uint32_t colour);

    uint32_t Colour(uint8_t level) const { return colours[level]; }

    // The lowest level that this palette shows in the colour, if any.
    std::optional<uint8_t> LevelOf(uint32_t colour) const;

    // The colour of every level, where the palette shows only one.
    std::optional<uint32_t> SoleColour() const;

private:
    enum class Kind : uint8_t {
        GreyRamp,
        Step,
        Table,
    };

    std::array<uint32_t, 256> colours {};
    Kind kind = Kind::Table;
    // For a step: the last level that shows below; the levels above it show above.
    uint8_t threshold = 255;
    uint32_t below = 0;
    uint32_t above = 0;

    friend struct PaletteKernels;
};

// The instruction sets with a conversion kernel that this processor runs, slowest first; the
// last is the one ConvertLevels uses. (AVX-512 adds nothing here: the conversion is bound by
// memory, and AVX2 moves the bytes as fast.)
const std::vector<InstructionSet> &ConvertKernels();

// pixels[i] = palette.Colour(levels[i]) for 0 <= i < count, a vector of pixels at a time where
// the palette is a ramp or a step. A palette of one colour fills the pixels without reading the
// levels.
// Requires: count >= 0.
void ConvertLevels(const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels);

// The same with the kernel of a given instruction set, for tests and measurements.
// Requires: set is among ConvertKernels().
void ConvertLevelsWith(InstructionSet set, const Palette &palette, const uint8_t *levels,
    int32_t count, uint32_t *pixels);
