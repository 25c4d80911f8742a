/*
 * Turns the argument list into a CommandLine, and holds the help and version texts.
 * ParseCommandLine registers the program's options and Qt's with one parser, then decides in a
 * fixed order: parse errors, stray arguments, help, version, and last the export with its file,
 * map, size and sources. The first problem found ends the reading through UsageError, so one
 * message comes back even when several arguments are wrong. Nothing is printed here; the result
 * only says what was asked for.
 */
#include "app/command_line.h"

#include "app/client_size.h"
#include "field/field.h"
#include "render/render.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace {

// Qt's own options, which QApplication takes out of the arguments later: accepted here (with
// one dash or two) so that they still work, and left out of the help.
struct QtOption
{
    const char *name;
    // Makes the parser take the next argument as the value: in -platform offscreen, the word
    // offscreen would otherwise be refused as an unexpected argument.
    bool takesValue;
};

// Names without dashes, as QCommandLineOption wants them. An option of Qt's that is not in this
// table is refused as unknown, so a new one has to be added here to work.
constexpr QtOption QtOptions[] = {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qwindowgeometry", true },
    { "qwindowicon", true },
    { "qwindowtitle", true },
    { "session", true },
    { "display", true },
    { "geometry", true },
    { "title", true },
    { "name", true },
    { "icon", true },
    { "visual", true },
    { "style", true },
    { "stylesheet", true },
    { "qmljsdebugger", true },
    { "reverse", false },
    { "widgetcount", false },
    { "nograb", false },
    { "dograb", false },
    { "testability", false },
};

const QString ExportOption = QStringLiteral("export");
const QString MapOption = QStringLiteral("map");
const QString SizeOption = QStringLiteral("size");
const QString SourceOption = QStringLiteral("source");

CommandLine UsageError(const QString &error)
{
    CommandLine line;
    line.action = CommandAction::UsageError;
    line.error = error;
    return line;
}

// A whole number in [low, high], written in decimal with an optional sign; nothing else.
bool ParseWhole(const QString &text, int64_t low, int64_t high, int64_t &value)
{
    // The pattern comes first because toLongLong alone also takes blanks around the number. It
    // lets 19 digits through, which can still exceed 64 bits: nineteen nines match, but toLongLong
    // then clears ok.
    static const QRegularExpression Whole(QStringLiteral("^[+-]?[0-9]{1,19}$"));
    if (!Whole.match(text).hasMatch())
        return false;
    bool ok = false;
    // Written before the range is checked, so a caller may use value only when the result is true.
    value = text.toLongLong(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

QStringList ExportSuffixes()
{
    // Lower case without the dot, since ParseCommandLine compares them with a lowered suffix:
    // MAP.PPM passes as ppm. HelpText names the formats in its own words, so a new one has to be
    // added there too.
    return { QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("ppm") };
}

CommandLine ParseCommandLine(const QStringList &arguments)
{
    // The program's name alone, as a desktop starts it: the window, without setting up a parser
    // on the way to it.
    if (arguments.size() <= 1)
        return CommandLine {};
    QCommandLineParser parser;
    // -export and --export alike, as Qt's own options take one dash or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    const QCommandLineOption version(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    parser.addOption(help);
    parser.addOption(version);
    // The value name is what makes an option require a value, so --export with nothing after it
    // fails in parse().
    for (const QString &name : { ExportOption, MapOption, SizeOption, SourceOption })
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QtOption &option : QtOptions) {
        QCommandLineOption qtOption(QString::fromLatin1(option.name));
        if (option.takesValue)
            qtOption.setValueName(QStringLiteral("value"));
        parser.addOption(qtOption);
    }

    if (!parser.parse(arguments)) {
        // Qt's sentence, without its full stop: the message goes on after it.
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return UsageError(error);
    }
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(QStringLiteral("unexpected argument '%1'")
                              .arg(parser.positionalArguments().constFirst()));
    }

    CommandLine line;
    // Help comes before version and before the export is checked, so --export map.gif --help still
    // prints the help. Parse errors and stray arguments have already been refused by now.
    if (parser.isSet(help)) {
        line.action = CommandAction::PrintHelp;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandAction::PrintVersion;
        return line;
    }
    if (!parser.isSet(ExportOption)) {
        for (const QString &name : { MapOption, SizeOption, SourceOption }) {
            if (parser.isSet(name))
                return UsageError(QStringLiteral("--%1 goes with --export FILE").arg(name));
        }
        return line;
    }

    line.action = CommandAction::Export;
    // The last of a repeated option wins, as for --map and --size below. The list has an entry
    // here, since the option is set and parse() refuses one without a value.
    line.file = parser.values(ExportOption).constLast();
    if (line.file.isEmpty())
        return UsageError(QStringLiteral("--export: the file name is empty"));
    // The suffix as SaveMapImage reads it: after the last dot of the file's own name.
    const QString suffix = QFileInfo(line.file).suffix().toLower();
    if (!ExportSuffixes().contains(suffix)) {
        // This list only chooses the wording: map.jpg is called lossy and map.gif not known, but
        // both are refused.
        static const QStringList Lossy = { QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("webp"), QStringLiteral("avif"), QStringLiteral("heic"),
            QStringLiteral("jxl") };
        const QString problem = suffix.isEmpty() ? QStringLiteral("the name has no suffix")
            : Lossy.contains(suffix) ? QStringLiteral("'.%1' is a lossy format").arg(suffix)
                                     : QStringLiteral("'.%1' is not a known format").arg(suffix);
        // All three texts go in with one arg() call, so a %2 inside the file name is not taken for
        // a placeholder.
        return UsageError(QStringLiteral("--export %1: %2; give a file ending in .%3")
                              .arg(line.file, problem, ExportSuffixes().join(", .")));
    }

    const QString map =
        parser.isSet(MapOption) ? parser.values(MapOption).constLast() : QStringLiteral("grey");
    if (map == QLatin1String("grey")) {
        line.mode = MapMode::Grey;
    } else if (map == QLatin1String("threshold")) {
        line.mode = MapMode::Threshold;
    } else {
        return UsageError(QStringLiteral("--map %1: the map is 'grey' or 'threshold'").arg(map));
    }

    line.size = ClientSize;
    if (parser.isSet(SizeOption)) {
        const QString size = parser.values(SizeOption).constLast();
        const QStringList sides = size.split(QLatin1Char('x'));
        int64_t width = 0;
        int64_t height = 0;
        // The count is tested first, so that sides[0] and sides[1] exist when read. 640x480 gives
        // two sides, 640 gives one, and 0x10 gives a width of 0, below the lowest of 1.
        if (sides.size() != 2 || !ParseWhole(sides[0], 1, MaxExportSide, width)
            || !ParseWhole(sides[1], 1, MaxExportSide, height)) {
            return UsageError(QStringLiteral("--size %1: give WIDTHxHEIGHT, each a whole number "
                                             "from 1 to %2")
                                  .arg(size)
                                  .arg(MaxExportSide));
        }
        line.size = QSize(static_cast<int>(width), static_cast<int>(height));
    }

    // The bounds of int32_t held in 64 bits, so that 2147483648 is read whole and found too large
    // before the value is narrowed.
    constexpr int64_t Lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t Highest = std::numeric_limits<int32_t>::max();
    for (const QString &source : parser.values(SourceOption)) {
        // Splits loosely and leaves the numbers to ParseWhole, so that the message can quote the
        // wrong piece: "1=2," matches with an empty Y, and "1=2,3,4" with a Y of "3,4". A value
        // without the equals sign or the comma is refused whole.
        static const QRegularExpression Placement(QStringLiteral("^([^=]*)=([^,]*),(.*)$"));
        const QRegularExpressionMatch match = Placement.match(source);
        if (!match.hasMatch())
            return UsageError(QStringLiteral("--source %1: give K=X,Y").arg(source));
        int64_t slot = 0;
        int64_t x = 0;
        int64_t y = 0;
        if (!ParseWhole(match.captured(1), 1, SourceSlots, slot)) {
            return UsageError(QStringLiteral("--source %1: the slot '%2' is not one of 1 to %3")
                                  .arg(source, match.captured(1))
                                  .arg(SourceSlots));
        }
        // X is checked before Y. The pairs in the list are copies, so each carries a pointer
        // through which the number reaches x or y.
        for (const auto &[text, value] :
            { std::pair { match.captured(2), &x }, std::pair { match.captured(3), &y } }) {
            if (!ParseWhole(text, Lowest, Highest, *value)) {
                return UsageError(QStringLiteral("--source %1: the coordinate '%2' is not a "
                                                 "whole number from %3 to %4")
                                      .arg(source, text)
                                      .arg(Lowest)
                                      .arg(Highest));
            }
        }
        line.sources.append(
            { static_cast<int>(slot), static_cast<int32_t>(x), static_cast<int32_t>(y) });
    }
    return line;
}

QString HelpText()
{
    // The default size is filled in from ClientSize, but 32767 and 5 are typed out: a change of
    // MaxExportSide or SourceSlots needs this text changed too.
    return QStringLiteral(
        "Usage: fieldmap [OPTION]...\n" FIELDMAP_DESCRIPTION ".\n"
        "Without options, opens the window; with --export, writes a map to an image file\n"
        "without opening any window.\n"
        "\n"
        "Options:\n"
        "  -h, --help               print this help and exit\n"
        "  -v, --version            print the version and exit\n"
        "      --export FILE        write the map to FILE and exit; the suffix of FILE\n"
        "                           chooses the format: .png, .bmp or .ppm. FILE is\n"
        "                           replaced whole or not at all; a symbolic link, a\n"
        "                           folder or a device there is refused\n"
        "      --map grey|threshold the map to write (default grey)\n"
        "      --size WIDTHxHEIGHT  the size of the map in pixels, each from 1 to 32767\n"
        "                           (default %1x%2, the window's drawing area at start)\n"
        "      --source K=X,Y       put source slot K (1 to 5) at pixel X, Y, counted from\n"
        "                           the map's top-left corner; give it once for each slot\n"
        "                           to move (the others stay where they start)\n"
        "\n"
        "Qt's own options, such as -platform NAME or -display DISPLAY, choose where the\n"
        "window opens.\n"
        "\n"
        "Exit status: 0 on success; 1 if no display can be opened, QT_SCALE_FACTOR\n"
        "leaves no usable window, or the map cannot be held in memory or written; 2 if\n"
        "the command line is wrong.\n")
        .arg(ClientSize.width())
        .arg(ClientSize.height());
}

QString VersionText()
{
    return QStringLiteral("fieldmap " FIELDMAP_VERSION "\n");
}
