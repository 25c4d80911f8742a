#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <cstdint>

class QWidget;

// On X11, Qt's backing store of a window can fall a device pixel short of the window: Qt takes
// the window's logical size as its device size over the scale, rounded, and the store as that
// size times the scale, rounded again (a window 846 device pixels wide at 1.75 is 483 logical
// pixels, and its store 845 wide). Nothing paints the device pixels past the store, and since Qt
// gives its windows no X background, the server shows black there, or what was there before.
//
// Keeps those device pixels painted, for a widget that covers its whole top-level window, as the
// widget paints its own (rules/device_pixels.h): a device pixel that the widget's edge cuts shows
// the widget's last pixel, which the device pixel before it shows too, and one wholly past the
// widget shows the widget's background colour (QPalette::Window), which becomes the window's X
// background. It paints them after each repaint of the widget has been flushed and after each
// exposure of the window, which is all a window grown by a device pixel gets when its logical
// size stays. Does nothing on other platforms and at scale 1, where the store covers the window.
class X11Edge final : public QObject
{
public:
    // Watches widget, and is owned by it.
    explicit X11Edge(QWidget &widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Paints the device pixels past the store once the events being handled are done with.
    void Schedule();
    void Paint();

    QWidget &widget;
    QPointer<QWindow> watchedWindow;
    bool scheduled = false;
    // The X window and the colour its X background was last set to.
    uintptr_t backgroundOf = 0;
    QRgb backgroundColour = 0;
};
