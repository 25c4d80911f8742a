#pragma once

#include <cstdint>

// The plainest vector loop for the field levels, the floor of any exact method: the sum of
// 1e6 / s in double precision, rounded, with the widest kernel this processor runs. NOT exact:
// pixels near a rounding boundary can be a level off. Only for measuring what exactness costs.
void PlainColumnLevels(int32_t x, int32_t y0, int32_t count, uint8_t *levels);
