#include "cli/progress_line.h"

#include <algorithm>
#include <utility>

namespace zelvar::cli {

std::string ProgressLine(const Progress& progress, const std::string& label) {
  // Outside 0..100 (a width changed in the middle of a run; never on the
  // command line) the bar only fills to its ends.
  const double percentage = std::clamp(progress.percentage, 0.0, 100.0);
  const int filled = static_cast<int>(percentage * kBarWidth / 100);
  const std::string caption = ProgressCaption(progress.percentage, progress.elapsed);
  std::string line = "\r";
  if (!label.empty()) line += label + ": ";
  line += "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
  line += "] ";
  line += caption.substr(caption.find(' ') + 1);
  return line;
}

void InPlaceLine::Show(std::string line) {
  // A shorter line than the last one must blank the old line's tail.
  const std::size_t length = line.size();
  if (length < lastLength_) line.append(lastLength_ - length, ' ');
  lastLength_ = std::max(lastLength_, length);
  *stream_ << line << std::flush;
}

void InPlaceLine::End() {
  *stream_ << '\n' << std::flush;
  lastLength_ = 0;
}

}  // namespace zelvar::cli
