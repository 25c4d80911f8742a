/*
 * Drives the page as its script would, with key names, presses and button clicks, and compares the
 * resulting bytes with maps rendered separately. The fixture resets the program-wide source
 * positions, chosen slot and map mode around each test, and its helpers turn the page's pixels, a
 * fresh rendering and a cleared area into byte lists that can be compared directly. Under
 * Emscripten, a further test has the JavaScript engine parse the layout and checks the values
 * against the constants they were built from.
 */
#include "web/page.h"

#include "field/field.h"
#include "render/memory_surface.h"
#include "render/render.h"
#include "rules/rules.h"
#include "testing/named_case.h"
#include "testing/program_state.h"

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The test's name is kept apart from the code under test because the code can be empty, as in the
// Empty case.
struct CodeCase : NamedCase<CodeCase>
{
    const char *code;
    uint16_t key;
};

class KeyCodes : public testing::TestWithParam<CodeCase>
{
};

TEST_P(KeyCodes, NamePhysicalKeys)
{
    EXPECT_EQ(VirtualKeyOfCode(GetParam().code), GetParam().key);
}

// The keypad's digits get codes of their own, 96 for 0 and 99 for 3, not those of the number row.
// Names with no entry give 0, among them letters and function keys, and so do near misses: a
// prefix without its digit, with a letter in its place, or with two digits.
INSTANTIATE_TEST_SUITE_P(Codes, KeyCodes,
    testing::Values(CodeCase { "Digit1", "Digit1", 49 }, CodeCase { "Digit9", "Digit9", 57 },
        CodeCase { "Digit0", "Digit0", 48 }, CodeCase { "Numpad3", "Numpad3", 99 },
        CodeCase { "Numpad0", "Numpad0", 96 }, CodeCase { "KeyA", "KeyA", 0 },
        CodeCase { "KeyZ", "KeyZ", 0 }, CodeCase { "Tab", "Tab", 9 },
        CodeCase { "Enter", "Enter", 13 }, CodeCase { "NumpadEnter", "NumpadEnter", 13 },
        CodeCase { "Space", "Space", 32 }, CodeCase { "ShiftRight", "ShiftRight", 16 },
        CodeCase { "ArrowLeft", "ArrowLeft", 37 }, CodeCase { "ArrowDown", "ArrowDown", 40 },
        CodeCase { "F1", "F1", 0 }, CodeCase { "F24", "F24", 0 }, CodeCase { "F25", "F25", 0 },
        CodeCase { "Fn", "Fn", 0 }, CodeCase { "Empty", "", 0 },
        CodeCase { "DigitAlone", "Digit", 0 }, CodeCase { "DigitA", "DigitA", 0 },
        CodeCase { "Digit10", "Digit10", 0 }, CodeCase { "Keya", "Keya", 0 },
        CodeCase { "IntlBackslash", "IntlBackslash", 0 }),
    CaseName());

class PageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The variables are reset before the page is sized. The resets do not touch the page
        // itself; its rules object and picture are new for each test.
        ResetProgramState();
        page.Resize(482, 378);
    }
    void TearDown() override { SetUp(); }

    // The page's pixels as bytes, and those of a map rendered on a plain surface of its size.
    std::vector<uint8_t> Shown()
    {
        // Reading the words as bytes checks their order in memory, which is what a canvas uses,
        // whatever the machine's byte order.
        const auto *bytes = reinterpret_cast<const uint8_t *>(page.Pixels());
        // Four bytes a pixel, copied out, so the result outlives later calls that repaint or
        // resize the page's array.
        return { bytes, bytes + 4 * static_cast<size_t>(page.Width()) * page.Height() };
    }
    // Uses the source positions as they are at the time of the call, so it has to run after the
    // press whose result it is compared with.
    std::vector<uint8_t> Rendered(MapMode mode)
    {
        MemorySurface surface(page.Width(), page.Height());
        RenderFieldMap(mode, surface);
        std::vector<uint8_t> bytes;
        // The surface's colours have no fourth byte here, so the 255 that the page's pixels carry
        // is added.
        for (const Colour &c : surface.Pixels())
            bytes.insert(bytes.end(), { c.r, c.g, c.b, 255 });
        return bytes;
    }
    std::vector<uint8_t> Cleared()
    {
        std::vector<uint8_t> bytes;
        // Shifting by 16, 8 and 0 and keeping the low byte takes red, green and blue out of the
        // packed background, in the order the canvas wants.
        for (int32_t i = 0; i < page.Width() * page.Height(); ++i)
            bytes.insert(bytes.end(),
                { static_cast<uint8_t>(Page::Background >> 16),
                    static_cast<uint8_t>(Page::Background >> 8),
                    static_cast<uint8_t>(Page::Background), 255 });
        return bytes;
    }

    Page page;
};

TEST_F(PageTest, StartsClearedWithTheWindowsCaption)
{
    // The area shows the background before any map has been drawn, so the first read of the pixels
    // must already paint.
    EXPECT_EQ(Shown(), Cleared());
    EXPECT_EQ(page.Caption(), "Form1");
    EXPECT_EQ(page.Description().substr(0, 40), "No map drawn yet, 482 by 378 pixels, ori");
    // The sizing in SetUp is not taken beforehand, which shows that a size alone announces
    // nothing.
    EXPECT_EQ(page.TakeAnnouncement(), "");
}

TEST_F(PageTest, DialogKeysLeaveTheCaptionAndOthersRewriteIt)
{
    EXPECT_EQ(page.KeyDown("Tab", false, false, false), DialogKey::NextButton);
    EXPECT_EQ(page.KeyDown("Tab", true, false, false), DialogKey::PreviousButton);
    EXPECT_EQ(page.KeyDown("ArrowUp", false, false, false), DialogKey::PreviousButton);
    EXPECT_EQ(page.KeyDown("NumpadEnter", false, false, false), DialogKey::PressButton);
    // Checked after four dialog keys in a row; any one of them treated as an ordinary key would
    // have turned the caption into "0".
    EXPECT_EQ(page.Caption(), "Form1");

    // Shift+3 is still the digit key 3; the keypad's 3 and the digit 0 choose nothing.
    EXPECT_EQ(page.KeyDown("Digit3", true, false, false), DialogKey::None);
    EXPECT_EQ(page.Caption(), "3");
    EXPECT_EQ(page.TakeAnnouncement(), "Slot 3 chosen");
    // None of these changes the choice, though each is an ordinary key that writes the caption
    // again, with the same 3.
    for (const char *code : { "Numpad3", "Digit0", "KeyA", "Space" }) {
        EXPECT_EQ(page.KeyDown(code, false, false, false), DialogKey::None);
        EXPECT_EQ(SelectedSource, 3) << code;
        EXPECT_EQ(page.Caption(), "3") << code;
    }
    // The announcement for slot 3 was taken before the loop, so an empty one here means the four
    // keys added nothing.
    EXPECT_EQ(page.TakeAnnouncement(), "");
}

TEST_F(PageTest, ButtonsAndPressesDrawTheWindowsPixelsInCanvasOrder)
{
    page.DrawMap(MapMode::Threshold);
    EXPECT_EQ(Shown(), Rendered(MapMode::Threshold));
    EXPECT_EQ(page.TakeAnnouncement(), "Threshold map drawn");

    // With no slot chosen a press moves and draws nothing.
    EXPECT_FALSE(page.Press(300, 50));
    EXPECT_EQ(page.TakeAnnouncement(), "No slot chosen; choose 1 to 5");

    page.KeyDown("Digit2", false, false, false);
    // Drops "Slot 2 chosen", which would otherwise open the announcement expected after the press.
    page.TakeAnnouncement();
    // A y of -50 is above the area, as when a drag leaves it, and the press must still move the
    // source and draw.
    EXPECT_TRUE(page.Press(300, -50));
    EXPECT_EQ(SourceX[2], 300);
    EXPECT_EQ(SourceY[2], -50);
    // The pixels were read before the press, so this also shows that a redraw makes the page paint
    // them again.
    EXPECT_EQ(Shown(), Rendered(MapMode::Threshold));
    EXPECT_EQ(page.TakeAnnouncement(), "Source 2 moved to 300, -50. Threshold map drawn");

    // Switching maps without moving anything must replace the threshold pixels already handed out.
    page.DrawMap(MapMode::Grey);
    EXPECT_EQ(Shown(), Rendered(MapMode::Grey));
}

TEST_F(PageTest, ANewSizeClearsTheAreaUntilTheNextMap)
{
    page.DrawMap(MapMode::Grey);
    // Setting the size it already has must not wipe the map, as the comparison below shows.
    page.Resize(482, 378);
    EXPECT_EQ(Shown(), Rendered(MapMode::Grey));
    page.Resize(600, 450);
    EXPECT_EQ(Shown(), Cleared());
    EXPECT_EQ(
        page.Description().substr(0, 52), "Grey map cleared by a resize, 600 by 450 pixels, ori");
    page.KeyDown("Digit1", false, false, false);
    // The last pixel of the 600 by 450 area. The map redrawn is grey, so a resize clears the
    // picture but not the memory of which map was drawn last.
    EXPECT_TRUE(page.Press(599, 449));
    EXPECT_EQ(Shown(), Rendered(MapMode::Grey));
    EXPECT_EQ(page.Description().substr(0, 41), "Grey map drawn, 600 by 450 pixels, origin");
}

#ifdef __EMSCRIPTEN__

// The layout is checked where the page's script reads it: in a JavaScript engine.

// A CSS colour #rrggbb as 0xffRRGGBB; 0 for anything else.
uint32_t CssColour(std::string_view css)
{
    uint32_t rgb = 0;
    const char *end = css.data() + css.size();
    // from_chars stops at the first character that is no hexadecimal digit, so anything short of
    // the end, as in "#12345g", is refused.
    if (css.size() != 7 || css[0] != '#'
        || std::from_chars(css.data() + 1, end, rgb, 16).ptr != end)
        return 0;
    // The top byte matches the form of Page::Background and keeps black, 0xff000000, distinct from
    // the 0 that marks a failure.
    return 0xff000000u | rgb;
}

// The value at path (JavaScript, from the object: "buttons[0].left") of the layout as the page's
// script reads it, with JSON.parse, turned into a string; "undefined" where it has none, and the
// parser's error where the text is no JSON.
std::string LayoutValue(const std::string &json, const char *path)
{
    // Room for 255 bytes and the terminator; stringToUTF8 is given this size and cuts a longer
    // text to fit.
    char value[256] = {};
    EM_ASM(
        {
            let text;
            try {
                const layout = JSON.parse(UTF8ToString($0));
                // The path is run as JavaScript, so it can hold an index or a property such as
                // "buttons.length". String() turns numbers into text, and a missing property into
                // "undefined".
                text = String(new Function('layout', 'return layout.' + UTF8ToString($1))(layout));
            } catch (error) {
                // An exception becomes text too, so a broken layout shows its reason in the failed
                // comparison.
                text = 'error: ' + error;
            }
            stringToUTF8(text, $2, $3);
        },
        json.c_str(), path, value, sizeof value);
    return value;
}

TEST(PageLayout, GivesTheScriptTheWindowsCaptionButtonsAndKeys)
{
    // Each value as the script gets it equals the program's own: the layout's and the rules'.
    const std::string json = PageLayoutJson();
    const auto at = [&json](const std::string &path) { return LayoutValue(json, path.c_str()); };
    EXPECT_EQ(at("caption"), FormCaption);
    // Compared as a number, so the test does not depend on whether the hexadecimal digits are in
    // upper or lower case.
    EXPECT_EQ(CssColour(at("background")), Page::Background);
    EXPECT_EQ(at("mapName"), FieldMapName);
    EXPECT_EQ(at("buttons.length"), std::to_string(std::size(MapButtons)));
    // Matching by index also fixes the order of the buttons, which the script relies on for tab
    // order.
    for (size_t i = 0; i < std::size(MapButtons); ++i) {
        const MapButton &button = MapButtons[i];
        const std::string item = "buttons[" + std::to_string(i) + "].";
        // Adds the button's caption to a failure inside the loop, since the lines are the same for
        // each button.
        SCOPED_TRACE(button.caption);
        EXPECT_EQ(at(item + "caption"), button.caption);
        EXPECT_EQ(at(item + "left"), std::to_string(button.box.left));
        EXPECT_EQ(at(item + "top"), std::to_string(button.box.top));
        EXPECT_EQ(at(item + "width"), std::to_string(button.box.width));
        EXPECT_EQ(at(item + "height"), std::to_string(button.box.height));
        EXPECT_EQ(at(item + "mode"), std::to_string(static_cast<int>(button.mode)));
        EXPECT_EQ(at(item + "name"), MapButtonName(button.caption, button.mode));
        EXPECT_EQ(at(item + "description"), MapButtonDescription(button.mode));
    }
    // The script compares key results with these numbers, so they must equal the values of the
    // enumeration that the key function returns.
    for (const auto &[name, key] : { std::pair { "NextButton", DialogKey::NextButton },
             std::pair { "PreviousButton", DialogKey::PreviousButton },
             std::pair { "PressButton", DialogKey::PressButton } })
        EXPECT_EQ(at(std::string("dialogKeys.") + name), std::to_string(static_cast<int>(key)));
}

#endif

} // namespace
