// Fuzz target for the view text that --from reads (from a PNG's text chunk
// or a view file), fed arbitrary bytes.
//
// Checks: no crash, no escaping exception; a failure names the file and
// leaves the view alone; an accepted view holds only values the command line
// accepts (size, exponent, limit, background, finite coordinates, no colours
// or exactly 256) and its text, written again, reads back as the same view
// bit for bit and is the same text when written once more.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/kernels/escape.h"
#include "core/option_values.h"
#include "core/view_text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_view_text: %s: %s\n", what, detail.c_str());
  std::abort();
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zelvar::View view;
  view.exponent = 77;  // a marker: a failure must leave it
  const zelvar::Status s = zelvar::ParseViewText(bytes, "f", &view);
  if (!s.ok()) {
    if (s.message().rfind("f: ", 0) != 0) Fail("message does not name the file", s.message());
    if (view.exponent != 77) Fail("failed read changed the view", s.message());
    return 0;
  }
  const zelvar::RenderSettings r = zelvar::SettingsOf(view);
  if (r.width < 1 || r.width > zelvar::kMaxPictureSide || r.height < 1 ||
      r.height > zelvar::kMaxPictureSide) {
    Fail("size", std::to_string(r.width) + "x" + std::to_string(r.height));
  }
  if (!zelvar::IsSupportedExponent(r.exponent)) Fail("exponent", std::to_string(r.exponent));
  if (r.maxRepeat < 1 || r.maxRepeat > zelvar::kDeepestLimit) {
    Fail("limit", std::to_string(r.maxRepeat));
  }
  for (double c : {r.backgroundRed, r.backgroundGreen, r.backgroundBlue}) {
    if (!(c >= 0 && c <= 255) || c != std::floor(c)) Fail("background", std::to_string(c));
  }
  for (double c : {r.realStart, r.realEnd, r.imagStart, r.imagEnd}) {
    if (!std::isfinite(c)) Fail("coordinate", std::to_string(c));
  }
  if (!view.palette.words.empty() && view.palette.words.size() != 256) Fail("colour words", "");
  if (r.colorFile.empty()) Fail("empty colour file name", "");

  const std::string text = zelvar::ViewText(view);
  zelvar::View again;
  const zelvar::Status back = zelvar::ParseViewText(text, "f", &again);
  if (!back.ok()) Fail("written view does not read back", back.message() + "\n" + text);
  if (!(again == view) || !SameBits(again.plane.realStart, r.realStart) ||
      !SameBits(again.plane.realEnd, r.realEnd) || !SameBits(again.plane.imagStart, r.imagStart) ||
      !SameBits(again.plane.imagEnd, r.imagEnd)) {
    Fail("view changed on the way back", text);
  }
  if (zelvar::ViewText(again) != text) Fail("text changed on the way back", text);
  return 0;
}
