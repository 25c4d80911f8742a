#include "widgets/form.h"
#include "widgets/paint_box.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <memory>
#include <optional>

// The drawing area on a screen of the scale the test runs at (QT_SCALE_FACTOR): what the screen
// shows on each device pixel, read back from the window's backing store.

namespace {

// A map pixel of the block of distinct colours the press test draws.
constexpr QRect Block(20, 30, 8, 8);

QRgb BlockColour(int x, int y)
{
    return qRgb(x * 8, y * 4, 0x5a);
}

// A colour of its own for each map pixel of a map up to 512 pixels wide and 256 high, none of
// them the form's background, and the map pixel that a colour stands for.
QRgb MapColour(int x, int y)
{
    return qRgb(x & 0xff, y, 0x40 + (x >> 8));
}

std::optional<QPoint> MapPixelOf(QRgb colour)
{
    const QPoint pixel((qBlue(colour) - 0x40) * 256 + qRed(colour), qGreen(colour));
    if (pixel.x() < 0 || pixel.x() >= 512 || MapColour(pixel.x(), pixel.y()) != colour)
        return std::nullopt;
    return pixel;
}

// Sets pixel (x, y) of the canvas to the colour.
void SetColour(TCanvas &canvas, int x, int y, QRgb colour)
{
    canvas.SetPixel(x, y,
        { static_cast<uint8_t>(qRed(colour)), static_cast<uint8_t>(qGreen(colour)),
            static_cast<uint8_t>(qBlue(colour)) });
}

// What a failed press says: the pixel shown where it was made, and the pixel it pressed.
QString PressedBeside(const QString &where, QPoint shown, QPoint pressed)
{
    return QStringLiteral("%1 shows %2,%3 and pressed %4,%5")
        .arg(where)
        .arg(shown.x())
        .arg(shown.y())
        .arg(pressed.x())
        .arg(pressed.y());
}

} // namespace

class ScaledTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void PressesLandOnThePixelShown();
    void EdgePressesLandOnThePixelShown_data();
    void EdgePressesLandOnThePixelShown();
    void RepaintsCoverEveryDevicePixelFlushed();

private:
    // The window as the screen shows it, a pixel for each device pixel.
    QImage Shown() const
    {
        return form->screen()
            ->grabWindow(form->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Presses and releases the left button on a device pixel of the window, as the platform
    // gives it: at the device pixel's corner divided by the scale, in logical coordinates.
    void PressDevicePixel(QPoint device)
    {
        QWindow *window = form->windowHandle();
        const QPointF local = QPointF(device) / form->devicePixelRatio();
        const QPointF global = local + QPointF(window->position());
        qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
            QEvent::MouseButtonPress, Qt::NoModifier, 0);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
            QEvent::MouseButtonRelease, Qt::NoModifier, 0);
    }

    std::unique_ptr<TForm> form;
    TPaintBox *box = nullptr;
    std::optional<QPoint> pressed;
};

void ScaledTest::init()
{
    form = std::make_unique<TForm>();
    form->resize(300, 200);
    box = new TPaintBox(form.get());
    box->SetAlign(Align::Client);
    box->OnMouseDown = [this](QObject *, TMouseButton, TShiftState, int32_t x, int32_t y) {
        pressed = QPoint(x, y);
    };
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void ScaledTest::cleanup()
{
    form.reset();
    pressed.reset();
}

// Every device pixel of a block of map pixels, pressed, gives the map pixel that the screen
// shows there: at a fractional scale a device pixel can straddle two map pixels, and it counts
// for the one whose colour it shows.
void ScaledTest::PressesLandOnThePixelShown()
{
    TCanvas &canvas = box->Canvas();
    for (int y = Block.top(); y <= Block.bottom(); ++y) {
        for (int x = Block.left(); x <= Block.right(); ++x) {
            SetColour(canvas, x, y, BlockColour(x, y));
        }
    }
    QTRY_COMPARE(Shown().pixel(QPointF(Block.center() * form->devicePixelRatio()).toPoint()),
        BlockColour(Block.center().x(), Block.center().y()));
    const QImage shown = Shown();
    const qreal scale = form->devicePixelRatio();
    // The block's inner map pixels, whose device pixels all show a colour of the block.
    const QRect inner = Block.adjusted(1, 1, -1, -1);
    int pressedPixels = 0;
    for (int dy = std::ceil(inner.top() * scale); dy < (inner.bottom() + 1) * scale; ++dy) {
        for (int dx = std::ceil(inner.left() * scale); dx < (inner.right() + 1) * scale; ++dx) {
            std::optional<QPoint> expected;
            for (int y = Block.top(); y <= Block.bottom(); ++y)
                for (int x = Block.left(); x <= Block.right(); ++x)
                    if (shown.pixel(dx, dy) == BlockColour(x, y))
                        expected = QPoint(x, y);
            const QString where = QStringLiteral("device pixel %1,%2").arg(dx).arg(dy);
            QVERIFY2(expected, qPrintable(where + " shows no pixel of the block"));
            pressed.reset();
            PressDevicePixel(QPoint(dx, dy));
            QVERIFY2(pressed, qPrintable(where + " pressed nothing"));
            QVERIFY2(*pressed == *expected, qPrintable(PressedBeside(where, *expected, *pressed)));
            ++pressedPixels;
        }
    }
    QVERIFY(pressedPixels >= inner.width() * inner.height());
}

void ScaledTest::EdgePressesLandOnThePixelShown_data()
{
    QTest::addColumn<QSize>("size");
    // At the fractional scales, 64 and 48 give whole device pixels at the window's far edges,
    // 63 and 47 device pixels cut by them.
    QTest::newRow("64x48") << QSize(64, 48);
    QTest::newRow("63x47") << QSize(63, 47);
    QTest::newRow("one pixel wide") << QSize(1, 47);
    QTest::newRow("one pixel high") << QSize(63, 1);
    QTest::newRow("one pixel") << QSize(1, 1);
}

// Every device pixel of the window's first and last columns and rows, pressed through Qt's
// delivery of the platform's press, gives the map pixel that the painter shows there, also in a
// window one pixel wide or high.
void ScaledTest::EdgePressesLandOnThePixelShown()
{
    QFETCH(QSize, size);
    form->resize(size);
    QTRY_COMPARE(box->size(), size);
    TCanvas &canvas = box->Canvas();
    QCOMPARE(QSize(canvas.Width(), canvas.Height()), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            SetColour(canvas, x, y, MapColour(x, y));
        }
    }
    // What the painter shows on each device pixel of the area. The offscreen platform's screen
    // grab covers only as many device pixels as the window has logical ones, which cuts off
    // the far edges at a scale above 1.
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), size * form->devicePixelRatio());
    QList<QPoint> edge;
    for (int dx = 0; dx < shown.width(); ++dx)
        edge << QPoint(dx, 0) << QPoint(dx, shown.height() - 1);
    for (int dy = 0; dy < shown.height(); ++dy)
        edge << QPoint(0, dy) << QPoint(shown.width() - 1, dy);
    for (const QPoint device : std::as_const(edge)) {
        const QString where = QStringLiteral("device pixel %1,%2").arg(device.x()).arg(device.y());
        const std::optional<QPoint> expected = MapPixelOf(shown.pixel(device));
        QVERIFY2(expected, qPrintable(where + " shows no map pixel"));
        pressed.reset();
        PressDevicePixel(device);
        QVERIFY2(pressed, qPrintable(where + " pressed nothing"));
        QVERIFY2(*pressed == *expected, qPrintable(PressedBeside(where, *expected, *pressed)));
    }
}

// A child widget over the drawing area, taken away again, leaves nothing of its colour on the
// screen: the repaint covers every device pixel that the flush of the exposed part covers,
// also where its edges cut through device pixels.
void ScaledTest::RepaintsCoverEveryDevicePixelFlushed()
{
    const QRgb childColour = qRgb(255, 0, 255);
    auto child = std::make_unique<QWidget>(form.get());
    child->setGeometry(33, 21, 41, 17);
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(childColour));
    child->setPalette(palette);
    child->show();
    QTRY_COMPARE(
        Shown().pixel(QPointF(QPointF(50, 30) * form->devicePixelRatio()).toPoint()), childColour);
    child.reset();
    const auto childColourLeft = [&] {
        const QImage shown = Shown();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == childColour)
                    return QStringLiteral("device pixel %1,%2").arg(x).arg(y);
        return QString();
    };
    QTRY_COMPARE(childColourLeft(), QString());
}

QTEST_MAIN(ScaledTest)
#include "scaled_test.moc"
