#pragma once

#include "render/surface.h"

#include <cstdint>

// The window as designed, with no toolkit: every front end lays itself out from here.

// The client area, which the drawing area fills at start; also the size of an exported map
// unless another is asked for.
inline constexpr int32_t ClientWidth = 482;
inline constexpr int32_t ClientHeight = 378;

// The caption until the first key.
inline constexpr const char *FormCaption = "Form1";

// A rectangle in client coordinates.
struct Box
{
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
};

// A button over the drawing area that draws a map, in tab order.
struct MapButton
{
    const char *caption;
    Box box;
    MapMode mode;
};

inline constexpr MapButton MapButtons[] = {
    { "Button1", { 48, 16, 75, 25 }, MapMode::Grey },
    { "Button2", { 144, 16, 75, 25 }, MapMode::Threshold },
};
