/*
 * Builds the English texts about the window from values passed in, keeping no state of its own.
 * One function describes the whole state, short ones word single changes, and Announcement strings
 * those together for a batch. The source tables are read from index 1, so slot numbers serve
 * directly as indexes and 0 is free to mean none.
 */
#include "rules/spoken.h"

#include "render/render.h"

namespace {

// Any mode but Threshold is named as grey, NoMap included, so a caller that may hold NoMap has to
// test for it first, as MapDescription does.
std::string MapName(MapMode mode)
{
    return mode == MapMode::Threshold ? "Threshold map" : "Grey map";
}

std::string Position(int32_t x, int32_t y)
{
    return std::to_string(x) + ", " + std::to_string(y);
}

} // namespace

std::string MapDescription(MapMode mode, bool cleared, int32_t width, int32_t height,
    const SourceTable &x, const SourceTable &y, int32_t selectedSource)
{
    // NoMap is tested before cleared, so a resize before the first map still reads "No map drawn
    // yet".
    std::string text = mode == MapMode::NoMap ? "No map drawn yet"
        : cleared                             ? MapName(mode) + " cleared by a resize"
                                              : MapName(mode) + " drawn";
    text += ", " + std::to_string(width) + " by " + std::to_string(height)
        + " pixels, origin top left; source ";
    // Each source ends in "; ", the last one too, which joins the list to the slot clause that
    // follows.
    for (int k = 1; k <= FieldSources; ++k)
        text += std::to_string(k) + " at " + Position(x[k], y[k]) + "; ";
    text += selectedSource == 0 ? "no slot chosen"
                                : "slot " + std::to_string(selectedSource) + " chosen";
    return text + ".";
}

std::string SlotChosenMessage(int32_t selectedSource)
{
    std::string message = "Slot " + std::to_string(selectedSource) + " chosen";
    // The higher limit goes first, because a slot above it is above the lower one as well: 7 moves
    // nothing, while 4 and 5 fall through to the second test.
    if (selectedSource > SourceSlots)
        message += ", which moves nothing";
    else if (selectedSource > FieldSources)
        message += ", not a source of the map";
    return message;
}

std::string SourceMovedMessage(int slot, int32_t x, int32_t y)
{
    return "Source " + std::to_string(slot) + " moved to " + Position(x, y);
}

std::string NothingMovedMessage(int32_t selectedSource)
{
    const std::string choice = selectedSource == 0
        ? "No slot chosen"
        : "Slot " + std::to_string(selectedSource) + " moves nothing";
    return choice + "; choose 1 to " + std::to_string(SourceSlots);
}

std::string MapDrawnMessage(MapMode mode)
{
    return MapName(mode) + " drawn";
}

std::string Announcement(const SpokenChanges &changes, const SourceTable &x, const SourceTable &y,
    int32_t selectedSource, MapMode mode)
{
    std::string text;
    const auto add = [&](const std::string &message) {
        text += (text.empty() ? "" : ". ") + message;
    };
    // The flags carry no slot number, so after several choices in one batch the text names the
    // slot chosen now.
    if (changes.slotChosen)
        add(SlotChosenMessage(selectedSource));
    if (changes.nothingMoved)
        add(NothingMovedMessage(selectedSource));
    // Zero means no move and never reaches the tables. The position is the one held now, so a
    // source moved twice is told at its last place.
    if (changes.movedSlot)
        add(SourceMovedMessage(changes.movedSlot, x[changes.movedSlot], y[changes.movedSlot]));
    if (changes.drawn)
        add(MapDrawnMessage(mode));
    return text;
}

std::string MapButtonName(std::string_view caption, MapMode mode)
{
    return std::string(caption) + (mode == MapMode::Threshold ? ", threshold map" : ", grey map");
}

std::string MapButtonDescription(MapMode mode)
{
    return mode == MapMode::Threshold ? "Red above level 192"
                                      : "The stronger the field, the darker";
}
