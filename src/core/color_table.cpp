// TEMPORARY placeholder, replaced by the real implementation.
#include "core/color_table.h"

namespace zelvar {
PackedColor ColorOfField(std::string_view) { return 0; }
Status BuildColorTable(const RenderSettings& s, ColorTable& t) {
  for (int i = 0; i <= 255; ++i) t[i] = PackColor(i, i, i);
  (void)s;
  return Status::Ok();
}
}  // namespace zelvar
