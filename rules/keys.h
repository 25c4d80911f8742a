#pragma once

#include <cstdint>

// Windows virtual-key codes, which name physical keys rather than the characters they type:
// those of the keys that the window's rules and its buttons read, and of the modifiers. The
// digit keys of the number row give 48 to 57 whatever the modifiers and the keyboard layout,
// keypad digits with Num Lock on 96 to 105; with Num Lock off, keypad 4, 8, 6 and 2 give the
// arrows. Each front end turns its own key events into these codes, and every other key into 0,
// which chooses nothing and still reaches the window's key-down handler.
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

// What a key-down does before the window's own handler sees it, as in a dialog.
enum class DialogKey : uint8_t {
    // Not a dialog key: the window's handler gets it (ChooseSlot, then the caption).
    None,
    NextButton,
    PreviousButton,
    // Clicks the button that has the focus, again on every auto-repeat.
    PressButton,
};

// Tab and Shift+Tab (Ctrl and Alt up) move to the next and previous button in tab order, and so
// do the arrow keys (Alt up): Right and Down forward, Left and Up back; Enter, main or keypad
// (Shift, Ctrl and Alt up), presses the focused button. backward is Shift held, or a key that
// the platform reports as a back-tab.
DialogKey DialogKeyOf(uint16_t key, bool backward, bool ctrl, bool alt);

// The place in tab order of the button that NextButton (forward) or PreviousButton takes the
// focus to, among count buttons, from the one at focused (-1 where none has it): round from the
// last to the first and back; from none, to the first going forward and the last going back.
// Requires: count > 0.
int FocusedAfter(int focused, int count, bool forward);
