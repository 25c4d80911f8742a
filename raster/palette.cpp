#include "raster/palette.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

Palette Palette::Grey()
{
    return Palette {};
}

Palette Palette::Threshold(uint8_t threshold, uint32_t below, uint32_t above)
{
    Palette palette;
    palette.kind = Kind::Threshold;
    palette.threshold = threshold;
    palette.below = below;
    palette.above = above;
    return palette;
}

Palette Palette::Plain(uint32_t colour)
{
    return Threshold(255, colour, colour);
}

uint32_t Palette::Colour(uint8_t level) const
{
    if (kind == Kind::Grey) {
        const auto grey = static_cast<uint8_t>(255 - level);
        return PackedRgb(grey, grey, grey);
    }
    return level > threshold ? above : below;
}

std::optional<uint8_t> Palette::LevelOf(uint32_t colour) const
{
    if (kind == Kind::Grey) {
        const auto grey = static_cast<uint8_t>(colour);
        if (colour == PackedRgb(grey, grey, grey))
            return static_cast<uint8_t>(255 - grey);
        return std::nullopt;
    }
    if (colour == below)
        return 0;
    if (colour == above && threshold < 255)
        return 255;
    return std::nullopt;
}

std::optional<uint32_t> Palette::SoleColour() const
{
    if (kind == Kind::Threshold && (threshold == 255 || below == above))
        return below;
    return std::nullopt;
}

// The kernels, with access to the palette's arithmetic.
struct PaletteKernels
{
    // Plain C++ that the compiler vectorises for whatever instruction set the function it is
    // inlined into is built for.
    [[gnu::always_inline]] static inline void Convert(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        if (palette.kind == Palette::Kind::Grey) {
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t grey = 255u - levels[i];
                pixels[i] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
            return;
        }
        const uint8_t threshold = palette.threshold;
        const uint32_t below = palette.below;
        const uint32_t above = palette.above;
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = levels[i] > threshold ? above : below;
    }

    static void Generic(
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

    // 64 levels at a time. Grey: one byte permutation spreads 16 levels over 16 pixels, each
    // level in the three low bytes, and one ternary operation makes them 0xff, 255 - level,
    // 255 - level, 255 - level. Threshold: one comparison of the 64 levels, then a blend of the
    // two colours per 16 pixels.
    [[gnu::target("avx512f,avx512bw,avx512vbmi")]] static void Avx512(
        const Palette &palette, const uint8_t *levels, int32_t count, uint32_t *pixels)
    {
        const __m512i spread = _mm512_set_epi32(0x0f0f0f0f, 0x0e0e0e0e, 0x0d0d0d0d, 0x0c0c0c0c,
            0x0b0b0b0b, 0x0a0a0a0a, 0x09090909, 0x08080808, 0x07070707, 0x06060606, 0x05050505,
            0x04040404, 0x03030303, 0x02020202, 0x01010101, 0x00000000);
        const __m512i sixteen = _mm512_set1_epi8(16);
        const __m512i low = _mm512_set1_epi32(0x00ffffff);
        const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xff000000u));
        const __m512i below = _mm512_set1_epi32(static_cast<int>(palette.below));
        const __m512i above = _mm512_set1_epi32(static_cast<int>(palette.above));
        const __m512i threshold = _mm512_set1_epi8(static_cast<char>(palette.threshold));
        const bool grey = palette.kind == Palette::Kind::Grey;
        int32_t i = 0;
        for (; i + 64 <= count; i += 64) {
            const __m512i source = _mm512_loadu_si512(levels + i);
            if (!grey) {
                const __mmask64 isAbove = _mm512_cmpgt_epu8_mask(source, threshold);
                for (int part = 0; part < 4; ++part) {
                    const auto mask = static_cast<__mmask16>(isAbove >> (16 * part));
                    _mm512_storeu_si512(
                        pixels + i + 16 * part, _mm512_mask_blend_epi32(mask, below, above));
                }
                continue;
            }
            __m512i index = spread;
            for (int part = 0; part < 4; ++part, index = _mm512_add_epi8(index, sixteen)) {
                const __m512i spreadLevels =
                    _mm512_maskz_permutexvar_epi8(~__mmask64 { 0 }, index, source);
                // (a ^ b) | c: the levels' low three bytes inverted, the top byte set.
                _mm512_storeu_si512(pixels + i + 16 * part,
                    _mm512_ternarylogic_epi32(spreadLevels, low, opaque, 0xbe));
            }
        }
        Avx2(palette, levels + i, count - i, pixels + i);
    }
#endif
};

namespace {

using ConvertFunction = void (*)(const Palette &, const uint8_t *, int32_t, uint32_t *);

ConvertFunction FunctionOf(ConvertKernel kernel)
{
    switch (kernel) {
#if defined(__x86_64__)
    case ConvertKernel::Avx2:
        return PaletteKernels::Avx2;
    case ConvertKernel::Avx512:
        return PaletteKernels::Avx512;
#endif
    default:
        return PaletteKernels::Generic;
    }
}

std::vector<ConvertKernel> FindKernels()
{
    std::vector<ConvertKernel> kernels { ConvertKernel::Generic };
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(ConvertKernel::Avx2);
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f")
        && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
        kernels.push_back(ConvertKernel::Avx512);
#endif
    return kernels;
}

} // namespace

const std::vector<ConvertKernel> &AvailableConvertKernels()
{
    static const std::vector<ConvertKernel> kernels = FindKernels();
    return kernels;
}

const char *ConvertKernelName(ConvertKernel kernel)
{
    switch (kernel) {
    case ConvertKernel::Generic:
        return "generic";
    case ConvertKernel::Avx2:
        return "avx2";
    case ConvertKernel::Avx512:
        return "avx512";
    }
    return "?";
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
    static const ConvertFunction best = FunctionOf(AvailableConvertKernels().back());
    best(palette, levels, count, pixels);
}

void ConvertLevelsWith(ConvertKernel kernel, const Palette &palette, const uint8_t *levels,
    int32_t count, uint32_t *pixels)
{
    FunctionOf(kernel)(palette, levels, count, pixels);
}
