/*
 * Checks what ParseCommandLine returns for argument lists built by Arguments. Two tables run one
 * parameterised test each: the first pairs arguments with the action they ask for, the second
 * pairs wrong arguments with the text the message must quote. Two plain tests between them pin the
 * values an export carries, first its defaults and then the limits of its size and coordinates.
 */
#include "app/command_line.h"

#include "render/render.h"

#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

QStringList Arguments(const std::vector<const char *> &given)
{
    // The program's name comes first, as in main(): the parser skips the first entry, so without
    // it the first option under test would be lost.
    QStringList arguments { QStringLiteral("fieldmap") };
    for (const char *argument : given)
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

struct ActionCase : NamedCase<ActionCase>
{
    // Pointers to string literals, which outlive the cases. In each case's braces the string
    // before them goes to the NamedCase base.
    std::vector<const char *> arguments;
    CommandAction action;
};

class Actions : public ::testing::TestWithParam<ActionCase>
{
};

// Qt's own options, with one dash or two and with their values, leave the window to open.
TEST_P(Actions, AreRead)
{
    const ActionCase &c = GetParam();
    const CommandLine line = ParseCommandLine(Arguments(c.arguments));
    // The message is shown on a failure, as it tells which argument was refused.
    EXPECT_EQ(line.action, c.action) << line.error.toStdString();
}

// Values such as offscreen, :1 and fusion would be refused as unexpected arguments if QtOptions
// did not mark their options as taking one. HelpBesideOtherOptions shows that help wins over an
// export.
INSTANTIATE_TEST_SUITE_P(CommandLine, Actions,
    ::testing::Values(ActionCase { "None", {}, CommandAction::ShowWindow },
        ActionCase { "QtPlatform", { "-platform", "offscreen" }, CommandAction::ShowWindow },
        ActionCase { "QtPlatformTwoDashes", { "--platform=xcb" }, CommandAction::ShowWindow },
        ActionCase { "QtDisplayAndFlags", { "-display", ":1", "-reverse", "-style", "fusion" },
            CommandAction::ShowWindow },
        ActionCase { "Help", { "--help" }, CommandAction::PrintHelp },
        ActionCase { "ShortHelp", { "-h" }, CommandAction::PrintHelp },
        ActionCase {
            "HelpBesideOtherOptions", { "--export", "a.png", "--help" }, CommandAction::PrintHelp },
        ActionCase { "Version", { "--version" }, CommandAction::PrintVersion },
        ActionCase { "ShortVersion", { "-v" }, CommandAction::PrintVersion },
        ActionCase { "Export", { "--export", "map.png" }, CommandAction::Export },
        ActionCase { "ExportWithQtOption", { "-platform", "xcb", "--export=map.png" },
            CommandAction::Export }),
    CaseName());

TEST(ExportCommandLine, DefaultsToTheGreyMapOfTheStartArea)
{
    const CommandLine line = ParseCommandLine(Arguments({ "--export", "out/map.png" }));
    // Stops the test here, since after a usage error the fields below would hold only their
    // defaults.
    ASSERT_EQ(line.action, CommandAction::Export) << line.error.toStdString();
    EXPECT_EQ(line.file, QStringLiteral("out/map.png"));
    EXPECT_EQ(line.mode, MapMode::Grey);
    // Written as numbers, not as ClientSize, so that a change of the designed window size shows up
    // here as a changed default.
    EXPECT_EQ(line.size, QSize(482, 378));
    EXPECT_TRUE(line.sources.isEmpty());
}

TEST(ExportCommandLine, TakesMapSizeAndSourcesToTheirLimits)
{
    // A width at the top of its range and a height at the bottom, both bounds of a 32-bit
    // coordinate, signs before zero, and slot 1 given twice.
    const CommandLine line = ParseCommandLine(
        Arguments({ "--export", "MAP.PPM", "--map", "threshold", "--size", "32767x1", "--source",
            "1=-2147483648,2147483647", "--source", "5=+0,-0", "--source", "1=3,4" }));
    ASSERT_EQ(line.action, CommandAction::Export) << line.error.toStdString();
    EXPECT_EQ(line.file, QStringLiteral("MAP.PPM"));
    EXPECT_EQ(line.mode, MapMode::Threshold);
    EXPECT_EQ(line.size, QSize(32767, 1));
    // Stops on a wrong count, as the lines below index three entries.
    ASSERT_EQ(line.sources.size(), 3);
    EXPECT_EQ(line.sources[0].slot, 1);
    EXPECT_EQ(line.sources[0].x, INT32_MIN);
    EXPECT_EQ(line.sources[0].y, INT32_MAX);
    EXPECT_EQ(line.sources[1].slot, 5);
    EXPECT_EQ(line.sources[1].x, 0);
    EXPECT_EQ(line.sources[1].y, 0);
    // The last placement of a slot is applied last.
    EXPECT_EQ(line.sources[2].slot, 1);
    EXPECT_EQ(line.sources[2].x, 3);
    EXPECT_EQ(line.sources[2].y, 4);
}

struct ErrorCase : NamedCase<ErrorCase>
{
    std::vector<const char *> arguments;
    // What the one-line message must quote: the argument that is wrong.
    const char *names;
};

class UsageErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(UsageErrors, NameTheArgumentInOneLine)
{
    const ErrorCase &c = GetParam();
    const CommandLine line = ParseCommandLine(Arguments(c.arguments));
    ASSERT_EQ(line.action, CommandAction::UsageError);
    // Only the quoted argument is looked for, so the rest of the sentence can be reworded without
    // touching the table.
    EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.names))) << line.error.toStdString();
    EXPECT_FALSE(line.error.contains(QLatin1Char('\n'))) << line.error.toStdString();
}

// Several cases stand one step outside a limit: 32768 for a side, slots 0 and 6, 2147483648 for X
// and -2147483649 for Y. HugeSize has more digits than ParseWhole's pattern takes.
// CoordinateMissing still matches the K=X,Y pattern, with an empty Y, so the message quotes '';
// PlacementWithoutComma does not match, and its whole value is quoted.
INSTANTIATE_TEST_SUITE_P(CommandLine, UsageErrors,
    ::testing::Values(ErrorCase { "UnknownOption", { "--frobnicate" }, "frobnicate" },
        ErrorCase { "UnknownShortOption", { "-x" }, "'x'" },
        ErrorCase { "Positional", { "map.png" }, "map.png" },
        ErrorCase { "MissingValue", { "--export" }, "export" },
        ErrorCase { "MapWithoutExport", { "--map", "grey" }, "--map" },
        ErrorCase { "SourceWithoutExport", { "--source", "1=2,3" }, "--source" },
        ErrorCase { "EmptyFileName", { "--export", "" }, "--export" },
        ErrorCase { "NoSuffix", { "--export", "map" }, "map" },
        ErrorCase { "LossySuffix", { "--export", "map.jpg" }, "lossy" },
        ErrorCase { "UnknownSuffix", { "--export", "map.gif" }, ".gif" },
        ErrorCase { "UnknownMap", { "--export", "a.png", "--map", "red" }, "red" },
        ErrorCase { "ZeroWidth", { "--export", "a.png", "--size", "0x10" }, "0x10" },
        ErrorCase { "ZeroHeight", { "--export", "a.png", "--size", "10x0" }, "10x0" },
        ErrorCase { "NegativeSize", { "--export", "a.png", "--size", "-5x10" }, "-5x10" },
        ErrorCase { "SizeAbove32767", { "--export", "a.png", "--size", "32768x10" }, "32768x10" },
        ErrorCase { "HugeSize", { "--export", "a.png", "--size", "99999999999999999999x1" },
            "99999999999999999999x1" },
        ErrorCase { "SizeWithoutHeight", { "--export", "a.png", "--size", "640" }, "640" },
        ErrorCase { "SizeNotNumbers", { "--export", "a.png", "--size", "wxh" }, "wxh" },
        ErrorCase { "SlotZero", { "--export", "a.png", "--source", "0=1,2" }, "'0'" },
        ErrorCase { "SlotSix", { "--export", "a.png", "--source", "6=1,2" }, "'6'" },
        ErrorCase { "SlotNotANumber", { "--export", "a.png", "--source", "a=1,2" }, "'a'" },
        ErrorCase {
            "XAbove32Bits", { "--export", "a.png", "--source", "1=2147483648,2" }, "'2147483648'" },
        ErrorCase { "YBelow32Bits", { "--export", "a.png", "--source", "1=2,-2147483649" },
            "'-2147483649'" },
        ErrorCase {
            "CoordinateNotANumber", { "--export", "a.png", "--source", "1=1.5,2" }, "'1.5'" },
        ErrorCase { "CoordinateMissing", { "--export", "a.png", "--source", "1=2," }, "''" },
        ErrorCase { "PlacementWithoutComma", { "--export", "a.png", "--source", "1=2" }, "1=2" }),
    CaseName());

} // namespace
