#pragma once

// The program's command line, read before any display is opened: the window (the default),
// --help, --version, or --export of a map to an image file. Qt's own options (-platform,
// -display, -style, ...) are accepted and left in the arguments for QApplication.

#include "render/surface.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// What the command line asks for.
enum class CommandAction {
    ShowWindow,
    PrintHelp,
    PrintVersion,
    Export,
    // The arguments are wrong: print the message and stop with ExitStatus::UsageError.
    UsageError,
};

// The largest width or height of an exported map.
inline constexpr int MaxExportSide = 32767;

// A source slot moved by --source K=X,Y.
struct SourcePlacement
{
    int slot = 0;
    int32_t x = 0;
    int32_t y = 0;
};

struct CommandLine
{
    CommandAction action = CommandAction::ShowWindow;
    // With UsageError: one line naming the argument that is wrong, without the program's name.
    QString error;

    // With Export: the file, as ArgumentText (app/argument_text.h) gives its name.
    QString file;
    // With Export: the map to write.
    MapMode mode = MapMode::NoMap;
    QSize size;
    // In the order given; a later placement of a slot wins.
    QList<SourcePlacement> sources;
};

// Reads the arguments, the program's name first, as main() gets them.
CommandLine ParseCommandLine(const QStringList &arguments);

// The text --help prints: usage, every option of the program, and the exit statuses.
QString HelpText();

// The line --version prints: "fieldmap VERSION".
QString VersionText();

// The image formats an export writes, by file suffix in lower case: lossless ones only.
QStringList ExportSuffixes();
