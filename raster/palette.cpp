/*
 * Turns 8-bit levels into 32-bit pixels by a palette, one level at a time or in runs. The
 * per-level lookup and the run conversion each spell out the same two formulas, so a change to one
 * must be made in the other. Runs go first through a test for a single colour, which is a plain
 * fill, and otherwise to a kernel picked by instruction set; the kernels share one loop, built
 * once per target.
 */
#include "raster/palette.h"

#include <algorithm>

Palette Palette::GreyRamp()
{
    Palette ramp;
    ramp.kind = Kind::GreyRamp;
    return ramp;
}

Palette Palette::Step(uint8_t threshold, uint32_t below, uint32_t above)
{
    Palette step;
    step.threshold = threshold;
    step.below = below;
    step.above = above;
    return step;
}

uint32_t Palette::Colour(uint8_t level) const
{
    if (kind == Kind::GreyRamp) {
        const auto grey = static_cast<uint8_t>(255 - level);
        return PackedRgb(grey, grey, grey);
    }
    return level > threshold ? above : below;
}

std::optional<uint8_t> Palette::LevelOf(uint32_t colour) const
{
    if (kind == Kind::GreyRamp) {
        // Takes the low byte as the grey and rebuilds the pixel from it, so unequal channels or a
        // top byte other than 255 fail the comparison. For 0xff373737 the grey is 55 and the level
        // 200.
        const auto grey = static_cast<uint8_t>(colour);
        if (colour != PackedRgb(grey, grey, grey))
            return std::nullopt;
        return static_cast<uint8_t>(255 - grey);
    }
    // Tested before above, so that a step with two equal colours gives 0, its lowest level.
    if (colour == below)
        return uint8_t { 0 };
    // At threshold 255 no level shows above, and threshold + 1 would wrap to 0.
    if (colour == above && threshold < 255)
        return static_cast<uint8_t>(threshold + 1);
    return std::nullopt;
}

std::optional<uint32_t> Palette::SoleColour() const
{
    if (kind == Kind::Step && (below == above || threshold == 255))
        return below;
    return std::nullopt;
}

Palette Palette::In(PixelOrder order) const
{
    Palette ordered = *this;
    // The result does not record its order: asking for Rgba8 again would swap red and blue back.
    if (order == PixelOrder::Rgba8) {
        ordered.below = RgbaBytes(below);
        ordered.above = RgbaBytes(above);
    }
    return ordered;
}

// The kernels, with access to the palette's form.
struct PaletteKernels
{
    // Plain C++ that the compiler vectorises for whatever instruction set the function it is
    // inlined into is built for.
    [[gnu::always_inline]] static inline void Convert(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        switch (palette.kind) {
        case Palette::Kind::GreyRamp:
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t grey = 255u - levels[i];
                pixels[i] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
            return;
        case Palette::Kind::Step: {
            // Local copies, since the stores to pixels could otherwise alias the palette's
            // uint32_t colours and force them to be reloaded.
            const uint8_t threshold = palette.threshold;
            const uint32_t below = palette.below;
            const uint32_t above = palette.above;
            for (int32_t i = 0; i < count; ++i)
                pixels[i] = levels[i] > threshold ? above : below;
            return;
        }
        }
    }

    static void Baseline(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        Convert(palette, levels, count, pixels);
    }

#if defined(__x86_64__)
    // Must run only on a processor with AVX2, as Convert is inlined here and built for it.
    [[gnu::target("avx2")]] static void Avx2(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        Convert(palette, levels, count, pixels);
    }
#endif
};

namespace {

using ConvertFunction = void (*)(const Palette &, const uint8_t *, int32_t, uint32_t *);

ConvertFunction FunctionOf(InstructionSet set)
{
#if defined(__x86_64__)
    if (set != InstructionSet::Baseline)
        return PaletteKernels::Avx2;
#endif
    (void)set;
    return PaletteKernels::Baseline;
}

} // namespace

const std::vector<InstructionSet> &ConvertKernels()
{
    static const std::vector<InstructionSet> kernels = [] {
        std::vector<InstructionSet> sets = AvailableInstructionSets();
        // Avx512 would get the Avx2 kernel from FunctionOf, listing it twice. Erasing keeps the
        // order, on which back() in ConvertLevels relies.
        std::erase(sets, InstructionSet::Avx512);
        return sets;
    }();
    return kernels;
}

void ConvertLevels(const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
{
    // A cleared picture shows one colour: its levels need not be read, nor even be in memory
    // yet (LevelPicture::Reset).
    if (const std::optional<uint32_t> colour = palette.SoleColour()) {
        std::fill_n(pixels, count, *colour);
        return;
    }
    // Chosen once, through a plain function pointer (no ifunc resolver, which sanitizers'
    // start-up code cannot run).
    static const ConvertFunction best = FunctionOf(ConvertKernels().back());
    best(palette, levels, count, pixels);
}

void ConvertLevelsWith(InstructionSet set, const Palette &palette, const uint8_t *levels,
    int32_t count, uint32_t *pixels)
{
    // No test for a sole colour here, so the levels are read whatever the palette.
    FunctionOf(set)(palette, levels, count, pixels);
}
