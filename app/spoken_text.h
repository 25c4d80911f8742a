#pragma once

// What screen readers are told about the drawing area: its description, which states the whole
// state a listener needs, and the short messages spoken as it changes.

#include "field/field.h"

#include <QString>

#include <cstdint>

// The map drawn last (0 for none, GreyMap, ThresholdMap), the positions of the map's sources
// and the chosen slot (0 for none), in one or two sentences.
QString MapDescription(
    int32_t mode, const SourceTable &x, const SourceTable &y, int32_t selectedSource);

// "Slot 2 chosen", with a word on slots that move nothing or take no part in the map.
QString SlotChosenMessage(int32_t selectedSource);

// "Source 2 moved to 330, 130".
QString SourceMovedMessage(int slot, int32_t x, int32_t y);

// "Grey map drawn" or "Threshold map drawn".
QString MapDrawnMessage(int32_t mode);
