/*
 * Turns milliseconds since the epoch plus a UTC offset into a fraction of the local day.
 * LocalTimeOfDay looks up the offset on every call. TimeOfDayClock takes its clock and offset
 * sources as functions and calls offsetAt_ only when the floored second changes, reusing
 * cachedOffset_ otherwise.
 */
#include "base/time_of_day.h"

#include <ctime>
#include <utility>

namespace zelvar {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Rounds towards minus infinity, so that instants before the epoch fall in
// the right second and day too.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // C++ division truncates toward zero, so for FloorDiv(-1500, 1000) the quotient -1 gives -1000 >
  // -1500 and the result becomes -2.
  return quotient * divisor > value ? quotient - 1 : quotient;
}

std::int64_t SystemNowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int SystemOffsetAt(std::int64_t second) {
  const auto time = static_cast<std::time_t>(second);
  std::tm local{};
  ::localtime_r(&time, &local);
  return static_cast<int>(local.tm_gmtoff);
}

double FractionOfDay(std::int64_t utcMs, int offsetSeconds) {
  const std::int64_t local = utcMs + offsetSeconds * std::int64_t{1000};
  // For example, utcMs 0 with offset 3600 gives local 3600000, which is 0.041666… of a day
  // (01:00). A negative local value still lands in [0, 1).
  return static_cast<double>(local - FloorDiv(local, kMsPerDay) * kMsPerDay) / 86400000.0;
}

}  // namespace

double LocalTimeOfDay() {
  const std::int64_t ms = SystemNowMs();
  return FractionOfDay(ms, SystemOffsetAt(FloorDiv(ms, 1000)));
}

TimeOfDayClock::TimeOfDayClock() : TimeOfDayClock(SystemNowMs, SystemOffsetAt) {}

TimeOfDayClock::TimeOfDayClock(NowFn now, OffsetFn offsetAt)
    : now_(std::move(now)), offsetAt_(std::move(offsetAt)) {}

double TimeOfDayClock::fractionOfDay() {
  const std::int64_t ms = now_();
  const std::int64_t second = FloorDiv(ms, 1000);
  // cachedSecond_ starts at the int64 minimum, so the first call always looks the offset up.
  if (second != cachedSecond_) {
    cachedOffset_ = offsetAt_(second);
    cachedSecond_ = second;
  }
  return FractionOfDay(ms, cachedOffset_);
}

}  // namespace zelvar
