// Prints one line "bell" for every bell rung on the X display ($DISPLAY), as
// it happens. The end-to-end test runs it next to the program to count the
// beep that ends every run; Xvfb has no sound, but it reports each bell as an
// XkbBellNotify event.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bell_counter: cannot open the display\n");
    return 1;
  }
  int opcode = 0, event_base = 0, error_base = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "bell_counter: the X server has no XKB extension\n");
    return 1;
  }
  XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == event_base &&
        reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify) {
      std::printf("bell\n");
      std::fflush(stdout);
    }
  }
}
