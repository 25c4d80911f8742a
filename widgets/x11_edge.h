#pragma once

#include <QColor>

class QWidget;

// On X11, Qt's backing store of a window can fall a device pixel short of the window: Qt takes
// the window's logical size as its device size over the scale, rounded, and the store as that
// size times the scale, rounded again (a window 846 device pixels wide at 1.75 is 483 logical
// pixels, and its store 845 wide). Nothing paints the device pixels past the store, and since Qt
// gives its windows no X background, the server shows black there, or what was there before.
//
// Paints those device pixels of the top-level window that the widget fills, as the widget paints
// its own (rules/device_pixels.h): a device pixel that the widget's edge cuts shows the widget's
// last pixel, which the device pixel before it shows too, and one wholly past the widget shows
// the background colour, which becomes the window's X background. Does nothing on other
// platforms and at scale 1, where the store covers the window. Call after each resize, and
// after each repaint has been flushed to the screen.
void PaintPastBackingStore(QWidget &widget, QColor background);
