/*
 * Starts the measured programs as child processes, watches their windows on an X server by
 * polling, and reads titles and pixels back. OpenPrivateDisplay belongs first in main: without
 * FIELDMAP_PRIVATE_X it replaces the process, and main begins again. Spawn enters each child in
 * one shared list, StopChild takes it out, and Fail empties the list before exiting. FindWindow
 * retries MappedWindow through WaitFor and HoldsWithin until a window turns up.
 */
#include "bench/x11_bench.h"

#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char **environ;

namespace {

// The processes started, stopped at the end or on failure.
std::vector<pid_t> children;

// Xlib's default handler would end the process; with this one a failed request just returns its
// failure value, which the callers test.
int IgnoreError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Needs at least one value. Sorted 1, 2, 4, 9 gives (2 + 4) / 2 = 3; sorted 1, 2, 9 gives the
    // element at index 1, 2.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void StopChild(pid_t child)
{
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // StopChildren loops until the list is empty, so it ends only because the pid is removed here.
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

void StopChildren()
{
    while (!children.empty())
        StopChild(children.back());
}

void Fail(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    StopChildren();
    std::exit(1);
}

pid_t Spawn(const std::vector<std::string> &arguments, const posix_spawn_file_actions_t *actions)
{
    std::vector<char *> argv;
    // The pointers borrow the caller's strings, which outlive the call.
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        Fail("cannot start " + arguments[0]);
    // Recorded only after a successful start, so StopChild never signals a pid of 0, which would
    // mean the whole process group.
    children.push_back(pid);
    return pid;
}

pid_t SpawnQuietly(const std::vector<std::string> &arguments)
{
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = Spawn(arguments, &quiet);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

Display *OpenPrivateDisplay(int width, int height, char *argv[])
{
    const char *display = std::getenv("FIELDMAP_PRIVATE_X");
    if (!display) {
        // Runs again under the script, which sets FIELDMAP_PRIVATE_X.
        char self[4096] = {};
        // readlink adds no terminator; the byte held back stays zero and ends the path.
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
            Fail("cannot find this program's file");
        std::vector<std::string> arguments { "bash", PRIVATE_X_SCRIPT,
            std::to_string(width) + "x" + std::to_string(height), self };
        for (char **argument = argv + 1; *argument; ++argument)
            arguments.push_back(*argument);
        // Pointers are taken once the list is complete, since a later push_back could move the
        // strings.
        std::vector<char *> pointers;
        for (std::string &argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        execvp("bash", pointers.data());
        // Reached only if execvp fails.
        Fail("cannot run " + std::string(PRIVATE_X_SCRIPT));
    }
    Display *connection = XOpenDisplay(display);
    if (!connection)
        Fail("cannot open " + std::string(display));
    XSetErrorHandler(IgnoreError);
    return connection;
}

bool HoldsWithin(Clock::duration limit, const std::function<bool()> &check)
{
    const Clock::time_point start = Clock::now();
    while (!check()) {
        // The check runs before the clock is read, so it gets at least one try even with a zero
        // limit.
        if (Clock::now() - start > limit)
            return false;
        usleep(200);
    }
    return true;
}

void WaitFor(const char *what, const std::function<bool()> &check)
{
    if (!HoldsWithin(GiveUpAfter, check))
        Fail(std::string("timed out waiting for ") + what);
}

bool HasTitle(Display *display, Window window, const char *title)
{
    char *name = nullptr;
    const bool same = XFetchName(display, window, &name) && name && std::string(name) == title;
    if (name)
        XFree(name);
    return same;
}

Window MappedWindow(Display *display, const char *name, const std::vector<Window> &known)
{
    Window found = 0;
    Window root = 0, parent = 0, *windows = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &windows, &count);
    // If the query fails, count stays 0 and the result is 0.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (HasTitle(display, windows[i], name)
            && std::find(known.begin(), known.end(), windows[i]) == known.end()
            && XGetWindowAttributes(display, windows[i], &attributes)
            && attributes.map_state == IsViewable)
            found = windows[i];
    }
    if (windows)
        XFree(windows);
    return found;
}

Window FindWindow(Display *display, const char *name, const std::vector<Window> &known)
{
    Window found = 0;
    // The lambda stores each result in found, so the window that ended the wait is returned.
    WaitFor(name, [&] { return (found = MappedWindow(display, name, known)) != 0; });
    return found;
}

long PixelOf(Display *display, Window window, int x, int y)
{
    XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    // The mask drops bits above the colour, 0xff102030 becoming 0x102030, so no pixel can be
    // mistaken for -1.
    const long pixel = static_cast<long>(XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    return pixel;
}
