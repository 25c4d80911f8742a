#pragma once

// The window's rules, with no toolkit: what a key-down, a press on the drawing area, a click of
// a map button and a new size do to the chosen slot, the source table (field/field.h), the map
// drawn last (render/render.h), the caption and what screen readers are told. Every front end
// (the Qt window, app/form1.cpp; the page, web/page.cpp; the Windows program, win32/) forwards
// its events to one WindowRules and shows what it returns.

#include "render/surface.h"
#include "rules/keys.h"
#include "rules/layout.h"
#include "rules/spoken.h"

#include <cstdint>
#include <string>

// The source slot that presses move: 0 until a digit key 1 to 9 has been pressed, then the
// digit (1 to 10 can be held; only 1 to SourceSlots name a slot).
extern int32_t SelectedSource;

// Puts SelectedSource back to its start value, 0.
void ResetSelectedSource();

class WindowRules
{
public:
    // A key-down that reaches the window, as in a dialog: a dialog key (DialogKeyOf) is the
    // front end's to act on, on the focus or the focused button, and is returned; any other
    // goes to FormKeyDown and gives DialogKey::None.
    DialogKey KeyDown(uint16_t key, bool backward, bool ctrl, bool alt);

    // The window's key-down handler, for every key-down the dialog navigation leaves over:
    // codes 49 to 58 (the number-row digits 1 to 9, and 58, which no key gives) choose slot
    // code - 48, any other key keeps the choice; then the caption becomes SelectedSource in
    // decimal.
    void FormKeyDown(uint16_t key);

    // The window's caption: FormCaption until the first key-down reaches FormKeyDown.
    const std::string &Caption() const { return caption; }

    // A press of a mouse button at (x, y) in the drawing area's coordinates: with a slot 1 to
    // SourceSlots chosen, that slot takes the position as it comes, unclamped. Returns the map
    // the front end then draws again by clicking its button at once: the map drawn last, or the
    // grey map if none has been drawn; NoMap where nothing moved, and nothing is to be drawn.
    MapMode PBMouseDown(int32_t x, int32_t y);

    // The click of a map button: draws the map of this mode over the drawing area.
    void DrawMap(MapMode mode, DrawingSurface &area);

    // The drawing area is now width x height pixels (0 x 0 before the first call). Returns
    // whether that is a new size, which clears the area's picture until the next map.
    bool Resize(int32_t width, int32_t height);

    // Whether what screen readers are told has changed since the last TakeAnnouncement.
    bool SpokenChanged() const { return spokenChanged; }

    // The sentence that describes the drawing area (MapDescription).
    std::string Description() const;

    // What changed since the last call, in one announcement (Announcement); empty if nothing
    // was said.
    std::string TakeAnnouncement();

private:
    std::string caption = FormCaption;
    int32_t width = 0;
    int32_t height = 0;
    // Whether a resize has cleared the drawing area since the last map was drawn.
    bool cleared = false;
    SpokenChanges spoken;
    bool spokenChanged = false;
};
