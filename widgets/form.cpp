/*
 * Turns key-downs into virtual-key codes and then into a dialog action (moving the focus, clicking
 * the focused button) or a call of OnKeyDown. Both outcomes are decided in KeyDown(), whose result
 * tells the caller whether to keep the key from the button. Name changes of the window and its
 * button bar go out as accessibility events.
 */
#include "widgets/form.h"

#include "widgets/accessibility.h"
#include "widgets/button.h"
#include "widgets/virtual_keys.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

TForm::TForm(QWidget *parent) : QWidget(parent) { }

QString TForm::Caption() const
{
    return windowTitle();
}

void TForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
    // The window is named by its caption: screen readers are told when it changes.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void TForm::SetButtonBarName(const QString &name)
{
    if (name == buttonBarName)
        return;
    // Stored before the event goes out, so that a screen reader asking back finds the new name.
    buttonBarName = name;
    if (QAccessibleInterface *bar = ButtonBarAccessible(this)) {
        QAccessibleEvent event(bar, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

bool TForm::KeyDown(QKeyEvent &event)
{
    uint16_t key = VirtualKeyCode(event);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);

    // Qt reports Shift+Tab as Key_Backtab, which shares Tab's code, so the direction has to come
    // from the shift argument.
    const DialogKey dialogKey =
        DialogKeyOf(key, shift || event.key() == Qt::Key_Backtab, ctrl, alt);
    switch (dialogKey) {
    case DialogKey::NextButton:
    case DialogKey::PreviousButton:
        FocusNextButton(dialogKey == DialogKey::NextButton);
        return true;
    case DialogKey::PressButton:
        // Null if no button has the focus; Enter is taken all the same.
        if (auto *button = qobject_cast<TButton *>(focusWidget()))
            button->Click();
        return true;
    case DialogKey::None:
        break;
    }
    if (OnKeyDown)
        OnKeyDown(this, key, ShiftStateOf(event));
    return false;
}

bool TForm::event(QEvent *event)
{
    // Keys reach the window itself only while no button has the focus (before the window is
    // first activated). QWidget::event would move the focus on Tab before any preview.
    if (event->type() == QEvent::KeyPress) {
        KeyDown(*static_cast<QKeyEvent *>(event));
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TForm::FocusNextButton(bool forward)
{
    std::vector<TButton *> buttons;
    for (TButton *button : findChildren<TButton *>(Qt::FindDirectChildrenOnly)) {
        // isVisibleTo() disregards whether the form itself is shown, so a hidden form navigates
        // alike.
        if (button->isVisibleTo(this) && button->isEnabled())
            buttons.push_back(button);
    }
    if (buttons.empty())
        return;
    // Buttons of equal TabOrder stay in findChildren() order. Gaps are harmless, as only positions
    // in the sorted list count.
    std::stable_sort(buttons.begin(), buttons.end(),
        [](const TButton *a, const TButton *b) { return a->TabOrder < b->TabOrder; });

    const auto current = std::find(buttons.begin(), buttons.end(), focusWidget());
    // -1 means that no button in the list has the focus. FocusedAfter() has to return 0 to size -
    // 1, as its result is used directly as an index.
    const int focused = current == buttons.end() ? -1 : static_cast<int>(current - buttons.begin());
    const int next = FocusedAfter(focused, static_cast<int>(buttons.size()), forward);
    buttons[static_cast<size_t>(next)]->setFocus(
        forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
