#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>

class QKeyEvent;

// Translation of Qt key events to Windows virtual-key codes, which name physical keys rather
// than the characters they type: the digit keys of the number row give 48 to 57 whatever the
// modifiers and the keyboard layout, keypad digits with Num Lock on 96 to 105, letters their
// upper-case code. Keys with no code give 0.

namespace VirtualKey {
inline constexpr uint16_t Tab = 9;
inline constexpr uint16_t Enter = 13;
inline constexpr uint16_t Shift = 16;
inline constexpr uint16_t Control = 17;
inline constexpr uint16_t Alt = 18;
inline constexpr uint16_t Escape = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
inline constexpr uint16_t Digit0 = 48;
inline constexpr uint16_t Numpad0 = 96;
} // namespace VirtualKey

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
