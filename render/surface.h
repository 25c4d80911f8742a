#pragma once

#include <cstdint>
#include <type_traits>

// What a render draws on, and the colours it draws with.

// A 24-bit RGB colour.
struct Colour
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour Black { 0, 0, 0 };
inline constexpr Colour White { 255, 255, 255 };
inline constexpr Colour Red { 255, 0, 0 };
inline constexpr Colour Yellow { 255, 255, 0 };

// The map a render draws, and RenderMode's values: NoMap (0) before any map is drawn, then the
// map drawn last, Grey (1) or Threshold (2). Everything that draws a map takes Grey or
// Threshold only; NoMap names no map to draw. (Not "None", which X11 defines as a macro.)
enum class MapMode : int32_t {
    NoMap = 0,
    Grey = 1,
    Threshold = 2,
};
static_assert(sizeof(MapMode) == 4 && std::is_signed_v<std::underlying_type_t<MapMode>>);

// Colour of a field pixel of the given level in the given mode: grey 255 - level in the grey
// map; red above 192, else black, in the threshold map.
constexpr Colour FieldColour(MapMode mode, uint8_t level)
{
    if (mode == MapMode::Threshold)
        return level > 192 ? Red : Black;
    const auto g = static_cast<uint8_t>(255 - level);
    return { g, g, g };
}

// Colour of a source marker in the given mode: white in the grey map, yellow in the threshold map.
constexpr Colour MarkerColour(MapMode mode)
{
    return mode == MapMode::Threshold ? Yellow : White;
}

// What a render draws on: the current size of the drawing area in pixels and a write of one
// pixel. Writes outside 0 <= x < Width(), 0 <= y < Height() are clipped away without effect.
// A size may be 0 (or, defensively, negative, which counts as 0). Asking for the size readies
// the surface for writes at that size, which is why it is not const: a drawing area whose
// size has changed starts over in its background colour.
//
// A render hands over a part of a column at a time, as levels and its mode (SetLevels): its
// first part at (0, 0), then every pixel of the map in that mode, then its markers. A surface
// that keeps levels can also lend the memory where it will keep them (LendLevelMemory), so that
// the render computes them there. The defaults turn the levels into SetPixel writes in order,
// so a surface that offers only the three operations sees exactly those.
class DrawingSurface
{
public:
    DrawingSurface() = default;
    DrawingSurface(const DrawingSurface &) = delete;
    DrawingSurface &operator=(const DrawingSurface &) = delete;
    virtual ~DrawingSurface() = default;

    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual void SetPixel(int32_t x, int32_t y, Colour colour) = 0;

    // Does what SetPixel(x, y0 + i, FieldColour(mode, levels[i])) does for i = 0 to count - 1
    // in turn.
    // Requires: count >= 0; y0 + count does not overflow.
    virtual void SetLevels(
        MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels)
    {
        for (int32_t i = 0; i < count; ++i)
            SetPixel(x, y0 + i, FieldColour(mode, levels[i]));
    }

    // Where SetLevels(mode, x, y0, count, levels) will keep the levels, so that levels made
    // there need no copy; null (as by default) where the surface lends none. Valid until the
    // next call of another member.
    virtual uint8_t *LendLevelMemory(int32_t x, int32_t y0, int32_t count)
    {
        (void)x, (void)y0, (void)count;
        return nullptr;
    }
};
