// The progress lines as a terminal shows them: each redraw returns to the
// start of the line and writes over what was there, so a line shorter than
// the one before must blank the rest, or the terminal keeps the old line's
// tail ("... 1:58:20 lefteft"). The output is played on a model of one
// terminal line and what it shows is compared with the text of the newest
// state.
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

TEST(ProgressOnATerminal, RowProgressBlanksTheTailOfALongerLine) {
  auto now = std::chrono::steady_clock::time_point{};
  std::ostringstream out;
  RowProgress progress(&out, [&now] { return now; });
  // A fast first second (a five-digit rate), then a stall (a two-digit one):
  // the second line is three characters shorter than the first.
  const std::string fast = RowProgressText("", 12345, 100000, 1);
  const std::string slow = RowProgressText("", 12346, 100000, 1000);
  ASSERT_GT(fast.size(), slow.size()) << fast << "\n" << slow;

  progress.Begin("", 100000);
  EXPECT_EQ(CurrentLine(out), "rows 0/100000 (0%)");
  now += seconds(1);
  progress.Update(12345);
  EXPECT_EQ(CurrentLine(out), fast);
  now += seconds(999);
  progress.Update(12346);
  EXPECT_EQ(CurrentLine(out), slow);
  // Shorter still, and drawn by Finish: the line ends showing only it.
  progress.Update(100000);
  progress.Finish();
  const std::vector<std::string> screen = Screen(out.str());
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0], RowProgressText("", 100000, 100000, 1000));
  EXPECT_EQ(screen[1], "");

  // The next picture starts on a fresh line; its first line is shorter
  // than the last one of the picture before and nothing of it shows.
  progress.Begin("f", 10);
  EXPECT_EQ(Screen(out.str()), (std::vector<std::string>{screen[0], "f: rows 0/10 (0%)"}));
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
