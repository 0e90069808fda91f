// SmoothColorOf for a whole column of values at once.
#pragma once

#include "core/color_table.h"

namespace zelvar {

/// colors[k] = SmoothColorOf(table, maxRepeat, values[k]) for k = 0 .. n - 1,
/// for finite values; where the processor has AVX-512, 8 values a vector
/// with the same operations, so the same colours.
void SmoothColorsOf(const ColorTable& table, int maxRepeat, const double* values, int n,
                    PackedColor* colors);

}  // namespace zelvar
