// Every message of zelvar-render that quotes outside text (an option's
// value, a file name, a line of a view file or of a picture's view chunk)
// run as a user runs the program, with text that would set a terminal's
// title (ESC ] 0; ... BEL) and break the message's line, and with a value
// of 64 KB: the message shows the control bytes escaped, stays one line
// per message and cuts the long value to a readable length.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "cli_test_support.h"

namespace zelvar::testing {
namespace {

using Args = std::vector<std::string>;

// Sets the terminal's title to "owned", then starts a new line.
const std::string kTitle = "\x1b]0;owned\x07\nx";
// How every message must show it, and the same as a line of a file shows
// it (its line feed made a carriage return, see OneLine).
const std::string kTitleShown = "\\x1b]0;owned\\x07\\nx";
const std::string kLineShown = "\\x1b]0;owned\\x07\\rx";
// The most a message of these may take, whatever the length of the value.
constexpr std::size_t kMessageLimit = 1500;

// A view file or view chunk whose line `line` is set (the line's own end
// is CR here, so the line stays one line of the view).
std::string ViewWith(const std::string& line) {
  return "zelvar-view 1\n" + line + "\n";
}

// `text` with its line feeds made carriage returns: a line of a file.
std::string OneLine(std::string text) {
  for (char& c : text) c = c == '\n' ? '\r' : c;
  return text;
}

struct Case {
  const char* what;
  // The arguments for a value; may prepare files in the folder first.
  std::function<Args(const std::string& dir, const std::string& value)> args;
  bool isName;          // a file name: shown whole, so the long value is not given
  bool isLine = false;  // a line of a file: shown as kLineShown
};

TEST(OutsideTextInMessages, IsEscapedAndCutShort) {
  const Args small = {"--mono", "--size", "8x6"};
  const Args seq = {"--zoom-to", "0,0", "--frames", "3", "--zoom-factor", "0.5"};
  auto option = [small](const char* name, Args more = {}) {
    return [small, name, more](const std::string&, const std::string& v) {
      Args a = small;
      a.insert(a.end(), more.begin(), more.end());
      a.insert(a.end(), {name, v});
      return a;
    };
  };
  // A view file holding `line` (the value's line feeds made CRs), read by --from.
  auto viewLine = [small](const std::string& prefix, const std::string& suffix) {
    return [small, prefix, suffix](const std::string& dir, const std::string& v) {
      // A view file, like a view chunk, holds at most 64 KB.
      const std::string line = prefix + OneLine(v.substr(0, 60000)) + suffix;
      EXPECT_TRUE(WriteBytes(dir + "/v.view", ViewWith(line)));
      Args a = small;
      a.insert(a.end(), {"--from", "v.view", "-o", "p.png"});
      return a;
    };
  };
  const Args withOut = {"-o", "p.png"};
  const Args seqOut = {"--zoom-to",     "0,0", "--frames", "3",
                       "--zoom-factor", "0.5", "-o",       "f%d.png"};
  const Case cases[] = {
      {"--real", option("--real", withOut), false},
      {"--real, second number",
       [small](const std::string&, const std::string& v) {
         Args a = small;
         a.insert(a.end(), {"--real", "1," + v, "-o", "p.png"});
         return a;
       },
       false},
      {"--imag", option("--imag", withOut), false},
      {"--power", option("--power", withOut), false},
      {"--max-repeat", option("--max-repeat", withOut), false},
      {"--size",
       [](const std::string&, const std::string& v) {
         return Args{"--mono", "--size", v, "-o", "p.png"};
       },
       false},
      {"--background", option("--background", withOut), false},
      {"--format", option("--format", withOut), false},
      {"--threads", option("--threads", withOut), false},
      {"--kernel", option("--kernel", withOut), false},
      {"--zoom-to", option("--zoom-to", {"--frames", "2", "--zoom-factor", "0.5", "-o", "f%d.png"}),
       false},
      {"--frames",
       option("--frames", {"--zoom-to", "0,0", "--zoom-factor", "0.5", "-o", "f%d.png"}), false},
      {"--zoom-factor",
       option("--zoom-factor", {"--zoom-to", "0,0", "--frames", "2", "-o", "f%d.png"}), false},
      {"--frame-range", option("--frame-range", seqOut), false},
      {"an unknown argument", option("--mono"), false},  // the value is the stray argument
      {"-o without .png or .bmp", option("-o"), false},
      {"-o without a frame number", option("-o", seq), false},
      {"--save-view the same as -o",
       [small](const std::string&, const std::string& v) {
         Args a = small;
         a.insert(a.end(), {"-o", v + ".png", "--save-view", v + ".png"});
         return a;
       },
       false},
      {"a view file's unknown entry", viewLine("", " 1"), false, true},
      {"a view file's real", viewLine("real ", ""), false, true},
      {"a view file's mono", viewLine("mono ", ""), false, true},
      {"a view file's color-words", viewLine("color-words ", ""), false, true},
      {"a picture's view chunk",
       [small](const std::string& dir, const std::string& v) {
         Canvas canvas;
         EXPECT_TRUE(canvas.Resize(2, 2).ok());
         // The chunk holds at most 64 KB, the value a little less.
         const std::string line = OneLine(v.substr(0, 60000));
         EXPECT_TRUE(SavePng(canvas, dir + "/v.png", ViewWith("real " + line)).ok());
         Args a = small;
         a.insert(a.end(), {"--from", "v.png", "-o", "p.png"});
         return a;
       },
       false, true},
      {"--colors",
       [](const std::string&, const std::string& v) {
         return Args{"--size", "8x6", "--colors", v, "-o", "p.png"};
       },
       true},
      {"--from", option("--from", withOut), true},
      {"-o",
       [small](const std::string&, const std::string& v) {
         Args a = small;
         a.insert(a.end(), {"-o", v + "/p.png"});
         return a;
       },
       true},
      {"--save-view",
       [small](const std::string&, const std::string& v) {
         Args a = small;
         a.insert(a.end(), {"-o", "p.png", "--save-view", v + "/v.view"});
         return a;
       },
       true},
      {"a frame's name",
       [small, seq](const std::string&, const std::string& v) {
         Args a = small;
         a.insert(a.end(), seq.begin(), seq.end());
         a.insert(a.end(), {"-o", v + "/f%d.png"});
         return a;
       },
       true},
      {"a view file's name",
       [small](const std::string& dir, const std::string& v) {
         EXPECT_TRUE(WriteBytes(dir + "/" + v, "not a view"));
         Args a = small;
         a.insert(a.end(), {"--from", v, "-o", "p.png"});
         return a;
       },
       true},
  };
  const std::string longValue = kTitle + std::string(64 * 1024, '9');
  for (const Case& c : cases) {
    for (const std::string* value : {&kTitle, &longValue}) {
      if (c.isName && value == &longValue) continue;
      SCOPED_TRACE(std::string(c.what) + (value == &longValue ? ", 64 KB" : ""));
      ScratchDir dir;
      const ProcessResult r = RunRenderBinary(dir.path(), c.args(dir.path(), *value));
      EXPECT_NE(r.exitCode, 0);
      const std::string first = r.err.substr(0, r.err.find('\n'));
      EXPECT_NE(first.find(c.isLine ? kLineShown : kTitleShown), std::string::npos) << first;
      for (const char ch : r.err) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f)) << "byte " << int(byte);
        if (!(byte == '\n' || (byte >= 0x20 && byte != 0x7f))) break;
      }
      if (value == &longValue) {
        EXPECT_LT(r.err.size(), kMessageLimit);
        EXPECT_NE(first.find("999..."), std::string::npos) << first;
      }
    }
  }
}

}  // namespace
}  // namespace zelvar::testing
