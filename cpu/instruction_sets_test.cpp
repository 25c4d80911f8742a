#include "cpu/instruction_sets.h"

#include <gtest/gtest.h>

namespace {

// The kernels take the last set as the best: the list starts with the baseline, which every
// processor runs, and goes up without a gap.
TEST(InstructionSets, StartWithTheBaselineAndRiseWithoutAGap)
{
    const std::vector<InstructionSet> &sets = AvailableInstructionSets();
    ASSERT_FALSE(sets.empty());
    for (size_t i = 0; i < sets.size(); ++i)
        EXPECT_EQ(sets[i], static_cast<InstructionSet>(i)) << InstructionSetName(sets[i]);
}

} // namespace
