// The program's start as a person sees it: from the exec to its first frame on the screen of an
// X server (its own Xvfb, through scripts/private-x-server.sh), beside a plain Qt widget program
// showing an empty window of the same size (empty_window). Each run starts one program, waits until the bottom-right pixel of its
// window is painted (the server's root is black, and a Qt window is drawn and sent in one
// piece), stops it and lets the machine settle; the programs take turns, each run starting
// with the next one, so that a slow spell of the machine falls on all alike. Prints medians and
// their ratios to the empty window.
//
// Usage: start_to_screen [RUNS [PROGRAM...]]   (15 runs each unless given)
// Each PROGRAM given (another build of fieldmap, say) takes its turn beside the two, so that
// builds can be compared in one session.
#include "bench/x11_bench.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Program
{
    std::string path;
    const char *title;
    std::vector<double> times;
};

// Starts the program and returns the time until its window shows its first frame.
double TimeStart(Display *display, const Program &program)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = SpawnQuietly({ program.path });
    const std::string what = std::string("the first frame of ") + program.title;
    WaitFor(what.c_str(), [&] {
        const Window window = MappedWindow(display, program.title);
        XWindowAttributes attributes;
        return window && XGetWindowAttributes(display, window, &attributes)
            && PixelOf(display, window, attributes.width - 1, attributes.height - 1) > 0;
    });
    const double time = MillisecondsSince(start);
    StopChild(pid);
    // The server takes the window down and the machine settles before the next start.
    usleep(100'000);
    return time;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Display *display = OpenPrivateDisplay(1280, 1024, argv);

    std::vector<Program> programs = { { EMPTY_PROGRAM, "Empty", {} },
        { FIELDMAP_PROGRAM, "Form1", {} } };
    for (int i = 2; i < argc; ++i)
        programs.push_back({ argv[i], "Form1", {} });
    // One start of each first, untimed: the files they load come into the page cache.
    for (Program &program : programs)
        TimeStart(display, program);
    // Each run starts with the next program, so that none always follows the same one.
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program &program = programs[(run + i) % programs.size()];
            program.times.push_back(TimeStart(display, program));
        }
    }
    const double empty = Median(programs[0].times);
    std::printf("start-to-screen, medians of %d runs:\n", runs);
    for (const Program &program : programs) {
        const double time = Median(program.times);
        std::printf(
            "  %6.1f ms  %.2f x the empty window  %s\n", time, time / empty, program.path.c_str());
    }
    XCloseDisplay(display);
    StopChildren();
    return 0;
}
