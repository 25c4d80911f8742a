/*
 * Announces a message by renaming an empty widget and showing it again.
 */
#include "widgets/announcer.h"

#include <QAccessible>

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::Announce(const QString &message)
{
    if (!QAccessible::isActive())
        return;
    // show() does nothing on a widget already shown.
    hide();
    setAccessibleName(message);
    show();
}
