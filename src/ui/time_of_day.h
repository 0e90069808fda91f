// TimeOfDayClock: the local time of day, as the window's runs time
// themselves, read cheaply enough to be asked after every column. The
// real-time clock gives the instant; the local offset from UTC for it is
// looked up only when the instant has moved to another whole second, since
// a zone's offset only ever changes at a whole second. Looking it up means
// consulting the zone data (the system stats its zone file each time),
// which would otherwise cost more than a thin column.
#pragma once

#include <QtGlobal>
#include <functional>
#include <limits>

namespace zelvar::ui {

class TimeOfDayClock {
 public:
  /// Milliseconds since 1970-01-01 00:00 UTC.
  using NowFn = std::function<qint64()>;
  /// Local time minus UTC, in seconds, at this many seconds since the epoch.
  using OffsetFn = std::function<int(qint64 secondsSinceEpoch)>;

  /// The system's real-time clock and local time zone.
  TimeOfDayClock();
  /// Given sources, for tests.
  TimeOfDayClock(NowFn now, OffsetFn offsetAt);

  /// The local time of day in whole milliseconds, as a fraction of a day
  /// (0 at midnight, 0.5 at noon): the value of
  /// QTime::currentTime().msecsSinceStartOfDay() / 86400000.0.
  double fractionOfDay();

 private:
  NowFn now_;
  OffsetFn offsetAt_;
  /// The second whose offset is cached; none at first.
  qint64 cachedSecond_ = std::numeric_limits<qint64>::min();
  /// Local minus UTC, seconds, during cachedSecond_.
  int cachedOffset_ = 0;
};

}  // namespace zelvar::ui
