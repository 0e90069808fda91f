// The reference evaluation z <- z^n + C of each exponent, operation by
// operation, written once for scalars and for GCC/Clang vector types (whose
// + - * work element by element, each one rounded IEEE operation), so that
// the smooth values' extra evaluations are the same in every variant.
//
// Internal to the kernels: include only from escape.cpp and the files that
// finish the smooth values.
#pragma once

namespace zelvar::reference_detail {

// Each product is built from the left exactly as bracketed. The first
// imaginary product of n = 3, 4 and 6 starts with the constant times zi;
// every other mixed product starts with the constant times zr. Changing
// either changes counts near the edge.
template <typename T>
[[gnu::always_inline]] inline void Step2(T zr, T zi, T cr, T ci, T& nr, T& ni) {
  const T p1 = zr * zr;
  const T p2 = zi * zi;
  const T q1 = (2 * zr) * zi;
  nr = (p1 - p2) + cr;
  ni = q1 + ci;
}

template <typename T>
[[gnu::always_inline]] inline void Step3(T zr, T zi, T cr, T ci, T& nr, T& ni) {
  const T p1 = (zr * zr) * zr;
  const T p2 = ((3 * zr) * zi) * zi;
  const T q1 = ((3 * zi) * zr) * zr;
  const T q2 = (zi * zi) * zi;
  nr = (p1 - p2) + cr;
  ni = (q1 - q2) + ci;
}

template <typename T>
[[gnu::always_inline]] inline void Step4(T zr, T zi, T cr, T ci, T& nr, T& ni) {
  const T p1 = ((zr * zr) * zr) * zr;
  const T p2 = (((6 * zr) * zr) * zi) * zi;
  const T p3 = ((zi * zi) * zi) * zi;
  const T q1 = (((4 * zi) * zr) * zr) * zr;
  const T q2 = (((4 * zr) * zi) * zi) * zi;
  nr = ((p1 - p2) + p3) + cr;
  ni = (q1 - q2) + ci;
}

template <typename T>
[[gnu::always_inline]] inline void Step6(T zr, T zi, T cr, T ci, T& nr, T& ni) {
  const T p1 = ((((zr * zr) * zr) * zr) * zr) * zr;
  const T p2 = (((((15 * zr) * zr) * zr) * zr) * zi) * zi;
  const T p3 = (((((15 * zr) * zr) * zi) * zi) * zi) * zi;
  const T p4 = ((((zi * zi) * zi) * zi) * zi) * zi;
  const T q1 = (((((6 * zi) * zr) * zr) * zr) * zr) * zr;
  const T q2 = (((((20 * zr) * zr) * zr) * zi) * zi) * zi;
  const T q3 = (((((6 * zr) * zi) * zi) * zi) * zi) * zi;
  nr = (((p1 - p2) + p3) - p4) + cr;
  ni = ((q1 - q2) + q3) + ci;
}

// The evaluation of exponent N.
template <int N, typename T>
[[gnu::always_inline]] inline void StepOf(T zr, T zi, T cr, T ci, T& nr, T& ni) {
  if constexpr (N == 2) {
    Step2(zr, zi, cr, ci, nr, ni);
  } else if constexpr (N == 3) {
    Step3(zr, zi, cr, ci, nr, ni);
  } else if constexpr (N == 4) {
    Step4(zr, zi, cr, ci, nr, ni);
  } else {
    static_assert(N == 6);
    Step6(zr, zi, cr, ci, nr, ni);
  }
}

}  // namespace zelvar::reference_detail
