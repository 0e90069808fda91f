// Every message that names a file: its kind, which callers decide by, and
// the file's name shown printable (an ESC or a line end in a name cannot
// reach a terminal or split a message), in one table over the readers and
// writers of the layers below the windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "canvas/bmp_file.h"
#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "core/color_file.h"
#include "core/png_poster.h"
#include "core/view_text.h"
#include "core/zoom_sequence.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

struct Case {
  const char* what;
  StatusKind kind;
  /// Makes the file (or not) at `path` and runs the operation on it.
  std::function<Status(const std::string& path)> run;
  /// The reason after "<printable path>: ".
  std::string reason;
};

TEST(StatusMessages, EveryFileMessageHasItsKindAndAPrintableName) {
  ScratchDir dir;
  // A name with an escape sequence that would set a terminal's title, and a
  // line end.
  const std::string name = "a\x1b]0;owned\x07-b\nc";
  View view;
  view.width = 4;
  view.height = 3;
  view.palette.mono = true;
  const Case cases[] = {
      {"colour file missing", StatusKind::kFile,
       [](const std::string& p) {
         std::vector<std::string> fields;
         return ReadColorFile(p, kColorFieldCount, fields);
       },
       "No such file or directory"},
      {"colour file short", StatusKind::kDamaged,
       [](const std::string& p) {
         EXPECT_TRUE(WriteBytes(p, "1,2,3\n"));
         std::vector<std::string> fields;
         return ReadColorFile(p, kColorFieldCount, fields);
       },
       "only 3 colour fields, 256 needed"},
      {"view file missing", StatusKind::kFile,
       [](const std::string& p) {
         View v;
         return LoadView(p, &v);
       },
       "No such file or directory"},
      {"view file of other text", StatusKind::kDamaged,
       [](const std::string& p) {
         EXPECT_TRUE(WriteBytes(p, "hello\n"));
         View v;
         return LoadView(p, &v);
       },
       "not a zelvar view (it does not begin with 'zelvar-view 1')"},
      {"view file too large", StatusKind::kDamaged,
       [](const std::string& p) {
         EXPECT_TRUE(WriteBytes(p, std::string(kMaxPngViewText + 1, 'x')));
         View v;
         return LoadView(p, &v);
       },
       "too large for a view file"},
      {"damaged view", StatusKind::kDamaged,
       [&view](const std::string& p) {
         std::string text = ViewText(view);
         text.replace(text.find("power 2"), 7, "power 5");
         EXPECT_TRUE(WriteBytes(p, text));
         View v;
         return LoadView(p, &v);
       },
       "damaged view (line 4: power: must be 2, 3, 4 or 6, got '5')"},
      {"PNG without a view", StatusKind::kDamaged,
       [](const std::string& p) {
         Canvas canvas;
         EXPECT_TRUE(canvas.Resize(2, 2).ok());
         EXPECT_TRUE(SavePng(canvas, p, "").ok());
         View v;
         return LoadView(p, &v);
       },
       "the picture holds no zelvar view"},
      {"not a PNG", StatusKind::kDamaged,
       [](const std::string& p) {
         EXPECT_TRUE(WriteBytes(p, "BM not a png"));
         std::string text;
         return ReadPngViewTextFile(p, &text);
       },
       "not a PNG file"},
      {"poster into a missing folder", StatusKind::kFile,
       [&view, &dir](const std::string& p) {
         return WritePngPoster(dir / "missing/" + p.substr(p.rfind('/') + 1), view, {});
       },
       "No such file or directory"},
      {"view file into a missing folder", StatusKind::kFile,
       [&view, &dir](const std::string& p) {
         return SaveViewFile(dir / "missing/" + p.substr(p.rfind('/') + 1), view);
       },
       "No such file or directory"},
      {"BMP into a missing folder", StatusKind::kFile,
       [&dir](const std::string& p) {
         Canvas canvas;
         EXPECT_TRUE(canvas.Resize(2, 2).ok());
         return SaveBmp(canvas, dir / "missing/" + p.substr(p.rfind('/') + 1));
       },
       "No such file or directory"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir / (name + std::to_string(k++));
    const Status s = c.run(path);
    EXPECT_EQ(s.kind(), c.kind);
    EXPECT_TRUE(s.NamesFile());
    EXPECT_EQ(s.message().find('\x1b'), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find('\n'), std::string::npos) << s.message();
    EXPECT_TRUE(s.message().ends_with(": " + c.reason)) << s.message();
    EXPECT_NE(s.message().find("a\\x1b]0;owned\\x07-b\\nc"), std::string::npos) << s.message();
  }
}

TEST(StatusMessages, KindsOfFailuresThatNameNoFile) {
  FrameNamePattern pattern;
  const Status usage = ParseFrameName("frame.png", &pattern);
  EXPECT_TRUE(usage.IsUsage());
  EXPECT_FALSE(usage.NamesFile());
  const Status ok;
  EXPECT_EQ(ok.kind(), StatusKind::kOk);
  EXPECT_TRUE(ok.ok());
  // An error never comes out as a success, whatever kind it was given.
  EXPECT_FALSE(Status::Error(StatusKind::kOk, "x").ok());
}

TEST(StatusMessages, OutsideTextIsQuotedPrintableAndShort) {
  EXPECT_EQ(PrintableText("ab\x1b[2J"), "ab\\x1b[2J");
  const std::string line(64 * 1024, 'x');
  const std::string shown = PrintableText(line);
  EXPECT_EQ(shown, std::string(kQuotedTextLimit, 'x') + "...");
  // A cut never splits a character: "é" is two bytes.
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
  const std::string cut = PrintableText(accents);
  EXPECT_EQ(cut, accents.substr(0, kQuotedTextLimit) + "...");
  // A view line of 64 KB is quoted short in the message.
  View v;
  const Status s = ParseViewText("zelvar-view 1\n" + line + "\n", "v", &v);
  EXPECT_TRUE(s.IsDamaged());
  EXPECT_LT(s.message().size(), 400u) << s.message().size();
}

}  // namespace
}  // namespace zelvar
