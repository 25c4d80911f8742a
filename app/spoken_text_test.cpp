/*
 * Compares the spoken texts word for word, since their wording is the whole result. The numbers
 * sit at the edges where the wording changes or a coordinate is unusual.
 */
#include "app/spoken_text.h"

#include "render/render.h"

#include <gtest/gtest.h>

namespace {

TEST(MapDescription, StatesTheMapTheSourcesAndTheSlot)
{
    // Entry 0 and the last two entries must not appear in the text: only sources 1 to 3 are
    // described.
    SourceTable x = { 0, 100, 270, 100, 300, 150 };
    SourceTable y = { 0, 100, 200, 300, 200, 120 };
    EXPECT_EQ(MapDescription(0, x, y, 0).toStdString(),
        "No map drawn yet; source 1 at 100, 100; source 2 at 270, 200; source 3 at 100, 300; "
        "no slot chosen.");
    // A negative and the largest 32-bit coordinate must be spoken in full, without digit grouping.
    x[2] = -7;
    y[2] = 2147483647;
    EXPECT_EQ(MapDescription(ThresholdMap, x, y, 2).toStdString(),
        "Threshold map drawn; source 1 at 100, 100; source 2 at -7, 2147483647; source 3 at "
        "100, 300; slot 2 chosen.");
    // Slot 9 lies past the end of the tables; it is only printed, not used as an index. The first
    // 15 characters are exactly "Grey map drawn;".
    EXPECT_EQ(MapDescription(GreyMap, x, y, 9).toStdString().substr(0, 15), "Grey map drawn;");
}

TEST(SpokenMessages, SayWhatChanged)
{
    EXPECT_EQ(SlotChosenMessage(3).toStdString(), "Slot 3 chosen");
    // Slot 5 can be moved but is no source of the map; 6 is the first that moves nothing.
    EXPECT_EQ(SlotChosenMessage(5).toStdString(), "Slot 5 chosen, not a source of the map");
    EXPECT_EQ(SlotChosenMessage(6).toStdString(), "Slot 6 chosen, which moves nothing");
    EXPECT_EQ(SourceMovedMessage(2, 330, -130).toStdString(), "Source 2 moved to 330, -130");
    EXPECT_EQ(MapDrawnMessage(GreyMap).toStdString(), "Grey map drawn");
    EXPECT_EQ(MapDrawnMessage(ThresholdMap).toStdString(), "Threshold map drawn");
}

} // namespace
