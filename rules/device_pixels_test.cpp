#include "rules/device_pixels.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct ScaleCase : NamedCase<ScaleCase>
{
    double scale;
};

class DevicePixels : public testing::TestWithParam<ScaleCase>
{
};

// Every device pixel of an area shows a map pixel inside its map, each map pixel is shown on at
// least one device pixel, and the map is no larger than that needs.
TEST_P(DevicePixels, EveryDevicePixelShowsOneMapPixelOfTheArea)
{
    const double scale = GetParam().scale;
    for (int32_t size : { 1, 2, 3, 300, 301, 482, 483, 776, 1135, 1447 }) {
        const int32_t map = MapSizeOf(size, scale);
        std::vector<int> shown(static_cast<size_t>(map));
        int32_t previous = -1;
        for (int32_t d = 0; d < size; ++d) {
            const int32_t m = MapPixelOf(d, scale);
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
    const double scale = GetParam().scale;
    EXPECT_EQ(MapPixelOf(0, scale), 0);
    EXPECT_EQ(MapPixelOf(-1, scale), -1);
    EXPECT_EQ(MapPixelOf(static_cast<int32_t>(-96 * scale), scale), -96);
    EXPECT_EQ(MapPixelOf(static_cast<int32_t>(40000 * scale), scale), 40000);
    EXPECT_EQ(MapPixelOf(std::numeric_limits<int32_t>::min(), scale),
        static_cast<int32_t>(std::ceil((std::numeric_limits<int32_t>::min() + 0.5) / scale) - 1));
}

INSTANTIATE_TEST_SUITE_P(Scales, DevicePixels,
    testing::Values(ScaleCase { "Scale1", 1 }, ScaleCase { "Scale1_25", 1.25 },
        ScaleCase { "Scale1_5", 1.5 }, ScaleCase { "Scale1_75", 1.75 }, ScaleCase { "Scale2", 2 },
        ScaleCase { "Scale3", 3 }),
    CaseName());

// A device pixel whose centre lies on the border between two map pixels shows the lower one.
TEST(DevicePixels, ACentreOnABorderShowsTheLowerPixel)
{
    // At 1.75 map pixel 2 starts at 3.5, the centre of device pixel 3; at 1.5, map pixel 1
    // starts at 1.5, the centre of device pixel 1.
    EXPECT_EQ(MapPixelOf(3, 1.75), 1);
    EXPECT_EQ(MapPixelOf(4, 1.75), 2);
    EXPECT_EQ(MapPixelOf(1, 1.5), 0);
    EXPECT_EQ(MapPixelOf(2, 1.5), 1);
    EXPECT_EQ(MapSizeOf(4, 1.75), 2);
}

TEST(DevicePixels, TheLayoutScalesToTheNearestDevicePixel)
{
    EXPECT_EQ(DevicePixelsOf(48, 1), 48);
    EXPECT_EQ(DevicePixelsOf(75, 1.25), 94); // 93.75
    EXPECT_EQ(DevicePixelsOf(25, 1.5), 38); // 37.5 rounds up
    EXPECT_EQ(DevicePixelsOf(482, 1.75), 844); // 843.5
    EXPECT_EQ(DevicePixelsOf(-161, 2), -322);
}

TEST(DevicePixels, ExpandingRepeatsMapPixelsOverTheirDevicePixels)
{
    // A 3 x 2 map: pixel value 10 * row + column.
    std::vector<uint32_t> map { 0, 1, 2, 10, 11, 12 };
    const MapPart whole { { map.data(), 3 }, 0, 0, 3, 2 };
    std::vector<uint32_t> to(6 * 4);
    ExpandToDevice(whole, 2, 0, 0, 6, 4, { to.data(), 6 });
    EXPECT_EQ(to,
        (std::vector<uint32_t> { 0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, //
            10, 10, 11, 11, 12, 12, 10, 10, 11, 11, 12, 12 }));

    // At 1.5, device pixels 0 1 2 3 show map pixels 0 0 1 2; a part from (1, 1).
    std::vector<uint32_t> part(3 * 2);
    ExpandToDevice(whole, 1.5, 1, 1, 3, 2, { part.data(), 3 });
    EXPECT_EQ(part, (std::vector<uint32_t> { 0, 1, 2, 10, 11, 12 }));

    // From a part that starts at map pixel (1, 1); the device pixel beyond the part shows its
    // last pixel.
    std::vector<uint32_t> plain(3);
    ExpandToDevice({ { map.data() + 4, 3 }, 1, 1, 2, 1 }, 1, 1, 1, 3, 1, { plain.data(), 3 });
    EXPECT_EQ(plain, (std::vector<uint32_t> { 11, 12, 12 }));
}

} // namespace
