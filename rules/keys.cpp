/*
 * Maps a key-down to a dialog action from its code and modifiers alone, and steps the focus round
 * the buttons, keeping no state.
 */
#include "rules/keys.h"

DialogKey DialogKeyOf(uint16_t key, bool backward, bool ctrl, bool alt)
{
    if (key == VirtualKey::Tab && !ctrl && !alt)
        return backward ? DialogKey::PreviousButton : DialogKey::NextButton;
    if (key >= VirtualKey::Left && key <= VirtualKey::Down && !alt)
        return key == VirtualKey::Right || key == VirtualKey::Down ? DialogKey::NextButton
                                                                   : DialogKey::PreviousButton;
    if (key == VirtualKey::Enter && !backward && !ctrl && !alt)
        return DialogKey::PressButton;
    return DialogKey::None;
}

int FocusedAfter(int focused, int count, bool forward)
{
    if (focused < 0)
        return forward ? 0 : count - 1;
    // Going back adds count - 1 so that the sum never turns negative: from 0 of 3, (0 + 2) % 3 =
    // 2.
    return (focused + (forward ? 1 : count - 1)) % count;
}
