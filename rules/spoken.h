#pragma once

// What screen readers are told about the window: one sentence that states the whole state a
// listener needs, and the short messages spoken as it changes.

#include "field/field.h"
#include "render/surface.h"

#include <cstdint>
#include <string>
#include <string_view>

// The map drawn last (NoMap before any) and whether a resize has cleared it
// since, the drawing area's size and origin, the positions of the map's sources and the chosen
// slot (0 for none), in one sentence.
std::string MapDescription(MapMode mode, bool cleared, int32_t width, int32_t height,
    const SourceTable &x, const SourceTable &y, int32_t selectedSource);

// "Slot 2 chosen", with a word on slots that move nothing or take no part in the map.
std::string SlotChosenMessage(int32_t selectedSource);

// "Source 2 moved to 330, 130".
std::string SourceMovedMessage(int slot, int32_t x, int32_t y);

// For a press on the drawing area that moves nothing, with no slot or one of 6 to 10 chosen:
// "Slot 7 moves nothing; choose 1 to 5".
std::string NothingMovedMessage(int32_t selectedSource);

// "Grey map drawn" or "Threshold map drawn".
std::string MapDrawnMessage(MapMode mode);

// What changed in one batch of input, told in one announcement: a slot chosen, a press that
// moved nothing, a source moved (its slot), a map drawn.
struct SpokenChanges
{
    bool slotChosen = false;
    bool nothingMoved = false;
    int movedSlot = 0;
    bool drawn = false;
};

// The messages for the changes, in that order, joined by ". "; empty where nothing changed.
// mode is the map drawn last.
std::string Announcement(const SpokenChanges &changes, const SourceTable &x, const SourceTable &y,
    int32_t selectedSource, MapMode mode);

// The accessible name of the drawing area.
inline constexpr const char *FieldMapName = "Field map";

// The accessible name of the button that draws the map: its caption, so that speech input can
// still say it, and the map, as in "Button1, grey map".
std::string MapButtonName(std::string_view caption, MapMode mode);

// The accessible description of that button: what its name does not say.
std::string MapButtonDescription(MapMode mode);
