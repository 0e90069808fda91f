// The conversion of the canvas's 24-bit B,G,R pixels into the 32-bit pixels
// the window draws: a portable converter, and on x86-64 a faster SSSE3 one
// for processors that have it. ConvertRows picks one; the tests call each
// of them directly, so that the one this machine does not pick is checked
// too.
#pragma once

#include <QRgb>
#include <QtGlobal>

namespace zelvar::ui {

/// Converts pixels `from` .. width - 1 of one row of B,G,R bytes into opaque
/// 32-bit pixels; pixels before `from` are left alone. Reads nothing past the
/// row's last pixel.
void ConvertRowTail(const uchar* src, QRgb* dst, int from, int width);

/// Copies a rectangle of `width` x `height` B,G,R pixels (rows `fromStride`
/// bytes apart) into 32-bit pixels (rows `toStride` bytes apart), a row at
/// a time with ConvertRowTail. Writes nothing outside the rectangle.
void ConvertRowsPortable(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride,
                         int width, int height);

/// True when this build and processor can run ConvertRowsSsse3.
bool Ssse3RowsSupported();

/// ConvertRowsPortable's result, four pixels a step with SSSE3. Only when
/// Ssse3RowsSupported(); elsewhere it is ConvertRowsPortable.
void ConvertRowsSsse3(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride,
                      int width, int height);

/// The converter for this processor: ConvertRowsSsse3 when supported,
/// otherwise ConvertRowsPortable.
void ConvertRows(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride, int width,
                 int height);

}  // namespace zelvar::ui
