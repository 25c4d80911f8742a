#pragma once

#include "field/field.h"
#include "testing/named_case.h"

#include <cstdint>
#include <vector>

// Maps the field's tests share: an area of width x height pixels with sources 1 to 3 at
// (x[k], y[k]); index 0 is unused, as in SourceX and SourceY.
struct TestMap : NamedCase<TestMap>
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t x[4] {};
    int32_t y[4] {};

    // Puts the sources where the map has them; slots 4 and 5 where they start.
    void Apply() const
    {
        ResetSources();
        for (int k = 1; k <= 3; ++k) {
            SourceX[k] = x[k];
            SourceY[k] = y[k];
        }
    }
};

inline const TestMap BuiltInMap { "BuiltIn", 482, 378, { 0, 100, 270, 100 }, { 0, 100, 200, 300 } };

// Sources sharing a point or on lattice offsets, where many sums land exactly on k + 0.5 and the
// last place of every step matters: with three sources on one point, 3e6 / s = k + 0.5 wherever
// s = 6e6 / (2k + 1). Every position lies within 2^15 of every pixel.
inline const TestMap ThreeOnOnePointMap { "ThreeOnOnePoint", 800, 600, { 0, 400, 400, 400 },
    { 0, 300, 300, 300 } };
inline const TestMap TwoOnOnePointMap { "TwoOnOnePoint", 700, 500, { 0, 200, 200, 500 },
    { 0, 200, 200, 200 } };
inline const TestMap Lattice100Map { "Lattice100", 600, 600, { 0, 100, 300, 500 },
    { 0, 100, 300, 100 } };

inline std::vector<TestMap> TieRichMaps()
{
    return {
        ThreeOnOnePointMap,
        { "ThreeOnOneCorner", 640, 480, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        TwoOnOnePointMap,
        Lattice100Map,
        { "Lattice250", 800, 600, { 0, 0, 500, 250 }, { 0, 0, 0, 250 } },
        { "OutsideOnOnePoint", 500, 400, { 0, -300, -300, -300 }, { 0, -200, -200, -200 } },
    };
}
