// The local time of day of every run: it follows the time zone, and the
// clock that looks the zone up once a second agrees with a fresh look-up.
#include "base/time_of_day.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "support/child_process.h"

namespace zelvar {
namespace {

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
TEST(TimeOfDayClock, AgreesWithLocalTimeOfDayAcrossASecond) {
  const testing::ChildOutcome outcome = testing::RunInChild([] {
    setenv("TZ", "IST-5:30", 1);
    tzset();
    TimeOfDayClock clock;
    std::string report;
    const auto check = [&](const char* when) {
      const double before = LocalTimeOfDay();
      const double cached = clock.fractionOfDay();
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
}  // namespace zelvar
