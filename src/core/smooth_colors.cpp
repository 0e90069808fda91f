// SmoothColorsOf: the field position, its floor, the two fields' colours
// and the three channels' mixes of SmoothColorOf, operation by operation on
// vectors. Every number involved is a small whole number or the fraction t,
// so the conversions between integers and doubles are exact; the field
// index ((f % 256) + 256) % 256 of a whole number f is f & 255.
#include "core/smooth_colors.h"

#include "core/kernels/kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zelvar {
namespace {

#if defined(__x86_64__)

#define ZELVAR_AVX512 [[gnu::target("avx512f")]]

// floor(from + (to - from) * t + 0.5) for each lane.
ZELVAR_AVX512 inline __m256i Mix(const __m256i& from, const __m256i& to, const __m512d& t) {
  const __m512d step = _mm512_mul_pd(_mm512_maskz_cvtepi32_pd(0xFF, _mm256_sub_epi32(to, from)), t);
  const __m512d sum =
      _mm512_add_pd(_mm512_add_pd(_mm512_maskz_cvtepi32_pd(0xFF, from), step), _mm512_set1_pd(0.5));
  const __m512d whole =
      _mm512_maskz_roundscale_pd(0xFF, sum, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return _mm512_maskz_cvttpd_epi32(0xFF, whole);
}

ZELVAR_AVX512 void ColorsAvx512(const ColorTable& table, int maxRepeat, const double* values, int n,
                                PackedColor* colors) {
  const int* fields = table.fieldColors.data();
  const __m256i byte = _mm256_set1_epi32(0xFF);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    __m512d p = _mm512_loadu_pd(values + k);
    if (maxRepeat != 255) p = _mm512_mul_pd(p, _mm512_set1_pd(0.5));
    const __m512d whole =
        _mm512_maskz_roundscale_pd(0xFF, p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512d t = _mm512_sub_pd(p, whole);
    const __m256i field = _mm512_maskz_cvttpd_epi32(0xFF, whole);
    const __m256i index = _mm256_and_si256(field, byte);
    const __m256i next = _mm256_and_si256(_mm256_add_epi32(field, _mm256_set1_epi32(1)), byte);
    const __m256i a = _mm256_i32gather_epi32(fields, index, 4);
    const __m256i b = _mm256_i32gather_epi32(fields, next, 4);
    const __m256i red = Mix(_mm256_and_si256(a, byte), _mm256_and_si256(b, byte), t);
    const __m256i green = Mix(_mm256_and_si256(_mm256_srli_epi32(a, 8), byte),
                              _mm256_and_si256(_mm256_srli_epi32(b, 8), byte), t);
    const __m256i blue = Mix(_mm256_and_si256(_mm256_srli_epi32(a, 16), byte),
                             _mm256_and_si256(_mm256_srli_epi32(b, 16), byte), t);
    // PackColor: red + 256 * green + 65536 * blue.
    const __m256i packed = _mm256_add_epi32(_mm256_add_epi32(red, _mm256_slli_epi32(green, 8)),
                                            _mm256_slli_epi32(blue, 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(colors + k), packed);
  }
  for (; k < n; ++k) colors[k] = SmoothColorOf(table, maxRepeat, values[k]);
}

#endif  // defined(__x86_64__)

}  // namespace

void SmoothColorsOf(const ColorTable& table, int maxRepeat, const double* values, int n,
                    PackedColor* colors) {
#if defined(__x86_64__)
  if (KernelRunnable(Kernel::kAvx512)) {
    ColorsAvx512(table, maxRepeat, values, n, colors);
    return;
  }
#endif
  for (int k = 0; k < n; ++k) colors[k] = SmoothColorOf(table, maxRepeat, values[k]);
}

}  // namespace zelvar
