#pragma once

#include "field/field.h"
#include "render/render.h"
#include "rules/rules.h"

// For tests: the program's module-level state, the source table, RenderMode and
// SelectedSource, back at its start values.
inline void ResetProgramState()
{
    ResetSources();
    ResetRenderMode();
    ResetSelectedSource();
}
