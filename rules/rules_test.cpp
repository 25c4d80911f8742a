/*
 * Checks the window's rules without a window: keys choose a slot, presses move the chosen source,
 * and maps are drawn on an in-memory surface. The chosen slot, the source positions and the last
 * map drawn are program-wide variables, so the fixture puts them back to their start values around
 * each test, while the caption and the pending announcement are read through the rules object. Two
 * tables of cases drive the keys and the presses, and the remaining tests follow longer sequences
 * in which the order of calls matters. Taking an announcement empties it, so tests take one early
 * to shut out what their own setup caused.
 */
#include "rules/rules.h"

#include "field/field.h"
#include "render/memory_surface.h"
#include "render/render.h"
#include "testing/named_case.h"
#include "testing/program_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Holds a rules object sized like its surface, so that a map drawn into area covers exactly the
// size the rules describe.
class Rules : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        rules.Resize(482, 378);
        // Drops whatever the sizing left pending. Without this, cases such as Digit0, which expect
        // SpokenChanged() to be false, could see the setup's change instead of the key's.
        rules.TakeAnnouncement();
    }
    // The next test in the same process may use another fixture, so the shared variables are put
    // back afterwards as well as before.
    void TearDown() override { SetUp(); }

    WindowRules rules;
    MemorySurface area { 482, 378 };
};

struct KeyCase : NamedCase<KeyCase>
{
    uint16_t key;
    bool backward;
    int32_t before;
    DialogKey dialogKey;
    int32_t after;
    // The caption after the key, from the start caption.
    const char *caption;
    // Empty where the key gives nothing to say; SpokenChanged() must then be false too.
    const char *announcement;
};

class KeyDown : public Rules, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyDown, ChoosesTheDigitsSlotAndRewritesTheCaptionUnlessADialogKey)
{
    const KeyCase &c = GetParam();
    // Set directly rather than by a key, so that the starting choice leaves no announcement and
    // the caption is still "Form1".
    SelectedSource = c.before;
    EXPECT_EQ(rules.KeyDown(c.key, c.backward, false, false), c.dialogKey);
    EXPECT_EQ(SelectedSource, c.after);
    EXPECT_EQ(rules.Caption(), c.caption);
    // Asked before the announcement is taken, because taking it clears the pending change.
    EXPECT_EQ(rules.SpokenChanged(), *c.announcement != '\0');
    EXPECT_EQ(rules.TakeAnnouncement(), c.announcement);
}

// A digit's slot is its code less 48: 49 gives 1, 57 gives 9 and 58 gives 10. The codes on either
// side, 48 and 59, leave the choice alone but still rewrite the caption, as do the keypad's 97 and
// the extremes 0 and 65535. Shift does not stop a digit from choosing, but it does stop Enter from
// being a dialog key, so ShiftEnter shows "0" where Enter keeps "Form1".
INSTANTIATE_TEST_SUITE_P(Keys, KeyDown,
    testing::Values(KeyCase { "Digit1", 49, false, 0, DialogKey::None, 1, "1", "Slot 1 chosen" },
        KeyCase {
            "Digit9", 57, false, 3, DialogKey::None, 9, "9", "Slot 9 chosen, which moves nothing" },
        KeyCase { "Digit4", 52, false, 0, DialogKey::None, 4, "4",
            "Slot 4 chosen, not a source of the map" },
        KeyCase { "ShiftDigit2", 50, true, 0, DialogKey::None, 2, "2", "Slot 2 chosen" },
        KeyCase { "Code58", 58, false, 0, DialogKey::None, 10, "10",
            "Slot 10 chosen, which moves nothing" },
        KeyCase { "Digit0", 48, false, 3, DialogKey::None, 3, "3", "" },
        KeyCase { "Code59", 59, false, 3, DialogKey::None, 3, "3", "" },
        KeyCase { "Numpad1", 97, false, 2, DialogKey::None, 2, "2", "" },
        KeyCase { "Shift", 16, true, 0, DialogKey::None, 0, "0", "" },
        KeyCase { "Code0", 0, false, 7, DialogKey::None, 7, "7", "" },
        KeyCase { "Code65535", 65535, false, 7, DialogKey::None, 7, "7", "" },
        KeyCase { "ShiftEnter", 13, true, 0, DialogKey::None, 0, "0", "" },
        KeyCase { "Tab", 9, false, 0, DialogKey::NextButton, 0, "Form1", "" },
        KeyCase { "ShiftTab", 9, true, 2, DialogKey::PreviousButton, 2, "Form1", "" },
        KeyCase { "Up", 38, false, 0, DialogKey::PreviousButton, 0, "Form1", "" },
        KeyCase { "Enter", 13, false, 0, DialogKey::PressButton, 0, "Form1", "" }),
    CaseName());

TEST_F(Rules, TheCaptionShowsTheChoiceFromTheFirstKeyOnAndDialogKeysLeaveIt)
{
    EXPECT_EQ(rules.Caption(), "Form1");
    // Escape chooses nothing, yet it is no dialog key here, so the caption turns from "Form1" to
    // the current choice, 0.
    rules.FormKeyDown(VirtualKey::Escape);
    EXPECT_EQ(rules.Caption(), "0");
    rules.FormKeyDown(51);
    EXPECT_EQ(rules.Caption(), "3");
    rules.KeyDown(VirtualKey::Tab, false, false, false);
    rules.FormKeyDown(VirtualKey::Digit0);
    EXPECT_EQ(rules.Caption(), "3");
}

struct PressCase : NamedCase<PressCase>
{
    int32_t slot;
    // The map drawn before the press, or NoMap.
    MapMode drawnBefore;
    // The map the press asks its caller to draw, or NoMap where nothing moved.
    MapMode redraws;
    const char *announcement;
};

class Press : public Rules, public testing::WithParamInterface<PressCase>
{
};

TEST_P(Press, MovesTheChosenSlotAndRedrawsTheMapDrawnLast)
{
    const PressCase &c = GetParam();
    if (c.drawnBefore != MapMode::NoMap)
        rules.DrawMap(c.drawnBefore, area);
    SelectedSource = c.slot;
    const SourceTable x = SourceX;
    // Forgets the map drawn for the setup, so that "map drawn" in the expected text can come only
    // from the redraw below.
    rules.TakeAnnouncement();

    EXPECT_EQ(rules.PBMouseDown(300, -50), c.redraws);
    // PBMouseDown moves the source and names the map, but the drawing is left to the caller; the
    // second half of the announcement appears once DrawMap has run.
    if (c.redraws != MapMode::NoMap) {
        EXPECT_EQ(SourceX[c.slot], 300);
        EXPECT_EQ(SourceY[c.slot], -50);
        rules.DrawMap(c.redraws, area);
    } else {
        EXPECT_EQ(SourceX, x);
    }
    EXPECT_TRUE(rules.SpokenChanged());
    EXPECT_EQ(rules.TakeAnnouncement(), c.announcement);
}

// With no map drawn before, a press that moves something asks for the grey one. Slots 4 and 5 can
// be moved although the map does not use them, so Slot5AfterThreshold still redraws; 0 and 6 to 10
// move nothing, whatever was drawn.
INSTANTIATE_TEST_SUITE_P(Slots, Press,
    testing::Values(PressCase { "Slot2NothingDrawn", 2, MapMode::NoMap, MapMode::Grey,
                        "Source 2 moved to 300, -50. Grey map drawn" },
        PressCase { "Slot1AfterGrey", 1, MapMode::Grey, MapMode::Grey,
            "Source 1 moved to 300, -50. Grey map drawn" },
        PressCase { "Slot3AfterThreshold", 3, MapMode::Threshold, MapMode::Threshold,
            "Source 3 moved to 300, -50. Threshold map drawn" },
        PressCase { "Slot5AfterThreshold", 5, MapMode::Threshold, MapMode::Threshold,
            "Source 5 moved to 300, -50. Threshold map drawn" },
        PressCase { "NoSlot", 0, MapMode::Grey, MapMode::NoMap, "No slot chosen; choose 1 to 5" },
        PressCase {
            "Slot6", 6, MapMode::Threshold, MapMode::NoMap, "Slot 6 moves nothing; choose 1 to 5" },
        PressCase {
            "Slot10", 10, MapMode::NoMap, MapMode::NoMap, "Slot 10 moves nothing; choose 1 to 5" }),
    CaseName());

TEST_F(Rules, APressStoresItsPositionUnclamped)
{
    // The two ends of the int32_t range show that a position far outside the area is kept as it
    // is.
    constexpr int32_t far = std::numeric_limits<int32_t>::min();
    SelectedSource = 4;
    EXPECT_EQ(rules.PBMouseDown(far, std::numeric_limits<int32_t>::max()), MapMode::Grey);
    EXPECT_EQ(SourceX[4], far);
    EXPECT_EQ(SourceY[4], std::numeric_limits<int32_t>::max());
    // The neighbouring slot keeps its start value, so the press wrote to the chosen entry alone.
    EXPECT_EQ(SourceX[3], 100);
}

TEST_F(Rules, DrawMapRendersTheWholeAreaAndSetsTheMapDrawnLast)
{
    rules.DrawMap(MapMode::Threshold, area);
    EXPECT_EQ(RenderMode, MapMode::Threshold);
    MemorySurface expected(482, 378);
    // Rendered from the same source positions on a separate surface, so equal pixels mean DrawMap
    // added and left out nothing.
    RenderFieldMap(MapMode::Threshold, expected);
    EXPECT_EQ(area.Pixels(), expected.Pixels());
}

TEST_F(Rules, ANewSizeClearsTheMapUntilTheNextAndIsDescribed)
{
    EXPECT_EQ(rules.Description(),
        "No map drawn yet, 482 by 378 pixels, origin top left; source 1 at 100, 100; 2 at 270, "
        "200; 3 at 100, 300; no slot chosen.");
    rules.DrawMap(MapMode::Grey, area);
    rules.TakeAnnouncement();
    // The same size is no change: Resize returns false, the map stays and nothing becomes pending.
    EXPECT_FALSE(rules.Resize(482, 378));
    EXPECT_FALSE(rules.SpokenChanged());
    EXPECT_EQ(rules.Description().substr(0, 34), "Grey map drawn, 482 by 378 pixels,");

    EXPECT_TRUE(rules.Resize(600, 1));
    // A resize changes the description but has no message of its own, so a change is reported
    // while the announcement is empty.
    EXPECT_TRUE(rules.SpokenChanged());
    EXPECT_EQ(rules.TakeAnnouncement(), "");
    EXPECT_EQ(rules.Description().substr(0, 47), "Grey map cleared by a resize, 600 by 1 pixels, ");

    rules.FormKeyDown(50);
    EXPECT_EQ(rules.PBMouseDown(1, 0), MapMode::Grey);
    MemorySurface resized(600, 1);
    rules.DrawMap(MapMode::Grey, resized);
    EXPECT_EQ(rules.Description(),
        "Grey map drawn, 600 by 1 pixels, origin top left; source 1 at 100, 100; 2 at 1, 0; 3 at "
        "100, 300; slot 2 chosen.");
    // The key, the press and the drawing all came after the last take, so they are told together,
    // in that order.
    EXPECT_EQ(rules.TakeAnnouncement(), "Slot 2 chosen. Source 2 moved to 1, 0. Grey map drawn");
    EXPECT_FALSE(rules.SpokenChanged());
}

} // namespace
