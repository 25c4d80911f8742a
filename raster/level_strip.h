#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Takes writes to a picture of one byte per pixel stored row by row, made column by column as
// the maps are drawn, and lands them in the picture a strip of Columns columns at a time.
//
// Written straight into the picture, each pixel of a column would land on a row of its own: a
// cache line and often a page per pixel. Here the columns of the current strip are held one
// after another in a small buffer that stays in the cache, and are copied into the picture when
// the writes move to another strip, or on Flush(), 16 rows by 16 columns at a time, turned round
// in vector registers.
//
// Each held column covers one run of rows, [top, bottom), in which every pixel is current: a
// write that would leave a gap in the run first fills the gap from the picture. Drawing down a
// column never does, so a map's pixels are each stored twice, once in the cache.
class LevelStrip
{
public:
    // Columns held at a time: 64 bytes of a row, a cache line of an aligned picture.
    static constexpr ptrdiff_t Columns = 64;

    // Writes from now on go to the picture of that size at pixels, a row every stride bytes.
    // Anything held for the picture before is dropped.
    void Attach(uint8_t *pixels, ptrdiff_t stride, ptrdiff_t width, ptrdiff_t height);

    // Pixel (x, y) becomes value. Requires: 0 <= x < width, 0 <= y < height.
    void Set(ptrdiff_t x, ptrdiff_t y, uint8_t value) { SetColumn(x, y, 1, &value); }

    // Pixels (x, y0 + i) become values[i] for 0 <= i < count.
    // Requires: 0 <= x < width, 0 <= y0, count >= 0, y0 + count <= height.
    inline void SetColumn(ptrdiff_t x, ptrdiff_t y0, ptrdiff_t count, const uint8_t *values);

    // Where SetColumn(x, y0, count, values) stores the values: a caller that makes them there
    // spares SetColumn the copy. Valid until the next call of any other member.
    // Requires: 0 <= x < width, 0 <= y0 < height.
    uint8_t *StorageFor(ptrdiff_t x, ptrdiff_t y0) { return HeldColumn(BringIntoStrip(x)) + y0; }

    // Lands every held write in the picture.
    void Flush();

private:
    // Run of rows held for one column; empty when top == bottom.
    struct Run
    {
        ptrdiff_t top = 0;
        ptrdiff_t bottom = 0;
    };

    // The column of the strip that holds column x of the picture, moving the strip there first
    // if it holds other columns.
    ptrdiff_t BringIntoStrip(ptrdiff_t x)
    {
        if (static_cast<size_t>(x - first) >= static_cast<size_t>(Columns))
            MoveTo(x);
        return x - first;
    }
    void MoveTo(ptrdiff_t x);
    void Cover(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom);
    void Load(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom);
    uint8_t *HeldColumn(ptrdiff_t column) { return held.data() + column * height; }

    uint8_t *pixels = nullptr;
    ptrdiff_t stride = 0;
    ptrdiff_t width = 0;
    ptrdiff_t height = 0;
    // First column of the strip held, a multiple of Columns; -Columns while none is.
    ptrdiff_t first = -Columns;
    Run runs[Columns];
    // Columns columns of height pixels each, column after column.
    std::vector<uint8_t> held;
};

inline void LevelStrip::SetColumn(ptrdiff_t x, ptrdiff_t y0, ptrdiff_t count, const uint8_t *values)
{
    if (count <= 0)
        return;
    const ptrdiff_t column = BringIntoStrip(x);
    Run &run = runs[column];
    if (y0 == run.bottom && run.top < run.bottom)
        run.bottom += count;
    else if (y0 < run.top || y0 + count > run.bottom)
        Cover(column, y0, y0 + count);
    uint8_t *to = HeldColumn(column) + y0;
    if (to != values)
        std::memcpy(to, values, static_cast<size_t>(count));
}
