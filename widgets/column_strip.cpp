/*
 * Collects pixels column by column for one strip of a picture stored in rows, and writes them back
 * turned round. Attach comes first, then Enter picks the strip around a column, Cover declares
 * which rows of a column are about to be written, and Flush copies the covered rows into the
 * picture. Each column has one run of covered rows, and a negative first means that no strip is
 * entered.
 */
#include "widgets/column_strip.h"

#include <algorithm>

namespace {

using Quad = uint32_t __attribute__((vector_size(4 * sizeof(uint32_t))));

// Copying through memcpy lets the four pixels start at any address, without the alignment a Quad
// itself has.
Quad LoadQuad(const uint32_t *from)
{
    Quad quad;
    std::memcpy(&quad, from, sizeof quad);
    return quad;
}

void StoreQuad(uint32_t *to, Quad quad)
{
    std::memcpy(to, &quad, sizeof quad);
}

// Copies rows [top, bottom) of count columns, each held height pixels after the one before,
// into the rows of a picture from its column to: a 4 x 4 block at a time, turned round in
// registers, so that each row of the picture is written in one sweep.
void CopyTransposed(const uint32_t *columns, ptrdiff_t height, ptrdiff_t count, ptrdiff_t top,
    ptrdiff_t bottom, uint32_t *to, ptrdiff_t stride)
{
    // Columns beyond the last multiple of four go one pixel at a time: of 10 columns, 8 go in
    // blocks and 2 in the loop after them.
    const ptrdiff_t wholeColumns = count - count % 4;
    ptrdiff_t y = top;
    for (; y + 4 <= bottom; y += 4) {
        uint32_t *row = to + y * stride;
        for (ptrdiff_t c = 0; c < wholeColumns; c += 4) {
            const uint32_t *from = columns + c * height + y;
            const Quad c0 = LoadQuad(from);
            const Quad c1 = LoadQuad(from + height);
            const Quad c2 = LoadQuad(from + 2 * height);
            const Quad c3 = LoadQuad(from + 3 * height);
            // Indices 0 to 3 pick from the first operand and 4 to 7 from the second, so low01
            // holds c0[0], c1[0], c0[1], c1[1]. Joining its first half with that of low23 gives
            // c0[0], c1[0], c2[0], c3[0], which is row y of the picture.
            const Quad low01 = __builtin_shufflevector(c0, c1, 0, 4, 1, 5);
            const Quad high01 = __builtin_shufflevector(c0, c1, 2, 6, 3, 7);
            const Quad low23 = __builtin_shufflevector(c2, c3, 0, 4, 1, 5);
            const Quad high23 = __builtin_shufflevector(c2, c3, 2, 6, 3, 7);
            StoreQuad(row + c, __builtin_shufflevector(low01, low23, 0, 1, 4, 5));
            StoreQuad(row + stride + c, __builtin_shufflevector(low01, low23, 2, 3, 6, 7));
            StoreQuad(row + 2 * stride + c, __builtin_shufflevector(high01, high23, 0, 1, 4, 5));
            StoreQuad(row + 3 * stride + c, __builtin_shufflevector(high01, high23, 2, 3, 6, 7));
        }
        for (ptrdiff_t c = wholeColumns; c < count; ++c) {
            for (ptrdiff_t i = 0; i < 4; ++i)
                row[i * stride + c] = columns[c * height + y + i];
        }
    }
    // The last rows, fewer than four.
    for (; y < bottom; ++y) {
        for (ptrdiff_t c = 0; c < count; ++c)
            to[y * stride + c] = columns[c * height + y];
    }
}

} // namespace

void ColumnStrip::Attach(
    uint32_t *newPixels, ptrdiff_t newStride, ptrdiff_t newWidth, ptrdiff_t newHeight)
{
    // Whatever an entered strip still held is dropped, not written; call Flush first to keep it.
    // The picture's memory stays the caller's, and the stride counts pixels, not bytes.
    pixels = newPixels;
    stride = newStride;
    width = newWidth;
    height = newHeight;
    first = -Width;
    std::fill(std::begin(runs), std::end(runs), Run {});
    held.assign(static_cast<size_t>(Width * height), 0);
}

void ColumnStrip::Enter(ptrdiff_t x)
{
    // Must come before first changes, as it decides where the held pixels go.
    Flush();
    first = x - x % Width;
}

void ColumnStrip::Cover(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom)
{
    // A column keeps a single run, so a gap has to be filled from the picture. With run [10, 20)
    // and new rows [30, 40), the first Load fetches 20 to 29, the second has nothing to do, and
    // the run becomes [10, 40). The new rows themselves are not loaded: the caller must write each
    // of them, or Flush copies whatever was held there.
    Run &run = runs[column];
    if (run.top < run.bottom) {
        // The rows between the run and the new ones keep what the picture has.
        Load(column, run.bottom, top);
        Load(column, bottom, run.top);
        top = std::min(top, run.top);
        bottom = std::max(bottom, run.bottom);
    }
    run = { top, bottom };
}

void ColumnStrip::Load(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom)
{
    uint32_t *to = Held(column);
    for (ptrdiff_t y = top; y < bottom; ++y)
        to[y] = pixels[y * stride + first + column];
}

void ColumnStrip::Flush()
{
    if (first < 0)
        return;
    // The strip at the right edge may be cut short by the picture's width.
    const ptrdiff_t count = std::min(Width, width - first);
    uint32_t *to = pixels + first;
    const Run common = runs[0];
    if (std::all_of(runs, runs + count,
            [&](Run run) { return run.top == common.top && run.bottom == common.bottom; })) {
        // A map's strips: every column holds the same rows.
        CopyTransposed(held.data(), height, count, common.top, common.bottom, to, stride);
    } else {
        // With differing runs each column copies its own rows alone, so pixels outside them keep
        // what the picture has.
        for (ptrdiff_t c = 0; c < count; ++c) {
            for (ptrdiff_t y = runs[c].top; y < runs[c].bottom; ++y)
                to[y * stride + c] = held[static_cast<size_t>(c * height + y)];
        }
    }
    // Leaves no strip entered, so a second Flush does nothing.
    std::fill(std::begin(runs), std::end(runs), Run {});
    first = -Width;
}
