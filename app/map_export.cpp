#include "app/map_export.h"

#include "app/command_line.h"
#include "field/field.h"
#include "raster/level_picture.h"
#include "render/render.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cstddef>
#include <cstdio>
#include <new>

QImage RenderMapImage(int32_t mode, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // The picture is drawn as the drawing area's is, as levels, and painted into the image.
    LevelPicture picture;
    try {
        picture.Reset(size.width(), size.height(), PackedColor(White));
    } catch (const std::bad_alloc &) {
        return QImage();
    }
    RenderFieldMap(mode, picture);
    picture.Paint(0, 0, size.width(), size.height(), reinterpret_cast<uint32_t *>(image.bits()),
        image.bytesPerLine() / ptrdiff_t { sizeof(uint32_t) });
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
