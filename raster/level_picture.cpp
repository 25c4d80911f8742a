#include "raster/level_picture.h"

#include <algorithm>
#include <new>
#include <optional>

const Palette &PaletteOf(MapMode mode)
{
    // FieldColour's colours of the two maps, as palette_test checks level by level.
    static const Palette Grey = Palette::GreyRamp();
    static const Palette Threshold = Palette::Step(192, PackedColour(Black), PackedColour(Red));
    return mode == MapMode::Threshold ? Threshold : Grey;
}

void LevelPicture::Reset(int32_t newWidth, int32_t newHeight, uint32_t background)
{
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    const ptrdiff_t newStride = (ptrdiff_t { newWidth } + 63) / 64 * 64;
    const size_t bytes = static_cast<size_t>(newStride) * static_cast<size_t>(newHeight);
    // Zeroed by calloc, which takes a large block as fresh pages from the system: a cleared
    // picture shows its background without reading its levels (ConvertLevels), so those pages
    // are first touched when something is drawn, not at each resize.
    constexpr size_t CacheLine = 64;
    std::unique_ptr<uint8_t[], Free> newMemory(
        static_cast<uint8_t *>(std::calloc(bytes + CacheLine, 1)));
    if (!newMemory)
        throw std::bad_alloc();
    const auto address = reinterpret_cast<uintptr_t>(newMemory.get());
    levels = newMemory.get() + (CacheLine - address % CacheLine) % CacheLine;
    memory = std::move(newMemory);
    width = newWidth;
    height = newHeight;
    stride = newStride;
    strip.Attach(levels, stride, width, height);
    drawnMode = MapMode::NoMap;
    palette = Palette::Plain(background);
    listed.clear();
}

void LevelPicture::SetPixel(int32_t x, int32_t y, Colour colour)
{
    if (Inside(x, y))
        SetColour(x, y, PackedColour(colour));
}

void LevelPicture::SetColour(int32_t x, int32_t y, uint32_t colour)
{
    const auto at = [&](const ListedPixel &pixel) { return pixel.x == x && pixel.y == y; };
    if (const std::optional<uint8_t> level = palette.LevelOf(colour)) {
        strip.Set(x, y, *level);
        std::erase_if(listed, at);
        return;
    }
    if (const auto found = std::find_if(listed.begin(), listed.end(), at); found != listed.end()) {
        found->colour = colour;
        return;
    }
    listed.push_back({ x, y, colour });
}

void LevelPicture::SetLevels(
    MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *from)
{
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width))
        return;
    // The rows of the part that lie inside the picture, in 64 bits so that nothing overflows.
    const int64_t top = std::max<int64_t>(y0, 0);
    const int64_t bottom = std::min<int64_t>(int64_t { y0 } + count, height);
    if (top >= bottom)
        return;
    from += top - y0;
    if (x == 0 && y0 == 0) {
        // A map starts: every pixel is written again, in its mode.
        if (mode != drawnMode)
            palette = PaletteOf(mode);
        drawnMode = mode;
        listed.clear();
    } else if (mode != drawnMode) {
        const Palette &shown = PaletteOf(mode);
        for (int64_t y = top; y < bottom; ++y)
            SetColour(x, static_cast<int32_t>(y), shown.Colour(from[y - top]));
        return;
    }
    std::erase_if(listed, [&](const ListedPixel &pixel) {
        return pixel.x == x && pixel.y >= top && pixel.y < bottom;
    });
    strip.SetColumn(x, top, bottom - top, from);
}

uint8_t *LevelPicture::LendLevelMemory(int32_t x, int32_t y0, int32_t count)
{
    // Unlike SetLevels this does not clip: the span must lie wholly inside, or the caller gets
    // null.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width) || y0 < 0 || count <= 0
        || int64_t { y0 } + count > height)
        return nullptr;
    return strip.StorageFor(x, y0);
}

void LevelPicture::Paint(int32_t left, int32_t top, int32_t columns, int32_t rows, uint32_t *to,
    ptrdiff_t toStride, PixelOrder order)
{
    if (columns <= 0 || rows <= 0)
        return;
    strip.Flush();
    const Palette shown = palette.In(order);
    for (int32_t y = top; y < top + rows; ++y)
        ConvertLevels(shown, levels + y * stride + left, columns, to + (y - top) * toStride);
    for (const ListedPixel &pixel : listed) {
        if (pixel.x >= left && pixel.x < left + columns && pixel.y >= top && pixel.y < top + rows)
            to[(pixel.y - top) * toStride + (pixel.x - left)] =
                order == PixelOrder::Rgba8 ? RgbaBytes(pixel.colour) : pixel.colour;
    }
}
