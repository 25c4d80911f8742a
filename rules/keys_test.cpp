/*
 * Checks the key mapping and the focus arithmetic by value, with no window. Each row of the table
 * becomes a named test that makes one DialogKeyOf call, and the focus steps share one plain test.
 */
#include "rules/keys.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// After the inherited name, the fields follow the parameter order of DialogKeyOf. The braces fill
// them by position, so swapping two of the bools would still compile and test another key press.
struct DialogKeyCase : NamedCase<DialogKeyCase>
{
    uint16_t key;
    bool backward;
    bool ctrl;
    bool alt;
    DialogKey does;
};

class DialogKeys : public testing::TestWithParam<DialogKeyCase>
{
};

TEST_P(DialogKeys, MoveTheFocusOrPressOrReachTheWindow)
{
    const DialogKeyCase &c = GetParam();
    EXPECT_EQ(DialogKeyOf(c.key, c.backward, c.ctrl, c.alt), c.does);
}

using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Left, VirtualKey::Right, VirtualKey::Tab,
    VirtualKey::Up;
constexpr DialogKey Next = DialogKey::NextButton;
constexpr DialogKey Previous = DialogKey::PreviousButton;
constexpr DialogKey Press = DialogKey::PressButton;
constexpr DialogKey Window = DialogKey::None;

// The rows pin down which modifiers each key tolerates: Shift and Ctrl together leave Right a
// focus move, while either one alone stops Enter from pressing.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
    testing::Values(DialogKeyCase { "Tab", Tab, false, false, false, Next },
        DialogKeyCase { "ShiftTab", Tab, true, false, false, Previous },
        DialogKeyCase { "CtrlTab", Tab, false, true, false, Window },
        DialogKeyCase { "AltTab", Tab, false, false, true, Window },
        DialogKeyCase { "Right", Right, false, false, false, Next },
        DialogKeyCase { "Down", Down, false, false, false, Next },
        DialogKeyCase { "Left", Left, false, false, false, Previous },
        DialogKeyCase { "Up", Up, false, false, false, Previous },
        DialogKeyCase { "ShiftCtrlRight", Right, true, true, false, Next },
        DialogKeyCase { "AltLeft", Left, false, false, true, Window },
        DialogKeyCase { "Enter", Enter, false, false, false, Press },
        DialogKeyCase { "ShiftEnter", Enter, true, false, false, Window },
        DialogKeyCase { "CtrlEnter", Enter, false, true, false, Window },
        DialogKeyCase { "AltEnter", Enter, false, false, true, Window },
        DialogKeyCase { "Space", VirtualKey::Space, false, false, false, Window },
        DialogKeyCase { "Digit2", 50, false, false, false, Window },
        DialogKeyCase { "NoCode", 0, false, false, false, Window }),
    CaseName());

TEST(FocusedAfter, GoesRoundTheButtonsInTabOrder)
{
    EXPECT_EQ(FocusedAfter(0, 2, true), 1);
    EXPECT_EQ(FocusedAfter(1, 2, true), 0);
    EXPECT_EQ(FocusedAfter(0, 2, false), 1);
    // A step back that needs no wrap: (2 + 2) % 3 = 1.
    EXPECT_EQ(FocusedAfter(2, 3, false), 1);
    EXPECT_EQ(FocusedAfter(-1, 3, true), 0);
    EXPECT_EQ(FocusedAfter(-1, 3, false), 2);
    // A lone button keeps the focus: (0 + 0) % 1 = 0.
    EXPECT_EQ(FocusedAfter(0, 1, false), 0);
}

} // namespace
