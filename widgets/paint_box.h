#pragma once

#include "render/render.h"
#include "render/surface.h"
#include "widgets/column_strip.h"
#include "widgets/shift_state.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstddef>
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
// every drawing does before it writes, schedules that repaint: the writes themselves only store
// into the box's strip of columns, which keeps a map's millions of them cheap.
class TCanvas final : public DrawingSurface
{
public:
    explicit TCanvas(TPaintBox &box) : box(box) { }

    int32_t Width() const override;
    int32_t Height() const override;
    inline void SetPixel(int32_t x, int32_t y, Color color) override;

    // SetPixel(x, y0 + i, colour i) for 0 <= i < count, colour i packed in pixels[i] as
    // PackedColor does.
    inline void SetColumn(int32_t x, int32_t y0, int32_t count, const uint32_t *pixels);

    // Where SetColumn(x, y0, count, pixels) keeps the pixels, if they all lie inside the box:
    // pixels made there need no copy. Null otherwise. Valid until the next write.
    inline uint32_t *ColumnSpace(int32_t x, int32_t y0, int32_t count);

private:
    friend class TPaintBox;

    TPaintBox &box;
    // The box's picture, written through its strip (see TPaintBox). Sizes are ptrdiff_t, which
    // no pixel store can alias, so a run of writes keeps them in registers.
    ColumnStrip strip;
    ptrdiff_t width = 0;
    ptrdiff_t height = 0;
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
    const QImage &Flushed();

    TAlign align = TAlign::None;

    // The picture, kept for repaints. The maps are drawn a column at a time, so the canvas
    // writes into it through a strip of columns (ColumnStrip), which is flushed before the
    // picture is shown or handed out.
    QImage picture;

    bool repaintRequested = false;
    bool leftCapture = false;
    TCanvas canvas { *this };
};

inline void TCanvas::SetPixel(int32_t x, int32_t y, Color color)
{
    // One unsigned comparison per coordinate: negative ones wrap round to large values.
    if (static_cast<size_t>(x) >= static_cast<size_t>(width)
        || static_cast<size_t>(y) >= static_cast<size_t>(height))
        return;
    strip.Set(x, y, PackedColor(color));
}

inline uint32_t *TCanvas::ColumnSpace(int32_t x, int32_t y0, int32_t count)
{
    if (static_cast<size_t>(x) >= static_cast<size_t>(width) || y0 < 0 || count <= 0
        || ptrdiff_t { y0 } + count > height)
        return nullptr;
    return strip.Space(x, y0);
}

inline void TCanvas::SetColumn(int32_t x, int32_t y0, int32_t count, const uint32_t *pixels)
{
    if (static_cast<size_t>(x) >= static_cast<size_t>(width))
        return;
    // The rows of the part that lie inside the box, in 64 bits so that nothing overflows.
    const ptrdiff_t top = std::max<ptrdiff_t>(y0, 0);
    const ptrdiff_t bottom = std::min<ptrdiff_t>(ptrdiff_t { y0 } + count, height);
    if (top < bottom)
        strip.SetColumn(x, top, bottom - top, pixels + (top - y0));
}
