#include "ui/pixel_rows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zelvar::ui {

// The canvas stores a pixel as the bytes B,G,R; read as a little-endian
// word together with the next pixel's first byte they are 0xXXRRGGBB, which
// with the top byte set is the 32-bit pixel.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixels are read as little-endian words");

// One word load a pixel; the last pixel is read byte by byte, so nothing past
// the row is read.
void ConvertRowTail(const uchar* src, QRgb* dst, int from, int width) {
  int x = from;
  for (; x + 1 < width; ++x) {
    quint32 word;
    std::memcpy(&word, src + 3 * x, sizeof word);
    dst[x] = word | 0xFF000000u;
  }
  for (; x < width; ++x) dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
}

void ConvertRowsPortable(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride,
                         int width, int height) {
  for (int y = 0; y < height; ++y) {
    ConvertRowTail(from + y * fromStride, reinterpret_cast<QRgb*>(to + y * toStride), 0, width);
  }
}

#if defined(__x86_64__)
namespace {

// Four pixels a step: one 16-byte load (12 bytes of pixels and 4 of the next
// ones, so it stops two pixels short of the row's end), a byte shuffle into
// four words and the top bytes set.
__attribute__((target("ssse3"))) void Ssse3Rows(const uchar* from, qsizetype fromStride, uchar* to,
                                                qsizetype toStride, int width, int height) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (int y = 0; y < height; ++y) {
    const uchar* src = from + y * fromStride;
    auto* dst = reinterpret_cast<QRgb*>(to + y * toStride);
    int x = 0;
    for (; x + 6 <= width; x += 4) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                       _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    ConvertRowTail(src, dst, x, width);
  }
}

}  // namespace
#endif

bool Ssse3RowsSupported() {
#if defined(__x86_64__)
  // Asked once: the answer cannot change while the program runs.
  static const bool supported = __builtin_cpu_supports("ssse3");
  return supported;
#else
  return false;
#endif
}

void ConvertRowsSsse3(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride,
                      int width, int height) {
#if defined(__x86_64__)
  if (Ssse3RowsSupported()) {
    Ssse3Rows(from, fromStride, to, toStride, width, height);
    return;
  }
#endif
  ConvertRowsPortable(from, fromStride, to, toStride, width, height);
}

void ConvertRows(const uchar* from, qsizetype fromStride, uchar* to, qsizetype toStride, int width,
                 int height) {
  if (Ssse3RowsSupported()) {
    ConvertRowsSsse3(from, fromStride, to, toStride, width, height);
  } else {
    ConvertRowsPortable(from, fromStride, to, toStride, width, height);
  }
}

}  // namespace zelvar::ui
