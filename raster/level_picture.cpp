#include "raster/level_picture.h"

#include <algorithm>
#include <new>

Palette PaletteOf(int32_t mode)
{
    if (mode == ThresholdMap)
        return Palette::Threshold(192, PackedColor(Black), PackedColor(Red));
    return Palette::Grey();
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
    pixelCount = int64_t { width } * height;
    strip.Attach(levels, stride, width, height);
    current = earlier = Palette::Plain(background);
    sweepEnd = pixelCount;
    overlay.clear();
}

void LevelPicture::SetPixel(int32_t x, int32_t y, Color color)
{
    if (!Inside(x, y))
        return;
    const int64_t index = Index(x, y);
    const uint32_t colour = PackedColor(color);
    const Palette &shownWith = index < sweepEnd ? current : earlier;
    if (const std::optional<uint8_t> level = shownWith.LevelOf(colour)) {
        strip.Set(x, y, *level);
        overlay.erase(index);
    } else {
        overlay[index] = colour;
    }
}

void LevelPicture::SetLevels(
    int32_t mode, int32_t x, int32_t y0, int32_t count, const uint8_t *from)
{
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width))
        return;
    // The rows of the part that lie inside the picture, in 64 bits so that nothing overflows.
    const int64_t top = std::max<int64_t>(y0, 0);
    const int64_t bottom = std::min<int64_t>(int64_t { y0 } + count, height);
    if (top >= bottom)
        return;
    const int64_t start = int64_t { x } * height + top;
    const int64_t end = start + (bottom - top);
    PrepareLevels(PaletteOf(mode), start, end);
    if (!overlay.empty())
        overlay.erase(overlay.lower_bound(start), overlay.lower_bound(end));
    strip.SetColumn(x, top, bottom - top, from + (top - y0));
}

uint8_t *LevelPicture::LevelStorage(int32_t x, int32_t y0, int32_t count)
{
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(width) || y0 < 0 || count <= 0
        || int64_t { y0 } + count > height)
        return nullptr;
    return strip.StorageFor(x, y0);
}

void LevelPicture::PrepareLevels(const Palette &palette, int64_t start, int64_t end)
{
    if (palette == current) {
        if (start <= sweepEnd) {
            // Within the sweep or just after it (once it is over, sweepEnd is the pixel count).
            sweepEnd = std::max(sweepEnd, end);
            return;
        }
        // A gap after the sweep: the pixels in it keep the former palette's colours.
        Freeze(sweepEnd, earlier);
        sweepEnd = pixelCount;
        return;
    }
    if (sweepEnd < pixelCount) {
        Freeze(sweepEnd, earlier);
        sweepEnd = pixelCount;
    }
    if (start == 0) {
        earlier = current;
        current = palette;
        sweepEnd = end;
        return;
    }
    Freeze(0, current);
    current = palette;
}

void LevelPicture::Freeze(int64_t from, const Palette &palette)
{
    strip.Flush();
    for (int64_t index = from; index < pixelCount; ++index) {
        const int64_t x = index / height;
        const int64_t y = index % height;
        overlay.try_emplace(index, palette.Colour(levels[y * stride + x]));
    }
}

void LevelPicture::Paint(
    int32_t left, int32_t top, int32_t columns, int32_t rows, uint32_t *to, ptrdiff_t toStride)
{
    if (columns <= 0 || rows <= 0)
        return;
    strip.Flush();
    for (int32_t y = top; y < top + rows; ++y) {
        const uint8_t *row = levels + y * stride;
        uint32_t *out = to + (y - top) * toStride;
        // The pixels of this row that the sweep has reached are the columns before split.
        const int64_t reached = sweepEnd > y ? (sweepEnd - y + height - 1) / height : 0;
        const int32_t split =
            static_cast<int32_t>(std::clamp<int64_t>(reached, left, int64_t { left } + columns));
        ConvertLevels(current, row + left, split - left, out);
        ConvertLevels(earlier, row + split, left + columns - split, out + (split - left));
    }
    const int64_t first = int64_t { left } * height;
    const int64_t last = (int64_t { left } + columns) * height;
    for (auto it = overlay.lower_bound(first); it != overlay.end() && it->first < last; ++it) {
        const int64_t x = it->first / height;
        const int64_t y = it->first % height;
        if (y >= top && y < top + rows)
            to[(y - top) * toStride + (x - left)] = it->second;
    }
}
