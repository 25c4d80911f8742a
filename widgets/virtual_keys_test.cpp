/*
 * Checks how a key's parts become a virtual-key code, one table row for each case. The rows go to
 * the VirtualKeyCode overload that takes key, modifiers and scan code apart, so a row decides by
 * itself whether there is an XKB keycode, whatever platform the test runs on. Most of the table
 * turns on which of the function's checks answers first: keypad, number-row keycode, digit key,
 * shifted symbol, then named key.
 */
#include "widgets/virtual_keys.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

namespace {

// An aggregate: the string that opens a row initialises the base, and the values after it fill the
// fields in the order declared here, so reordering fields means reordering every row.
struct KeyCase : NamedCase<KeyCase>
{
    int key;
    Qt::KeyboardModifiers modifiers;
    // An XKB keycode, or 0 for none. As 0 lies in neither the keypad's nor the number row's range,
    // such rows rest on key and modifiers alone.
    quint32 scanCode;
    // The code expected, 0 for a key that has none.
    int code;
};

class VirtualKeyCodes : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(VirtualKeyCodes, NameThePhysicalKey)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(VirtualKeyCode(c.key, c.modifiers, c.scanCode), c.code);
}

// Keycodes win over the symbol typed: 19 with an a-grave gives 48 + (19 - 9) % 10 = 48, and 11
// with an e-acute gives 50. The keypad comes before both: keycode 89 with Key_3 gives 96 + 3 = 99,
// not 51. An ampersand with neither keycode nor Shift falls through to the named keys and gives 0,
// while Shift with an exclamation mark gives 49. A keypad key that is neither digit, arrow nor
// Enter also ends at 0. The names label the cases, so keep them distinct.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyCodes,
    ::testing::Values(KeyCase { "Digit1", Qt::Key_1, Qt::NoModifier, 0u, 49 },
        KeyCase { "Digit9", Qt::Key_9, Qt::NoModifier, 0u, 57 },
        KeyCase { "Digit0", Qt::Key_0, Qt::NoModifier, 0u, 48 },
        KeyCase { "Shift1AsExclam", Qt::Key_Exclam, Qt::ShiftModifier, 0u, 49 },
        KeyCase { "Shift3AsNumberSign", Qt::Key_NumberSign, Qt::ShiftModifier, 0u, 51 },
        KeyCase { "Shift0AsParenRight", Qt::Key_ParenRight, Qt::ShiftModifier, 0u, 48 },
        KeyCase { "Ctrl1", Qt::Key_1, Qt::ControlModifier, 0u, 49 },
        KeyCase { "XkbShift1", Qt::Key_Exclam, Qt::ShiftModifier, 10u, 49 },
        KeyCase { "XkbAzerty1AsAmpersand", Qt::Key_Ampersand, Qt::NoModifier, 10u, 49 },
        KeyCase { "XkbAzerty2AsEAcute", Qt::Key_Eacute, Qt::NoModifier, 11u, 50 },
        KeyCase { "XkbAzerty0AsAGrave", Qt::Key_Agrave, Qt::NoModifier, 19u, 48 },
        KeyCase { "AmpersandWithoutShift", Qt::Key_Ampersand, Qt::NoModifier, 0u, 0 },
        KeyCase { "Keypad1", Qt::Key_1, Qt::KeypadModifier, 87u, 97 },
        KeyCase { "Keypad0", Qt::Key_0, Qt::KeypadModifier, 0u, 96 },
        KeyCase { "Keypad9", Qt::Key_9, Qt::KeypadModifier, 0u, 105 },
        KeyCase { "Keypad4NumLockOff", Qt::Key_Left, Qt::KeypadModifier, 83u, 37 },
        KeyCase { "Keypad8NumLockOff", Qt::Key_Up, Qt::KeypadModifier, 80u, 38 },
        KeyCase { "KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, 0u, 13 },
        // On Wayland, Qt gives keypad keys without the keypad modifier: the keycode tells them.
        KeyCase { "WaylandKeypad3", Qt::Key_3, Qt::NoModifier, 89u, 99 },
        KeyCase { "WaylandKeypad1", Qt::Key_1, Qt::NoModifier, 87u, 97 },
        KeyCase { "WaylandKeypad0", Qt::Key_0, Qt::NoModifier, 90u, 96 },
        KeyCase { "WaylandKeypad9", Qt::Key_9, Qt::NoModifier, 81u, 105 },
        KeyCase { "WaylandKeypadAsterisk", Qt::Key_Asterisk, Qt::NoModifier, 63u, 0 },
        KeyCase { "WaylandKeypadPlus", Qt::Key_Plus, Qt::NoModifier, 86u, 0 },
        KeyCase { "WaylandKeypadMinus", Qt::Key_Minus, Qt::NoModifier, 82u, 0 },
        KeyCase { "WaylandKeypadPeriod", Qt::Key_Period, Qt::NoModifier, 91u, 0 },
        KeyCase { "WaylandKeypadSlash", Qt::Key_Slash, Qt::NoModifier, 106u, 0 },
        KeyCase { "WaylandKeypadEnter", Qt::Key_Enter, Qt::NoModifier, 104u, 13 },
        KeyCase { "WaylandKeypad3NumLockOff", Qt::Key_PageDown, Qt::NoModifier, 89u, 0 },
        KeyCase { "WaylandKeypad4NumLockOff", Qt::Key_Left, Qt::NoModifier, 83u, 37 },
        KeyCase { "WaylandKeypad5NumLockOff", Qt::Key_Clear, Qt::NoModifier, 84u, 0 },
        KeyCase { "WaylandKeypadPeriodNumLockOff", Qt::Key_Delete, Qt::NoModifier, 91u, 0 },
        KeyCase { "X11Keypad3", Qt::Key_3, Qt::KeypadModifier, 89u, 99 },
        KeyCase { "X11Keypad3NumLockOff", Qt::Key_PageDown, Qt::KeypadModifier, 89u, 0 },
        // Keys that the window does not read have no code, on the keypad or elsewhere.
        KeyCase { "XkbMinus", Qt::Key_Minus, Qt::NoModifier, 20u, 0 },
        KeyCase { "XkbSlash", Qt::Key_Slash, Qt::NoModifier, 61u, 0 },
        KeyCase { "XkbPageDown", Qt::Key_PageDown, Qt::NoModifier, 117u, 0 },
        KeyCase { "LetterA", Qt::Key_A, Qt::NoModifier, 0u, 0 },
        KeyCase { "ShiftZ", Qt::Key_Z, Qt::ShiftModifier, 0u, 0 },
        KeyCase { "ColonIsNot58", Qt::Key_Colon, Qt::ShiftModifier, 0u, 0 },
        KeyCase { "Escape", Qt::Key_Escape, Qt::NoModifier, 0u, 27 },
        KeyCase { "Space", Qt::Key_Space, Qt::NoModifier, 0u, 32 },
        KeyCase { "Return", Qt::Key_Return, Qt::NoModifier, 0u, 13 },
        KeyCase { "Tab", Qt::Key_Tab, Qt::NoModifier, 0u, 9 },
        KeyCase { "Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0u, 9 },
        KeyCase { "Shift", Qt::Key_Shift, Qt::ShiftModifier, 0u, 16 },
        KeyCase { "Ctrl", Qt::Key_Control, Qt::NoModifier, 0u, 17 },
        KeyCase { "Alt", Qt::Key_Alt, Qt::NoModifier, 0u, 18 },
        KeyCase { "Left", Qt::Key_Left, Qt::NoModifier, 0u, 37 },
        KeyCase { "Down", Qt::Key_Down, Qt::NoModifier, 0u, 40 },
        KeyCase { "F1", Qt::Key_F1, Qt::NoModifier, 0u, 0 },
        KeyCase { "F12", Qt::Key_F12, Qt::NoModifier, 0u, 0 },
        KeyCase { "Unknown", Qt::Key_unknown, Qt::NoModifier, 0u, 0 }),
    CaseName());

} // namespace
