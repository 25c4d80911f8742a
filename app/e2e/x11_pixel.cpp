// Prints the colour of one pixel of an X11 window as RRGGBB, read back from the X server: how
// the end-to-end test sees what the window shows, one pixel at a time instead of a screenshot.
// Usage: x11_pixel WINDOW_ID X Y
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11_pixel WINDOW_ID X Y\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_pixel: cannot open the display\n");
        return 1;
    }
    // A window being mapped or resized may not be readable yet: that is a failure, not a crash.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XImage *image = XGetImage(
        display, window, std::atoi(argv[2]), std::atoi(argv[3]), 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    std::printf("%06lX\n", XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
