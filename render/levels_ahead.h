#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

// Computes the levels of a map's columns on a second thread, ahead of the column that the
// render is writing, so that they are there when the render comes to them. The columns are
// shared out a batch at a time, and the render never waits for the thread: a batch whose
// levels the thread has not finished when the render reaches it (as at the start, while the
// thread is still starting, or when another program has the other processor) the render
// computes itself, as it does all of them if no thread can be started. The thread starts with
// the object and ends with it, so it runs only during a render; it touches nothing but the
// levels it computes.
class LevelsAhead
{
public:
    // levels(x, y0, count, out) writes the levels of pixels (x, y0) to (x, y0 + count - 1) of
    // the map. It is called on the thread, so it must not depend on anything the render changes.
    using LevelsFunction = std::function<void(int32_t, int32_t, int32_t, uint8_t *)>;

    // Columns handed over together.
    static constexpr int32_t Batch = 16;
    // Batches the thread may compute ahead of the one the render is at.
    static constexpr int32_t RingBatches = 8;

    // Starts computing columns 0 to width - 1, each of pixels 0 to height - 1.
    // Requires: width > 0, height > 0.
    LevelsAhead(LevelsFunction levels, int32_t width, int32_t height);
    LevelsAhead(const LevelsAhead &) = delete;
    LevelsAhead &operator=(const LevelsAhead &) = delete;
    // Stops the thread, whatever it has left to compute, and waits for it.
    ~LevelsAhead();

    int32_t Height() const { return height; }

    // The height levels of column x if the thread has computed them, valid until the next
    // call; null if the render is to compute them itself. Columns before x are given up.
    // Requires: x is above every column asked for before, and below width.
    const uint8_t *Column(int32_t x);

private:
    void Compute();
    // Returns once the render has given up every column before first; false if the thread is
    // to stop instead.
    bool AwaitGivenUp(int32_t first);
    uint8_t *Slot(int32_t x)
    {
        return ring.data() + static_cast<size_t>(x % (RingBatches * Batch)) * height;
    }

    LevelsFunction levels;
    int32_t width = 0;
    int32_t height = 0;
    // The columns of RingBatches batches, height levels each; column x goes to column
    // x % (RingBatches * Batch).
    std::vector<uint8_t> ring;
    // Per batch of the ring, the batch whose levels it holds, set once they are all there.
    std::array<std::atomic<int32_t>, RingBatches> holds;

    // The render's side, each count on a cache line of its own: the column it has reached,
    // the columns before it given up; and, while the thread sleeps, the count it waits for.
    alignas(64) std::atomic<int32_t> givenUp = 0;
    std::atomic<int32_t> awaited = NobodyWaits;
    std::atomic<bool> stopping = false;
    static constexpr int32_t NobodyWaits = std::numeric_limits<int32_t>::max();
    // The batch the render is in, and whether the thread's levels of it are there.
    alignas(64) int32_t batch = -1;
    bool batchAhead = false;

    std::thread thread;
};
