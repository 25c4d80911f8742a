#include "widgets/virtual_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Codes of the keys other than digits that the window reads, named alike on every layout.
uint16_t NamedKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VirtualKey::Tab;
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
    case Qt::Key_Escape:
        return VirtualKey::Escape;
    case Qt::Key_Space:
        return VirtualKey::Space;
    case Qt::Key_Left:
        return VirtualKey::Left;
    case Qt::Key_Up:
        return VirtualKey::Up;
    case Qt::Key_Right:
        return VirtualKey::Right;
    case Qt::Key_Down:
        return VirtualKey::Down;
    default:
        return 0;
    }
}

// A key of the keypad: a digit with Num Lock on; with it off, the arrows of 4, 8, 6 and 2; Enter.
uint16_t KeypadCode(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(VirtualKey::Numpad0 + (key - Qt::Key_0));
    return NamedKeyCode(key);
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
    if ((modifiers & Qt::KeypadModifier) || IsXkbKeypadKeycode(nativeScanCode))
        return KeypadCode(key);
    if (nativeScanCode >= XkbKeycodeDigit1 && nativeScanCode <= XkbKeycodeDigit0)
        return static_cast<uint16_t>(VirtualKey::Digit0 + (nativeScanCode - 9) % 10);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(VirtualKey::Digit0 + (key - Qt::Key_0));
    if (modifiers & Qt::ShiftModifier) {
        if (const int digit = UsShiftedDigit(key); digit >= 0)
            return static_cast<uint16_t>(VirtualKey::Digit0 + digit);
    }
    return NamedKeyCode(key);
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
