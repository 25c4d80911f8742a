/*
 * Pins the spoken texts word for word, calling the functions with tables made here, so no window,
 * drawing or reset of shared state is needed. The cases sit at the limits between kinds of slot
 * and at the combinations of changes that one announcement can hold.
 */
#include "rules/spoken.h"

#include "render/render.h"

#include <gtest/gtest.h>

namespace {

TEST(MapDescription, StatesTheMapItsSizeTheSourcesAndTheSlot)
{
    // Entry 0 is a filler, and entries 4 and 5 have positions that must not show up in the
    // description, which lists three sources.
    SourceTable x = { 0, 100, 270, 100, 300, 150 };
    SourceTable y = { 0, 100, 200, 300, 200, 120 };
    EXPECT_EQ(MapDescription(MapMode::NoMap, false, 482, 378, x, y, 0),
        "No map drawn yet, 482 by 378 pixels, origin top left; source 1 at 100, 100; 2 at 270, "
        "200; 3 at 100, 300; no slot chosen.");
    // A resize before any map leaves nothing to clear.
    EXPECT_EQ(MapDescription(MapMode::NoMap, true, 482, 378, x, y, 0),
        MapDescription(MapMode::NoMap, false, 482, 378, x, y, 0));
    x[2] = -7;
    // The largest int32_t, beside a negative x, shows that positions are written in full and not
    // fitted to the 1 by 2 area.
    y[2] = 2147483647;
    EXPECT_EQ(MapDescription(MapMode::Threshold, false, 1, 2, x, y, 2),
        "Threshold map drawn, 1 by 2 pixels, origin top left; source 1 at 100, 100; 2 at -7, "
        "2147483647; 3 at 100, 300; slot 2 chosen.");
    // Slot 9 lies beyond the tables' six entries; the description prints the number without using
    // it as an index.
    EXPECT_EQ(MapDescription(MapMode::Grey, true, 600, 400, x, y, 9).substr(0, 59),
        "Grey map cleared by a resize, 600 by 400 pixels, origin top");
}

TEST(SpokenMessages, SayWhatChanged)
{
    // 3 is the last slot that is a source of the map, 5 the last that can be moved, and 6 the
    // first that moves nothing.
    EXPECT_EQ(SlotChosenMessage(3), "Slot 3 chosen");
    EXPECT_EQ(SlotChosenMessage(5), "Slot 5 chosen, not a source of the map");
    EXPECT_EQ(SlotChosenMessage(6), "Slot 6 chosen, which moves nothing");
    EXPECT_EQ(SourceMovedMessage(2, 330, -130), "Source 2 moved to 330, -130");
    EXPECT_EQ(MapDrawnMessage(MapMode::Grey), "Grey map drawn");
    EXPECT_EQ(MapDrawnMessage(MapMode::Threshold), "Threshold map drawn");
}

TEST(SpokenMessages, SayWhyAPressMovedNothing)
{
    // Slot 0 has its own wording, since there is no number worth naming.
    EXPECT_EQ(NothingMovedMessage(0), "No slot chosen; choose 1 to 5");
    EXPECT_EQ(NothingMovedMessage(7), "Slot 7 moves nothing; choose 1 to 5");
    EXPECT_EQ(NothingMovedMessage(10), "Slot 10 moves nothing; choose 1 to 5");
}

TEST(SpokenMessages, OneAnnouncementTellsABatchInOrder)
{
    const SourceTable x = { 0, 100, 330, 100, 300, 150 };
    const SourceTable y = { 0, 100, -130, 300, 200, 120 };
    EXPECT_EQ(Announcement({}, x, y, 2, MapMode::Grey), "");
    EXPECT_EQ(Announcement({ .movedSlot = 2, .drawn = true }, x, y, 2, MapMode::Threshold),
        "Source 2 moved to 330, -130. Threshold map drawn");
    // Both messages name slot 7 because both take it from the same argument; the choice comes
    // before the press.
    EXPECT_EQ(Announcement({ .slotChosen = true, .nothingMoved = true }, x, y, 7, MapMode::Grey),
        "Slot 7 chosen, which moves nothing. Slot 7 moves nothing; choose 1 to 5");
    EXPECT_EQ(Announcement({ .drawn = true }, x, y, 0, MapMode::Grey), "Grey map drawn");
}

TEST(SpokenMessages, ButtonsKeepTheirCaptionAndNameTheirMap)
{
    EXPECT_EQ(MapButtonName("Button1", MapMode::Grey), "Button1, grey map");
    EXPECT_EQ(MapButtonName("Button2", MapMode::Threshold), "Button2, threshold map");
    EXPECT_EQ(MapButtonDescription(MapMode::Grey), "The stronger the field, the darker");
    EXPECT_EQ(MapButtonDescription(MapMode::Threshold), "Red above level 192");
}

} // namespace
