#pragma once

#include "field/column_levels.h"
#include "field/field.h"
#include "render/levels_ahead.h"
#include "render/surface.h"

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>

// Drawing of the field map over a drawing surface.

// The two map styles, which are also the values RenderMode takes after a render.
inline constexpr int32_t GreyMap = 1;
inline constexpr int32_t ThresholdMap = 2;

// The style drawn last: 0 before any render, then GreyMap or ThresholdMap. Set by each render
// as its last step, never reset by the program.
extern int32_t RenderMode;

// Puts RenderMode back to its start value, 0.
void ResetRenderMode();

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

// A colour as one 32-bit word, 0xffRRGGBB: opaque, red in bits 16 to 23.
constexpr uint32_t PackedColor(Color color)
{
    return 0xff000000u | uint32_t { color.r } << 16 | uint32_t { color.g } << 8 | color.b;
}

// Writes pixels[i] = PackedColor(FieldColor(mode, levels[i])) for 0 <= i < count, a few
// vector operations per vector of pixels (the widest this processor has) instead of a table
// look-up per pixel.
// Requires: mode is GreyMap or ThresholdMap; count >= 0.
void PackFieldColors(int32_t mode, const uint8_t *levels, int32_t count, uint32_t *pixels);

// A surface that can also take a part of a column at once: surface.SetColumn(x, y0, count,
// pixels) must do what SetPixel(x, y0 + i, colour i) does for i = 0 to count - 1 in turn, with
// colour i given packed (PackedColor) in pixels[i].
template <typename Surface>
concept ColumnSurface = requires(Surface &surface, int32_t n, const uint32_t *pixels)
{
    surface.SetColumn(n, n, n, pixels);
};

// A column surface that can also lend the memory where SetColumn(x, y0, count, pixels) will
// keep the pixels: surface.ColumnSpace(x, y0, count) returns that memory, or null, and the
// render then makes the pixels there, so that SetColumn has nothing to copy.
template <typename Surface>
concept ColumnSpaceSurface = ColumnSurface<Surface> && requires(Surface &surface, int32_t n)
{
    {
        surface.ColumnSpace(n, n, n)
        } -> std::same_as<uint32_t *>;
};

// Pixels whose levels are computed together, down one column.
inline constexpr int32_t ColumnChunk = 512;

// Maps of at least this many pixels have their levels computed on a second thread, ahead of
// the writes (LevelsAhead). Smaller ones take less time than the thread takes to start.
inline constexpr int64_t LevelsAheadFrom = int64_t { 1 } << 18;

// Draws the map of the given style over the whole surface: every pixel, column by column from
// the left and each column from the top, in the colour of its FieldLevel; then a marker on the
// pixel of each of the slots 1 to FieldSources, in slot order, clipped like any write; then
// sets RenderMode to mode. The width is read once, the height once per column, each time just
// before the column is written. The levels are computed a part of a column at a time
// (ColumnLevels), and written a pixel at a time, or a part of a column at once where the
// surface can take it (ColumnSurface). On a large surface the levels are computed ahead on a
// second thread, which ends before the render returns; the writes stay on the calling thread,
// in the same order. Where a column's height differs from the first column's, the levels of
// that column are computed on the calling thread.
//
// A template so that a final surface class gets its writes inlined; any DrawingSurface works.
// Requires: mode is GreyMap or ThresholdMap; the surface does not move the sources.
template <std::derived_from<DrawingSurface> Surface>
void RenderFieldMap(int32_t mode, Surface &surface);

// RenderFieldMap with the levels of a part of a column from columnLevels(x, y0, count, levels),
// which must give FieldLevel's levels for the map to be the right one, and may be called on
// the second thread. For measurements.
template <std::derived_from<DrawingSurface> Surface, typename ColumnLevelsFunction>
void RenderFieldMapWith(int32_t mode, Surface &surface, ColumnLevelsFunction columnLevels)
{
    uint8_t chunkLevels[ColumnChunk];
    std::optional<LevelsAhead> ahead;
    const int32_t width = surface.Width();
    for (int32_t x = 0; x < width; ++x) {
        const int32_t height = surface.Height();
        if (x == 0 && height > 0 && int64_t { width } * height >= LevelsAheadFrom)
            ahead.emplace(columnLevels, width, height);
        const uint8_t *column = ahead && height == ahead->Height() ? ahead->Column(x) : nullptr;
        for (int32_t y0 = 0; y0 < height; y0 += ColumnChunk) {
            const int32_t count = std::min(ColumnChunk, height - y0);
            const uint8_t *levels = column ? column + y0 : chunkLevels;
            if (!column)
                columnLevels(x, y0, count, chunkLevels);
            if constexpr (ColumnSurface<Surface>) {
                uint32_t chunkPixels[ColumnChunk];
                uint32_t *pixels = chunkPixels;
                if constexpr (ColumnSpaceSurface<Surface>) {
                    if (uint32_t *space = surface.ColumnSpace(x, y0, count))
                        pixels = space;
                }
                PackFieldColors(mode, levels, count, pixels);
                surface.SetColumn(x, y0, count, pixels);
            } else {
                for (int32_t i = 0; i < count; ++i)
                    surface.SetPixel(x, y0 + i, FieldColor(mode, levels[i]));
            }
        }
    }
    ahead.reset();
    for (int k = 1; k <= FieldSources; ++k)
        surface.SetPixel(SourceX[k], SourceY[k], MarkerColor(mode));
    RenderMode = mode;
}

template <std::derived_from<DrawingSurface> Surface>
void RenderFieldMap(int32_t mode, Surface &surface)
{
    RenderFieldMapWith(mode, surface, ColumnLevels);
}
