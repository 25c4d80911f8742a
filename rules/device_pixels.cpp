#include "rules/device_pixels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

int32_t MapPixelOf(int32_t device, double scale)
{
    // The map pixels are [m * scale, (m + 1) * scale): the centre d + 0.5 lies in the lowest m
    // with (m + 1) * scale >= d + 0.5.
    const double pixel = std::ceil((device + 0.5) / scale) - 1;
    return static_cast<int32_t>(std::clamp(pixel, double { std::numeric_limits<int32_t>::min() },
        double { std::numeric_limits<int32_t>::max() }));
}

int32_t MapSizeOf(int32_t deviceSize, double scale)
{
    return deviceSize <= 0 ? 0 : MapPixelOf(deviceSize - 1, scale) + 1;
}

int32_t DevicePixelsOf(int32_t designed, double scale)
{
    return static_cast<int32_t>(std::floor(designed * scale + 0.5));
}

void ExpandToDevice(const MapPart &map, double scale, int32_t left, int32_t top, int32_t columns,
    int32_t rows, PixelRows to)
{
    const auto inPart = [scale](int32_t device, int32_t first, int32_t count) {
        return std::clamp(MapPixelOf(device, scale) - first, 0, count - 1);
    };
    // The column in the part of each device column, found once for the rectangle.
    std::vector<int32_t> mapColumns(static_cast<size_t>(std::max(columns, 0)));
    for (int32_t x = 0; x < columns; ++x)
        mapColumns[static_cast<size_t>(x)] = inPart(left + x, map.left, map.width);
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t *from =
            map.rows.pixels + inPart(top + y, map.top, map.height) * map.rows.stride;
        uint32_t *row = to.pixels + y * to.stride;
        for (int32_t x = 0; x < columns; ++x)
            row[x] = from[mapColumns[static_cast<size_t>(x)]];
    }
}
