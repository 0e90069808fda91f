// Kernel names, what this machine can run, and the dispatch to the variant.
#include <array>

#include "core/kernels/escape.h"
#include "core/kernels/kernel_steps.h"
#include "core/kernels/kernels.h"

namespace zelvar {
namespace {

struct KernelInfo {
  Kernel kernel;
  const char* name;
};

constexpr std::array<KernelInfo, 5> kKernels = {{
    {Kernel::kPlain, "plain"},
    {Kernel::kScalar, "scalar"},
    {Kernel::kAvx2, "avx2"},
    {Kernel::kAvx512, "avx512"},
    {Kernel::kBest, "best"},
}};

// What the processor offers never changes while the program runs: the query
// is made once (thread-safe static initialisation) and kept.
struct CpuFeatures {
  bool avx2 = false;
  bool avx512 = false;
};

const CpuFeatures& Features() {
  static const CpuFeatures features = [] {
    CpuFeatures f;
#if defined(__x86_64__)
    // __builtin_cpu_supports also checks that the operating system saves
    // the wider registers (XCR0), not only the CPUID bits.
    __builtin_cpu_init();
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512 = __builtin_cpu_supports("avx512f");
#endif
    return f;
  }();
  return features;
}

}  // namespace

const char* KernelName(Kernel kernel) {
  for (const KernelInfo& info : kKernels) {
    if (info.kernel == kernel) return info.name;
  }
  return "?";
}

bool KernelRunnable(Kernel kernel) {
  switch (kernel) {
    case Kernel::kPlain:
    case Kernel::kScalar:
    case Kernel::kBest: return true;
    case Kernel::kAvx2: return Features().avx2;
    case Kernel::kAvx512: return Features().avx512;
  }
  return false;
}

std::vector<Kernel> RunnableKernels() {
  std::vector<Kernel> kernels;
  for (const KernelInfo& info : kKernels) {
    if (info.kernel != Kernel::kBest && KernelRunnable(info.kernel)) kernels.push_back(info.kernel);
  }
  return kernels;
}

Kernel ResolveKernel(Kernel kernel) {
  if (kernel != Kernel::kBest && KernelRunnable(kernel)) return kernel;
  if (KernelRunnable(Kernel::kAvx512)) return Kernel::kAvx512;
  if (KernelRunnable(Kernel::kAvx2)) return Kernel::kAvx2;
  return Kernel::kScalar;
}

void CountColumns(Kernel kernel, const ColumnBatch& batch) {
  if (batch.rows <= 0 || batch.columns <= 0) return;
  const int n = batch.exponent;
  // Other exponents are the plain kernel's: EscapeCount gives kNoEscape.
  if (!IsSupportedExponent(n)) kernel = Kernel::kPlain;
  switch (ResolveKernel(kernel)) {
    case Kernel::kPlain: kernel_detail::CountColumnsPlain(batch); return;
#if defined(__x86_64__)
    case Kernel::kAvx2: kernel_detail::CountColumnsAvx2(batch); return;
    case Kernel::kAvx512: kernel_detail::CountColumnsAvx512(batch); return;
#endif
    default: kernel_detail::CountColumnsScalar(batch); return;
  }
}

}  // namespace zelvar
