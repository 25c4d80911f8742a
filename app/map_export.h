#pragma once

// Maps written to image files: the picture the drawing area shows after Button1 or Button2,
// rendered without a window, and saved so that no half-written file is ever left.

#include "app/exit_status.h"
#include "render/surface.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

struct CommandLine;

// The map of the given mode over an area of that size, with the sources where they are now,
// exactly as the drawing area of that size shows it after a render, markers included. Sets
// RenderMode like any render. Null if the picture cannot be allocated.
// Requires: size is not empty.
QImage RenderMapImage(MapMode mode, QSize size);

// Writes the image to file (a name as ArgumentText gives it) in the lossless format its suffix
// names (png, bmp or ppm), whole or not at all (ReplaceFile). On failure leaves no file behind
// (nor changes one that was there), says why in error and returns false.
bool SaveMapImage(const QImage &image, const QString &file, QString &error);

// Carries out --export: moves the sources the command line places, renders its map and saves
// it. Success once the file is written; Failure if the map is too large to hold in memory or
// the file cannot be written, saying why on stderr.
ExitStatus ExportMap(const CommandLine &line);
