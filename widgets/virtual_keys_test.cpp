#include "widgets/virtual_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    int code;

    friend void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }
};

class VirtualKeyCodes : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(VirtualKeyCodes, NameThePhysicalKey)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(VirtualKeyCode(c.key, c.modifiers, c.scanCode), c.code);
}

// Row names as gtest takes them: letters, digits and underscores.
std::string RowName(const char *name)
{
    std::string row;
    for (const char *c = name; *c; ++c)
        row += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return row;
}

INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyCodes,
    ::testing::Values(KeyCase { "1", Qt::Key_1, Qt::NoModifier, 0u, 49 },
        KeyCase { "9", Qt::Key_9, Qt::NoModifier, 0u, 57 },
        KeyCase { "0", Qt::Key_0, Qt::NoModifier, 0u, 48 },
        KeyCase { "shift+1 as !", Qt::Key_Exclam, Qt::ShiftModifier, 0u, 49 },
        KeyCase { "shift+3 as #", Qt::Key_NumberSign, Qt::ShiftModifier, 0u, 51 },
        KeyCase { "shift+0 as )", Qt::Key_ParenRight, Qt::ShiftModifier, 0u, 48 },
        KeyCase { "ctrl+1", Qt::Key_1, Qt::ControlModifier, 0u, 49 },
        KeyCase { "xkb shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10u, 49 },
        KeyCase { "xkb azerty 1 as &", Qt::Key_Ampersand, Qt::NoModifier, 10u, 49 },
        KeyCase { "xkb azerty 2 as e-acute", Qt::Key_Eacute, Qt::NoModifier, 11u, 50 },
        KeyCase { "xkb azerty 0 as a-grave", Qt::Key_Agrave, Qt::NoModifier, 19u, 48 },
        KeyCase { "& without shift", Qt::Key_Ampersand, Qt::NoModifier, 0u, 0 },
        KeyCase { "keypad 1", Qt::Key_1, Qt::KeypadModifier, 87u, 97 },
        KeyCase { "keypad 0", Qt::Key_0, Qt::KeypadModifier, 0u, 96 },
        KeyCase { "keypad 9", Qt::Key_9, Qt::KeypadModifier, 0u, 105 },
        KeyCase { "keypad 4 num lock off", Qt::Key_Left, Qt::KeypadModifier, 83u, 37 },
        KeyCase { "keypad 8 num lock off", Qt::Key_Up, Qt::KeypadModifier, 80u, 38 },
        KeyCase { "keypad enter", Qt::Key_Enter, Qt::KeypadModifier, 0u, 13 },
        // On Wayland, Qt gives keypad keys without the keypad modifier: the keycode tells them.
        KeyCase { "wayland keypad 3", Qt::Key_3, Qt::NoModifier, 89u, 99 },
        KeyCase { "wayland keypad 1", Qt::Key_1, Qt::NoModifier, 87u, 97 },
        KeyCase { "wayland keypad 0", Qt::Key_0, Qt::NoModifier, 90u, 96 },
        KeyCase { "wayland keypad 9", Qt::Key_9, Qt::NoModifier, 81u, 105 },
        KeyCase { "wayland keypad *", Qt::Key_Asterisk, Qt::NoModifier, 63u, 0 },
        KeyCase { "wayland keypad +", Qt::Key_Plus, Qt::NoModifier, 86u, 0 },
        KeyCase { "wayland keypad -", Qt::Key_Minus, Qt::NoModifier, 82u, 0 },
        KeyCase { "wayland keypad .", Qt::Key_Period, Qt::NoModifier, 91u, 0 },
        KeyCase { "wayland keypad /", Qt::Key_Slash, Qt::NoModifier, 106u, 0 },
        KeyCase { "wayland keypad enter", Qt::Key_Enter, Qt::NoModifier, 104u, 13 },
        KeyCase { "wayland keypad 3 num lock off", Qt::Key_PageDown, Qt::NoModifier, 89u, 0 },
        KeyCase { "wayland keypad 4 num lock off", Qt::Key_Left, Qt::NoModifier, 83u, 37 },
        KeyCase { "wayland keypad 5 num lock off", Qt::Key_Clear, Qt::NoModifier, 84u, 0 },
        KeyCase { "wayland keypad . num lock off", Qt::Key_Delete, Qt::NoModifier, 91u, 0 },
        KeyCase { "x11 keypad 3", Qt::Key_3, Qt::KeypadModifier, 89u, 99 },
        KeyCase { "x11 keypad 3 num lock off", Qt::Key_PageDown, Qt::KeypadModifier, 89u, 0 },
        // Keys that the window does not read have no code, on the keypad or elsewhere.
        KeyCase { "xkb minus", Qt::Key_Minus, Qt::NoModifier, 20u, 0 },
        KeyCase { "xkb slash", Qt::Key_Slash, Qt::NoModifier, 61u, 0 },
        KeyCase { "xkb page down", Qt::Key_PageDown, Qt::NoModifier, 117u, 0 },
        KeyCase { "a", Qt::Key_A, Qt::NoModifier, 0u, 0 },
        KeyCase { "shift+z", Qt::Key_Z, Qt::ShiftModifier, 0u, 0 },
        KeyCase { "colon is not 58", Qt::Key_Colon, Qt::ShiftModifier, 0u, 0 },
        KeyCase { "esc", Qt::Key_Escape, Qt::NoModifier, 0u, 27 },
        KeyCase { "space", Qt::Key_Space, Qt::NoModifier, 0u, 32 },
        KeyCase { "return", Qt::Key_Return, Qt::NoModifier, 0u, 13 },
        KeyCase { "tab", Qt::Key_Tab, Qt::NoModifier, 0u, 9 },
        KeyCase { "backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0u, 9 },
        KeyCase { "shift", Qt::Key_Shift, Qt::ShiftModifier, 0u, 16 },
        KeyCase { "ctrl", Qt::Key_Control, Qt::NoModifier, 0u, 17 },
        KeyCase { "alt", Qt::Key_Alt, Qt::NoModifier, 0u, 18 },
        KeyCase { "left", Qt::Key_Left, Qt::NoModifier, 0u, 37 },
        KeyCase { "down", Qt::Key_Down, Qt::NoModifier, 0u, 40 },
        KeyCase { "f1", Qt::Key_F1, Qt::NoModifier, 0u, 0 },
        KeyCase { "f12", Qt::Key_F12, Qt::NoModifier, 0u, 0 },
        KeyCase { "unknown", Qt::Key_unknown, Qt::NoModifier, 0u, 0 }),
    [](const auto &info) { return RowName(info.param.name) + "_" + std::to_string(info.index); });

} // namespace
