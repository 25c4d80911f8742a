#pragma once

#include <QFlags>

#include <cstdint>

// The modifier keys and mouse buttons held during an input event.
enum class TShift : uint8_t {
    Shift = 1,
    Alt = 2,
    Ctrl = 4,
    Left = 8,
    Right = 16,
    Middle = 32,
};
Q_DECLARE_FLAGS(TShiftState, TShift)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

class QInputEvent;

// The state held during a Qt input event (mouse buttons only for mouse events).
TShiftState ShiftStateOf(const QInputEvent &event);
