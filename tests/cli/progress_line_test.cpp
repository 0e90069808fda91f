// The progress lines as a terminal shows them: each redraw returns to the
// start of the line and writes over what was there, so a line shorter than
// the one before must blank the rest, or the terminal keeps the old line's
// tail ("... 0:01 leftleft"). The output is played on a model of one
// terminal line and what it shows is compared with the text of the newest
// state.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/row_progress.h"
#include "cli/terminal_host.h"

namespace zelvar::cli {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The lines a terminal shows after `output`: a carriage return goes back to
// the line's start, a newline starts the next line, any other character
// replaces the one under the cursor. Trailing blanks are not seen and are
// dropped.
std::vector<std::string> Screen(const std::string& output) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (char c : output) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// The line the cursor is on.
std::string CurrentLine(const std::ostringstream& out) {
  return Screen(out.str()).back();
}

TEST(ProgressOnATerminal, AShorterLineBlanksTheTailOfALongerOne) {
  std::ostringstream out;
  InPlaceLine line(&out);
  line.Show("\rframe 12: 1:58:20 left");
  EXPECT_EQ(CurrentLine(out), "frame 12: 1:58:20 left");
  line.Show("\rframe 12: 0:01 left");
  EXPECT_EQ(CurrentLine(out), "frame 12: 0:01 left");
  line.Show("\rdone");
  line.End();
  const std::vector<std::string> screen = Screen(out.str());
  EXPECT_EQ(screen, (std::vector<std::string>{"done", ""}));
  // The next line starts afresh: a short first line shows nothing of the
  // longer one before it, which stays on its own line.
  line.Show("\rnext picture");
  EXPECT_EQ(Screen(out.str()), (std::vector<std::string>{"done", "next picture"}));
}

TEST(ProgressOnATerminal, RowProgressStartsEachPictureOnItsOwnLine) {
  auto now = std::chrono::steady_clock::time_point{};
  std::ostringstream out;
  RowProgress progress(&out, [&now] { return now; });
  progress.Begin("a long label for the first picture", 100000);
  now += seconds(36000);
  progress.Update(100000);
  progress.Finish();
  progress.Begin("f", 10);
  const std::vector<std::string> screen = Screen(out.str());
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0],
            ProgressLine({100, 36000.0 / 86400}, "a long label for the first picture").substr(1));
  EXPECT_EQ(screen[1], ProgressLine({0, 0}, "f").substr(1));
}

TEST(ProgressOnATerminal, TerminalHostShowsOnlyTheNewestLine) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  TerminalHost host(&out, [&now] { return now; });
  // Long and short captions in turn: a long elapsed time, a negative and a
  // three-digit percentage.
  const Progress states[] = {
      {12, 36000.0 / 86400},  {3, 1.0 / 86400}, {250, 1.0 / 86400}, {-5, 0},
      {100, 40000.0 / 86400}, {7, 0},
  };
  for (const Progress& state : states) {
    host.ShowProgress(state);
    host.ProcessEvents();
    EXPECT_EQ(CurrentLine(out), ProgressLine(state).substr(1)) << state.percentage;
    now += TerminalHost::kRedrawInterval;
  }
  host.Finish();
  EXPECT_EQ(Screen(out.str()), (std::vector<std::string>{ProgressLine(states[5]).substr(1), ""}));
}

}  // namespace
}  // namespace zelvar::cli
