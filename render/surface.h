#pragma once

#include <cstdint>

// What a render draws on, and the colours it draws with.

// A 24-bit RGB colour.
struct Color
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color Black { 0, 0, 0 };
inline constexpr Color White { 255, 255, 255 };
inline constexpr Color Red { 255, 0, 0 };
inline constexpr Color Yellow { 255, 255, 0 };

// What a render draws on: the current size of the drawing area in pixels and a write of one
// pixel. Writes outside 0 <= x < Width(), 0 <= y < Height() are clipped away without effect.
// A size may be 0 (or, defensively, negative, which counts as 0).
class DrawingSurface
{
public:
    DrawingSurface() = default;
    DrawingSurface(const DrawingSurface &) = delete;
    DrawingSurface &operator=(const DrawingSurface &) = delete;
    virtual ~DrawingSurface() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetPixel(int32_t x, int32_t y, Color color) = 0;
};
