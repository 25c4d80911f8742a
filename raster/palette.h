#pragma once

#include "cpu/instruction_sets.h"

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

// How a painted pixel lies in memory.
enum class PixelOrder : uint8_t {
    // One 32-bit value 0xffRRGGBB: QImage's RGB32.
    Rgb32,
    // Bytes R, G, B, 255 (RgbaBytes): a canvas's ImageData.
    Rgba8,
};

// The colour of each of the 256 levels, in one of the two forms the maps take: a grey ramp
// (level L shows grey 255 - L) or a step (the levels up to a threshold show one colour, those
// above it another). Both are converted by arithmetic, a vector of pixels at a time.
class Palette
{
public:
    // Level L shows grey 255 - L.
    static Palette GreyRamp();
    // Levels up to threshold show below, the levels above it above.
    static Palette Step(uint8_t threshold, uint32_t below, uint32_t above);
    // Every level shows colour, as a picture cleared to its background.
    static Palette Plain(uint32_t colour) { return Step(255, colour, colour); }

    uint32_t Colour(uint8_t level) const;

    // The lowest level that this palette shows in the colour, if any.
    std::optional<uint8_t> LevelOf(uint32_t colour) const;

    // The colour of every level, where the palette shows only one.
    std::optional<uint32_t> SoleColour() const;

    // The same palette with its colours in the order given. (A grey's bytes read the same
    // either way: only a step's two colours change.)
    Palette In(PixelOrder order) const;

private:
    Palette() = default;

    enum class Kind : uint8_t {
        GreyRamp,
        Step,
    };

    Kind kind = Kind::Step;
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

// pixels[i] = palette.Colour(levels[i]) for 0 <= i < count, a vector of pixels at a time. A
// palette of one colour fills the pixels without reading the levels.
// Requires: count >= 0.
void ConvertLevels(const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels);

// The same with the kernel of a given instruction set, for tests and measurements.
// Requires: set is among ConvertKernels().
void ConvertLevelsWith(InstructionSet set, const Palette &palette, const uint8_t *levels,
    int32_t count, uint32_t *pixels);
