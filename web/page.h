#pragma once

// The window as a web page draws it: the drawing area kept as a picture of levels and painted in
// a canvas's byte order, the caption, and what screen readers are told, driven by the page's
// events through the same rules as the Qt window (rules/). No toolkit and no browser here: the
// page's script (shell.html) calls in through web/exports.cpp.

#include "raster/level_picture.h"
#include "raster/palette.h"
#include "rules/rules.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The virtual-key code of a physical key named as a browser's KeyboardEvent.code names it
// ("Digit1", "Numpad1", "KeyA", "Tab", ...), whatever the layout and the modifiers; 0 for a key
// that has none.
uint16_t VirtualKeyOfCode(std::string_view code);

// The layout the page builds its elements from, as JSON: the caption, the background colour,
// each button's caption, box, accessible name and description, the drawing area's name, and the
// values of the dialog keys that fieldmap_key_down returns.
std::string PageLayoutJson();

class Page
{
public:
    // The drawing area's colour where no map is drawn: the window's background.
    static constexpr uint32_t Background = PackedRgb(0xef, 0xef, 0xef);

    // The drawing area is now width x height pixels. A new size clears it to the background
    // until the next map, as the window's does.
    void Resize(int32_t width, int32_t height);

    // A key-down, by its KeyboardEvent.code and modifiers (WindowRules::KeyDown): a dialog key
    // is returned for the page to act on (the focus, a click of the focused button).
    DialogKey KeyDown(std::string_view code, bool shift, bool ctrl, bool alt);

    // A press of any mouse button at (x, y) in drawing-area pixels, inside the area or, while a
    // press holds the pointer, anywhere: moves the chosen source and draws the map drawn last
    // again. Returns whether it drew.
    bool Press(int32_t x, int32_t y);

    // A click of the button that draws this map.
    void DrawMap(MapMode mode);

    int32_t Width() { return picture.Width(); }
    int32_t Height() { return picture.Height(); }

    // The drawing area's pixels, row by row, each as bytes R, G, B, 255: what the canvas shows.
    // Painted again only after a change. Valid until the next call of any other member.
    const uint32_t *Pixels();

    const std::string &Caption() const { return rules.Caption(); }

    // The sentence that describes the drawing area (MapDescription).
    std::string Description() const { return rules.Description(); }

    // What changed since the last call, in one announcement; empty if nothing did.
    std::string TakeAnnouncement() { return rules.TakeAnnouncement(); }

private:
    WindowRules rules;
    LevelPicture picture;
    std::vector<uint32_t> pixels;
    bool painted = false;
};
