// Fuzz target for the colour data file reader, fed arbitrary bytes in
// memory (no file is opened).
//
// The first byte picks the number of fields wanted (256, the real count,
// most of the time) and how the rest is cut into pieces. Checks:
// - never more fields than wanted (never more than 256), none longer than
//   kFieldKeep: memory stays bounded whatever the input;
// - the bytes fed in pieces of any size give the same fields as fed whole
//   (a CR at the end of one piece and LF at the start of the next are one
//   line end);
// - the input repeated many times still completes at most the wanted fields
//   and stops taking bytes once done;
// - ReadColorFields succeeds exactly when the wanted fields are there, and
//   its failure message names the file;
// - every field's colour has three components that are multiples of 8 from
//   0 to 248.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/color_file.h"
#include "core/color_table.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_color_file: %s: %s\n", what, detail.c_str());
  std::abort();
}

void CheckFields(const std::vector<std::string>& fields, int wanted) {
  if (fields.size() > static_cast<std::size_t>(wanted < 0 ? 0 : wanted)) {
    Fail("more fields than wanted", std::to_string(fields.size()) + " > " + std::to_string(wanted));
  }
  if (fields.size() > static_cast<std::size_t>(zelvar::kColorFieldCount)) {
    Fail("more than 256 fields", std::to_string(fields.size()));
  }
  for (const std::string& f : fields) {
    if (f.size() > zelvar::kFieldKeep) Fail("field longer than kept", std::to_string(f.size()));
    for (char c : f) {
      if (c == ' ' || c == '\t' || c == '\n') Fail("field keeps a blank, tab or line feed", f);
    }
  }
}

void CheckColour(const std::string& field) {
  const zelvar::PackedColor c = zelvar::ColorOfField(field);
  if (c < 0 || c > 0xFFFFFF) Fail("colour out of 24 bits", field);
  for (int component : {zelvar::RedOf(c), zelvar::GreenOf(c), zelvar::BlueOf(c)}) {
    if (component % 8 != 0 || component > 248) Fail("colour component", field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // Wanted fields: 256 in three cases of four, otherwise 0 to 7 so that the
  // end of the wanted fields falls inside small inputs too.
  const int wanted = (control & 3) != 0 ? zelvar::kColorFieldCount : (control >> 2) % 8;

  const std::vector<std::string> whole = zelvar::SplitColorFields(bytes, wanted);
  CheckFields(whole, wanted);

  // The same bytes in pieces of 1 to 16 bytes.
  const std::size_t piece = 1 + ((control >> 4) & 15);
  zelvar::ColorFieldSplitter pieces(wanted);
  std::size_t used = 0;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::string_view part = bytes.substr(at, piece);
    const std::size_t took = pieces.Feed(part);
    if (took > part.size()) Fail("Feed used more bytes than given", std::to_string(took));
    if (took < part.size() && !pieces.done()) Fail("Feed stopped before done", "");
    used += took;
  }
  pieces.Finish();
  if (pieces.fields() != whole) Fail("pieces and whole differ", std::to_string(piece));
  if (used > bytes.size()) Fail("used more than fed", "");

  // A long file: the input over and over (up to 64 times or 1 MiB).
  const std::size_t times = std::min<std::size_t>(64, 1 + (std::size_t{1} << 20) / (bytes.size() + 1));
  zelvar::ColorFieldSplitter repeated(wanted);
  for (std::size_t i = 0; i < times && !repeated.done(); ++i) repeated.Feed(bytes);
  repeated.Finish();
  CheckFields(repeated.fields(), wanted);
  if (repeated.fields().size() < whole.size()) Fail("repeated input gave fewer fields", "");

  std::vector<std::string> read;
  const zelvar::Status status = zelvar::ReadColorFields(bytes, "fuzz.dat", wanted, read);
  if (read != whole) Fail("ReadColorFields differs from SplitColorFields", "");
  const bool complete = read.size() == static_cast<std::size_t>(wanted);
  if (status.ok() != complete) Fail("status does not match the field count", status.message());
  if (!status.ok() && status.message().rfind("fuzz.dat: ", 0) != 0) {
    Fail("message does not name the file", status.message());
  }

  for (const std::string& f : whole) CheckColour(f);
  return 0;
}
