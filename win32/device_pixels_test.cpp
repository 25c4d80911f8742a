#include "win32/device_pixels.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct ScaleCase : NamedCase<ScaleCase>
{
    int32_t dpi;
};

class DevicePixels : public testing::TestWithParam<ScaleCase>
{
};

// Every device pixel of an area shows a map pixel inside its map, each map pixel is shown on at
// least one device pixel, and the map is no larger than that needs.
TEST_P(DevicePixels, EveryDevicePixelShowsOneMapPixelOfTheArea)
{
    const int32_t dpi = GetParam().dpi;
    for (int32_t size : { 1, 2, 3, 300, 301, 482, 483, 776, 1135, 1447 }) {
        const int32_t map = MapSizeOf(size, dpi);
        std::vector<int> shown(static_cast<size_t>(map));
        int32_t previous = -1;
        for (int32_t d = 0; d < size; ++d) {
            const int32_t m = MapPixelOf(d, dpi);
            ASSERT_GE(m, 0) << size << " " << d;
            ASSERT_LT(m, map) << size << " " << d;
            ASSERT_TRUE(m == previous || m == previous + 1) << size << " " << d;
            previous = m;
            ++shown[static_cast<size_t>(m)];
        }
        for (int32_t m = 0; m < map; ++m)
            EXPECT_GE(shown[static_cast<size_t>(m)], 1) << size << " " << m;
        EXPECT_EQ(previous, map - 1) << size;
    }
}

// Presses beyond the area while the mouse is captured keep their side: left and above are
// negative map pixels.
TEST_P(DevicePixels, PositionsOutsideTheAreaKeepTheirSide)
{
    const int32_t dpi = GetParam().dpi;
    EXPECT_EQ(MapPixelOf(0, dpi), 0);
    EXPECT_EQ(MapPixelOf(-1, dpi), -1);
    EXPECT_LT(MapPixelOf(-3 * dpi, dpi), MapPixelOf(-dpi, dpi));
    EXPECT_EQ(MapPixelOf(-dpi, dpi), -DesignDpi);
    EXPECT_EQ(MapPixelOf(40000 * dpi / DesignDpi, dpi), 40000); // 40000 * dpi / 96 is whole here
}

INSTANTIATE_TEST_SUITE_P(Scales, DevicePixels,
    testing::Values(ScaleCase { "Dpi96", 96 }, ScaleCase { "Dpi120", 120 },
        ScaleCase { "Dpi144", 144 }, ScaleCase { "Dpi168", 168 }, ScaleCase { "Dpi192", 192 },
        ScaleCase { "Dpi288", 288 }),
    CaseName());

TEST(DevicePixels, TheLayoutScalesToTheNearestDevicePixel)
{
    EXPECT_EQ(DevicePixelsOf(48, 96), 48);
    EXPECT_EQ(DevicePixelsOf(75, 120), 94); // 93.75
    EXPECT_EQ(DevicePixelsOf(25, 144), 38); // 37.5 rounds up
    EXPECT_EQ(DevicePixelsOf(482, 168), 844); // 843.5
    EXPECT_EQ(DevicePixelsOf(-161, 192), -322);
}

TEST(DevicePixels, ExpandingRepeatsMapPixelsOverTheirDevicePixels)
{
    // A 3 x 2 map: pixel value 10 * row + column.
    const std::vector<uint32_t> map { 0, 1, 2, 10, 11, 12 };
    std::vector<uint32_t> to(6 * 4);
    ExpandToDevice(map.data(), 3, 192, 0, 0, 6, 4, to.data());
    EXPECT_EQ(to,
        (std::vector<uint32_t> { 0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, //
            10, 10, 11, 11, 12, 12, 10, 10, 11, 11, 12, 12 }));

    // At 150%, device pixels 0 1 2 3 show map pixels 0 0 1 2; a part from (1, 1).
    std::vector<uint32_t> part(3 * 2);
    ExpandToDevice(map.data(), 3, 144, 1, 1, 3, 2, part.data());
    EXPECT_EQ(part, (std::vector<uint32_t> { 0, 1, 2, 10, 11, 12 }));

    std::vector<uint32_t> plain(2);
    ExpandToDevice(map.data(), 3, 96, 1, 1, 2, 1, plain.data());
    EXPECT_EQ(plain, (std::vector<uint32_t> { 11, 12 }));
}

} // namespace
