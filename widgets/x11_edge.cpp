/*
 * Fills the strip of an X11 window between the end of Qt's backing store and the window's edge,
 * with raw X requests on Qt's own connection. The event filter turns paint events of the widget
 * and expose events of its window into calls of Schedule, which queues one Paint however many
 * arrive before it runs. Paint works out where the store ends, copies its last column and row
 * outwards, and clears what lies beyond to the X background it has set. The xcb functions are
 * looked up at run time, and without them Paint returns early.
 */
#include "widgets/x11_edge.h"

#include <QGuiApplication>
#include <QWidget>

#include <cmath>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>
#include <type_traits>

namespace {

// The few libxcb calls needed, from the copy that Qt's X11 platform has loaded. The program is
// not linked with libxcb: on Wayland, or with a Qt built without X11, it needs no X library.
struct Xcb
{
    decltype(&xcb_get_window_attributes) getWindowAttributes = nullptr;
    decltype(&xcb_get_window_attributes_reply) getWindowAttributesReply = nullptr;
    decltype(&xcb_alloc_color) allocColor = nullptr;
    decltype(&xcb_alloc_color_reply) allocColorReply = nullptr;
    decltype(&xcb_change_window_attributes) changeWindowAttributes = nullptr;
    decltype(&xcb_clear_area) clearArea = nullptr;
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_create_gc) createGc = nullptr;
    decltype(&xcb_free_gc) freeGc = nullptr;
    decltype(&xcb_copy_area) copyArea = nullptr;
    decltype(&xcb_flush) flush = nullptr;

    // Null members where libxcb is not loaded.
    static const Xcb &Loaded()
    {
        // The result of the first call is kept, even an empty one, so that call must come after Qt
        // has loaded its X platform.
        static const Xcb xcb = [] {
            Xcb found;
            // RTLD_NOLOAD yields a handle only if the library is already in the process. The
            // handle is never closed, which keeps the function pointers valid.
            void *library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
            if (!library)
                return found;
            const auto take = [library](auto &function, const char *name) {
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    dlsym(library, name));
                return function != nullptr;
            };
            // One missing function empties the whole table, so a caller need test only one member.
            if (!(take(found.getWindowAttributes, "xcb_get_window_attributes")
                    && take(found.getWindowAttributesReply, "xcb_get_window_attributes_reply")
                    && take(found.allocColor, "xcb_alloc_color")
                    && take(found.allocColorReply, "xcb_alloc_color_reply")
                    && take(found.changeWindowAttributes, "xcb_change_window_attributes")
                    && take(found.clearArea, "xcb_clear_area")
                    && take(found.generateId, "xcb_generate_id")
                    && take(found.createGc, "xcb_create_gc") && take(found.freeGc, "xcb_free_gc")
                    && take(found.copyArea, "xcb_copy_area") && take(found.flush, "xcb_flush")))
                found = Xcb();
            return found;
        }();
        return xcb;
    }
};

// The pixel of the window's visual nearest the colour, as the server makes it.
bool PixelOf(const Xcb &xcb, xcb_connection_t *connection, xcb_window_t window, QColor colour,
    uint32_t &pixel)
{
    // Waits for the server's answer. The caller owns each xcb reply and must free it.
    xcb_get_window_attributes_reply_t *attributes = xcb.getWindowAttributesReply(
        connection, xcb.getWindowAttributes(connection, window), nullptr);
    if (!attributes)
        return false;
    // X colour components have 16 bits: 255 * 257 = 65535, so full intensity stays full.
    const auto sixteen = [](int component) { return static_cast<uint16_t>(component * 257); };
    xcb_alloc_color_reply_t *allocated = xcb.allocColorReply(connection,
        xcb.allocColor(connection, attributes->colormap, sixteen(colour.red()),
            sixteen(colour.green()), sixteen(colour.blue())),
        nullptr);
    std::free(attributes);
    if (!allocated)
        return false;
    pixel = allocated->pixel;
    std::free(allocated);
    return true;
}

} // namespace

void X11Edge::Paint()
{
    QWidget &window = *widget.window();
    const qreal scale = window.devicePixelRatioF();
    // Before the window is created, winId() below would force its creation. The widget must fill
    // the window because the sizes below are the window's.
    if (scale == 1 || !window.testAttribute(Qt::WA_WState_Created)
        || widget.mapTo(&window, QPoint(0, 0)) != QPoint(0, 0) || widget.size() != window.size())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const Xcb &xcb = Xcb::Loaded();
    if (!x11 || !x11->connection() || !xcb.flush)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());

    // The window's X background, which the server also shows where the window is exposed.
    const QColor background = widget.palette().color(QPalette::Window);
    // Finding the pixel takes two round trips to the server, so it is done only for a new window
    // or colour. On failure nothing is recorded, and the next Paint tries again.
    if (backgroundOf != id || backgroundColour != background.rgb()) {
        uint32_t pixel = 0;
        if (!PixelOf(xcb, connection, id, background, pixel))
            return;
        xcb.changeWindowAttributes(connection, id, XCB_CW_BACK_PIXEL, &pixel);
        backgroundOf = id;
        backgroundColour = background.rgb();
    }

    // The store's size is the window's logical size times the scale, rounded as Qt rounds; the
    // widget's device pixels reach to that size rounded up.
    const auto store = [scale](int logical) {
        return static_cast<int16_t>(std::lround(logical * scale));
    };
    const auto reach = [scale](int logical) {
        return static_cast<int16_t>(std::ceil(logical * scale));
    };
    // For 483 logical pixels at 1.75, the product is 845.25: the store is 845 wide and the reach
    // 846, so column 845 is missing.
    const int16_t storeWidth = store(window.width());
    const int16_t storeHeight = store(window.height());
    const int16_t width = reach(window.width());
    const int16_t height = reach(window.height());
    if (storeWidth > 0 && storeHeight > 0 && (width > storeWidth || height > storeHeight)) {
        const xcb_gcontext_t gc = xcb.generateId(connection);
        // Otherwise the server would answer each copy with an exposure event on Qt's connection.
        const uint32_t noExposures = 0;
        xcb.createGc(connection, gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        // Copies column storeWidth - 1 one pixel to the right, over the store's height.
        if (width > storeWidth)
            xcb.copyArea(connection, id, id, gc, static_cast<int16_t>(storeWidth - 1), 0,
                storeWidth, 0, 1, static_cast<uint16_t>(storeHeight));
        // Comes after the column and spans the full width, so the corner pixel is filled from the
        // column just copied.
        if (height > storeHeight)
            xcb.copyArea(connection, id, id, gc, 0, static_cast<int16_t>(storeHeight - 1), 0,
                storeHeight, static_cast<uint16_t>(width), 1);
        xcb.freeGc(connection, gc);
    }
    // A width or height of 0 clears to the window's edge.
    xcb.clearArea(connection, 0, id, width, 0, 0, 0);
    // At 2.5, a window 1001 device pixels wide has 400 logical pixels and a reach of 1000, so
    // column 1000 is cleared; rows work alike.
    xcb.clearArea(connection, 0, id, 0, height, 0, 0);
    xcb.flush(connection);
}

#else

void X11Edge::Paint() { }

#endif

X11Edge::X11Edge(QWidget &widget) : QObject(&widget), widget(widget)
{
    widget.installEventFilter(this);
}

bool X11Edge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &widget && event->type() == QEvent::Paint) {
        QWindow *window = widget.window()->windowHandle();
        // The native window may not exist at construction and may be replaced later, so it is
        // looked up at each paint event.
        if (window && window != watchedWindow) {
            window->installEventFilter(this);
            watchedWindow = window;
        }
        Schedule();
    } else if (watched == watchedWindow && event->type() == QEvent::Expose) {
        Schedule();
    }
    // Both events must still reach their receivers; the filter only observes.
    return false;
}

void X11Edge::Schedule()
{
    // Only the X11 platform's windows are X windows (the offscreen one has an X connection too).
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!x11 || scheduled || widget.devicePixelRatioF() == 1)
        return;
    // The paint event is filtered before the widget handles it, so painting now would copy old
    // pixels. The queued call runs later, and is dropped if this object is destroyed first.
    scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before painting, so that a request arriving during Paint queues another.
            scheduled = false;
            Paint();
        },
        Qt::QueuedConnection);
}
