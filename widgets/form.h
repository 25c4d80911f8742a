#pragma once

#include "widgets/shift_state.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QKeyEvent;
class TButton;

// A top-level window with a caption, key preview and dialog navigation among its buttons.
//
// Every key-down addressed to the window or to one of its buttons goes through KeyDown():
// Tab and Shift+Tab (Ctrl and Alt up) and the arrow keys (Alt up) move the focus to the
// next or previous button in tab order; Enter, main or keypad (Shift, Ctrl and Alt up), clicks
// the focused button, again on every auto-repeat. Every other key-down runs OnKeyDown with the
// key's virtual-key code, and then still reaches the focused button.
class TForm : public QWidget
{
    Q_OBJECT

public:
    using KeyDownHandler = std::function<void(QObject *sender, uint16_t &key, TShiftState shift)>;

    explicit TForm(QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &caption);

    KeyDownHandler OnKeyDown;

    // For screen readers, the form's buttons sit in a tool bar of this name, which where-am-I
    // speaks with the focused button (widgets/accessibility.h).
    QString ButtonBarName() const { return buttonBarName; }
    void SetButtonBarName(const QString &name);

    // Handles a key-down for the window or one of its buttons. Returns true if the dialog
    // navigation took the key, which then must not reach the button.
    bool KeyDown(QKeyEvent &event);

protected:
    bool event(QEvent *event) override;

private:
    void FocusNextButton(bool forward);

    QString buttonBarName;
};
