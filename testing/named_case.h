#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Tables of cases for GoogleTest's parameterised tests. A case type that derives from
// NamedCase<Case> (its name first in the table's braces) prints as its name in failure
// messages, and CaseName names each instantiated test after its case:
//
//   struct LevelCase : NamedCase<LevelCase> { int32_t x; int32_t y; int level; };
//   INSTANTIATE_TEST_SUITE_P(Sources, KnownLevels,
//       ::testing::Values(LevelCase { "Origin", 0, 0, 69 }), CaseName());
template <typename Case> struct NamedCase
{
    std::string name;

    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

struct CaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
};
