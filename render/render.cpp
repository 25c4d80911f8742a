#include "render/render.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

int32_t RenderMode = 0;

void ResetRenderMode()
{
    RenderMode = 0;
}

namespace {

// The colours of FieldColor as arithmetic that the compiler vectorises, in the widest vectors
// the processor has.
#if defined(__x86_64__)
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]]
#endif
void PackByArithmetic(int32_t mode, const uint8_t *levels, int32_t count, uint32_t *pixels)
{
    if (mode == ThresholdMap) {
        for (int32_t i = 0; i < count; ++i)
            pixels[i] = levels[i] > 192 ? PackedColor(Red) : PackedColor(Black);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t grey = 255u - levels[i];
        pixels[i] = 0xff000000u | grey << 16 | grey << 8 | grey;
    }
}

#if defined(__x86_64__)
// The same with AVX-512 and its byte permutation (VBMI), 64 levels at a time. Grey: one
// permutation spreads 16 levels over 16 pixels, each level in the three low bytes, and one
// ternary operation makes them 0xff, 255 - level, 255 - level, 255 - level. Threshold: one
// comparison of the 64 levels, then a blend of red and black per 16 pixels.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void PackByPermutation(
    int32_t mode, const uint8_t *levels, int32_t count, uint32_t *pixels)
{
    const __m512i spread = _mm512_set_epi32(0x0f0f0f0f, 0x0e0e0e0e, 0x0d0d0d0d, 0x0c0c0c0c,
        0x0b0b0b0b, 0x0a0a0a0a, 0x09090909, 0x08080808, 0x07070707, 0x06060606, 0x05050505,
        0x04040404, 0x03030303, 0x02020202, 0x01010101, 0x00000000);
    const __m512i sixteen = _mm512_set1_epi8(16);
    const __m512i low = _mm512_set1_epi32(0x00ffffff);
    const __m512i black = _mm512_set1_epi32(static_cast<int>(PackedColor(Black)));
    const __m512i red = _mm512_set1_epi32(static_cast<int>(PackedColor(Red)));
    const __m512i threshold = _mm512_set1_epi8(static_cast<char>(192));
    int32_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i source = _mm512_loadu_si512(levels + i);
        if (mode == ThresholdMap) {
            const __mmask64 above = _mm512_cmpgt_epu8_mask(source, threshold);
            for (int part = 0; part < 4; ++part) {
                const auto mask = static_cast<__mmask16>(above >> (16 * part));
                _mm512_storeu_si512(
                    pixels + i + 16 * part, _mm512_mask_blend_epi32(mask, black, red));
            }
            continue;
        }
        __m512i index = spread;
        for (int part = 0; part < 4; ++part, index = _mm512_add_epi8(index, sixteen)) {
            const __m512i spreadLevels =
                _mm512_maskz_permutexvar_epi8(~__mmask64 { 0 }, index, source);
            // (a ^ b) | c: the levels' low three bytes inverted, the top byte set.
            _mm512_storeu_si512(
                pixels + i + 16 * part, _mm512_ternarylogic_epi32(spreadLevels, low, black, 0xbe));
        }
    }
    PackByArithmetic(mode, levels + i, count - i, pixels + i);
}

bool HasVbmi()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
}
#endif

} // namespace

void PackFieldColors(int32_t mode, const uint8_t *levels, int32_t count, uint32_t *pixels)
{
#if defined(__x86_64__)
    static const bool vbmi = HasVbmi();
    if (vbmi) {
        PackByPermutation(mode, levels, count, pixels);
        return;
    }
#endif
    PackByArithmetic(mode, levels, count, pixels);
}
