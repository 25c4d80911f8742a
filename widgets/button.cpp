#include "widgets/button.h"

#include "widgets/form.h"

#include <QKeyEvent>
#include <QMouseEvent>

TButton::TButton(QWidget *parent) : QPushButton(parent)
{
    // Opaque to its corners: the rounded frame of the style must not let the drawing area
    // beneath show through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    connect(this, &QAbstractButton::clicked, this, &TButton::Click);
}

void TButton::Click()
{
    if (OnClick)
        OnClick(this);
}

TForm *TButton::Form() const
{
    return qobject_cast<TForm *>(window());
}

bool TButton::event(QEvent *event)
{
    // The form sees every key-down first; QWidget::event would otherwise take Tab before it.
    if (event->type() == QEvent::KeyPress) {
        if (TForm *form = Form(); form && form->KeyDown(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
    }
    return QPushButton::event(event);
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    // Only Space acts on the button (it clicks on release). Every key stops here, so that Qt
    // neither moves the focus on arrow keys nor passes the key on to the window, where the
    // form would see it a second time (Qt ignores, and so passes on, an auto-repeated Space).
    if (event->key() == Qt::Key_Space)
        QPushButton::keyPressEvent(event);
    event->accept();
}

void TButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space)
        QPushButton::keyReleaseEvent(event);
    event->accept();
}

void TButton::mousePressEvent(QMouseEvent *event)
{
    // Qt repaints a pressed button at once and sends that repaint to the screen on its own.
    // Here it is left to the window's next repaint, which comes as soon as the events already
    // waiting are handled (a click's release often is) and goes to the screen with whatever
    // they changed.
    if (!updatesEnabled()) {
        QPushButton::mousePressEvent(event);
        return;
    }
    setUpdatesEnabled(false);
    QPushButton::mousePressEvent(event);
    setUpdatesEnabled(true); // and schedules the repaint
}
