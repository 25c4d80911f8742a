#include "render/render.h"

int32_t RenderMode = 0;

void ResetRenderMode()
{
    RenderMode = 0;
}
