#pragma once

// What the benchmarks that measure the real program on an X server share: a private Xvfb, the
// processes they start, and waiting for a window to show something. Any failure stops the
// benchmark with a message and stops every process it started.

#include <X11/Xlib.h>

#include <spawn.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

// How long a wait lasts before the benchmark gives up.
inline constexpr auto GiveUpAfter = std::chrono::seconds(30);

double MillisecondsSince(Clock::time_point start);

double Median(std::vector<double> values);

// Prints "NAME: what" on stderr, stops every process started, and exits with status 1.
[[noreturn]] void Fail(const std::string &what);

// Starts a program, found on PATH, with those file actions (or none); it is stopped by
// StopChildren.
pid_t Spawn(
    const std::vector<std::string> &arguments, const posix_spawn_file_actions_t *actions = nullptr);

// Starts a program with its standard output and error thrown away.
pid_t SpawnQuietly(const std::vector<std::string> &arguments);

// Stops one process started by Spawn and waits until it is gone.
void StopChild(pid_t child);

// Stops every process started by Spawn, the last first, and waits until they are gone.
void StopChildren();

// A connection to an X server of this process's own, with one screen of that size: the program
// runs itself again under scripts/private-x-server.sh (with the arguments argv[1] on) unless it
// already runs under it. X errors are ignored: a read of a window being mapped, resized or
// destroyed may fail, and is simply made again.
Display *OpenPrivateDisplay(int width, int height, char *argv[]);

// Whether check() comes to hold within limit. Polls every 0.2 ms.
bool HoldsWithin(Clock::duration limit, const std::function<bool()> &check);

// Waits until check() holds; fails after GiveUpAfter.
void WaitFor(const char *what, const std::function<bool()> &check);

// Whether the window's title (WM_NAME) is that one.
bool HasTitle(Display *display, Window window, const char *title);

// The top-level window of that title once it is mapped, or 0; one of those known does not count.
Window MappedWindow(Display *display, const char *name, const std::vector<Window> &known = {});

// Waits for a top-level window of that title, other than those known, to be on the screen.
Window FindWindow(Display *display, const char *name, const std::vector<Window> &known = {});

// The colour of a pixel of a window, 0xRRGGBB, or -1 where it cannot be read (yet).
long PixelOf(Display *display, Window window, int x, int y);
