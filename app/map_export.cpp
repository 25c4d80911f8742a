#include "app/map_export.h"

#include "app/argument_text.h"
#include "app/command_line.h"
#include "app/replace_file.h"
#include "field/field.h"
#include "raster/level_picture.h"
#include "render/render.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>

#include <cstddef>
#include <cstdio>
#include <new>

QImage RenderMapImage(MapMode mode, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // The picture is drawn as the drawing area's is, as levels, and painted into the image.
    LevelPicture picture;
    try {
        picture.Reset(size.width(), size.height(), PackedColour(White));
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
    // Only the built-in writers are wanted: without library paths Qt does not look through its
    // image format plugins for one.
    QCoreApplication::setLibraryPaths({});
    // Encoded in memory first, so that every write to the disk is the program's own and checked.
    QByteArray encoded;
    try {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QFileInfo(file).suffix().toLower().toLatin1());
        if (!writer.write(image)) {
            error = writer.errorString();
            return false;
        }
    } catch (const std::bad_alloc &) {
        // The buffer grows as the writer fills it, and throws when it cannot.
        error = QStringLiteral("there is not enough memory to encode the map");
        return false;
    }
    return ReplaceFile(ArgumentBytes(file), encoded, error);
}

ExitStatus ExportMap(const CommandLine &line)
{
    for (const SourcePlacement &source : line.sources) {
        SourceX[source.slot] = source.x;
        SourceY[source.slot] = source.y;
    }
    const QImage image = RenderMapImage(line.mode, line.size);
    if (image.isNull()) {
        std::fprintf(stderr, "fieldmap: --size %dx%d: the map is too large to hold in memory\n",
            line.size.width(), line.size.height());
        return ExitStatus::Failure;
    }
    QString error;
    if (!SaveMapImage(image, line.file, error)) {
        std::fprintf(stderr, "fieldmap: cannot write %s: %s\n",
            Printable(line.file).toUtf8().constData(), Printable(error).toUtf8().constData());
        return ExitStatus::Failure;
    }
    return ExitStatus::Success;
}
