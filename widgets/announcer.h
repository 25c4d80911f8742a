#pragma once

#include <QWidget>

// Speaks a short message through the screen reader, if one is listening: a notification
// without any size that is named with the message and shown again, which is what screen
// readers speak. It takes no focus, never paints and never takes a mouse press.
class Announcer : public QWidget
{
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent = nullptr);

    // Does nothing while no assistive technology is active.
    void Announce(const QString &message);
};
