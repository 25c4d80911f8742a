#pragma once

// The window's rules, with no toolkit: what a key-down and a press on the drawing area do to the
// chosen slot, the source table (field/field.h) and the map drawn last (render/render.h). The Qt
// window (app/form1.cpp) drives them, and so can any other front end.

#include <cstdint>
#include <string>

// The source slot that presses move: 0 until a digit key 1 to 9 has been pressed, then the
// digit (1 to 10 can be held; only 1 to SourceSlots name a slot).
extern int32_t SelectedSource;

// Puts SelectedSource back to its start value, 0.
void ResetSelectedSource();

// For a key-down with this Windows virtual-key code: codes 49 to 58 (the number-row digits 1 to
// 9, and 58, which no key gives) choose slot code - 48; any other key leaves the choice as it
// is. Returns whether the key chose a slot.
bool ChooseSlot(uint16_t key);

// The caption that every key-down reaching the window writes: SelectedSource in decimal.
std::string SlotCaption();

// For a press at (x, y) on the drawing area: with a slot 1 to SourceSlots chosen, that slot
// takes the position as it comes, unclamped. Returns whether a source moved.
bool MoveChosenSource(int32_t x, int32_t y);

// The map a move draws again: the map drawn last, or the grey map if none has been drawn.
int32_t MapToRedraw();
