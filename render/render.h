#pragma once

#include "render/surface.h"

#include <cstdint>

// Drawing of the field map over a drawing surface.

// The map drawn last: NoMap before any render. Set by each render as its last step, never reset
// by the program.
extern MapMode RenderMode;

// Puts RenderMode back to its start value, NoMap.
void ResetRenderMode();

// How many pixels down a column have their levels computed together and handed to the surface
// at once.
inline constexpr int32_t LevelsPerPart = 512;

// Draws the map of the given mode over the whole surface: every pixel, column by column from
// the left and each column from the top, in the colour of its FieldLevel; then a marker on the
// pixel of each of the slots 1 to FieldSources, in slot order, clipped like any write; then
// sets RenderMode to mode. The width is read once, and the height before each column. The
// levels are computed a part of a column at a time (ColumnLevels), in the memory the surface
// lends for them if it does (LendLevelMemory), and handed over with SetLevels.
void RenderFieldMap(MapMode mode, DrawingSurface &surface);
