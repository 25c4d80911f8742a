// The functions the page's script calls (shell.html), over the one Page of the module. Strings
// come back as pointers to UTF-8 that stay valid until the next call that returns a string.

#include "web/page.h"

#include <emscripten/emscripten.h>

#include <iterator>
#include <string>

namespace {

Page page;
std::string text;

const char *Text(std::string value)
{
    text = std::move(value);
    return text.c_str();
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char *fieldmap_layout()
{
    return Text(PageLayoutJson());
}

EMSCRIPTEN_KEEPALIVE void fieldmap_resize(int32_t width, int32_t height)
{
    page.Resize(width, height);
}

// Returns the DialogKey for the page to act on, 0 for none.
EMSCRIPTEN_KEEPALIVE int fieldmap_key_down(const char *code, int shift, int ctrl, int alt)
{
    return static_cast<int>(page.KeyDown(code, shift != 0, ctrl != 0, alt != 0));
}

// The button, by its place in tab order, that a dialog key moving the focus takes it to from
// focused (-1 for none).
EMSCRIPTEN_KEEPALIVE int fieldmap_focused_after(int focused, int forward)
{
    return FocusedAfter(focused, static_cast<int>(std::size(MapButtons)), forward != 0);
}

EMSCRIPTEN_KEEPALIVE int fieldmap_press(int32_t x, int32_t y)
{
    return page.Press(x, y) ? 1 : 0;
}

// mode is a button's "mode" in the layout: the value of a MapMode that draws, 1 or 2.
EMSCRIPTEN_KEEPALIVE void fieldmap_draw_map(int32_t mode)
{
    page.DrawMap(static_cast<MapMode>(mode));
}

EMSCRIPTEN_KEEPALIVE const uint32_t *fieldmap_pixels()
{
    return page.Pixels();
}

EMSCRIPTEN_KEEPALIVE const char *fieldmap_caption()
{
    return page.Caption().c_str();
}

EMSCRIPTEN_KEEPALIVE const char *fieldmap_description()
{
    return Text(page.Description());
}

EMSCRIPTEN_KEEPALIVE const char *fieldmap_take_announcement()
{
    return Text(page.TakeAnnouncement());
}

} // extern "C"
