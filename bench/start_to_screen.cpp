// The program's start as a person sees it: from the exec to its first frame on the screen of an
// X server (its own Xvfb, through scripts/private-x-server.sh), beside two plain Qt widget
// programs of the same window size: one showing an empty window (empty_window), the measure of
// the target, and one showing the program's two captioned buttons (buttons_window), what Qt
// itself takes for a first frame with text.
//
// Each run starts one program, waits until the bottom-right pixel of its window is painted (the
// server's root is black, and a Qt window is drawn and sent in one piece), stops it and lets
// the machine settle; the programs take turns, each run starting with the next one, so that a
// slow spell of the machine falls on all alike. Prints medians and their ratios to the empty
// window.
//
// The server tells when a window is mapped and each time something is drawn into it (the
// DAMAGE extension), and the pixel is read only then: a poll every fraction of a millisecond
// would keep the server and a core busy while the programs start.
//
// Usage: start_to_screen [RUNS [PROGRAM...]]   (15 runs each unless given)
// Each PROGRAM given (another build of fieldmap, say) takes its turn beside the three, so that
// builds can be compared in one session.
#include "bench/x11_bench.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

struct Program
{
    std::string path;
    const char *title;
    std::vector<double> times;
};

// The next event from the server; fails where none comes before the deadline.
XEvent NextEvent(Display *display, Clock::time_point deadline, const std::string &what)
{
    while (!XPending(display)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd connection { ConnectionNumber(display), POLLIN, 0 };
        if (left.count() <= 0 || poll(&connection, 1, static_cast<int>(left.count()) + 1) < 0)
            Fail("timed out waiting for " + what);
    }
    XEvent event;
    XNextEvent(display, &event);
    return event;
}

bool ShowsAFrame(Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes)
        && PixelOf(display, window, attributes.width - 1, attributes.height - 1) > 0;
}

// Starts the program and returns the time until its window shows its first frame. Requires:
// the root window's substructure is selected, so that top-level windows' mappings are reported.
double TimeStart(Display *display, int damageEventBase, const Program &program)
{
    const std::string what = std::string("the first frame of ") + program.title;
    const Clock::time_point start = Clock::now();
    const pid_t pid = SpawnQuietly({ program.path });
    const Clock::time_point deadline = start + GiveUpAfter;
    Window window = 0;
    Damage damage = 0;
    for (;;) {
        const XEvent event = NextEvent(display, deadline, what);
        if (!window && event.type == MapNotify
            && HasTitle(display, event.xmap.window, program.title)) {
            window = event.xmap.window;
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            // The frame may have come before the server watched for it.
            if (ShowsAFrame(display, window))
                break;
        } else if (window && event.type == damageEventBase + XDamageNotify) {
            XDamageSubtract(display, damage, None, None);
            if (ShowsAFrame(display, window))
                break;
        }
    }
    const double time = MillisecondsSince(start);
    XDamageDestroy(display, damage);
    StopChild(pid);
    // The server takes the window down and the machine settles before the next start; the
    // events of this start are dropped.
    usleep(100'000);
    XSync(display, True);
    return time;
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    Display *display = OpenPrivateDisplay(1280, 1024, argv);
    int damageEventBase = 0;
    int damageErrorBase = 0;
    if (!XDamageQueryExtension(display, &damageEventBase, &damageErrorBase))
        Fail("the X server has no DAMAGE extension");
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<Program> programs = { { EMPTY_PROGRAM, "Empty", {} },
        { BUTTONS_PROGRAM, "Buttons", {} }, { FIELDMAP_PROGRAM, "Form1", {} } };
    for (int i = 2; i < argc; ++i)
        programs.push_back({ argv[i], "Form1", {} });
    // One start of each first, untimed: the files they load come into the page cache.
    for (Program &program : programs)
        TimeStart(display, damageEventBase, program);
    // Each run starts with the next program, so that none always follows the same one.
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < programs.size(); ++i) {
            Program &program = programs[(run + i) % programs.size()];
            program.times.push_back(TimeStart(display, damageEventBase, program));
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
