/*
 * Holds the source table as writable globals that start from built-in positions and can be put
 * back there, and runs the field templates with Extended.
 */
#include "field/field.h"

namespace {

constexpr SourceTable BuiltInX = { 0, 100, 270, 100, 300, 150 };
constexpr SourceTable BuiltInY = { 0, 100, 200, 300, 200, 120 };

} // namespace

SourceTable SourceX = BuiltInX;
SourceTable SourceY = BuiltInY;

void ResetSources()
{
    SourceX = BuiltInX;
    SourceY = BuiltInY;
}

double SourceContribution(int32_t x, int32_t y, int k)
{
    return SourceContributionWith<Extended>(x, y, k);
}

uint8_t FieldLevel(int32_t x, int32_t y)
{
    return FieldLevelWith<Extended>(x, y);
}
