// The escape-time step of each exponent written once for scalars and for
// GCC/Clang vector types (the same source gives the scalar, AVX2 and
// AVX-512 kernels), and the entry points of the kernel variants.
//
// Internal to the kernels: include only from kernel_*.cpp.
#pragma once

#include "core/kernels/kernels.h"

namespace zelvar::kernel_detail {

// Each entry point fills every count of the batch for one exponent
// (2, 3, 4 or 6; the dispatcher filters the others).
void CountColumnsPlain(const ColumnBatch& batch);
void CountColumnsScalar(const ColumnBatch& batch);
#if defined(__x86_64__)
void CountColumnsAvx2(const ColumnBatch& batch);
void CountColumnsAvx512(const ColumnBatch& batch);
#endif

// Calls run.template operator()<N>(batch) with the batch's exponent as the
// compile-time N, so that each exponent gets a loop of its own; the plain
// kernel counts any other exponent. `run` is a lambda with a template
// parameter list, such as []<int N>(const ColumnBatch& b) { Run<N>(b); }.
template <typename RunForExponent>
void WithExponent(const ColumnBatch& batch, RunForExponent run) {
  switch (batch.exponent) {
    case 2: run.template operator()<2>(batch); return;
    case 3: run.template operator()<3>(batch); return;
    case 4: run.template operator()<4>(batch); return;
    case 6: run.template operator()<6>(batch); return;
    default: CountColumnsPlain(batch); return;
  }
}

// The state of one lane, or of one vector of lanes, for exponent N: z and
// the two squares of the escape test, which are bit for bit the next step's
// zr*zr and zi*zi (the same operation on the same operands), so every
// formula starts from them instead of multiplying again. A pixel starts
// with every member 0.
template <int N, typename V>
struct Orbit {
  V zr, zi, zr2, zi2;
};

// For n = 2 the next step needs the squares only as zr*zr - zi*zi, which
// the escape test's step can form right after the squares: carrying that
// one difference instead of both squares (the same operation on the same
// operands, only earlier) leaves a vector register free for each vector of
// lanes, which the interleaved kernels need.
template <typename V>
struct Orbit<2, V> {
  V zr, zi, diff;
};

// The state of a lane that starts its pixel at z = (zr, zi): the squares
// (or their difference) formed exactly as the escape test of a step that
// ended at z forms them. From z = 0 every member is 0, the Mandelbrot start;
// a Julia pixel starts at its own point.
template <int N, typename V>
[[gnu::always_inline]] inline Orbit<N, V> OrbitFrom(const V& zr, const V& zi) {
  const V zr2 = zr * zr;
  const V zi2 = zi * zi;
  if constexpr (N == 2) {
    return {zr, zi, zr2 - zi2};
  } else {
    return {zr, zi, zr2, zi2};
  }
}

// One evaluation: z <- z^N + C, then the squares of the escape test.
// Leaves the sum |z|^2 to be tested against 4 in `sum`. (Everything is
// passed by reference: a vector passed by value to a function compiled
// without the wider instruction set would change the calling convention.)
//
// Every product is built from the left exactly as the reference does; the
// only differences are the exact rewrites listed here:
//   - zr*zr and zi*zi come from the previous test (see Orbit); for n = 2
//     so does their difference;
//   - 2*zr is zr + zr (both exact);
//   - n = 4: (4*zr)*zi equals (4*zi)*zr, since multiplying by a power of two
//     is exact as long as it does not overflow, and |z| <= 2 whenever a step
//     starts (a lane is retired at its escape), so q1 and q2 share it. The
//     first step of a Julia pixel starts at the pixel's point, which may lie
//     anywhere; only a part above a quarter of the double range makes 4*zr
//     or 4*zi overflow, and then zr^4 or zi^4 is infinite, nr is infinite
//     or NaN either way and the pixel escapes at that first step as in the
//     reference;
//   - n = 6: p2 and p3 share ((15*zr)*zr), their common first two factors.
// (6*zr)*zi and (6*zi)*zr round differently, so q1 and q3 share nothing.
// V is a scalar double or a vector type made with the vector_size attribute
// (whose + - * work element by element, each one rounded IEEE operation).
// These are templates of always-inline functions so that a kernel compiled
// for a wider instruction set inlines them with its own code generation.
template <int N, typename V>
[[gnu::always_inline]] inline void Step(Orbit<N, V>& o, const V& cr, const V& ci, V& sum) {
  const V zr = o.zr;
  const V zi = o.zi;
  if constexpr (N == 2) {
    const V nr = o.diff + cr;
    const V ni = ((zr + zr) * zi) + ci;
    const V nr2 = nr * nr;
    const V ni2 = ni * ni;
    o.zr = nr;
    o.zi = ni;
    o.diff = nr2 - ni2;
    sum = nr2 + ni2;
  } else {
    V nr;
    V ni;
    if constexpr (N == 3) {
      const V p1 = o.zr2 * zr;
      const V p2 = ((3.0 * zr) * zi) * zi;
      const V q1 = ((3.0 * zi) * zr) * zr;
      const V q2 = o.zi2 * zi;
      nr = (p1 - p2) + cr;
      ni = (q1 - q2) + ci;
    } else if constexpr (N == 4) {
      const V p1 = (o.zr2 * zr) * zr;
      const V p2 = (((6.0 * zr) * zr) * zi) * zi;
      const V p3 = (o.zi2 * zi) * zi;
      const V t = (4.0 * zi) * zr;
      const V q1 = (t * zr) * zr;
      const V q2 = (t * zi) * zi;
      nr = ((p1 - p2) + p3) + cr;
      ni = (q1 - q2) + ci;
    } else {
      static_assert(N == 6);
      const V p1 = (((o.zr2 * zr) * zr) * zr) * zr;
      const V a = (15.0 * zr) * zr;
      const V p2 = (((a * zr) * zr) * zi) * zi;
      const V p3 = (((a * zi) * zi) * zi) * zi;
      const V p4 = (((o.zi2 * zi) * zi) * zi) * zi;
      const V q1 = (((((6.0 * zi) * zr) * zr) * zr) * zr) * zr;
      const V q2 = (((((20.0 * zr) * zr) * zr) * zi) * zi) * zi;
      const V q3 = (((((6.0 * zr) * zi) * zi) * zi) * zi) * zi;
      nr = (((p1 - p2) + p3) - p4) + cr;
      ni = ((q1 - q2) + q3) + ci;
    }
    const V nr2 = nr * nr;
    const V ni2 = ni * ni;
    o.zr = nr;
    o.zi = ni;
    o.zr2 = nr2;
    o.zi2 = ni2;
    sum = nr2 + ni2;
  }
}

}  // namespace zelvar::kernel_detail
