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

#include "support/child_process.h"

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

TEST(LocalTimeOfDay, IsAFractionOfADay) {
  const double t = LocalTimeOfDay();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 1.0);
}

// LocalTimeOfDay in a child process whose time zone is `zone` (a POSIX TZ
// value, which needs no zone files), written with 17 digits; a text that
// is no number when the child failed.
std::string TimeOfDayIn(const char* zone) {
  const testing::ChildOutcome outcome = testing::RunInChild([zone] {
    setenv("TZ", zone, 1);
    tzset();
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", LocalTimeOfDay());
    return std::string(text);
  });
  return outcome.completed ? outcome.report : "child failed: " + outcome.report;
}

// How far apart two times of day are, in seconds, going round midnight.
double SecondsApart(double a, double b) {
  const double d = std::fabs(a - b) * 86400;
  return std::min(d, 86400 - d);
}

// The local time of day follows the time zone: in UTC it is the system
// clock's time of day, and five and a half hours east it is that much later
// (a few seconds of slack for the children's start).
TEST(LocalTimeOfDay, FollowsTheTimeZone) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const double utcNow = std::fmod(std::chrono::duration<double>(now).count(), 86400.0) / 86400.0;
  const std::string utc = TimeOfDayIn("UTC0");
  const std::string east = TimeOfDayIn("IST-5:30");
  const std::string west = TimeOfDayIn("PST+8");
  char* end = nullptr;
  const double utcTime = std::strtod(utc.c_str(), &end);
  ASSERT_TRUE(end != utc.c_str() && *end == '\0') << utc;
  const double eastTime = std::strtod(east.c_str(), &end);
  ASSERT_TRUE(end != east.c_str() && *end == '\0') << east;
  const double westTime = std::strtod(west.c_str(), &end);
  ASSERT_TRUE(end != west.c_str() && *end == '\0') << west;
  for (double t : {utcTime, eastTime, westTime}) {
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
  }
  EXPECT_LT(SecondsApart(utcTime, utcNow), 5.0) << utcTime << " " << utcNow;
  EXPECT_LT(SecondsApart(eastTime, std::fmod(utcTime + 5.5 / 24, 1.0)), 5.0)
      << eastTime << " " << utcTime;
  EXPECT_LT(SecondsApart(westTime, std::fmod(utcTime + 16.0 / 24, 1.0)), 5.0)
      << westTime << " " << utcTime;
}

// The clock that looks the time zone up once a second gives the same times
// of day as LocalTimeOfDay, also once the second it looked up has passed.
TEST(LocalTimeOfDayClock, AgreesWithLocalTimeOfDayAcrossASecond) {
  const testing::ChildOutcome outcome = testing::RunInChild([] {
    setenv("TZ", "IST-5:30", 1);
    tzset();
    LocalTimeOfDayClock clock;
    std::string report;
    const auto check = [&](const char* when) {
      const double before = LocalTimeOfDay();
      const double cached = clock.Now();
      const double after = LocalTimeOfDay();
      // Round midnight the three may straddle 0; the times are then all
      // within a second of it.
      if (!(before <= cached && cached <= after) && after >= before) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: %.17g not within %.17g .. %.17g; ", when, cached,
                      before, after);
        report += text;
      }
    };
    check("first call");
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) check("same second");
    check("next second");
    return report;
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  EXPECT_EQ(outcome.report, "");
}

}  // namespace
}  // namespace zelvar::cli
