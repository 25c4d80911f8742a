#pragma once

#include "rules/keys.h"

#include <QtCore/qnamespace.h>

#include <cstdint>

class QKeyEvent;

// Translation of Qt key events to Windows virtual-key codes (rules/keys.h).

// Where the number row lies among native scan codes: XKB keycodes 10 to 19 for the keys 1 to 9
// and 0, as X11 (xcb) and Wayland report them.
inline constexpr quint32 XkbKeycodeDigit1 = 10;
inline constexpr quint32 XkbKeycodeDigit0 = 19;

// Whether an XKB keycode is a key of the numeric keypad.
bool IsXkbKeypadKeycode(quint32 nativeScanCode);

// The code of a key from its parts. nativeScanCode is an XKB keycode, or 0 where the platform
// supplies none. A keypad key is told by its keycode or by Qt's keypad modifier: Qt sets the
// modifier on X11 but not on Wayland. Without a keycode, digits are recognised from the key and,
// with Shift held, from the symbols that Shift gives on the number row of a US keyboard.
uint16_t VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

// The code of a key event. Native scan codes are used only on platforms whose codes are XKB
// keycodes.
uint16_t VirtualKeyCode(const QKeyEvent &event);
