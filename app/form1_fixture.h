#pragma once

#include "app/form1.h"
#include "render/memory_surface.h"
#include "render/render.h"
#include "testing/program_state.h"

#include <QImage>
#include <QString>

#include <memory>

// For tests: the program's state back at its start values and a new main window, set as Form1
// and shown, as main() does. The caller waits for the window to become active.
inline std::unique_ptr<TForm1> ShowNewForm1()
{
    ResetProgramState();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
    return form;
}

// For tests: where a picture differs from a fresh render of the map of that mode with the
// sources where they are now ("pixel x,y is ..."), or an empty string. RenderMode is kept.
inline QString DifferenceFromRender(const QImage &picture, MapMode mode)
{
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    const MapMode keepMode = RenderMode;
    MemorySurface expected(shown.width(), shown.height());
    RenderFieldMap(mode, expected);
    RenderMode = keepMode;
    for (int y = 0; y < shown.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const Colour c = expected.Pixel(x, y);
            if (line[x] != qRgb(c.r, c.g, c.b))
                return QStringLiteral("pixel %1,%2 is %3, a fresh render gives %4,%5,%6")
                    .arg(x)
                    .arg(y)
                    .arg(line[x], 0, 16)
                    .arg(c.r)
                    .arg(c.g)
                    .arg(c.b);
        }
    }
    return {};
}
