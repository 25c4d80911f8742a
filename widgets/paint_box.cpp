#include "widgets/paint_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

int32_t TCanvas::Width() const
{
    box.FitPicture();
    box.RequestRepaint();
    return static_cast<int32_t>(width);
}

int32_t TCanvas::Height() const
{
    box.FitPicture();
    box.RequestRepaint();
    return static_cast<int32_t>(height);
}

void TPaintBox::RequestRepaint()
{
    // Once per drawing: a map asks for the height of every column.
    if (!repaintRequested) {
        repaintRequested = true;
        update();
    }
}

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::SetAlign(TAlign newAlign)
{
    if (align == TAlign::Client && parentWidget())
        parentWidget()->removeEventFilter(this);
    align = newAlign;
    if (align == TAlign::Client && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
}

bool TPaintBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TPaintBox::FitPicture()
{
    // A new size shows the background colour all over until the next drawing.
    if (canvas.width == width() && canvas.height == height())
        return;
    canvas.width = width();
    canvas.height = height();
    picture = QImage(size(), QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Window));
    canvas.strip.Attach(reinterpret_cast<uint32_t *>(picture.bits()),
        picture.bytesPerLine() / ptrdiff_t { sizeof(QRgb) }, width(), height());
    update();
}

const QImage &TPaintBox::Flushed()
{
    canvas.strip.Flush();
    return picture;
}

QImage TPaintBox::Picture()
{
    return Flushed().copy();
}

void TPaintBox::resizeEvent(QResizeEvent *)
{
    // Also called for a box resized before it was first shown.
    FitPicture();
}

void TPaintBox::paintEvent(QPaintEvent *event)
{
    repaintRequested = false;
    QPainter painter(this);
    painter.drawImage(event->rect(), Flushed(), event->rect());
}

namespace {

// The pixel that contains a coordinate: -0.5 lies in pixel -1.
int32_t WholePixel(qreal coordinate)
{
    constexpr double Lowest = std::numeric_limits<int32_t>::min();
    constexpr double Highest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::floor(coordinate), Lowest, Highest));
}

} // namespace

bool TPaintBox::IsOverBox(QPoint position) const
{
    return rect().contains(position) && parentWidget()
        && parentWidget()->childAt(mapToParent(position)) == this;
}

void TPaintBox::Press(QMouseEvent &event)
{
    TMouseButton button;
    switch (event.button()) {
    case Qt::LeftButton:
        button = TMouseButton::Left;
        break;
    case Qt::RightButton:
        button = TMouseButton::Right;
        break;
    case Qt::MiddleButton:
        button = TMouseButton::Middle;
        break;
    default:
        return;
    }
    // Qt keeps the mouse for this box after any press until every button is up. Presses that
    // land elsewhere count only while a left press made here is held, as after a left press
    // the box keeps the mouse; the other ones would have gone to whatever lies there.
    const QPoint pixel(WholePixel(event.position().x()), WholePixel(event.position().y()));
    leftCapture = leftCapture && event.buttons().testFlag(Qt::LeftButton);
    if (!IsOverBox(pixel) && !leftCapture)
        return;
    if (button == TMouseButton::Left)
        leftCapture = true;
    if (OnMouseDown)
        OnMouseDown(this, button, ShiftStateOf(event), pixel.x(), pixel.y());
}

void TPaintBox::mousePressEvent(QMouseEvent *event)
{
    Press(*event);
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends the second press of a double-click as a double-click event only.
    Press(*event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        leftCapture = false;
}
