/*
 * Converts between device pixels and 96 dpi map pixels in integer arithmetic, and enlarges a
 * picture by looking up each device pixel's map pixel.
 */
#include "win32/device_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b)
{
    // Plain division truncates towards zero: -96 / 168 would give 0, while this gives -(263 / 168)
    // = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int32_t MapPixelOf(int32_t device, int32_t dpi)
{
    return static_cast<int32_t>(FloorDivide(int64_t { device } * DesignDpi, dpi));
}

int32_t MapSizeOf(int32_t deviceSize, int32_t dpi)
{
    // One more than the last device pixel's map pixel: 846 at 168 dpi gives floor(845 * 96 / 168)
    // + 1 = 483.
    return deviceSize <= 0 ? 0 : MapPixelOf(deviceSize - 1, dpi) + 1;
}

int32_t DevicePixelsOf(int32_t designed, int32_t dpi)
{
    // Adding half the divisor before flooring rounds halves up: 25 at 144 dpi is (3600 + 48) / 96
    // = 38.
    return static_cast<int32_t>(FloorDivide(int64_t { designed } * dpi + DesignDpi / 2, DesignDpi));
}

void ExpandToDevice(const uint32_t *map, int32_t mapWidth, int32_t dpi, int32_t left, int32_t top,
    int32_t columns, int32_t rows, uint32_t *to)
{
    // The map column of each device column, found once for the rectangle.
    std::vector<int32_t> mapColumns(static_cast<size_t>(std::max(columns, 0)));
    for (int32_t x = 0; x < columns; ++x)
        mapColumns[static_cast<size_t>(x)] = MapPixelOf(left + x, dpi);
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t *from =
            map + static_cast<size_t>(MapPixelOf(top + y, dpi)) * static_cast<size_t>(mapWidth);
        uint32_t *row = to + static_cast<size_t>(y) * static_cast<size_t>(columns);
        if (dpi == DesignDpi) {
            std::memcpy(row, from + left, static_cast<size_t>(columns) * sizeof *row);
            continue;
        }
        for (int32_t x = 0; x < columns; ++x)
            row[x] = from[mapColumns[static_cast<size_t>(x)]];
    }
}
