#pragma once

#include "rules/layout.h"

#include <QSize>

// The window's client area as designed (rules/layout.h), as Qt takes a size.
inline constexpr QSize ClientSize(ClientWidth, ClientHeight);
