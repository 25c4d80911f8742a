#pragma once

#include "render/surface.h"
#include "widgets/shift_state.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class TPaintBox;

enum class TMouseButton {
    Left,
    Right,
    Middle,
};

enum class TAlign {
    None,
    Client, // fills the parent's whole client area and follows its size
};

// The pixels of a paint box, as a drawing surface. A write outside the box is clipped away.
// Writes land in the box's picture and are shown at its next repaint. Asking for the size, as
// every drawing does before it writes, schedules that repaint: the writes themselves stay plain
// stores, which keeps a map's millions of them cheap.
class TCanvas final : public DrawingSurface
{
public:
    explicit TCanvas(TPaintBox &box) : box(box) { }

    int32_t Width() const override;
    int32_t Height() const override;
    inline void SetPixel(int32_t x, int32_t y, Color color) override;

private:
    friend class TPaintBox;

    TPaintBox &box;
    // Where the box keeps the picture, a column per scan line (see TPaintBox). Sizes are
    // qsizetype, which no pixel store can alias, so a run of writes keeps them in registers.
    QRgb *pixels = nullptr;
    qsizetype pixelsPerColumn = 0;
    qsizetype width = 0;
    qsizetype height = 0;
    bool written = false;
};

// A drawing area without focus that keeps the picture drawn on its canvas for repaints, and
// shows the background colour all over whenever its size changes.
//
// OnMouseDown fires for presses of the left, right and middle buttons, and for the second press
// of a double-click, with the position in whole pixels from the box's top-left corner. After a
// left press the box keeps the mouse until that button is released, so further presses reach
// it wherever the cursor is, with positions that may lie outside the box.
class TPaintBox : public QWidget
{
    Q_OBJECT

public:
    using MouseDownHandler = std::function<void(
        QObject *sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)>;

    explicit TPaintBox(QWidget *parent = nullptr);

    void SetAlign(TAlign align);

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

    void Press(QMouseEvent &event);
    bool IsOverBox(QPoint position) const;
    void FitPicture();
    void RequestRepaint();
    const QImage &Presented();

    TAlign align = TAlign::None;

    // The picture is kept a column per scan line, so that the maps, drawn a column at a time,
    // are written along the scan lines. It is never shared: the canvas writes into it directly.
    QImage columns;

    // The picture the usual way round, for painting; rebuilt after writes.
    QImage presented;

    bool repaintRequested = false;
    bool leftCapture = false;
    TCanvas canvas { *this };
};

inline void TCanvas::SetPixel(int32_t x, int32_t y, Color color)
{
    // All fields are read before any test, so that in a loop of writes the compiler may keep
    // them in registers (a load behind a branch cannot be hoisted out of the loop).
    QRgb *const to = pixels;
    const qsizetype stride = pixelsPerColumn;
    const qsizetype w = width;
    const qsizetype h = height;
    // One unsigned comparison per coordinate: negative ones wrap round to large values.
    if (static_cast<size_t>(x) >= static_cast<size_t>(w)
        || static_cast<size_t>(y) >= static_cast<size_t>(h))
        return;
    to[x * stride + y] = qRgb(color.r, color.g, color.b);
    written = true;
}
