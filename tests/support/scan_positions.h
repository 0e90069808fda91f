// The plane positions of columns and rows as the plain scan itself reaches
// them, read from its shared state at its per-column step: an oracle for
// anything that claims to compute "the scan's own" positions.
#pragma once

#include <map>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar::test {

struct ScanPositions {
  std::map<int, double> columnReal;  ///< real part of each column asked for
  std::map<int, double> rowImag;     ///< imaginary part of each row asked for
};

/// Runs the plain scan of `settings` and reads off the real part of each of
/// `columns` (0 to width) and the imaginary part of each of `rows` (0 to
/// height). After column px the scan's cr is column px + 1's real part. The
/// scan reads the height again at the start of every column, with the step
/// of its start: a column of r rows leaves ci at row r's imaginary part, so
/// the rows are read one per column, the first columns giving the rows.
/// Needs width > rows.size(). Cheap: one repetition per pixel, and one row
/// per column once the rows are read.
inline ScanPositions ScanOwnPositions(RenderSettings settings, const std::vector<int>& columns,
                                      const std::vector<int>& rows) {
  ScanPositions found;
  for (int column : columns) {
    if (column == 0) found.columnReal[0] = settings.realStart;
  }
  settings.maxRepeat = 0;
  ColorTable table{};
  Canvas canvas;  // empty: SetPixel ignores every pixel
  ScanState state;
  std::size_t nextRow = 0;
  auto columnDone = [&](int px) {
    for (int column : columns) {
      if (column == px + 1) found.columnReal[column] = state.cr;
    }
    // Column px was scanned with rows[px - 1] rows (column 0 with all).
    if (px >= 1 && static_cast<std::size_t>(px - 1) < rows.size()) {
      found.rowImag[rows[static_cast<std::size_t>(px - 1)]] = state.ci;
    }
    settings.height = nextRow < rows.size() ? rows[nextRow++] : 1;
    return true;
  };
  ScanPlane(settings, table, canvas, state, columnDone);
  return found;
}

}  // namespace zelvar::test
