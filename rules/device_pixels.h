#pragma once

#include <cstddef>
#include <cstdint>

// How the window's map pixels meet a display's device pixels at scale device pixels per map
// pixel, in every front end alike (the page's script follows the same rule): a map pixel is a
// pixel of the window's coordinates, shown nearest-neighbour. A device pixel shows the map pixel
// under its centre, the lower one where the centre lies on the border between two, and a press
// on it lands on that pixel. An area of n device pixels shows the map pixels to that of its
// last device pixel: every device pixel, the last included, shows one of its map.
// Requires: scale > 0.

// The map pixel shown on device pixel device (which may be negative, or beyond the area, for a
// press while the mouse is captured).
int32_t MapPixelOf(int32_t device, double scale);

// The map pixels across an area of this many device pixels (0 for 0 or fewer).
int32_t MapSizeOf(int32_t deviceSize, double scale);

// A length or position of the window's layout, in device pixels, rounded to nearest.
int32_t DevicePixelsOf(int32_t designed, double scale);

// Pixels of 32 bits, row by row, a row every stride pixels: a part of a map or of a device.
struct PixelRows
{
    uint32_t *pixels;
    ptrdiff_t stride;
};

// The map pixels [left, left + width) x [top, top + height) of a picture.
struct MapPart
{
    PixelRows rows;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// Writes the device pixels of columns [left, left + columns) and rows [top, top + rows) row by
// row into to, each the map pixel it shows, from map; a device pixel that shows a map pixel
// beyond the part (the last of an area whose edge cuts a device pixel) shows the part's pixel
// nearest to it.
// Requires: map is not empty.
void ExpandToDevice(const MapPart &map, double scale, int32_t left, int32_t top, int32_t columns,
    int32_t rows, PixelRows to);
