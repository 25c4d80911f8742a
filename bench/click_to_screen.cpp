// The whole path from a click to the picture on the screen, measured from outside as a person
// sees it: starts its own Xvfb (3840x2160, through scripts/private-x-server.sh), the real
// program, and present_floor (a plain Qt widget that only paints a picture made beforehand).
// For each window size it clicks, with XTest, and times until the last column and the source
// markers of the new map are on the X server's screen, read back with XGetImage. The floor is
// present_floor's time for the same click plus the exact levels of that size computed in this
// process; they are all measured in turns. Prints medians.
//
// Usage: click_to_screen [RUNS [PROGRAM...]]   (15 runs a size unless given; the program built
// beside it unless programs are given, which then take their turns on the same clicks, so that
// builds compare on a shared machine. Every window's whole map is checked once a size.)
#include "bench/x11_bench.h"
#include "field/column_levels.h"
#include "field/field.h"
#include "raster/level_picture.h"
#include "render/memory_surface.h"
#include "render/render.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Sizes[][2] = { { 482, 378 }, { 1900, 1000 }, { 3840, 2160 } };

// A colour as the X server's 24-bit pixels give it back.
uint32_t Rgb(Colour colour)
{
    return PackedColour(colour) & 0xffffff;
}

// What the screen must show once a map of the given mode and size is there: its last column
// and the markers that lie inside the area.
struct MapSignature
{
    std::string what;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> lastColumn;
    std::vector<std::pair<int, int>> markers;
    uint32_t marker = 0;
};

MapSignature SignatureOf(MapMode mode, int width, int height, const char *window)
{
    MapSignature signature { std::string(
                                 mode == MapMode::Grey ? "the grey map " : "the threshold map ")
            + std::to_string(width) + "x" + std::to_string(height) + " in " + window,
        width, height, {}, {}, Rgb(MarkerColour(mode)) };
    std::vector<uint8_t> levels(height);
    ColumnLevels(width - 1, 0, height, levels.data());
    for (uint8_t level : levels)
        signature.lastColumn.push_back(Rgb(FieldColour(mode, level)));
    for (int k = 1; k <= FieldSources; ++k) {
        if (SourceX[k] >= 0 && SourceX[k] < width && SourceY[k] >= 0 && SourceY[k] < height) {
            signature.markers.emplace_back(SourceX[k], SourceY[k]);
            if (SourceX[k] == width - 1)
                signature.lastColumn[SourceY[k]] = signature.marker;
        }
    }
    return signature;
}

uint32_t PixelOf(XImage *image, int x, int y)
{
    return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffff;
}

bool Shows(Display *display, Window window, const MapSignature &map)
{
    // A one-pixel probe first, so that the polling loads the X server (which shares the
    // machine with the program measured) as little as it can: the map reaches the screen in
    // one request, so its last pixel arrives with the rest.
    XImage *probe =
        XGetImage(display, window, map.width - 1, map.height - 1, 1, 1, AllPlanes, ZPixmap);
    if (!probe)
        return false;
    const bool arrived = PixelOf(probe, 0, 0) == map.lastColumn.back();
    XDestroyImage(probe);
    if (!arrived)
        return false;
    XImage *column =
        XGetImage(display, window, map.width - 1, 0, 1, map.height, AllPlanes, ZPixmap);
    if (!column)
        return false;
    bool same = true;
    for (int y = 0; y < map.height && same; ++y)
        same = PixelOf(column, 0, y) == map.lastColumn[y];
    XDestroyImage(column);
    for (auto [x, y] : map.markers) {
        if (!same)
            break;
        XImage *pixel = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        same = pixel && PixelOf(pixel, 0, 0) == map.marker;
        if (pixel)
            XDestroyImage(pixel);
    }
    return same;
}

// Moves the pointer to a point of the window (at the screen's origin) and lets it rest there,
// as a person's does before a click: the program shows the hover on a button first, and that is
// no part of the click.
void PointAt(Display *display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    usleep(50'000);
}

void Click(Display *display, unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

// Clicks with a button at a point of the window and returns the time until the window shows
// the map.
double TimeClick(
    Display *display, Window window, int x, int y, unsigned button, const MapSignature &map)
{
    PointAt(display, x, y);
    const Clock::time_point start = Clock::now();
    Click(display, button);
    WaitFor(map.what.c_str(), [&] { return Shows(display, window, map); });
    return MillisecondsSince(start);
}

// Clicks, untimed, until the window shows the map: a click that lands while the program is
// still taking a new window size may draw the map at the former size.
void ClickUntilShown(
    Display *display, Window window, int x, int y, unsigned button, const MapSignature &map)
{
    const Clock::time_point start = Clock::now();
    do {
        PointAt(display, x, y);
        Click(display, button);
        if (HoldsWithin(std::chrono::seconds(2), [&] { return Shows(display, window, map); }))
            return;
    } while (Clock::now() - start < GiveUpAfter);
    Fail("timed out waiting for " + map.what);
}

// A window under test and where to click on it for each of the two maps.
struct Target
{
    std::string label;
    Window window = 0;
    int greyX, greyY;
    unsigned greyButton;
    int thresholdX, thresholdY;
    unsigned thresholdButton;
    // Parts of the window that show something else over the map: x, y, width, height.
    std::vector<std::array<int, 4>> covered;
};

// How many pixels of the window, outside its covered parts, differ from the map of that mode
// and size, markers included, read back whole from the screen.
long WholeMapDifferences(
    Display *display, const Target &target, MapMode mode, int width, int height)
{
    const Window window = target.window;
    MemorySurface expected(width, height);
    RenderFieldMap(mode, expected);
    XImage *image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return long { width } * height;
    long differences = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool covered = std::any_of(
                target.covered.begin(), target.covered.end(), [&](const std::array<int, 4> &r) {
                    return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
                });
            differences += !covered && PixelOf(image, x, y) != Rgb(expected.Pixel(x, y));
        }
    }
    XDestroyImage(image);
    return differences;
}

// Time of the exact levels of every pixel of a width x height area.
double LevelsTime(int width, int height)
{
    std::vector<uint8_t> levels(static_cast<size_t>(width) * height);
    const Clock::time_point start = Clock::now();
    for (int x = 0; x < width; ++x)
        ColumnLevels(x, 0, height, levels.data() + static_cast<size_t>(x) * height);
    return MillisecondsSince(start);
}

// Medians of one size: each window's click to screen, in the order of the targets, and the
// levels.
struct Medians
{
    std::vector<double> clicks;
    double levels = 0;
};

// Measures every window, each resized to width x height at the screen's origin, in turns: each
// run raises one window, clicks for the threshold map (untimed; it also lets the window finish
// the repaint that raising it brings) and times the click that draws the grey map, then does
// the same with the next window, and last times the levels. So a slow spell of the machine
// falls on all alike. After the first run, every window's whole grey map is checked.
Medians MeasureSize(
    Display *display, const std::vector<Target> &targets, int width, int height, int runs)
{
    const size_t count = targets.size();
    for (const Target &target : targets) {
        XMoveResizeWindow(display, target.window, 0, 0, width, height);
        XSync(display, False);
        WaitFor("the new size", [&] {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, target.window, &attributes);
            return attributes.width == width && attributes.height == height;
        });
    }
    std::vector<MapSignature> grey;
    std::vector<MapSignature> threshold;
    for (const Target &target : targets) {
        grey.push_back(SignatureOf(MapMode::Grey, width, height, target.label.c_str()));
        threshold.push_back(SignatureOf(MapMode::Threshold, width, height, target.label.c_str()));
    }
    std::vector<std::vector<double>> times(count);
    std::vector<double> levelTimes;
    for (int run = 0; run < runs; ++run) {
        for (size_t t = 0; t < count; ++t) {
            const Target &target = targets[t];
            XRaiseWindow(display, target.window);
            XSync(display, False);
            ClickUntilShown(display, target.window, target.thresholdX, target.thresholdY,
                target.thresholdButton, threshold[t]);
            times[t].push_back(TimeClick(
                display, target.window, target.greyX, target.greyY, target.greyButton, grey[t]));
            if (run == 0) {
                const long differences =
                    WholeMapDifferences(display, target, MapMode::Grey, width, height);
                if (differences != 0)
                    Fail(std::to_string(differences) + " pixels differ from " + grey[t].what);
            }
        }
        levelTimes.push_back(LevelsTime(width, height));
    }
    Medians medians { {}, Median(levelTimes) };
    for (const std::vector<double> &clicks : times)
        medians.clicks.push_back(Median(clicks));
    return medians;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<std::string> programs(argv + std::min(argc, 2), argv + argc);
    if (programs.empty())
        programs.push_back(FIELDMAP_PROGRAM);
    Display *display = OpenPrivateDisplay(3840, 2160, argv);

    // The floor clicks with the left and right buttons, the programs on Button1 and Button2.
    std::vector<Target> targets;
    SpawnQuietly({ FLOOR_PROGRAM });
    targets.push_back({ "Floor", 0, 85, 28, Button1, 85, 28, Button3, {} });
    targets.back().window = FindWindow(display, "Floor");
    // One program at a time, so that each window is known by the order they come up in.
    std::vector<Window> known;
    for (const std::string &program : programs) {
        SpawnQuietly({ program });
        known.push_back(FindWindow(display, "Form1", known));
        targets.push_back({ program, known.back(), 85, 28, Button1, 181, 28, Button1,
            { { 48, 16, 75, 25 }, { 144, 16, 75, 25 } } });
    }

    std::printf("level kernel: %s; %d runs a size\n",
        InstructionSetName(AvailableInstructionSets().back()), runs);
    for (const auto &[width, height] : Sizes) {
        const Medians medians = MeasureSize(display, targets, width, height, runs);
        const double floorTime = medians.clicks[0] + medians.levels;
        std::printf("%dx%d: floor = %.2f ms (present %.2f ms + levels %.2f ms)\n", width, height,
            floorTime, medians.clicks[0], medians.levels);
        for (size_t t = 1; t < targets.size(); ++t)
            std::printf("  click-to-screen %dx%d = %.2f ms; ratio = %.2f   %s\n", width, height,
                medians.clicks[t], medians.clicks[t] / floorTime, targets[t].label.c_str());
        std::fflush(stdout);
    }

    XCloseDisplay(display);
    StopChildren();
    return 0;
}
