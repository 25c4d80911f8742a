#include "raster/level_strip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A picture of 150 x 70 levels in rows of 160 bytes, written through a strip, beside a plain
// copy written pixel by pixel: 2 strips of 64 columns and one of 22, 4 blocks of 16 rows and 6
// rows more.
class LevelStripTest : public ::testing::Test
{
protected:
    static constexpr ptrdiff_t Width = 150;
    static constexpr ptrdiff_t Height = 70;
    static constexpr ptrdiff_t Stride = 160;

    void SetUp() override
    {
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<uint8_t>(i * 13);
        expected = picture;
        strip.Attach(picture.data(), Stride, Width, Height);
    }

    // Writes count values down column x from y0, each a value of its own, made in the strip's
    // storage if inStorage.
    void WriteColumn(ptrdiff_t x, ptrdiff_t y0, ptrdiff_t count, bool inStorage)
    {
        std::vector<uint8_t> values;
        for (ptrdiff_t i = 0; i < count; ++i) {
            values.push_back(static_cast<uint8_t>(++next * 31));
            expected[static_cast<size_t>((y0 + i) * Stride + x)] = values.back();
        }
        const uint8_t *from = values.data();
        if (inStorage && count > 0) {
            uint8_t *space = strip.StorageFor(x, y0);
            std::copy(values.begin(), values.end(), space);
            from = space;
        }
        strip.SetColumn(x, y0, count, from);
    }

    // The rows and columns where the picture differs from the plain copy.
    std::string Differences()
    {
        strip.Flush();
        std::string where;
        for (ptrdiff_t y = 0; y < Height; ++y)
            for (ptrdiff_t x = 0; x < Stride; ++x)
                if (picture[static_cast<size_t>(y * Stride + x)]
                    != expected[static_cast<size_t>(y * Stride + x)])
                    where += " " + std::to_string(x) + "," + std::to_string(y);
        return where;
    }

    std::vector<uint8_t> picture = std::vector<uint8_t>(Stride * Height);
    std::vector<uint8_t> expected;
    LevelStrip strip;
    int next = 0;
};

// A map's order: whole columns from the left, in parts, made in the strip's storage or not, so
// that every strip is landed by whole turned-round blocks and the narrow last one by the rest.
TEST_F(LevelStripTest, LandsAMapsColumns)
{
    for (ptrdiff_t x = 0; x < Width; ++x) {
        WriteColumn(x, 0, 40, x % 2 == 0);
        WriteColumn(x, 40, Height - 40, x % 3 == 0);
    }
    EXPECT_EQ(Differences(), "");
}

// Any mix of parts, pixels and flushes, in any order: each write lands where it was made, and
// every other pixel keeps its value, the columns past the width included.
TEST_F(LevelStripTest, KeepsEveryWriteOfAnyMix)
{
    std::mt19937 random(20261215);
    for (int i = 0; i < 4000; ++i) {
        const ptrdiff_t x = std::uniform_int_distribution<ptrdiff_t>(0, Width - 1)(random);
        const ptrdiff_t y = std::uniform_int_distribution<ptrdiff_t>(0, Height - 1)(random);
        const ptrdiff_t count = std::uniform_int_distribution<ptrdiff_t>(
            0, std::min<ptrdiff_t>(30, Height - y))(random);
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
            ASSERT_EQ(Differences(), "") << "after step " << i;
            break;
        case 1:
        case 2:
        case 3: {
            const auto value = static_cast<uint8_t>(++next * 31);
            expected[static_cast<size_t>(y * Stride + x)] = value;
            strip.Set(x, y, value);
            break;
        }
        default:
            WriteColumn(x, y, count, i % 2 == 0);
        }
    }
    EXPECT_EQ(Differences(), "");
}

} // namespace
