// The whole path from a click to the picture on the screen, measured from outside as a person
// sees it: starts its own Xvfb (3840x2160), the real program, and present_floor (a plain Qt
// widget that only paints a picture made beforehand). For each window size it clicks, with
// XTest, and times until the last column and the source markers of the new map are on the X
// server's screen, read back with XGetImage. The floor is present_floor's time for the same
// click plus the exact levels of that size computed in this process, on one thread or on two,
// whichever is faster; they are all measured in turns. Prints medians.
//
// Usage: click_to_screen [RUNS]   (15 runs a size unless given)
#include "bench/x11_bench.h"
#include "field/column_levels.h"
#include "field/field.h"
#include "raster/level_picture.h"
#include "render/render.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Sizes[][2] = { { 482, 378 }, { 1900, 1000 }, { 3840, 2160 } };

// A colour as the X server's 24-bit pixels give it back.
uint32_t Rgb(Color color)
{
    return PackedColor(color) & 0xffffff;
}

// What the screen must show once a map of the given style and size is there: its last column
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

MapSignature SignatureOf(int32_t mode, int width, int height, const char *window)
{
    MapSignature signature { std::string(mode == GreyMap ? "the grey map " : "the threshold map ")
            + std::to_string(width) + "x" + std::to_string(height) + " in " + window,
        width, height, {}, {}, Rgb(MarkerColor(mode)) };
    std::vector<uint8_t> levels(height);
    ColumnLevels(width - 1, 0, height, levels.data());
    for (uint8_t level : levels)
        signature.lastColumn.push_back(Rgb(FieldColor(mode, level)));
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
    const char *title;
    int greyX, greyY;
    unsigned greyButton;
    int thresholdX, thresholdY;
    unsigned thresholdButton;
};

// Time of the exact levels of every pixel of a width x height area, on one thread or on two
// (half the columns each, the second thread started within the time, as a render starts its
// own).
double LevelsTime(int width, int height, bool twoThreads)
{
    std::vector<uint8_t> levels(static_cast<size_t>(width) * height);
    const auto columns = [&](int first, int end) {
        for (int x = first; x < end; ++x)
            ColumnLevels(x, 0, height, levels.data() + static_cast<size_t>(x) * height);
    };
    const Clock::time_point start = Clock::now();
    if (twoThreads) {
        std::thread second(columns, width / 2, width);
        columns(0, width / 2);
        second.join();
    } else {
        columns(0, width);
    }
    return MillisecondsSince(start);
}

// Medians of one size: the program's click to screen, the floor widget's, and the levels on
// one thread and on two.
struct Medians
{
    double program = 0;
    double present = 0;
    double levels = 0;
    double twoThreadLevels = 0;
};

// Measures the program and the floor widget, both resized to width x height at the screen's
// origin, in turns: each run raises one window, clicks for the threshold map (untimed; it also
// lets the window finish the repaint that raising it brings) and times the click that draws the
// grey map, then does the same with the other window and times the levels. So a slow spell of
// the machine falls on all three alike.
Medians MeasureSize(Display *display, const Target (&targets)[2], int width, int height, int runs)
{
    Window windows[2];
    for (int t = 0; t < 2; ++t) {
        windows[t] = FindWindow(display, targets[t].title);
        XMoveResizeWindow(display, windows[t], 0, 0, width, height);
        XSync(display, False);
        WaitFor("the new size", [&] {
            XWindowAttributes attributes;
            XGetWindowAttributes(display, windows[t], &attributes);
            return attributes.width == width && attributes.height == height;
        });
    }
    MapSignature grey[2];
    MapSignature threshold[2];
    for (int t = 0; t < 2; ++t) {
        grey[t] = SignatureOf(GreyMap, width, height, targets[t].title);
        threshold[t] = SignatureOf(ThresholdMap, width, height, targets[t].title);
    }
    std::vector<double> times[2];
    std::vector<double> levelTimes;
    std::vector<double> twoThreadLevelTimes;
    for (int run = 0; run < runs; ++run) {
        for (int t = 0; t < 2; ++t) {
            const Target &target = targets[t];
            XRaiseWindow(display, windows[t]);
            XSync(display, False);
            ClickUntilShown(display, windows[t], target.thresholdX, target.thresholdY,
                target.thresholdButton, threshold[t]);
            times[t].push_back(TimeClick(
                display, windows[t], target.greyX, target.greyY, target.greyButton, grey[t]));
        }
        levelTimes.push_back(LevelsTime(width, height, false));
        twoThreadLevelTimes.push_back(LevelsTime(width, height, true));
    }
    return { Median(times[0]), Median(times[1]), Median(levelTimes), Median(twoThreadLevelTimes) };
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Display *display = OpenXvfb(3840, 2160);

    SpawnQuietly({ FIELDMAP_PROGRAM });
    SpawnQuietly({ FLOOR_PROGRAM });
    const Target targets[2] = {
        { "Form1", 85, 28, Button1, 181, 28, Button1 }, // the program: Button1, Button2
        { "Floor", 85, 28, Button1, 85, 28, Button3 }, // the floor: left and right button
    };

    // Both windows must be up before either is raised: a window mapped later would cover the
    // one measured and take its clicks.
    for (const Target &target : targets)
        FindWindow(display, target.title);
    std::printf("level kernel: %s; %d runs a size\n",
        LevelKernelName(AvailableLevelKernels().back()), runs);
    for (const auto &[width, height] : Sizes) {
        const Medians medians = MeasureSize(display, targets, width, height, runs);
        // The fastest exact levels: on one thread, or on two as the program computes those of
        // large maps, whichever was faster here.
        const double levels = std::min(medians.levels, medians.twoThreadLevels);
        const double floorTime = medians.present + levels;
        std::printf("click-to-screen %dx%d = %.2f ms; floor = %.2f ms; ratio = %.2f"
                    "   (floor: present %.2f ms + levels %.2f ms; levels on one thread %.2f ms, on"
                    " two %.2f ms)\n",
            width, height, medians.program, floorTime, medians.program / floorTime, medians.present,
            levels, medians.levels, medians.twoThreadLevels);
        std::fflush(stdout);
    }

    XCloseDisplay(display);
    StopChildren();
    return 0;
}
