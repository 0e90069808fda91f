// The progress line of zelvar-render, one format for every picture: a BMP
// rendered column by column and a PNG rendered band by band both show a bar,
// the percentage and the elapsed time as the window's caption shows them,
// redrawn in place on a terminal.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "core/render_run.h"

namespace zelvar::cli {

/// Cells of the progress bar.
inline constexpr int kBarWidth = 40;

/// The progress line: a carriage return, "label: " when a label is given, a
/// bar of kBarWidth cells filled to the percentage (clamped to 0..100), and
/// the percentage and elapsed time as the window's caption shows them:
/// "\r[########        ]  42% 0:00:03".
std::string ProgressLine(const Progress& progress, const std::string& label = "");

/// A line redrawn in place: each Show goes back to the start of the line
/// and blanks whatever a longer line before it left at its end.
class InPlaceLine {
 public:
  /// stream: where the line goes (must not be null).
  explicit InPlaceLine(std::ostream* stream) : stream_(stream) {}

  /// Shows `line`, which begins with a carriage return.
  void Show(std::string line);
  /// Ends the line; the next Show starts a fresh one.
  void End();

 private:
  std::ostream* stream_;
  std::size_t lastLength_ = 0;
};

}  // namespace zelvar::cli
