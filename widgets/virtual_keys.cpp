/*
 * Maps a Qt key, its modifiers and, where usable, its XKB keycode to a virtual-key code by trying
 * a chain of tables. The event overload decides whether the scan code can be used, and the other
 * overload walks the chain: keypad, number row, digits, shifted digits, named keys, punctuation.
 * The order matters because the same Qt key can belong to several tables, and the first match
 * wins. A key that no table knows gives 0.
 */
#include "widgets/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Codes of the keys that are named alike on every layout.
uint16_t NamedKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VirtualKey::Enter;
    case Qt::Key_Shift:
        return VirtualKey::Shift;
    case Qt::Key_Control:
        return VirtualKey::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VirtualKey::Alt;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    case Qt::Key_Select:
        return 41;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Help:
        return 47;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 91;
    case Qt::Key_Super_R:
        return 92;
    case Qt::Key_Menu:
        return 93;
    case Qt::Key_Sleep:
        return 95;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    default:
        break;
    }
    // Qt numbers the function keys consecutively, as the codes are: F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(112 + (key - Qt::Key_F1));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    // 0 means not found, on which VirtualKeyCode() goes on to the punctuation.
    return 0;
}

// Keypad keys have codes of their own: 5 gives Numpad0 + 5 here, not Digit0 + 5, and plus gives
// 107, not the 187 of PunctuationCode().
uint16_t KeypadCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(VirtualKey::Numpad0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Plus:
        return 107;
    case Qt::Key_Minus:
        return 109;
    // The decimal key sends a period or a comma depending on the layout; both are the same key.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return 110;
    case Qt::Key_Slash:
        return 111;
    default:
        return NamedKeyCode(key); // navigation keys with Num Lock off, Enter
    }
}

// The digit of the number-row key that gives this key with Shift on a US keyboard, or -1.
int UsShiftedDigit(int key)
{
    // 0 is a real result, for the right parenthesis, so a caller has to test for >= 0 and not for
    // nonzero.
    switch (key) {
    case Qt::Key_Exclam:
        return 1;
    case Qt::Key_At:
        return 2;
    case Qt::Key_NumberSign:
        return 3;
    case Qt::Key_Dollar:
        return 4;
    case Qt::Key_Percent:
        return 5;
    case Qt::Key_AsciiCircum:
        return 6;
    case Qt::Key_Ampersand:
        return 7;
    case Qt::Key_Asterisk:
        return 8;
    case Qt::Key_ParenLeft:
        return 9;
    case Qt::Key_ParenRight:
        return 0;
    default:
        return -1;
    }
}

// The punctuation keys of a US keyboard, unshifted and shifted.
uint16_t PunctuationCode(int key)
{
    // Qt names the symbol typed, not the key, so both symbols of a key lead to one code: semicolon
    // and colon give 186. Plus and minus of the keypad do not get here, as KeypadCode() has taken
    // them.
    switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        return 0;
    }
}

} // namespace

bool IsXkbKeypadKeycode(quint32 nativeScanCode)
{
    // Evdev codes plus 8: * 63; 7 8 9 - 79 to 82; 4 5 6 + 83 to 86; 1 2 3 87 to 89; 0 . 90, 91;
    // Enter 104; / 106; = 125; the comma of some keypads 129.
    switch (nativeScanCode) {
    case 63:
    case 104:
    case 106:
    case 125:
    case 129:
        return true;
    default:
        // 0, passed where there is no keycode, fails every test here, which leaves the keypad to
        // Qt's modifier.
        return nativeScanCode >= 79 && nativeScanCode <= 91;
    }
}

uint16_t VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Has to come first: the steps below would take keypad digits and operators for those of the
    // main keys.
    if ((modifiers & Qt::KeypadModifier) || IsXkbKeypadKeycode(nativeScanCode))
        return KeypadCode(key);
    // Goes by the key's place, so it holds on layouts whose number row types other symbols.
    // Keycode 10 gives (10 - 9) % 10 = 1, and 19 gives 10 % 10 = 0, the key after 9.
    if (nativeScanCode >= XkbKeycodeDigit1 && nativeScanCode <= XkbKeycodeDigit0)
        return static_cast<uint16_t>(VirtualKey::Digit0 + (nativeScanCode - 9) % 10);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(VirtualKey::Digit0 + (key - Qt::Key_0));
    // Only with Shift held, since another layout may type these symbols without it on keys outside
    // the number row.
    if (modifiers & Qt::ShiftModifier) {
        if (const int digit = UsShiftedDigit(key); digit >= 0)
            return static_cast<uint16_t>(VirtualKey::Digit0 + digit);
    }
    if (const uint16_t code = NamedKeyCode(key))
        return code;
    return PunctuationCode(key);
}

uint16_t VirtualKeyCode(const QKeyEvent &event)
{
    // Read once, at the first call, which therefore needs the application object to exist already.
    // Other platforms number their scan codes differently, and a number from 10 to 19 would pass
    // for a digit key there, so they pass 0.
    static const bool xkbScanCodes = QGuiApplication::platformName() == QLatin1String("xcb")
        || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return VirtualKeyCode(
        event.key(), event.modifiers(), xkbScanCodes ? event.nativeScanCode() : 0);
}
