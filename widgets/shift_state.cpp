/*
 * Gathers the modifiers of an input event, and for mouse events the buttons too, into one set of
 * flags.
 */
#include "widgets/shift_state.h"

#include <QInputEvent>
#include <QMouseEvent>

TShiftState ShiftStateOf(const QInputEvent &event)
{
    TShiftState state;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    state.setFlag(TShift::Shift, modifiers.testFlag(Qt::ShiftModifier));
    state.setFlag(TShift::Alt, modifiers.testFlag(Qt::AltModifier));
    state.setFlag(TShift::Ctrl, modifiers.testFlag(Qt::ControlModifier));
    // Other events leave the button flags clear. During a press, buttons() includes the button
    // going down: Shift with a left press gives 1 + 8 = 9.
    if (const auto *mouse = dynamic_cast<const QMouseEvent *>(&event)) {
        const Qt::MouseButtons buttons = mouse->buttons();
        state.setFlag(TShift::Left, buttons.testFlag(Qt::LeftButton));
        state.setFlag(TShift::Right, buttons.testFlag(Qt::RightButton));
        state.setFlag(TShift::Middle, buttons.testFlag(Qt::MiddleButton));
    }
    return state;
}
