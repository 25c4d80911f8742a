#pragma once

#include "field/field.h"

#include <concepts>
#include <cstdint>

// Drawing of the field map over a drawing surface.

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

// The two map styles, which are also the values RenderMode takes after a render.
inline constexpr int32_t GreyMap = 1;
inline constexpr int32_t ThresholdMap = 2;

// The style drawn last: 0 before any render, then GreyMap or ThresholdMap. Set by each render
// as its last step, never reset by the program.
extern int32_t RenderMode;

// Puts RenderMode back to its start value, 0.
void ResetRenderMode();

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

// Colour of a field pixel of the given level in the given style: grey 255 - level in the grey
// map; red above 192, else black, in the threshold map.
// Requires: mode is GreyMap or ThresholdMap.
constexpr Color FieldColor(int32_t mode, uint8_t level)
{
    if (mode == ThresholdMap)
        return level > 192 ? Red : Black;
    const auto g = static_cast<uint8_t>(255 - level);
    return { g, g, g };
}

// Colour of a source marker in the given style: white in the grey map, yellow in the threshold map.
// Requires: mode is GreyMap or ThresholdMap.
constexpr Color MarkerColor(int32_t mode)
{
    return mode == ThresholdMap ? Yellow : White;
}

// Draws the map of the given style over the whole surface: every pixel, column by column from
// the left and each column from the top, in the colour of its FieldLevel; then a marker on the
// pixel of each of the slots 1 to FieldSources, in slot order, clipped like any write; then
// sets RenderMode to mode. The width is read once, the height once per column.
//
// A template so that a final surface class gets its writes inlined; any DrawingSurface works.
// Requires: mode is GreyMap or ThresholdMap.
template <std::derived_from<DrawingSurface> Surface>
void RenderFieldMap(int32_t mode, Surface &surface)
{
    const int32_t width = surface.Width();
    for (int32_t x = 0; x < width; ++x) {
        const int32_t height = surface.Height();
        for (int32_t y = 0; y < height; ++y)
            surface.SetPixel(x, y, FieldColor(mode, FieldLevel(x, y)));
    }
    for (int k = 1; k <= FieldSources; ++k)
        surface.SetPixel(SourceX[k], SourceY[k], MarkerColor(mode));
    RenderMode = mode;
}
