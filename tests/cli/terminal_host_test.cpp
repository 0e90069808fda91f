#include "cli/terminal_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

namespace zelvar::cli {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock that moves only when the test moves it.
struct FakeClock {
  TimePoint now{};
  TerminalHost::Clock fn() {
    return [this] { return now; };
  }
};

int Count(const std::string& text, char c) {
  int n = 0;
  for (char x : text) n += x == c;
  return n;
}

TEST(ProgressLine, FillsTheBarToThePercentage) {
  struct Case {
    double percentage;
    int filled;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{50, 20}, Case{99, 39},
                       Case{100, 40}}) {
    const std::string caption = ProgressCaption(c.percentage, 3.0 / 86400);
    const std::string line = ProgressLine({c.percentage, 3.0 / 86400});
    EXPECT_EQ(line, "\r[" + std::string(c.filled, '#') + std::string(kBarWidth - c.filled, ' ') +
                        "] " + caption.substr(7))
        << caption;
  }
  EXPECT_EQ(ProgressLine({7, 3725.0 / 86400}),
            "\r[##" + std::string(kBarWidth - 2, ' ') + "]   7% 1:02:05");
}

TEST(ProgressLine, ClampsPercentagesOutsideTheBar) {
  // Below 0 gives an empty bar, beyond 100 a full one.
  EXPECT_EQ(ProgressLine({250, 1.0 / 86400}),
            "\r[" + std::string(kBarWidth, '#') + "] 250% 0:00:01");
  EXPECT_EQ(ProgressLine({-5, 1.0 / 86400}),
            "\r[" + std::string(kBarWidth, ' ') + "]  -5% 0:00:01");
}

TEST(TerminalHost, RedrawsAtMostEveryIntervalNotEveryColumn) {
  std::ostringstream out;
  FakeClock clock;
  TerminalHost host(&out, clock.fn());
  // Before the first caption there is nothing to show.
  EXPECT_TRUE(host.ProcessEvents());
  EXPECT_EQ(out.str(), "");

  // 1000 columns in 1 second: one draw at once, then one per 100 ms.
  for (int px = 0; px < 1000; ++px) {
    host.ShowProgress({static_cast<double>(px / 10), 0});
    EXPECT_TRUE(host.ProcessEvents());
    clock.now += milliseconds(1);
  }
  EXPECT_GE(host.redraws(), 10);
  EXPECT_LE(host.redraws(), 11);
  EXPECT_EQ(Count(out.str(), '\r'), host.redraws());
  EXPECT_EQ(Count(out.str(), '\n'), 0);

  // The final state is drawn even though the throttle would hold it back.
  host.ShowProgress({100, 1.0 / 86400});
  host.Finish();
  const std::string text = out.str();
  const std::string lastLine = text.substr(text.rfind('\r'));
  EXPECT_EQ(lastLine, "\r[" + std::string(kBarWidth, '#') + "] 100% 0:00:01\n");
}

TEST(TerminalHost, DrawsTheFirstCaptionAtOnce) {
  std::ostringstream out;
  FakeClock clock;
  TerminalHost host(&out, clock.fn());
  host.ShowProgress({0, 0});
  host.ProcessEvents();
  EXPECT_EQ(out.str(), ProgressLine({0, 0}));
  // Unchanged caption, time passing: nothing new is written.
  clock.now += milliseconds(500);
  host.ProcessEvents();
  EXPECT_EQ(host.redraws(), 1);
}

TEST(TerminalHost, FinishWithoutRedrawingAnUnchangedLine) {
  std::ostringstream out;
  FakeClock clock;
  TerminalHost host(&out, clock.fn());
  host.ShowProgress({100, 0});
  host.ProcessEvents();
  host.Finish();
  EXPECT_EQ(out.str(), ProgressLine({100, 0}) + "\n");
}

TEST(TerminalHost, BlanksTheTailOfALongerEarlierLine) {
  std::ostringstream out;
  FakeClock clock;
  TerminalHost host(&out, clock.fn());
  host.ShowProgress({50, 10.0 / 24});
  host.ProcessEvents();
  clock.now += milliseconds(100);
  host.ShowProgress({51, 0});
  host.ProcessEvents();
  const std::string text = out.str();
  EXPECT_EQ(text.substr(text.rfind('\r')), ProgressLine({51, 0}) + " ");
}

TEST(TerminalHost, WithoutAStreamShowsNothingAndKeepsRunning) {
  TerminalHost host(nullptr);
  host.ShowProgress({50, 0});
  EXPECT_TRUE(host.ProcessEvents());
  host.Finish();
  EXPECT_EQ(host.redraws(), 0);
}

TEST(TerminalHost, FinishAfterNoCaptionWritesNothing) {
  // A run that failed before its first column leaves no empty line behind.
  std::ostringstream out;
  TerminalHost host(&out);
  host.ProcessEvents();
  host.Finish();
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace zelvar::cli
