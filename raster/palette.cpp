#include "raster/palette.h"

#include <algorithm>
#include <functional>

Palette::Palette(const std::array<uint32_t, 256> &levelColours) : colours(levelColours)
{
    bool ramp = true;
    for (int level = 0; level < 256; ++level) {
        const auto grey = static_cast<uint8_t>(255 - level);
        ramp = ramp && colours[level] == PackedRgb(grey, grey, grey);
    }
    if (ramp) {
        kind = Kind::GreyRamp;
        return;
    }
    // A step: the colour changes at most once, going up the levels.
    const auto change = std::adjacent_find(colours.begin(), colours.end(), std::not_equal_to());
    const auto last = change == colours.end() ? change : change + 1;
    if (std::all_of(last, colours.end(), [&](uint32_t c) { return c == *last; })) {
        kind = Kind::Step;
        threshold = static_cast<uint8_t>(last == colours.end() ? 255 : last - colours.begin() - 1);
        below = colours.front();
        above = colours.back();
    }
}

Palette Palette::Plain(uint32_t colour)
{
    std::array<uint32_t, 256> colours;
    colours.fill(colour);
    return Palette(colours);
}

std::optional<uint8_t> Palette::LevelOf(uint32_t colour) const
{
    const auto found = std::find(colours.begin(), colours.end(), colour);
    if (found == colours.end())
        return std::nullopt;
    return static_cast<uint8_t>(found - colours.begin());
}

std::optional<uint32_t> Palette::SoleColour() const
{
    if (kind == Kind::Step && below == above)
        return below;
    return std::nullopt;
}

// The kernels, with access to the palette's form.
struct PaletteKernels
{
    // Plain C++ that the compiler vectorises for whatever instruction set the function it is
    // inlined into is built for: the ramp and the step by arithmetic, a table level by level.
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
            const uint8_t threshold = palette.threshold;
            const uint32_t below = palette.below;
            const uint32_t above = palette.above;
            for (int32_t i = 0; i < count; ++i)
                pixels[i] = levels[i] > threshold ? above : below;
            return;
        }
        case Palette::Kind::Table:
            for (int32_t i = 0; i < count; ++i)
                pixels[i] = palette.colours[levels[i]];
            return;
        }
    }

    static void Baseline(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        Convert(palette, levels, count, pixels);
    }

#if defined(__x86_64__)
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
    FunctionOf(set)(palette, levels, count, pixels);
}
