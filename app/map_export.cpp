#include "app/map_export.h"

#include "app/command_line.h"
#include "field/field.h"
#include "render/render.h"
#include "widgets/column_strip.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cstddef>
#include <cstdio>

namespace {

// A picture as a drawing surface, written as the drawing area's canvas writes its own: a part
// of a column at a time, through a strip of columns that lands them in the picture's rows.
class ImageSurface final : public DrawingSurface
{
public:
    explicit ImageSurface(QImage &image) : width(image.width()), height(image.height())
    {
        strip.Attach(reinterpret_cast<uint32_t *>(image.bits()),
            image.bytesPerLine() / ptrdiff_t { sizeof(uint32_t) }, width, height);
    }

    int32_t Width() const override { return static_cast<int32_t>(width); }
    int32_t Height() const override { return static_cast<int32_t>(height); }

    void SetPixel(int32_t x, int32_t y, Color color) override
    {
        if (static_cast<size_t>(x) < static_cast<size_t>(width)
            && static_cast<size_t>(y) < static_cast<size_t>(height))
            strip.Set(x, y, PackedColor(color));
    }

    // The render's parts of columns always lie inside the picture: it asks for its size.
    void SetColumn(int32_t x, int32_t y0, int32_t count, const uint32_t *pixels)
    {
        strip.SetColumn(x, y0, count, pixels);
    }
    uint32_t *ColumnSpace(int32_t x, int32_t y0, int32_t) { return strip.Space(x, y0); }

    void Flush() { strip.Flush(); }

private:
    ColumnStrip strip;
    ptrdiff_t width = 0;
    ptrdiff_t height = 0;
};

} // namespace

QImage RenderMapImage(int32_t mode, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    ImageSurface surface(image);
    RenderFieldMap(mode, surface);
    surface.Flush();
    return image;
}

bool SaveMapImage(const QImage &image, const QString &file, QString &error)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    QImageWriter writer(&out, QFileInfo(file).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        error = writer.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

int ExportMap(const CommandLine &line)
{
    for (const SourcePlacement &source : line.sources) {
        SourceX[source.slot] = source.x;
        SourceY[source.slot] = source.y;
    }
    const QImage image = RenderMapImage(line.mode, line.size);
    if (image.isNull()) {
        std::fprintf(stderr, "fieldmap: --size %dx%d: the map is too large to hold in memory\n",
            line.size.width(), line.size.height());
        return UsageErrorStatus;
    }
    QString error;
    if (!SaveMapImage(image, line.file, error)) {
        std::fprintf(
            stderr, "fieldmap: cannot write %s: %s\n", qPrintable(line.file), qPrintable(error));
        return 1;
    }
    return 0;
}
