#include "ui/time_of_day.h"

#include <QDateTime>
#include <utility>

namespace zelvar::ui {

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Rounds towards minus infinity, so that instants before the epoch fall in
// the right second and day too.
qint64 FloorDiv(qint64 value, qint64 divisor) {
  const qint64 quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

}  // namespace

TimeOfDayClock::TimeOfDayClock()
    : TimeOfDayClock([] { return QDateTime::currentMSecsSinceEpoch(); },
                     [](qint64 second) {
                       // The same local-time rules as QTime::currentTime().
                       return QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime).offsetFromUtc();
                     }) {}

TimeOfDayClock::TimeOfDayClock(NowFn now, OffsetFn offsetAt)
    : now_(std::move(now)), offsetAt_(std::move(offsetAt)) {}

double TimeOfDayClock::fractionOfDay() {
  const qint64 ms = now_();
  const qint64 second = FloorDiv(ms, 1000);
  if (second != cachedSecond_) {
    cachedOffset_ = offsetAt_(second);
    cachedSecond_ = second;
  }
  const qint64 local = ms + cachedOffset_ * qint64{1000};
  return static_cast<double>(local - FloorDiv(local, kMsPerDay) * kMsPerDay) / 86400000.0;
}

}  // namespace zelvar::ui
