/*
 * Keeps a picture of fixed size in one vector, row after row, where writes outside it are dropped
 * but reads go unchecked.
 */
#pragma once

#include "render/render.h"

#include <cstddef>
#include <vector>

// A drawing surface held in memory, for tests and benchmarks. Pixels start as Background.
class MemorySurface final : public DrawingSurface
{
public:
    static constexpr Colour Background { 1, 2, 3 };

    // A negative size allocates as 0 instead of turning into a huge size_t; SetPixel then rejects
    // every write.
    MemorySurface(int32_t w, int32_t h)
        : width(w),
          height(h),
          pixels(
              static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0), Background)
    {
    }

    int32_t Width() override { return width; }
    int32_t Height() override { return height; }

    void SetPixel(int32_t x, int32_t y, Colour colour) override
    {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[Index(x, y)] = colour;
    }

    // Requires: the pixel lies inside the surface.
    Colour Pixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }

    const std::vector<Colour> &Pixels() const { return pixels; }

private:
    size_t Index(int32_t x, int32_t y) const
    {
        // Widened before multiplying, so the product cannot overflow int32_t: at width 482, (1, 2)
        // is 2 * 482 + 1 = 965.
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }

    int32_t width = 0;
    int32_t height = 0;
    std::vector<Colour> pixels;
};
