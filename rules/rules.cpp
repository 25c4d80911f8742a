/*
 * Keeps the chosen slot in one global that key-downs set and presses read, so a press moves the
 * slot chosen last.
 */
#include "rules/rules.h"

#include "field/field.h"
#include "render/render.h"

int32_t SelectedSource = 0;

void ResetSelectedSource()
{
    SelectedSource = 0;
}

// Code 48 becomes 65535 in the cast and is refused, so no key brings the choice back to 0.
bool ChooseSlot(uint16_t key)
{
    // Taken as unsigned 16-bit, key - 49 is below 10 for codes 49 to 58 only.
    if (static_cast<uint16_t>(key - 49) >= 10)
        return false;
    SelectedSource = key - 48;
    return true;
}

std::string SlotCaption()
{
    return std::to_string(SelectedSource);
}

bool MoveChosenSource(int32_t x, int32_t y)
{
    if (SelectedSource < 1 || SelectedSource > SourceSlots)
        return false;
    SourceX[SelectedSource] = x;
    SourceY[SelectedSource] = y;
    return true;
}

int32_t MapToRedraw()
{
    return RenderMode == ThresholdMap ? ThresholdMap : GreyMap;
}
