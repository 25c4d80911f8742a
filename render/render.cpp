#include "render/render.h"

int32_t RenderMode = 0;

void ResetRenderMode()
{
    RenderMode = 0;
}

#if defined(__x86_64__)
[[gnu::target_clones("arch=x86-64-v4", "avx2", "default")]]
#endif
void PackFieldColors(int32_t mode, const uint8_t *levels, int32_t count, uint32_t *pixels)
{
    // The colours of FieldColor, as arithmetic that vectorises.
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
