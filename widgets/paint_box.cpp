#include "widgets/paint_box.h"

#include "rules/device_pixels.h"
#include "widgets/x11_edge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

int32_t TCanvas::Width()
{
    box.FitPicture();
    return box.picture.Width();
}

int32_t TCanvas::Height()
{
    box.FitPicture();
    return box.picture.Height();
}

void TCanvas::SetPixel(int32_t x, int32_t y, Colour colour)
{
    box.RequestRepaint();
    box.picture.SetPixel(x, y, colour);
}

void TCanvas::SetLevels(MapMode mode, int32_t x, int32_t y0, int32_t count, const uint8_t *levels)
{
    box.RequestRepaint();
    box.picture.SetLevels(mode, x, y0, count, levels);
}

uint8_t *TCanvas::LendLevelMemory(int32_t x, int32_t y0, int32_t count)
{
    return box.picture.LendLevelMemory(x, y0, count);
}

void TPaintBox::RequestRepaint()
{
    // Once until the repaint: a map makes thousands of writes.
    if (!repaintRequested) {
        repaintRequested = true;
        update();
    }
}

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A box filling its window paints, on X11, the window's device pixels past Qt's store.
    new X11Edge(*this);
}

void TPaintBox::SetAlign(Align newAlign)
{
    if (align == Align::Client && parentWidget())
        parentWidget()->removeEventFilter(this);
    align = newAlign;
    if (align == Align::Client && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
}

bool TPaintBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Qt can deliver a press on the box to the parent instead: on a scaled screen on
            // the last device column and row, whose position rounds to or lies past the box's
            // logical edge, and since Qt 6.8 anywhere in a window one pixel wide or high. A
            // press on the box's pixels counts as the box's own.
            if (Press(static_cast<QMouseEvent &>(*event)))
                return true;
            break;
        case QEvent::MouseButtonRelease:
            // The parent keeps the mouse after a press it got, so it gets the release too.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                leftCapture = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPaintBox::FitPicture()
{
    // A new size shows the background colour all over until the next drawing.
    if (picture.Width() == width() && picture.Height() == height())
        return;
    picture.Reset(width(), height(), palette().color(QPalette::Window).rgba() | 0xff000000u);
    update();
}

void TPaintBox::PaintPart(QRect part, QImage &image, QPoint at)
{
    const ptrdiff_t stride = image.bytesPerLine() / ptrdiff_t { sizeof(QRgb) };
    picture.Paint(part.x(), part.y(), part.width(), part.height(),
        reinterpret_cast<uint32_t *>(image.bits()) + at.y() * stride + at.x(), stride);
}

QImage TPaintBox::Picture()
{
    QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
    PaintPart(image.rect(), image, QPoint(0, 0));
    return image;
}

void TPaintBox::resizeEvent(QResizeEvent *)
{
    // Also called for a box resized before it was first shown.
    FitPicture();
}

namespace {

// The 32-bit image that the painter paints on, with the place of the painter's (0, 0) in it, if
// the painter only moves what it paints there (no scale, as at a device pixel ratio of 1). For
// a window that is Qt's backing store; null for any other device, and where the painter scales.
QImage *PlainRasterTarget(QPainter &painter, QPoint &origin)
{
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32
        && image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::trunc(transform.dx())
        || transform.dy() != std::trunc(transform.dy()))
        return nullptr;
    origin = QPoint(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    return image;
}

} // namespace

void TPaintBox::paintEvent(QPaintEvent *event)
{
    repaintRequested = false;
    QPainter painter(this);
    const QRect pictureRect(0, 0, picture.Width(), picture.Height());
    QPoint origin;
    QImage *target = PlainRasterTarget(painter, origin);
    const qreal scale = devicePixelRatioF();
    // At a fractional scale an exposed rectangle's edges cut through device pixels, all of
    // which the flush to the screen covers: the part painted reaches a pixel further, and the
    // painter's clip keeps it to the region exposed.
    const int margin = scale == std::trunc(scale) ? 0 : 1;
    for (const QRect &exposed : event->region()) {
        const QRect part = exposed.adjusted(-margin, -margin, margin, margin) & pictureRect;
        if (part.isEmpty())
            continue;
        // The colours go straight into the backing store where the part lies inside it, which
        // spares a copy of the whole picture; elsewhere through a converted copy of the part.
        if (target && target->rect().contains(part.translated(origin))) {
            PaintPart(part, *target, part.topLeft() + origin);
        } else if (scale != 1) {
            PaintScaled(part, painter);
        } else {
            QImage copy(part.size(), QImage::Format_RGB32);
            PaintPart(part, copy, QPoint(0, 0));
            painter.drawImage(part.topLeft(), copy);
        }
    }
}

void TPaintBox::PaintScaled(QRect part, QPainter &painter)
{
    // The device pixels that the part covers, each in the colour of the map pixel it shows
    // (rules/device_pixels.h), drawn one to one: what shows and where a press lands then follow
    // one rule whatever Qt's own scaling does with a device pixel on a border. Device pixels
    // count from the box's corner, which lies on one's corner (a box filling its window).
    const qreal scale = devicePixelRatioF();
    const QTransform transform = painter.deviceTransform();
    if (transform.dx() != std::trunc(transform.dx())
        || transform.dy() != std::trunc(transform.dy())) {
        QImage copy(part.size(), QImage::Format_RGB32);
        PaintPart(part, copy, QPoint(0, 0));
        painter.drawImage(part.topLeft(), copy);
        return;
    }
    const QPoint first(static_cast<int>(std::floor(part.left() * scale)),
        static_cast<int>(std::floor(part.top() * scale)));
    const QPoint last(static_cast<int>(std::ceil((part.right() + 1) * scale)) - 1,
        static_cast<int>(std::ceil((part.bottom() + 1) * scale)) - 1);
    const QRect map = QRect(QPoint(MapPixelOf(first.x(), scale), MapPixelOf(first.y(), scale)),
                          QPoint(MapPixelOf(last.x(), scale), MapPixelOf(last.y(), scale)))
        & QRect(0, 0, picture.Width(), picture.Height());
    if (map.isEmpty())
        return;
    QImage mapPart(map.size(), QImage::Format_RGB32);
    PaintPart(map, mapPart, QPoint(0, 0));
    const QRect device(first, last);
    QImage devicePart(device.size(), QImage::Format_RGB32);
    const auto rows = [](QImage &image) {
        return PixelRows { reinterpret_cast<uint32_t *>(image.bits()),
            image.bytesPerLine() / ptrdiff_t { sizeof(QRgb) } };
    };
    ExpandToDevice({ rows(mapPart), map.left(), map.top(), map.width(), map.height() }, scale,
        device.left(), device.top(), device.width(), device.height(), rows(devicePart));
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter.drawImage(device.topLeft(), devicePart);
    painter.restore();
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

QPoint TPaintBox::PressedPixel(const QMouseEvent &event) const
{
    // Qt Widgets rounds event.position() to whole logical pixels; the position in the window
    // keeps what the pointer gave. On a screen of scale s, that is a device pixel's corner
    // divided by s: the device pixel is taken back (the tolerance, far below a device pixel,
    // absorbs the division's rounding), and the box's pixel is the one Qt's painter shows
    // there: the one whose area holds the device pixel's centre, the lower one where the
    // centre lies on the border between two.
    constexpr qreal Tolerance = 1.0 / 1024;
    const qreal scale = devicePixelRatioF();
    const QPointF inWindow = event.scenePosition();
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // Device pixels count from the box's corner. One past the box's last pixel (where the
    // box's edge cuts a device pixel) shows that last pixel.
    const auto pixel = [&](qreal position, int size) {
        const int32_t device = WholePixel(position * scale + Tolerance);
        const int32_t shown = MapPixelOf(device, scale);
        return device >= 0 && device < std::ceil(size * scale) ? std::min(shown, size - 1) : shown;
    };
    return QPoint(
        pixel(inWindow.x() - origin.x(), width()), pixel(inWindow.y() - origin.y(), height()));
}

bool TPaintBox::IsOverBox(QPoint position) const
{
    QWidget *parent = parentWidget();
    if (!rect().contains(position) || !parent)
        return false;
    // The topmost sibling under the pixel, as QWidget::childAt() finds it at the pixel's
    // top-left corner; childAt() itself finds nothing in a widget one pixel wide or high
    // since Qt 6.8.
    const QPoint inParent = mapToParent(position);
    if (!parent->rect().contains(inParent))
        return false;
    const QObjectList &siblings = parent->children();
    for (auto sibling = siblings.crbegin(); sibling != siblings.crend(); ++sibling) {
        const auto *widget = qobject_cast<const QWidget *>(*sibling);
        if (!widget || widget->isWindow() || widget->isHidden()
            || widget->testAttribute(Qt::WA_TransparentForMouseEvents)
            || !widget->geometry().contains(inParent))
            continue;
        const QRegion mask = widget->mask();
        if (mask.isEmpty() || mask.contains(inParent - widget->pos()))
            return widget == this;
    }
    return false;
}

bool TPaintBox::Press(QMouseEvent &event)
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
        return false;
    }
    // Qt keeps the mouse for this box after any press until every button is up. Presses that
    // land elsewhere count only while a left press made here is held, as after a left press
    // the box keeps the mouse; the other ones would have gone to whatever lies there.
    const QPoint pixel = PressedPixel(event);
    leftCapture = leftCapture && event.buttons().testFlag(Qt::LeftButton);
    if (!IsOverBox(pixel) && !leftCapture)
        return false;
    if (button == TMouseButton::Left)
        leftCapture = true;
    if (OnMouseDown)
        OnMouseDown(this, button, ShiftStateOf(event), pixel.x(), pixel.y());
    return true;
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
