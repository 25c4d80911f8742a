/*
 * Turns window events into changes of the global slot choice, source table and map mode, and
 * gathers in spoken what to announce. A press draws nothing itself: it returns a mode for the
 * caller to pass to DrawMap. TakeAnnouncement empties what was gathered.
 */
#include "rules/rules.h"

#include "field/field.h"
#include "render/render.h"

#include <utility>

int32_t SelectedSource = 0;

void ResetSelectedSource()
{
    SelectedSource = 0;
}

DialogKey WindowRules::KeyDown(uint16_t key, bool backward, bool ctrl, bool alt)
{
    const DialogKey dialogKey = DialogKeyOf(key, backward, ctrl, alt);
    if (dialogKey == DialogKey::None)
        FormKeyDown(key);
    return dialogKey;
}

void WindowRules::FormKeyDown(uint16_t key)
{
    // Taken as unsigned 16-bit, key - 49 is below 10 for codes 49 to 58 only.
    if (static_cast<uint16_t>(key - 49) < 10) {
        // Key 51 chooses slot 3; key 48 wraps to 65535 in the test above and keeps the choice.
        SelectedSource = key - 48;
        spoken.slotChosen = true;
        spokenChanged = true;
    }
    // Runs for keys that choose nothing too, so such a first key makes the caption "0".
    caption = std::to_string(SelectedSource);
}

MapMode WindowRules::PBMouseDown(int32_t x, int32_t y)
{
    spokenChanged = true;
    if (SelectedSource < 1 || SelectedSource > SourceSlots) {
        // Nothing moves and nothing is drawn; only a screen reader is told why.
        spoken.nothingMoved = true;
        return MapMode::NoMap;
    }
    SourceX[SelectedSource] = x;
    SourceY[SelectedSource] = y;
    spoken.movedSlot = SelectedSource;
    // NoMap, before any render, falls to Grey here.
    return RenderMode == MapMode::Threshold ? MapMode::Threshold : MapMode::Grey;
}

void WindowRules::DrawMap(MapMode mode, DrawingSurface &area)
{
    RenderFieldMap(mode, area);
    cleared = false;
    spoken.drawn = true;
    spokenChanged = true;
}

bool WindowRules::Resize(int32_t newWidth, int32_t newHeight)
{
    // The size starts at 0 x 0, so a first call with 0 x 0 reports no change.
    if (newWidth == width && newHeight == height)
        return false;
    width = newWidth;
    height = newHeight;
    cleared = true;
    spokenChanged = true;
    return true;
}

std::string WindowRules::Description() const
{
    return MapDescription(RenderMode, cleared, width, height, SourceX, SourceY, SelectedSource);
}

std::string WindowRules::TakeAnnouncement()
{
    spokenChanged = false;
    // The exchange leaves spoken empty, so each change is announced once.
    return Announcement(std::exchange(spoken, {}), SourceX, SourceY, SelectedSource, RenderMode);
}
