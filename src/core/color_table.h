// ColorTable: repetition count -> colour of an escaping pixel. 513 slots of
// doubles, each a packed colour held as a whole number. The table is never
// cleared: a build writes slots 0..511 (maxRepeat 511) or 0..255 (255) and
// leaves the others as an earlier run left them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "base/status.h"

namespace zelvar {

using ColorTable = std::array<double, 513>;

/// The colour of one field of a colour data file: ParseNumber("&H" + field),
/// halved and rounded down, then 5-bit red (bits 5-9), green (10-14) and
/// blue (0-4) of that, each times 8.
PackedColor ColorOfField(std::string_view field);

/// Builds the table from settings.colorFile (mono false) or as a grey ramp
/// (mono true) for settings.maxRepeat (511 or 255; any other value writes
/// nothing). Reads only the first 256 fields of the file. On failure
/// (unreadable file, not a regular file, fewer than 256 fields) returns an
/// error naming the file; slots already written keep their new values.
Status BuildColorTable(const RenderSettings& settings, ColorTable& table);

}  // namespace zelvar
