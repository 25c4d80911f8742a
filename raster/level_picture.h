#pragma once

#include "raster/level_strip.h"
#include "raster/palette.h"
#include "render/surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

// The palette that shows a map's levels in the colours of its style (FieldColor).
// Requires: mode is GreyMap or ThresholdMap.
Palette PaletteOf(int32_t mode);

// A colour as one 32-bit pixel, 0xffRRGGBB.
constexpr uint32_t PackedColor(Color color)
{
    return PackedRgb(color.r, color.g, color.b);
}

// A picture that a render draws on, kept as one byte per pixel: the pixel's level, shown through
// a palette, with an overlay of single pixels of other colours painted over it.
//
// A map's levels are the same in both styles; only the palette differs, so a render writes a
// quarter of the bytes that 32-bit pixels would take, and the colours are made once, as the
// picture is painted. A write of a colour that the pixel's palette shows is kept as a level
// (the grey map's white marker is level 0); any other colour (the threshold map's yellow
// marker, a colour written by hand) goes to the overlay, which a later level written there
// takes away again.
//
// Levels in a new style that start at the first pixel, as a render's do, begin a sweep: the
// pixels that the sweep has reached, column by column and each column from the top, show the
// new palette, and those after it keep the former one until the sweep reaches them. Writes in
// any other order keep every other pixel's colour too, by moving the pixels that would change
// into the overlay, which is slow but never wrong.
class LevelPicture final : public DrawingSurface
{
public:
    LevelPicture() = default;

    // Makes the picture width x height, every pixel in the background colour (0xffRRGGBB).
    // Sizes below 0 count as 0. Throws std::bad_alloc where the picture cannot be held.
    void Reset(int32_t width, int32_t height, uint32_t background);

    int32_t Width() override { return width; }
    int32_t Height() override { return height; }
    void SetPixel(int32_t x, int32_t y, Color color) override;
    void SetLevels(
        int32_t mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels) override;
    // Lends memory only for parts wholly inside the picture.
    uint8_t *LevelStorage(int32_t x, int32_t y0, int32_t count) override;

    // Writes the colours of the pixels of columns [left, left + columns) and rows
    // [top, top + rows) to the rows of to, one every stride pixels, as 0xffRRGGBB.
    // Requires: the rectangle lies inside the picture.
    void Paint(
        int32_t left, int32_t top, int32_t columns, int32_t rows, uint32_t *to, ptrdiff_t stride);

private:
    struct Free
    {
        void operator()(uint8_t *memory) const { std::free(memory); }
    };

    // A pixel's place in the order a render writes the pixels: column by column, each from
    // the top.
    int64_t Index(int32_t x, int32_t y) const { return int64_t { x } * height + y; }
    bool Inside(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width)
            && static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
    }
    // Makes ready for levels in palette at indices [start, end).
    void PrepareLevels(const Palette &palette, int64_t start, int64_t end);
    // Every pixel from index from on without an overlay colour gets the colour that palette
    // shows for its level in the overlay.
    void Freeze(int64_t from, const Palette &palette);

    int32_t width = 0;
    int32_t height = 0;
    int64_t pixelCount = 0;
    // Levels row by row, a row every stride bytes, in memory that memory owns; rows start on
    // cache lines.
    std::unique_ptr<uint8_t[], Free> memory;
    uint8_t *levels = nullptr;
    ptrdiff_t stride = 0;
    LevelStrip strip;

    // Pixels before sweepEnd (by Index) show current, the others earlier.
    Palette current = Palette::Plain(0);
    Palette earlier = Palette::Plain(0);
    int64_t sweepEnd = 0;
    // Colours over the levels, by Index.
    std::map<int64_t, uint32_t> overlay;
};
