#pragma once

#include <cstdint>

// How the window's map pixels meet a display's device pixels at dpi dots per inch, as the Qt
// window meets them at its scale factor: a map pixel is a pixel of the window's coordinates at
// 96 dpi, shown nearest-neighbour on the device pixels whose top-left corners it covers.
// Device pixel d shows map pixel floor(d * 96 / dpi), the one that covers its top-left corner;
// a drawing area of n device pixels has the map pixels shown on them, to floor((n - 1) * 96 /
// dpi): every device pixel, the last included, shows one of its map.
// Requires: dpi > 0.

inline constexpr int32_t DesignDpi = 96;

// The map pixel shown on device pixel device (which may be negative, or beyond the area, for a
// press while the mouse is captured).
int32_t MapPixelOf(int32_t device, int32_t dpi);

// The map pixels across an area of this many device pixels (0 for 0 or fewer).
int32_t MapSizeOf(int32_t deviceSize, int32_t dpi);

// A length or position of the window's layout, in device pixels, rounded to nearest.
int32_t DevicePixelsOf(int32_t designed, int32_t dpi);

// Writes the device pixels of columns [left, left + columns) and rows [top, top + rows) of the
// area from map, a picture mapWidth 32-bit pixels wide, row by row: row by row into to, columns
// pixels each.
// Requires: the rectangle lies in an area whose map is that picture (MapSizeOf of its size).
void ExpandToDevice(const uint32_t *map, int32_t mapWidth, int32_t dpi, int32_t left, int32_t top,
    int32_t columns, int32_t rows, uint32_t *to);
