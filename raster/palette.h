#pragma once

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

// The colour of each of the 256 levels. Three kinds, each converted by its own arithmetic: grey
// (level L shows grey 255 - L), a threshold (levels above it show one colour, the others
// another) and plain (every level shows one colour, as a picture cleared to its background).
class Palette
{
public:
    static Palette Grey();
    static Palette Threshold(uint8_t threshold, uint32_t below, uint32_t above);
    static Palette Plain(uint32_t colour);

    uint32_t Colour(uint8_t level) const;

    // A level that this palette shows in the colour, if any.
    std::optional<uint8_t> LevelOf(uint32_t colour) const;

    // The colour of every level, where the palette shows only one.
    std::optional<uint32_t> SoleColour() const;

    friend bool operator==(const Palette &, const Palette &) = default;

private:
    enum class Kind : uint8_t {
        Grey,
        Threshold, // plain is a threshold of 255, which no level is above
    };

    Kind kind = Kind::Grey;
    uint8_t threshold = 255;
    uint32_t below = 0;
    uint32_t above = 0;

    friend struct PaletteKernels;
};

// The instruction sets a conversion kernel is built for, slowest first.
enum class ConvertKernel {
    Generic, // the compiler's baseline: SSE2 on x86-64, NEON on arm64
    Avx2,
    Avx512, // with the byte permutations of AVX-512 VBMI
};

// The kernels this processor can run, slowest first; the last is the one ConvertLevels uses.
const std::vector<ConvertKernel> &AvailableConvertKernels();

const char *ConvertKernelName(ConvertKernel kernel);

// pixels[i] = palette.Colour(levels[i]) for 0 <= i < count, a vector of pixels at a time. A
// palette of one colour fills the pixels without reading the levels.
// Requires: count >= 0.
void ConvertLevels(const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels);

// The same with a given kernel, for tests and measurements.
// Requires: kernel is among AvailableConvertKernels().
void ConvertLevelsWith(ConvertKernel kernel, const Palette &palette, const uint8_t *levels,
    int32_t count, uint32_t *pixels);
