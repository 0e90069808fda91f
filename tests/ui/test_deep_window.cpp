// The window at depth: a zoom path from the default view down to about
// 1e-40 with boxes and wheel steps at a Misiurewicz point, where every
// picture equals, byte for byte, what zelvar-render draws for the view the
// window copies (the same bands, in process), and going back returns each
// earlier picture; a deep run's reference is cancelled by the next view and
// by the program's end while the window goes on answering.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/deep/mp_real.h"
#include "core/deep_columns.h"
#include "core/deep_view.h"
#include "core/png_poster.h"
#include "core/view_text.h"
#include "support/bmp_reader.h"
#include "support/observed_window.h"
#include "support/picture_input.h"
#include "ui/object_names.h"

using zelvar::Canvas;
using zelvar::MpReal;
using zelvar::RenderSettings;
using zelvar::View;
using zelvar::test::FirstDifference;
using zelvar::test::ObservedWindow;
using zelvar::test::PictureDifference;

using zelvar::test::Drag;
using zelvar::test::Picture;
using zelvar::test::Wheel;

namespace {

// Misiurewicz points of tests/reference/deep_locations.txt: boundary
// points around which the set looks the same at every depth.
struct BoundaryPoint {
  const char* real;
  const char* imag;
};
// M(4, 2) of z^2 + C.
constexpr BoundaryPoint kPoint2 = {
    "-0.50629445819588922204047510099703515174147644279672614603160199673718570532639",
    "0.68399196808937301921751210428608861018491149122904107556499071684814785801368"};
// M(2, 2) of z^3 + C.
constexpr BoundaryPoint kPoint3 = {
    "0.66790702059897488439220887385046069736238954046325022850439322842312359202775361",
    "0.46474607602547373577061062543976907336967823811244701532538050157565170426125150"};

constexpr int kWidth = 128;
constexpr int kHeight = 96;

// The picture zelvar-render draws for the view text `text` (its bands, as
// it draws a deep or supersampled BMP, pixels exactly the whole scan's).
Canvas RenderedPicture(const std::string& text) {
  View view;
  if (!zelvar::ParseViewText(text, "clipboard", &view).ok()) return {};
  Canvas canvas;
  if (!canvas.Resize(view.width, view.height).ok()) return {};
  const zelvar::Status drawn = zelvar::RenderBands(
      view, zelvar::BandOptionsOf({true, 2}),
      [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int count) {
        for (int y = 0; y < count; ++y) {
          std::memcpy(canvas.PixelBytes(0, firstRow + y),
                      pixels + static_cast<std::size_t>(y) * stride, stride);
        }
        return zelvar::Status::Ok();
      });
  if (!drawn.ok()) return {};
  return canvas;
}

// Where the window's picture (canvas and screen) differs from what
// zelvar-render draws for the view Ctrl+C copies.
QString CopiedViewDifference(ObservedWindow& window) {
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  if (text.empty()) return "nothing copied";
  const Canvas expected = RenderedPicture(text);
  const QString canvas = PictureDifference(expected, window.program().canvas);
  if (!canvas.isEmpty()) return "canvas: " + canvas;
  const long long screen = FirstDifference(window.screenImage(), expected);
  return screen == -1 ? QString() : QString("screen: first difference at %1").arg(screen);
}

// The pixel of the current view that holds `point`, from its edges in MPFR.
QPoint PixelOfPoint(const RenderSettings& settings, const BoundaryPoint& point) {
  View view = zelvar::ViewOf(settings);
  const std::array<std::string, 4> edges = zelvar::EdgeTexts(view);
  constexpr long kBits = 400;
  auto axis = [](const std::string& startText, const std::string& endText, const char* pointText,
                 int pixels) {
    MpReal start(kBits), end(kBits), point(kBits);
    (void)zelvar::SetDecimal(start, startText);
    (void)zelvar::SetDecimal(end, endText);
    (void)zelvar::SetDecimal(point, pointText);
    mpfr_sub(point.get(), point.get(), start.get(), MPFR_RNDN);
    mpfr_sub(end.get(), end.get(), start.get(), MPFR_RNDN);
    mpfr_div(point.get(), point.get(), end.get(), MPFR_RNDN);
    mpfr_mul_si(point.get(), point.get(), pixels, MPFR_RNDN);
    return static_cast<int>(mpfr_get_si(point.get(), MPFR_RNDD));
  };
  return {axis(edges[0], edges[1], point.real, settings.width),
          axis(edges[2], edges[3], point.imag, settings.height)};
}

double ViewWidth(const RenderSettings& settings) {
  View view = zelvar::ViewOf(settings);
  const std::array<std::string, 4> edges = zelvar::EdgeTexts(view);
  MpReal start(400), end(400);
  (void)zelvar::SetDecimal(start, edges[0]);
  (void)zelvar::SetDecimal(end, edges[1]);
  mpfr_sub(end.get(), end.get(), start.get(), MPFR_RNDN);
  return std::fabs(end.ToDouble());
}

// A window showing a finished B/W picture of the whole set.
int DistinctColors(const Canvas& canvas) {
  std::set<std::uint32_t> colors;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      colors.insert(canvas.Pixel(x, y));
    }
  }
  return static_cast<int>(colors.size());
}

void StartWithAPicture(ObservedWindow& window, int exponent) {
  window.setScanOptions({true, 2});
  RenderSettings& s = window.program().settings;
  zelvar::SetPlane(s, {-2.5, 1.5, 1.5, -1.5});
  s.width = kWidth;
  s.height = kHeight;
  s.mono = true;
  s.exponent = exponent;
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  window.action(zelvar::ui::kStartAction)->trigger();
  QCOMPARE(window.beeps, 1);
}

// A view whose reference orbit takes far longer than any test: an inner
// point of the main cardioid at depth, with the deepest limit.
View EndlessReferenceView() {
  View view;
  view.width = kWidth;
  view.height = kHeight;
  view.palette.mono = true;
  view.maxRepeat = 2147483647;
  zelvar::SetEdgeTexts(&view,
                       {"-0.1000000000000000000000000000001", "-0.0999999999999999999999999999999",
                        "0.1000000000000000000000000000001", "0.1000000000000000000000000000002"});
  return view;
}

// A B/W view of kWidth x kHeight centred on (real, imag), `height` high.
View CentredView(const char* real, const char* imag, double height, int limit) {
  View view;
  view.width = kWidth;
  view.height = kHeight;
  view.palette.mono = true;
  view.maxRepeat = limit;
  const double width = height * kWidth / kHeight;
  MpReal centreReal(600), centreImag(600), edge(600);
  (void)zelvar::SetDecimal(centreReal, real);
  (void)zelvar::SetDecimal(centreImag, imag);
  std::array<std::string, 4> edges;
  mpfr_sub_d(edge.get(), centreReal.get(), width / 2, MPFR_RNDN);
  edges[0] = zelvar::DecimalOf(edge, 60);
  mpfr_add_d(edge.get(), centreReal.get(), width / 2, MPFR_RNDN);
  edges[1] = zelvar::DecimalOf(edge, 60);
  mpfr_sub_d(edge.get(), centreImag.get(), height / 2, MPFR_RNDN);
  edges[2] = zelvar::DecimalOf(edge, 60);
  mpfr_add_d(edge.get(), centreImag.get(), height / 2, MPFR_RNDN);
  edges[3] = zelvar::DecimalOf(edge, 60);
  zelvar::SetEdgeTexts(&view, edges);
  return view;
}

void Paste(ObservedWindow& window, const View& view) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(zelvar::ViewText(view)));
  window.action(zelvar::ui::kPasteViewAction)->trigger();
}

}  // namespace

class DeepWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Boxes of 8 pixels and wheel notches over the point's pixel, from the
  // whole set to a width of about 1e-40: each picture is zelvar-render's
  // for the copied view; Back then returns every earlier picture.
  void zoomPathToDepthMatchesTheRenderer_data() {
    QTest::addColumn<int>("exponent");
    QTest::newRow("n = 2") << 2;
    QTest::newRow("n = 3") << 3;
  }
  void zoomPathToDepthMatchesTheRenderer() {
    QFETCH(int, exponent);
    const BoundaryPoint& point = exponent == 2 ? kPoint2 : kPoint3;
    ObservedWindow window;
    StartWithAPicture(window, exponent);
    RenderSettings& s = window.program().settings;
    std::vector<Canvas> pictures{window.program().canvas};
    std::vector<RenderSettings> views{s};
    int deepPictures = 0;
    for (int step = 0; ViewWidth(s) > 1e-40; ++step) {
      const QPoint at = PixelOfPoint(s, point);
      QVERIFY2(QRect(4, 3, kWidth - 8, kHeight - 6).contains(at), "the point left the picture");
      const int beeps = window.beeps;
      if (step % 4 == 3) {
        Wheel(window, at, 1);
      } else {
        Drag(window, at - QPoint(4, 3), at + QPoint(4, 3));
      }
      QTRY_COMPARE_WITH_TIMEOUT(window.beeps, beeps + 1, 10000);
      QCOMPARE(CopiedViewDifference(window), QString());
      if (zelvar::UsesDeepArithmetic(zelvar::ViewOf(s))) ++deepPictures;
      pictures.push_back(window.program().canvas);
      views.push_back(s);
    }
    QVERIFY(deepPictures > 20);
    // The deepest picture shows the boundary: many bands, not a plain field.
    QVERIFY(DistinctColors(pictures.back()) > 10);
    for (std::size_t k = pictures.size() - 1; k-- > 0;) {
      const int beeps = window.beeps;
      QTest::keyClick(&window, Qt::Key_Backspace);
      QTRY_COMPARE_WITH_TIMEOUT(window.beeps, beeps + 1, 10000);
      QVERIFY(s == views[k]);
      QCOMPARE(PictureDifference(pictures[k], window.program().canvas), QString());
    }
  }

  // A deep run shows the caption at 0% with the time running while its
  // reference is made (the window answering its events meanwhile); Back
  // stops it there and paints the view before, and the reference's worker
  // returns.
  void aNewViewCancelsTheReference() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    const Canvas before = window.program().canvas;
    window.captions.clear();
    bool homePressed = false;
    window.onProgress = [&](int caption) {
      if (homePressed || window.captions[caption] != "Zelvar   0% 0:00:01") return;
      homePressed = true;
      QTest::keyClick(&window, Qt::Key_Backspace);
    };
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(zelvar::ViewText(EndlessReferenceView())));
    window.action(zelvar::ui::kPasteViewAction)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 2, 10000);
    QVERIFY(homePressed);
    QVERIFY(window.captions.first() == "Zelvar   0% 0:00:00");
    QCOMPARE(PictureDifference(before, window.program().canvas), QString());
    QTRY_COMPARE_WITH_TIMEOUT(zelvar::DeepColumns::CountsRunning(), 0, 5000);
  }

  // The program's end stops a deep run in its reference at once.
  void endingCancelsTheReference() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    window.onProgress = [&](int) { window.endProgram(); };
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(zelvar::ViewText(EndlessReferenceView())));
    window.action(zelvar::ui::kPasteViewAction)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.isEnding() && window.program().runsInProgress == 0, 5000);
    QCOMPARE(window.beeps, 1);
    QTRY_COMPARE_WITH_TIMEOUT(zelvar::DeepColumns::CountsRunning(), 0, 5000);
  }

  // A zoom box starts its run from the picture before, enlarged into the
  // new view; a wheel step out from it reduced, with the background round
  // it; Run(&R) from the background fill. Each finished picture is the
  // renderer's.
  void newViewsStartFromTheScaledPicture() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    const Canvas& canvas = window.program().canvas;
    const zelvar::PackedColor background = canvas.Pixel(0, 0);
    Canvas old = canvas;
    Canvas atFirstColumn;
    int firstCaption = -1;
    window.onProgress = [&](int caption) {
      if (caption == firstCaption) atFirstColumn = window.program().canvas;
    };

    // A quarter from pixel (2, 2): new pixel (x, y) lies in old pixel
    // (x / 2 + 2, y / 2 + 2).
    firstCaption = static_cast<int>(window.captions.size());
    Drag(window, QPoint(2, 2), QPoint(2 + kWidth / 2, 2 + kHeight / 2));
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 2, 10000);
    QCOMPARE(atFirstColumn.width(), kWidth);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 1; x < kWidth; ++x) {
        QCOMPARE(atFirstColumn.Pixel(x, y), old.Pixel(x / 2 + 2, y / 2 + 2));
      }
    }
    QCOMPARE(CopiedViewDifference(window), QString());

    // Twice as wide around the middle: a border of a quarter of the picture
    // on every side has no old pixel.
    old = canvas;
    firstCaption = static_cast<int>(window.captions.size());
    Wheel(window, QPoint(kWidth / 2, kHeight / 2), -1);
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 3, 10000);
    bool oldPixelsInside = false;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 1; x < kWidth; ++x) {
        const bool border =
            x < kWidth / 4 - 1 || x > 3 * kWidth / 4 || y < kHeight / 4 - 1 || y > 3 * kHeight / 4;
        if (border) QCOMPARE(atFirstColumn.Pixel(x, y), background);
        if (!border && atFirstColumn.Pixel(x, y) != background) oldPixelsInside = true;
      }
    }
    QVERIFY(oldPixelsInside);
    QCOMPARE(CopiedViewDifference(window), QString());

    firstCaption = static_cast<int>(window.captions.size());
    window.action(zelvar::ui::kStartAction)->trigger();
    QCOMPARE(window.beeps, 4);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 1; x < kWidth; ++x) QCOMPARE(atFirstColumn.Pixel(x, y), background);
    }
  }

  // Shift over a deep picture: the point of the pixel with the digits that
  // tell it from its neighbours, the view's width and the limit.
  void shiftShowsTheDeepPoint() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    View view;
    view.width = kWidth;
    view.height = kHeight;
    view.palette.mono = true;
    zelvar::SetEdgeTexts(
        &view,
        {"-0.50629445819588922206047510099703515174", "-0.50629445819588922202047510099703515174",
         "0.68399196808937301923251210428608861018", "0.68399196808937301920251210428608861018"});
    QGuiApplication::clipboard()->setText(QString::fromStdString(zelvar::ViewText(view)));
    window.action(zelvar::ui::kPasteViewAction)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 2, 10000);

    QWidget* picture = Picture(window);
    const QPoint at(37, 58);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), picture->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(picture, &move);
    QTRY_VERIFY(QToolTip::isVisible());
    const QStringList lines = QToolTip::text().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("Real part: "));
    QVERIFY(lines[1].startsWith("Imaginary part: "));
    QCOMPARE(lines[2], QString("Width: 4e-20"));
    QCOMPARE(lines[3], QString("Repetition limit:  511"));
    // Each part names its pixel: nearer to the pixel's point than half a
    // pixel, and so farther from every other pixel's.
    const zelvar::DeepFrame frame = zelvar::DeepFrameOf(view);
    MpReal real(400), imag(400), shownReal(400), shownImag(400);
    zelvar::PointOf(frame, at.x(), at.y(), 400, real, imag);
    QVERIFY(zelvar::SetDecimal(shownReal, lines[0].mid(11).toStdString()));
    QVERIFY(zelvar::SetDecimal(shownImag, lines[1].mid(16).toStdString()));
    mpfr_sub(real.get(), real.get(), shownReal.get(), MPFR_RNDN);
    mpfr_sub(imag.get(), imag.get(), shownImag.get(), MPFR_RNDN);
    QVERIFY(std::fabs(real.ToDouble()) < 0.5 * 4e-20 / kWidth);
    QVERIFY(std::fabs(imag.ToDouble()) < 0.5 * 3e-20 / kHeight);
    QTest::keyRelease(&window, Qt::Key_Shift);
  }

  // An opened deep view with many pixels at the limit runs again one step
  // up the ladder while that resolves them: KF2+'s e14 location has 13% of
  // its pixels at 511 and none at 1023. An inner view, which no limit
  // resolves, stops after one step; Run(&R) never raises; each picture is
  // the renderer's.
  void limitsFollowDepth() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    const RenderSettings& s = window.program().settings;
    Paste(window, CentredView("-1.759817130804847813610825010561798238244",
                              "-0.01259331079974986538374663184326485845034", 4e-14, 511));
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 3, 10000);
    QTest::qWait(100);
    QCOMPARE(window.beeps, 3);
    QCOMPARE(s.maxRepeat, 1023);
    QCOMPARE(CopiedViewDifference(window), QString());

    Paste(window, CentredView("-0.1", "0.1", 1e-30, 511));
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 5, 10000);
    QTest::qWait(100);
    QCOMPARE(window.beeps, 5);
    QCOMPARE(s.maxRepeat, 1023);

    window.program().settings.maxRepeat = 511;
    window.action(zelvar::ui::kStartAction)->trigger();
    QTest::qWait(100);
    QCOMPARE(window.beeps, 6);
    QCOMPARE(s.maxRepeat, 511);
  }

  // The window's deep picture is the BMP the zelvar-render binary writes
  // with --from the view Ctrl+C copies.
  void theRendererBinaryDrawsTheSamePicture() {
    ObservedWindow window;
    StartWithAPicture(window, 2);
    Paste(window, CentredView(kPoint2.real, kPoint2.imag, 1e-30, 511));
    QTRY_COMPARE_WITH_TIMEOUT(window.beeps, 2, 10000);
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString viewFile = folder.filePath("found.view");
    const QString picture = folder.filePath("x.bmp");
    {
      QFile file(viewFile);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QGuiApplication::clipboard()->text().toUtf8());
    }
    QProcess render;
    render.start(ZELVAR_RENDER_BIN, {"--from", viewFile, "-o", picture});
    QVERIFY(render.waitForFinished(20000));
    QCOMPARE(render.exitCode(), 0);
    zelvar::testing::BmpImage bmp;
    std::string error;
    QVERIFY2(zelvar::testing::ReadBmp(picture.toStdString(), &bmp, &error), error.c_str());
    Canvas& canvas = window.program().canvas;
    QCOMPARE(bmp.width, canvas.width());
    QCOMPARE(bmp.height, canvas.height());
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const std::uint8_t* p = canvas.PixelBytes(x, y);
        QCOMPARE(bmp.at(x, y), p[2] + 256 * p[1] + 65536 * p[0]);
      }
    }
  }
};

QTEST_MAIN(DeepWindowTest)
#include "test_deep_window.moc"
