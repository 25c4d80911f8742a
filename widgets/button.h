#pragma once

#include <QPushButton>

#include <functional>

class TForm;

// A push button whose key-downs are previewed by the form it sits on.
//
// A click comes from the mouse, from Space (on its release), from Enter through the form's
// dialog navigation, or from Click(), which runs the click handling at once, neither moving the
// focus nor showing the button pressed. Keys other than Space do nothing on the button itself.
// A mouse press shows the button pressed with the window's next repaint, not at once.
class TButton : public QPushButton
{
    Q_OBJECT

public:
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit TButton(QWidget *parent = nullptr);

    // Position among the form's buttons for dialog navigation, lowest first.
    int TabOrder = 0;

    ClickHandler OnClick;

    // Runs the click handling (OnClick) now and returns when the handler has returned: the
    // programmatic click, named as the window's rules name it. Unlike Qt's click(), it emits
    // none of the pressed, released and clicked signals; every click of the button, however
    // made, ends here.
    void Click();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TForm *Form() const;
};
