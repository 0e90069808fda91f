#include "base/status.h"

#include <cstring>

namespace zelvar {

std::string FileErrorText(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

}  // namespace zelvar
