// Fuzz target for the PNG reader behind --from PICTURE.png, fed arbitrary
// bytes in memory (no file is opened).
//
// Checks: no crash, no hang, no escaping exception, memory bounded by the
// reader's limits (run with -malloc_limit_mb); a failure names the file and
// leaves the text alone; an accepted text is at most kMaxPngViewText bytes.
// The second half of the run writes the input's head as the view of a small
// PNG and reads it back: it must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "canvas/png_file.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_png_view: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = "untouched";
  const zelvar::Status s = zelvar::ReadPngViewText(bytes, "f", &text);
  if (!s.ok()) {
    if (s.message().rfind("f: ", 0) != 0) Fail("message does not name the file", s.message());
    if (text != "untouched") Fail("failed read changed the text", s.message());
  } else if (text.size() > zelvar::kMaxPngViewText) {
    Fail("view text beyond the limit", std::to_string(text.size()));
  }

  // Round trip of a view text made of the input's first bytes (no NUL: the
  // writer refuses those).
  std::string view(bytes.substr(0, 2048));
  for (char& c : view) {
    if (c == '\0') c = ' ';
  }
  std::string png;
  zelvar::PngWriter writer([&png](const std::uint8_t* d, std::size_t n) {
    png.append(reinterpret_cast<const char*>(d), n);
    return zelvar::Status::Ok();
  });
  const std::uint8_t row[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  zelvar::Status w = writer.Begin(3, 2, view);
  if (w.ok()) w = writer.WriteRows(row, 0, 2);
  if (w.ok()) w = writer.Finish();
  if (!w.ok()) Fail("writer", w.message());
  std::string back;
  const zelvar::Status r = zelvar::ReadPngViewText(png, "g", &back);
  if (view.empty()) {
    if (r.message() != "g: the picture holds no zelvar view") Fail("empty view", r.message());
  } else if (!r.ok() || back != view) {
    Fail("view did not come back", r.message());
  }
  return 0;
}
