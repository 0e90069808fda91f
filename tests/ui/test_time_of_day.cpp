// The clock a window run times itself with: the local time of day from the
// real-time clock and the zone's offset, the offset looked up once per
// second, with elapsed times across midnight negative as the caption shows
// them.
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTime>
#include <ctime>
#include <vector>

#include "base/time_of_day.h"
#include "core/render_run.h"
#include "support/observed_window.h"
#include "ui/object_names.h"

using zelvar::TimeOfDayClock;

namespace {

constexpr qint64 kDay = 86400000;

// 2026-03-29 00:00:00 UTC, a whole day's milliseconds since the epoch.
constexpr qint64 kSomeMidnightUtc = 1774742400000;

}  // namespace

class TimeOfDayTest : public QObject {
  Q_OBJECT

 private slots:
  // The local time of day for an instant and a fixed offset.
  void fractionOfDayIsLocalTime_data() {
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<qint64>("localMsOfDay");
    QTest::newRow("UTC midnight") << kSomeMidnightUtc << 0 << qint64{0};
    QTest::newRow("UTC noon") << kSomeMidnightUtc + kDay / 2 << 0 << kDay / 2;
    QTest::newRow("east of UTC") << kSomeMidnightUtc + 1234 << 3600 << 3600000 + qint64{1234};
    QTest::newRow("east, past local midnight")
        << kSomeMidnightUtc + kDay - 1800000 << 3600 << qint64{1800000};
    QTest::newRow("west, the day before")
        << kSomeMidnightUtc + 5 << -5 * 3600 << kDay - 18000000 + 5;
    QTest::newRow("last millisecond of the day") << kSomeMidnightUtc - 1 << 0 << kDay - 1;
    QTest::newRow("before the epoch") << qint64{-1} << 0 << kDay - 1;
    QTest::newRow("before the epoch, west") << qint64{-1500} << -3600 << kDay - 3601500;
  }

  void fractionOfDayIsLocalTime() {
    QFETCH(qint64, utcMs);
    QFETCH(int, offsetSeconds);
    QFETCH(qint64, localMsOfDay);
    TimeOfDayClock clock([&] { return utcMs; }, [&](qint64) { return offsetSeconds; });
    QCOMPARE(clock.fractionOfDay(), static_cast<double>(localMsOfDay) / 86400000.0);
  }

  // The offset is asked once per second of the clock, for that second, and
  // a change of offset (summer time starting) shows from its second on.
  void offsetLookedUpOncePerSecond() {
    qint64 now = kSomeMidnightUtc + 3600000 - 2;  // 00:59:59.998 UTC
    const qint64 changeSecond = (kSomeMidnightUtc + 3600000) / 1000;
    std::vector<qint64> asked;
    TimeOfDayClock clock([&] { return now; },
                         [&](qint64 second) {
                           asked.push_back(second);
                           return second < changeSecond ? 3600 : 7200;
                         });
    const double hour = 3600000.0 / 86400000.0;
    QCOMPARE(clock.fractionOfDay(), 1 * hour + (3600000 - 2) / 86400000.0);
    ++now;
    QCOMPARE(clock.fractionOfDay(), 1 * hour + (3600000 - 1) / 86400000.0);
    QCOMPARE(asked.size(), std::size_t{1});
    ++now;
    QCOMPARE(clock.fractionOfDay(), 3 * hour);
    now += 999;
    QCOMPARE(clock.fractionOfDay(), 3 * hour + 999 / 86400000.0);
    QCOMPARE(asked, std::vector<qint64>({changeSecond - 1, changeSecond}));
  }

  // The system clock gives what Qt's local time of day gives, read just
  // before and just after it, in zones east and west of UTC (POSIX zone
  // strings, which need no zone data installed) and in the machine's own.
  void systemClockAgreesWithQtLocalTime_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("machine's zone") << QByteArray();
    QTest::newRow("UTC+5:30") << QByteArray("XST-5:30");
    QTest::newRow("UTC-7") << QByteArray("YST+7");
  }

  void systemClockAgreesWithQtLocalTime() {
    QFETCH(QByteArray, zone);
    const QByteArray oldZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    if (!zone.isEmpty()) qputenv("TZ", zone);
    tzset();
    const auto restore = qScopeGuard([&] {
      if (hadZone) {
        qputenv("TZ", oldZone);
      } else {
        qunsetenv("TZ");
      }
      tzset();
    });
    TimeOfDayClock clock;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = QTime::currentTime().msecsSinceStartOfDay();
      const double read = clock.fractionOfDay();
      const int after = QTime::currentTime().msecsSinceStartOfDay();
      if (after < before) continue;  // midnight passed between the reads
      QVERIFY2(read >= before / 86400000.0 && read <= after / 86400000.0,
               qPrintable(
                   QString("%1 not within %2..%3").arg(read * 86400000.0).arg(before).arg(after)));
      return;
    }
    QFAIL("midnight passed three times");
  }

  // A run in the window that passes local midnight ends with a negative
  // elapsed time in its caption.
  void runAcrossMidnightShowsNegativeTime() {
    zelvar::test::ObservedWindow window;
    zelvar::RenderSettings& s = window.program().settings;
    s.width = 20;
    s.height = 15;
    s.mono = true;
    // Each reading of the clock is 0.25 s later; the run starts 2 s before
    // local midnight (UTC+1) and reads the clock once per column after that.
    qint64 now = kSomeMidnightUtc + kDay - 3600000 - 2000;
    window.setTimeOfDayClock(
        TimeOfDayClock([&] { return now += 250; }, [](qint64) { return 3600; }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.action(zelvar::ui::kStartAction)->trigger();

    QCOMPARE(window.beeps, 1);
    QCOMPARE(window.captions.size(), 20);
    // 20 columns at 0.25 s each after a start at 23:59:58.250: the last
    // reading is at 00:00:03.250, 5 s later, i.e. 5 s less one day.
    const double elapsed = (3250 / 86400000.0) - ((kDay - 1750) / 86400000.0);
    QCOMPARE(window.captions.last(), QString::fromStdString(zelvar::ProgressCaption(100, elapsed)));
    QVERIFY2(window.captions.last().startsWith("Zelvar 100% -23:59:5"),
             qPrintable(window.captions.last()));
  }
};

QTEST_MAIN(TimeOfDayTest)
#include "test_time_of_day.moc"
