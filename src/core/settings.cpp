#include "core/settings.h"

namespace zelvar {

void SetDefaults(RenderSettings& s) { s = RenderSettings(); }

PackedColor EffectiveBackground(const RenderSettings& s) {
  // The components are whole numbers 0..255 once the dialog has clamped
  // them; clamp again so that no stored value can spill into a neighbour.
  auto component = [](double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<int>(v);
  };
  const int r = component(s.bcr);
  if (s.Mono != 0) return PackColor(r, r, r);
  return PackColor(r, component(s.bcg), component(s.bcb));
}

}  // namespace zelvar
