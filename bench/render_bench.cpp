// Full renders into the drawing area's real canvas image, and the levels of whole maps alone,
// computed in the render's parts of columns in several ways:
//   exact   - RenderFieldMap, the program's own exact render;
//   rested  - exact again, after a rest of 20 ms before each render, as before a person's click:
//             caches and the other core have gone cold or busy meanwhile;
//   through_surface, levels_alone - the render onto a surface that keeps nothing, and the same
//             levels without a surface: what the surface's virtual calls cost;
//   literal - the levels alone from FieldLevel called for every pixel, the defining steps one
//             pixel at a time;
//   limit   - the levels alone from PlainColumnLevels (plain_levels.h), the inexact vectorised
//             double-precision sum of 1e6 / s: the floor of any exact method;
//   levels_<kernel> - levels_alone with each kernel this processor runs: what wider vectors
//             gain.
// After the table, prints for each size the ratios of the median times of this run.
#include "bench/plain_levels.h"
#include "field/column_levels.h"
#include "field/field.h"
#include "render/render.h"
#include "widgets/paint_box.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int Sizes[][2] = { { 482, 378 }, { 1920, 1080 }, { 3840, 2160 } };

void Exact(benchmark::State &state, TPaintBox &box)
{
    for (auto _ : state)
        RenderFieldMap(MapMode::Grey, box.Canvas());
}

void Rested(benchmark::State &state, TPaintBox &box)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state.ResumeTiming();
        RenderFieldMap(MapMode::Grey, box.Canvas());
    }
}

// A surface that lends one part's memory and keeps nothing: a render onto it is the levels and
// the virtual calls, two per part of a column.
class DiscardingSurface final : public DrawingSurface
{
public:
    DiscardingSurface(int32_t width, int32_t height) : width(width), height(height) { }
    int32_t Width() override { return width; }
    int32_t Height() override { return height; }
    void SetPixel(int32_t, int32_t, Colour) override { }
    void SetLevels(MapMode, int32_t, int32_t, int32_t, const uint8_t *levels) override
    {
        benchmark::DoNotOptimize(levels[0]);
    }
    uint8_t *LendLevelMemory(int32_t, int32_t, int32_t) override { return part; }

private:
    int32_t width;
    int32_t height;
    uint8_t part[LevelsPerPart];
};

// The render onto a surface that keeps nothing, and the same levels computed in the same parts
// without a surface: the difference is what the virtual interface costs.
void ThroughSurface(benchmark::State &state, TPaintBox &box)
{
    DiscardingSurface surface(box.width(), box.height());
    for (auto _ : state)
        RenderFieldMap(MapMode::Grey, surface);
}

// The levels of a whole map in the render's parts, by columnLevels.
template <typename ColumnLevelsFunction>
void PartLevels(benchmark::State &state, TPaintBox &box, ColumnLevelsFunction columnLevels)
{
    uint8_t part[LevelsPerPart];
    const int32_t width = box.width();
    const int32_t height = box.height();
    for (auto _ : state) {
        for (int32_t x = 0; x < width; ++x) {
            for (int32_t y0 = 0, count = 0; y0 < height; y0 += count) {
                count = std::min(LevelsPerPart, height - y0);
                columnLevels(x, y0, count, part);
                benchmark::DoNotOptimize(part[0]);
            }
        }
    }
}

void LevelsAlone(benchmark::State &state, TPaintBox &box)
{
    PartLevels(state, box, ColumnLevels);
}

void Literal(benchmark::State &state, TPaintBox &box)
{
    PartLevels(state, box, [](int32_t x, int32_t y0, int32_t count, uint8_t *levels) {
        for (int32_t i = 0; i < count; ++i)
            levels[i] = FieldLevel(x, y0 + i);
    });
}

void Limit(benchmark::State &state, TPaintBox &box)
{
    PartLevels(state, box, PlainColumnLevels);
}

// Shows the usual table and keeps the median time of each benchmark.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;
};

std::string Label(const char *name, const int (&size)[2])
{
    char label[64];
    std::snprintf(label, sizeof label, "%s/%dx%d", name, size[0], size[1]);
    return label;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The three ways take turns in random order, so that a slow spell of a shared machine
    // spreads over all of them instead of skewing one ratio; flags given later override this.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    std::map<std::pair<int, int>, TPaintBox *> boxes;
    for (const auto &size : Sizes) {
        auto *box = new TPaintBox;
        box->resize(size[0], size[1]);
        boxes[{ size[0], size[1] }] = box;
        for (const auto &[name, function] : { std::pair { "exact", &Exact },
                 std::pair { "literal", &Literal }, std::pair { "limit", &Limit },
                 std::pair { "rested", &Rested }, std::pair { "through_surface", &ThroughSurface },
                 std::pair { "levels_alone", &LevelsAlone } }) {
            auto *benchmark =
                benchmark::RegisterBenchmark(Label(name, size).c_str(), function, std::ref(*box))
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(10)
                    ->UseRealTime();
            // Only the renders count towards the usual minimum time, not the rests.
            if (function == &Rested)
                benchmark->Iterations(20);
        }
        for (InstructionSet kernel : AvailableInstructionSets()) {
            const std::string name = std::string("levels_") + InstructionSetName(kernel);
            benchmark::RegisterBenchmark(
                Label(name.c_str(), size).c_str(),
                [kernel](benchmark::State &state, TPaintBox &box) {
                    PartLevels(state, box,
                        [kernel](int32_t x, int32_t y0, int32_t count, uint8_t *levels) {
                            ColumnLevelsWith(kernel, ExactTolerances, x, y0, count, levels);
                        });
                },
                std::ref(*box))
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(10)
                ->UseRealTime();
        }
    }

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto &size : Sizes) {
        const auto median = [&](const char *name) {
            const auto found = reporter.medians.find(Label(name, size));
            return found == reporter.medians.end() ? 0.0 : found->second;
        };
        const double exact = median("levels_alone");
        const double literal = median("literal");
        const double limit = median("limit");
        if (exact > 0 && limit > 0)
            std::printf("ratio levels_alone/limit %dx%d = %.3f\n", size[0], size[1], exact / limit);
        if (exact > 0 && literal > 0) {
            std::printf(
                "ratio literal/levels_alone %dx%d = %.1f\n", size[0], size[1], literal / exact);
        }
    }
    std::printf(
        "level kernel: %s (available:", InstructionSetName(AvailableInstructionSets().back()));
    for (InstructionSet kernel : AvailableInstructionSets())
        std::printf(" %s", InstructionSetName(kernel));
    std::printf(")\n");
    for (const auto &[size, box] : boxes)
        delete box;
    return 0;
}
