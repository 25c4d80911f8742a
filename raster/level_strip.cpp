#include "raster/level_strip.h"

#include <algorithm>

namespace {

// 16 bytes, and the same register seen as 8, 4 and 2 wider lanes.
using Bytes = uint8_t __attribute__((vector_size(16)));
using Lanes16 = uint16_t __attribute__((vector_size(16)));
using Lanes32 = uint32_t __attribute__((vector_size(16)));
using Lanes64 = uint64_t __attribute__((vector_size(16)));

// One round of the transposition: the lanes of each pair of registers interleaved, the low
// halves into the first eight results and the high halves into the last eight.
template <typename Lanes> void Interleave(const Bytes (&in)[16], Bytes (&out)[16])
{
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const auto a = reinterpret_cast<Lanes>(in[2 * i]);
        const auto b = reinterpret_cast<Lanes>(in[2 * i + 1]);
        if constexpr (sizeof a[0] == 1) {
            out[i] = __builtin_shufflevector(
                a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            out[i + 8] = __builtin_shufflevector(
                a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
        } else if constexpr (sizeof a[0] == 2) {
            out[i] =
                reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11));
            out[i + 8] =
                reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15));
        } else if constexpr (sizeof a[0] == 4) {
            out[i] = reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 0, 4, 1, 5));
            out[i + 8] = reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 2, 6, 3, 7));
        } else {
            out[i] = reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 0, 2));
            out[i + 8] = reinterpret_cast<Bytes>(__builtin_shufflevector(a, b, 1, 3));
        }
    }
}

// Four rounds turn 16 columns of 16 bytes into 16 rows; row r comes out in register
// RowAt[r], the bits of r reversed.
constexpr int RowAt[16] = { 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15 };

// Copies rows [top, bottom) of count columns, each held height bytes after the one before,
// into the rows of a picture from its column to: 16 x 16 blocks turned round in registers, so
// that each row of the picture is written in whole vectors. The loops over the registers are
// unrolled by hand (the pragmas): left as loops at -O2, they keep the registers in memory
// (docs/performance.md has the figures).
void CopyTransposed(const uint8_t *columns, ptrdiff_t height, ptrdiff_t count, ptrdiff_t top,
    ptrdiff_t bottom, uint8_t *to, ptrdiff_t stride)
{
    const ptrdiff_t wholeColumns = count - count % 16;
    ptrdiff_t y = top;
    for (; y + 16 <= bottom; y += 16) {
        uint8_t *rows = to + y * stride;
        for (ptrdiff_t c = 0; c < wholeColumns; c += 16) {
            Bytes a[16];
            Bytes b[16];
#pragma GCC unroll 16
            for (int i = 0; i < 16; ++i)
                std::memcpy(&a[i], columns + (c + i) * height + y, sizeof(Bytes));
            Interleave<Bytes>(a, b);
            Interleave<Lanes16>(b, a);
            Interleave<Lanes32>(a, b);
            Interleave<Lanes64>(b, a);
#pragma GCC unroll 16
            for (int r = 0; r < 16; ++r)
                std::memcpy(rows + r * stride + c, &a[RowAt[r]], sizeof(Bytes));
        }
        for (ptrdiff_t c = wholeColumns; c < count; ++c) {
            for (ptrdiff_t i = 0; i < 16; ++i)
                rows[i * stride + c] = columns[c * height + y + i];
        }
    }
    for (; y < bottom; ++y) {
        for (ptrdiff_t c = 0; c < count; ++c)
            to[y * stride + c] = columns[c * height + y];
    }
}

} // namespace

void LevelStrip::Attach(
    uint8_t *newPixels, ptrdiff_t newStride, ptrdiff_t newWidth, ptrdiff_t newHeight)
{
    pixels = newPixels;
    stride = newStride;
    width = newWidth;
    height = newHeight;
    first = -Columns;
    std::fill(std::begin(runs), std::end(runs), Run {});
    held.assign(static_cast<size_t>(Columns * height), 0);
}

void LevelStrip::MoveTo(ptrdiff_t x)
{
    Flush();
    first = x - x % Columns;
}

void LevelStrip::Cover(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom)
{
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

void LevelStrip::Load(ptrdiff_t column, ptrdiff_t top, ptrdiff_t bottom)
{
    uint8_t *to = HeldColumn(column);
    for (ptrdiff_t y = top; y < bottom; ++y)
        to[y] = pixels[y * stride + first + column];
}

void LevelStrip::Flush()
{
    if (first < 0)
        return;
    const ptrdiff_t count = std::min(Columns, width - first);
    uint8_t *to = pixels + first;
    const Run common = runs[0];
    if (std::all_of(runs, runs + count,
            [&](Run run) { return run.top == common.top && run.bottom == common.bottom; })) {
        // A map's strips: every column holds the same rows.
        CopyTransposed(held.data(), height, count, common.top, common.bottom, to, stride);
    } else {
        for (ptrdiff_t c = 0; c < count; ++c) {
            for (ptrdiff_t y = runs[c].top; y < runs[c].bottom; ++y)
                to[y * stride + c] = held[static_cast<size_t>(c * height + y)];
        }
    }
    std::fill(std::begin(runs), std::end(runs), Run {});
    first = -Columns;
}
