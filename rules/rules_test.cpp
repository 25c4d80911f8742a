/*
 * Drives the rules as a front end would: set the globals, call a function, read the globals back.
 * The chosen slot, the source tables and the render mode outlive a test, so the fixture resets
 * them before each one; otherwise a source moved in one test would change what the next one finds.
 */
#include "rules/rules.h"

#include "field/field.h"
#include "render/render.h"
#include "testing/named_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

class Rules : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetSources();
        ResetRenderMode();
        ResetSelectedSource();
    }
};

struct KeyCase : NamedCase<KeyCase>
{
    uint16_t key;
    int32_t before;
    bool chooses;
    int32_t after;
};

class KeyDown : public Rules, public testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyDown, ChoosesTheDigitsSlotOrKeepsTheChoice)
{
    const KeyCase &c = GetParam();
    // Set after SetUp has zeroed it, so that a refused key can be seen to keep a non-zero choice.
    SelectedSource = c.before;
    EXPECT_EQ(ChooseSlot(c.key), c.chooses);
    EXPECT_EQ(SelectedSource, c.after);
    EXPECT_EQ(SlotCaption(), std::to_string(c.after));
}

// The rows straddle both ends of the accepted range: 48 and 59 are refused, 49 and 58 accepted.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDown,
    testing::Values(KeyCase { "Digit1", 49, 0, true, 1 }, KeyCase { "Digit9", 57, 3, true, 9 },
        KeyCase { "Code58", 58, 0, true, 10 }, KeyCase { "Digit0", 48, 3, false, 3 },
        KeyCase { "Code59", 59, 3, false, 3 }, KeyCase { "Numpad1", 97, 2, false, 2 },
        KeyCase { "Shift", 16, 0, false, 0 }, KeyCase { "Code0", 0, 7, false, 7 },
        KeyCase { "Code65535", 65535, 7, false, 7 }),
    CaseName());

TEST_F(Rules, APressMovesTheChosenSlotOnly)
{
    // 0 and 6 lie just outside the slots; 9 and 10 can be chosen by key yet move nothing.
    for (int32_t slot : { 0, 6, 9, 10 }) {
        SelectedSource = slot;
        EXPECT_FALSE(MoveChosenSource(300, 50)) << slot;
    }
    EXPECT_EQ(SourceX, (SourceTable { 0, 100, 270, 100, 300, 150 }));

    constexpr int32_t far = std::numeric_limits<int32_t>::min();
    for (int32_t slot : { 1, 2, 5 }) {
        SelectedSource = slot;
        EXPECT_TRUE(MoveChosenSource(far, -1)) << slot;
        EXPECT_EQ(SourceX[slot], far);
        EXPECT_EQ(SourceY[slot], -1);
    }
    EXPECT_EQ(SourceX[3], 100);
    EXPECT_EQ(SourceX[4], 300);
}

TEST_F(Rules, AMoveRedrawsTheMapDrawnLastOrTheGreyMap)
{
    EXPECT_EQ(MapToRedraw(), GreyMap);
    RenderMode = ThresholdMap;
    EXPECT_EQ(MapToRedraw(), ThresholdMap);
    RenderMode = GreyMap;
    EXPECT_EQ(MapToRedraw(), GreyMap);
}

} // namespace
