#pragma once

#include "raster/level_strip.h"
#include "raster/palette.h"
#include "render/surface.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// The palette that shows each level in FieldColour of the mode.
const Palette &PaletteOf(MapMode mode);

// A colour as one 32-bit pixel, 0xffRRGGBB.
constexpr uint32_t PackedColour(Colour colour)
{
    return PackedRgb(colour.r, colour.g, colour.b);
}

// A picture that a render draws on, kept as one byte per pixel: the pixel's level, shown through
// the palette of the mode drawn, with a list of single pixels of other colours on top.
//
// A map's levels are the same in both modes; only the palette differs, so a render writes a
// quarter of the bytes that 32-bit pixels would take, and the colours are made once, as the
// picture is painted.
//
// A render's first part of levels, at (0, 0), gives the whole picture the render's mode and
// empties the list; the render then writes every pixel in that mode, and its markers. A pixel
// written in a colour that the palette shows is kept as a level (the grey map's white marker is
// level 0); in any other colour (the threshold map's yellow marker) it goes on the list, until
// levels are written there. Any other write is kept too, as a surface of pixels keeps it, in the
// same two forms: levels in another mode than the map's, not starting a map, are written as
// their colours pixel by pixel. The list is sized for a render's markers: each write of a colour
// on it searches it, and each paint goes through it.
class LevelPicture final : public DrawingSurface
{
public:
    LevelPicture() = default;

    // Makes the picture width x height, every pixel in the background colour (0xffRRGGBB).
    // Sizes below 0 count as 0. Throws std::bad_alloc where the picture cannot be held.
    void Reset(int32_t width, int32_t height, uint32_t background);

    int32_t Width() override { return width; }
    int32_t Height() override { return height; }
    void SetPixel(int32_t x, int32_t y, Colour colour) override;
    void SetLevels(
        MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels) override;
    // Lends memory only for parts wholly inside the picture.
    uint8_t *LendLevelMemory(int32_t x, int32_t y0, int32_t count) override;

    // Writes the colours of the pixels of columns [left, left + columns) and rows
    // [top, top + rows) to the rows of to, one every stride pixels, in the order given.
    // Requires: the rectangle lies inside the picture.
    void Paint(int32_t left, int32_t top, int32_t columns, int32_t rows, uint32_t *to,
        ptrdiff_t stride, PixelOrder order = PixelOrder::Rgb32);

private:
    struct Free
    {
        void operator()(uint8_t *memory) const { std::free(memory); }
    };

    // A pixel of a colour that the palette does not show.
    struct ListedPixel
    {
        int32_t x;
        int32_t y;
        uint32_t colour;
    };

    bool Inside(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(width)
            && static_cast<uint32_t>(y) < static_cast<uint32_t>(height);
    }
    // Pixel (x, y), inside the picture, becomes colour (0xffRRGGBB).
    void SetColour(int32_t x, int32_t y, uint32_t colour);

    int32_t width = 0;
    int32_t height = 0;
    // Levels row by row, a row every stride bytes, in memory that memory owns; rows start on
    // cache lines.
    std::unique_ptr<uint8_t[], Free> memory;
    uint8_t *levels = nullptr;
    ptrdiff_t stride = 0;
    LevelStrip strip;

    // The map drawn (NoMap for a cleared picture) and the palette it is shown in.
    MapMode drawnMode = MapMode::NoMap;
    Palette palette = Palette::Plain(0);
    std::vector<ListedPixel> listed;
};
