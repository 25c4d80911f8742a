// The least a Qt program can do to show a map after a click, which click_to_screen measures
// beside the real program: a plain widget, titled "Floor", that paints a picture made
// beforehand when a mouse button is released on it. The left button shows the grey map, the
// right one the threshold map; both are made, for the widget's size, whenever it is resized,
// and a resize shows the background until the next release.
#include "render/render.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

class ImageSurface final : public DrawingSurface
{
public:
    explicit ImageSurface(QImage &image) : image(image) { }

    int32_t Width() override { return image.width(); }
    int32_t Height() override { return image.height(); }
    void SetPixel(int32_t x, int32_t y, Colour colour) override
    {
        if (x >= 0 && x < image.width() && y >= 0 && y < image.height())
            image.setPixel(x, y, qRgb(colour.r, colour.g, colour.b));
    }

private:
    QImage &image;
};

class FloorWidget : public QWidget
{
public:
    FloorWidget()
    {
        setWindowTitle("Floor");
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        for (MapMode mode : { MapMode::Grey, MapMode::Threshold }) {
            QImage &picture = pictures[mode == MapMode::Grey ? 0 : 1];
            picture = QImage(size(), QImage::Format_RGB32);
            ImageSurface surface(picture);
            RenderFieldMap(mode, surface);
        }
        shown = nullptr;
        update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        shown = &pictures[event->button() == Qt::RightButton ? 1 : 0];
        update();
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        if (shown)
            painter.drawImage(event->rect(), *shown, event->rect());
        else
            painter.fillRect(event->rect(), palette().color(QPalette::Window));
    }

private:
    QImage pictures[2];
    const QImage *shown = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FloorWidget widget;
    widget.resize(482, 378);
    widget.show();
    return app.exec();
}
