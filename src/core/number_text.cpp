// TEMPORARY placeholder, replaced by the real implementation.
#include "core/number_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelvar {
double ParseNumber(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }
std::string NumberText(double value) {
  char b[64];
  std::snprintf(b, sizeof b, "%.15g", value);
  return b;
}
}  // namespace zelvar
