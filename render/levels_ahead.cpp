#include "render/levels_ahead.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Lets the other hardware thread of the core run while this one waits in a loop.
void Relax()
{
#if defined(__x86_64__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls this often for the render to move on before sleeping: a few microseconds of work of
// the render's, while a sleep and a wake-up cost system calls.
constexpr int SpinsBeforeSleep = 256;

} // namespace

LevelsAhead::LevelsAhead(LevelsFunction levelsFunction, int32_t width, int32_t height)
    : levels(std::move(levelsFunction)),
      width(width),
      height(height),
      ring(static_cast<size_t>(RingBatches * Batch) * static_cast<size_t>(height))
{
    for (std::atomic<int32_t> &held : holds)
        held.store(-1, std::memory_order_relaxed);
    try {
        thread = std::thread([this] { Compute(); });
    } catch (const std::system_error &) {
        // No thread to be had: the render computes every column itself.
    }
}

LevelsAhead::~LevelsAhead()
{
    stopping.store(true, std::memory_order_seq_cst);
    givenUp.store(std::numeric_limits<int32_t>::max(), std::memory_order_seq_cst);
    givenUp.notify_one();
    if (thread.joinable())
        thread.join();
}

bool LevelsAhead::AwaitGivenUp(int32_t first)
{
    for (int spin = 0; spin < SpinsBeforeSleep; ++spin) {
        if (givenUp.load(std::memory_order_acquire) >= first)
            return !stopping.load(std::memory_order_relaxed);
        Relax();
    }
    // Sleeps until the render has given up half the ring more, so that each wake-up is worth
    // a few batches. The count awaited is published before the last look at givenUp: a move
    // of givenUp after that look sees it and wakes this thread up.
    const int32_t lastBatch = (width - 1) / Batch * Batch;
    const int32_t wanted = std::min(first + RingBatches / 2 * Batch, lastBatch);
    awaited.store(wanted, std::memory_order_seq_cst);
    for (int32_t seen = givenUp.load(std::memory_order_seq_cst); seen < wanted;
         seen = givenUp.load(std::memory_order_seq_cst))
        givenUp.wait(seen, std::memory_order_seq_cst);
    awaited.store(NobodyWaits, std::memory_order_relaxed);
    return !stopping.load(std::memory_order_relaxed);
}

void LevelsAhead::Compute()
{
    // The levels are computed in memory of this thread's own and then copied into the ring:
    // written straight into a slot, whose lines the render has just read, each store of the
    // level kernel would wait for its line to come back.
    std::vector<uint8_t> column(static_cast<size_t>(height));
    const int32_t batches = (width + Batch - 1) / Batch;
    for (int32_t next = 0;; ++next) {
        // The batches that the render has reached are its own.
        next = std::max(next, givenUp.load(std::memory_order_acquire) / Batch + 1);
        if (next >= batches)
            return;
        // The batch goes where the batch RingBatches before it was: the render must have
        // left that one.
        if (!AwaitGivenUp((next - RingBatches + 1) * Batch))
            return;
        if (givenUp.load(std::memory_order_acquire) / Batch >= next)
            continue;
        const int32_t first = next * Batch;
        const int32_t end = std::min(first + Batch, width);
        for (int32_t x = first; x < end; ++x) {
            levels(x, 0, height, column.data());
            std::memcpy(Slot(x), column.data(), column.size());
        }
        holds[static_cast<size_t>(next % RingBatches)].store(next, std::memory_order_release);
    }
}

const uint8_t *LevelsAhead::Column(int32_t x)
{
    if (x / Batch != batch) {
        batch = x / Batch;
        const int32_t first = batch * Batch;
        givenUp.store(first, std::memory_order_seq_cst);
        if (first >= awaited.load(std::memory_order_seq_cst))
            givenUp.notify_one();
        batchAhead = holds[static_cast<size_t>(batch % RingBatches)].load(std::memory_order_acquire)
            == batch;
    }
    return batchAhead ? Slot(x) : nullptr;
}
