/*
 * Computes the field in short vertical runs, passes each to the surface, and writes the markers
 * last so that no level covers them.
 */
#include "render/render.h"

#include "field/column_levels.h"
#include "field/field.h"

#include <algorithm>

MapMode RenderMode = MapMode::NoMap;

void ResetRenderMode()
{
    RenderMode = MapMode::NoMap;
}

void RenderFieldMap(MapMode mode, DrawingSurface &surface)
{
    uint8_t ownLevels[LevelsPerPart];
    const int32_t width = surface.Width();
    for (int32_t x = 0; x < width; ++x) {
        const int32_t height = surface.Height();
        // y0 + count never passes height, so nothing overflows however tall the surface.
        for (int32_t y0 = 0, count = 0; y0 < height; y0 += count) {
            // A height of 519 gives parts of 512 and 7; 0 or less gives none.
            count = std::min(LevelsPerPart, height - y0);
            // Asked again for each part, because SetLevels ends the loan.
            uint8_t *levels = surface.LendLevelMemory(x, y0, count);
            if (!levels)
                levels = ownLevels;
            ColumnLevels(x, y0, count, levels);
            surface.SetLevels(mode, x, y0, count, levels);
        }
    }
    for (int k = 1; k <= FieldSources; ++k)
        surface.SetPixel(SourceX[k], SourceY[k], MarkerColour(mode));
    RenderMode = mode;
}
