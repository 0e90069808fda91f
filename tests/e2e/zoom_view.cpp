// Prints the zelvar-render options for the view that a zoom box drawn on the
// window's default view gives:
//
//   e2e_zoom_view LEFT TOP WIDTH HEIGHT
//
// prints "--real=A,B --imag=C,D" with 17 significant digits, which read back
// bit for bit. The end-to-end test drags that box in the window and compares
// the window's picture with zelvar-render's for these options.
#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "core/view_step.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LEFT TOP WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  zelvar::RenderSettings settings;
  zelvar::SetDefaults(settings);
  const zelvar::PlaneView view = zelvar::BoxView(settings, std::atoi(argv[1]), std::atoi(argv[2]),
                                                 std::atoi(argv[3]), std::atoi(argv[4]));
  std::printf("--real=%.17g,%.17g --imag=%.17g,%.17g\n", view.realStart, view.realEnd,
              view.imagStart, view.imagEnd);
  return 0;
}
