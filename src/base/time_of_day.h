// TimeOfDayClock: the local time of day, as every run times itself (the
// window's caption and the terminal's progress line), read cheaply enough
// to be asked after every column. The real-time clock gives the instant;
// the local offset from UTC for it is looked up only when the instant has
// moved to another whole second, since a zone's offset only ever changes at
// a whole second. Looking it up means consulting the zone data (the C
// library stats its zone file each time), which would otherwise cost more
// than a thin column.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace zelvar {

/// The local time of day now in whole milliseconds, as a fraction of a day
/// (0 at midnight, 0.5 at noon), looked up afresh: the value every
/// TimeOfDayClock on the system's sources gives.
double LocalTimeOfDay();

class TimeOfDayClock {
 public:
  /// Milliseconds since 1970-01-01 00:00 UTC.
  using NowFn = std::function<std::int64_t()>;
  /// Local time minus UTC, in seconds, at this many seconds since the epoch.
  using OffsetFn = std::function<int(std::int64_t secondsSinceEpoch)>;

  /// The system's real-time clock and local time zone.
  TimeOfDayClock();
  /// Given sources, for tests.
  TimeOfDayClock(NowFn now, OffsetFn offsetAt);

  /// The local time of day in whole milliseconds, as a fraction of a day.
  double fractionOfDay();

 private:
  NowFn now_;
  OffsetFn offsetAt_;
  /// The second whose offset is cached; none at first.
  std::int64_t cachedSecond_ = std::numeric_limits<std::int64_t>::min();
  /// Local minus UTC, seconds, during cachedSecond_.
  int cachedOffset_ = 0;
};

}  // namespace zelvar
