#pragma once

#include <QSize>

// The window's client area as designed, which the drawing area fills at start; also the size of
// an exported map unless another is asked for.
inline constexpr QSize ClientSize(482, 378);
