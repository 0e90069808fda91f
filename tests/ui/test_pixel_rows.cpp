// The window's pixel conversion, both converters whichever this processor
// picks: every pixel of rectangles 1 to 9 pixels wide, starting at even and
// odd columns of a wider picture, against qRgb of its own three bytes, with
// nothing written outside the rectangle and nothing read past its last
// pixel.
#include <QTest>
#include <QtGlobal>
#include <cstdint>
#include <random>
#include <vector>

#include "ui/pixel_rows.h"

namespace {

using Converter = void (*)(const uchar*, qsizetype, uchar*, qsizetype, int, int);

constexpr QRgb kUntouched = 0x12345678u;

// Converts the rectangle of `width` x `height` at column `left` of a picture
// of random B,G,R bytes, `columns` pixels and 3 padding bytes a row, and
// returns the first wrong pixel as text, or "" when all are right. The
// picture's memory ends with the rectangle's last pixel, so a read past it
// is a read past the allocation (reported under AddressSanitizer).
QString Check(Converter convert, int columns, int left, int width, int height, unsigned seed) {
  const qsizetype fromStride = 3 * columns + 3;
  std::vector<uchar> picture(
      static_cast<std::size_t>(fromStride * (height - 1) + 3 * (left + width)));
  std::mt19937 random(seed);
  for (uchar& byte : picture) byte = static_cast<uchar>(random());
  // The target has a spare pixel on each side of every row.
  const qsizetype toStride = 4 * (width + 2);
  std::vector<QRgb> target(static_cast<std::size_t>((width + 2) * height), kUntouched);
  convert(picture.data() + 3 * left, fromStride, reinterpret_cast<uchar*>(target.data() + 1),
          toStride, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = -1; x <= width; ++x) {
      const QRgb got = target[static_cast<std::size_t>(y * (width + 2) + x + 1)];
      QRgb expected = kUntouched;
      if (x >= 0 && x < width) {
        const uchar* bgr = &picture[static_cast<std::size_t>(y * fromStride + 3 * (left + x))];
        expected = qRgb(bgr[2], bgr[1], bgr[0]);
      }
      if (got != expected) {
        return QStringLiteral("left %1 width %2 height %3: pixel (%4, %5) is %6, expected %7")
            .arg(left)
            .arg(width)
            .arg(height)
            .arg(x)
            .arg(y)
            .arg(got, 8, 16, QChar('0'))
            .arg(expected, 8, 16, QChar('0'));
      }
    }
  }
  return {};
}

void CheckEveryShape(Converter convert) {
  unsigned seed = 1;
  for (int width = 1; width <= 9; ++width) {
    for (int left : {0, 1, 2, 3, 5}) {
      for (int height : {1, 2, 3}) {
        const QString wrong = Check(convert, left + width + 4, left, width, height, seed++);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
      }
    }
  }
  // A long row: the converters' inner steps, then their tails.
  for (int width : {61, 62, 63, 64, 65}) {
    const QString wrong = Check(convert, width + 1, 1, width, 2, seed++);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }
}

}  // namespace

class PixelRowsTest : public QObject {
  Q_OBJECT

 private slots:
  void portableConverterGivesEveryPixel() { CheckEveryShape(zelvar::ui::ConvertRowsPortable); }

  void ssse3ConverterGivesEveryPixel() {
    if (!zelvar::ui::Ssse3RowsSupported()) QSKIP("no SSSE3 on this build or processor");
    CheckEveryShape(zelvar::ui::ConvertRowsSsse3);
  }

  void converterInUseGivesEveryPixel() { CheckEveryShape(zelvar::ui::ConvertRows); }

  // Starting part-way along a row converts only the rest of it.
  void rowTailLeavesTheHeadAlone() {
    const uchar row[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    QRgb out[3] = {kUntouched, kUntouched, kUntouched};
    zelvar::ui::ConvertRowTail(row, out, 1, 3);
    QCOMPARE(out[0], kUntouched);
    QCOMPARE(out[1], qRgb(6, 5, 4));
    QCOMPARE(out[2], qRgb(9, 8, 7));
  }
};

QTEST_MAIN(PixelRowsTest)
#include "test_pixel_rows.moc"
