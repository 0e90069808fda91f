// What the PNG writer, the view-chunk reader and the whole-file check share
// about calling libpng (internal to the canvas layer).
//
// libpng reports an error by a longjmp to the last setjmp. Every libpng call
// is made from a function whose frame holds nothing with a destructor
// (Guarded), and the callbacks finish their C++ work before they let libpng
// jump, so no destructor is ever skipped.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>

namespace zelvar::libpng {

/// The eight bytes every PNG file begins with.
inline constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

/// Runs fn(png, arg) and returns false when libpng reported an error in it.
inline bool Guarded(png_structp png, void (*fn)(png_structp, void*), void* arg) {
  if (setjmp(png_jmpbuf(png))) return false;
  fn(png, arg);
  return true;
}

/// libpng's last error message, kept for the Status.
struct Message {
  char text[200] = {};
};

/// An error handler for png_create_*_struct with a Message as its error
/// pointer: keeps the message and lets libpng jump.
inline void OnError(png_structp png, png_const_charp message) {
  auto* kept = static_cast<Message*>(png_get_error_ptr(png));
  std::snprintf(kept->text, sizeof kept->text, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

/// A warning handler that ignores the warning (for callers where nothing a
/// warning reports changes the result).
inline void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace zelvar::libpng
