#pragma once

#include "raster/level_picture.h"
#include "render/surface.h"
#include "widgets/shift_state.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class QPainter;
class TPaintBox;

enum class TMouseButton {
    Left,
    Right,
    Middle,
};

enum class Align {
    None,
    Client, // fills the parent's whole client area and follows its size
};

// The pixels of a paint box, as a drawing surface. A write outside the box is clipped away.
// Writes land in the box's picture and are shown at its next repaint, which the first write
// after a repaint schedules.
class TCanvas final : public DrawingSurface
{
public:
    explicit TCanvas(TPaintBox &box) : box(box) { }

    int32_t Width() override;
    int32_t Height() override;
    void SetPixel(int32_t x, int32_t y, Colour colour) override;
    void SetLevels(
        MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels) override;
    uint8_t *LendLevelMemory(int32_t x, int32_t y0, int32_t count) override;

private:
    TPaintBox &box;
};

// A drawing area without focus that keeps the picture drawn on its canvas for repaints, and
// shows the background colour all over whenever its size changes.
//
// OnMouseDown fires for presses of the left, right and middle buttons, and for the second press
// of a double-click, with the position in whole pixels from the box's top-left corner: on a
// scaled screen, the pixel shown on the device pixel pressed. After a left press the box keeps
// the mouse until that button is released, so further presses reach it wherever the cursor is,
// with positions that may lie outside the box.
class TPaintBox : public QWidget
{
    Q_OBJECT

public:
    using MouseDownHandler = std::function<void(
        QObject *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)>;

    explicit TPaintBox(QWidget *parent = nullptr);

    void SetAlign(Align align);

    TCanvas &Canvas() { return canvas; }

    // The picture as drawn on the canvas.
    QImage Picture();

    MouseDownHandler OnMouseDown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class TCanvas;

    // Gives a press of the left, right or middle button to OnMouseDown where it counts as the
    // box's (on its pixels, or while a left press made on it is held); whether it did.
    bool Press(QMouseEvent &event);
    // The pixel of the box that a press landed on: the one shown on the device pixel pressed.
    QPoint PressedPixel(const QMouseEvent &event) const;
    bool IsOverBox(QPoint position) const;
    void FitPicture();
    void RequestRepaint();
    // Writes the colours of the picture's part into a 32-bit image, its top-left pixel at at.
    void PaintPart(QRect part, QImage &image, QPoint at);
    // Paints a part where the painter scales (at a device pixel ratio other than 1).
    void PaintScaled(QRect part, QPainter &painter);

    Align align = Align::None;

    // The picture, kept for repaints as levels and their palette (LevelPicture); the paint
    // turns them into colours straight in the window's backing store where it can.
    LevelPicture picture;

    bool repaintRequested = false;
    bool leftCapture = false;
    TCanvas canvas { *this };
};
