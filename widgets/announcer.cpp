/*
 * Hides, renames and shows an empty widget, so that even a repeated message counts as newly shown.
 */
#include "widgets/announcer.h"

#include <QAccessible>

TAnnouncer::TAnnouncer(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void TAnnouncer::Announce(const QString &message)
{
    if (!QAccessible::isActive())
        return;
    hide();
    setAccessibleName(message);
    show();
}
