// The PNG file: every pixel read back by libpng's own decoder, rows fed in
// any bands, the view chunk read back, and failures that leave nothing
// behind.
#include "canvas/png_file.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// A picture of pseudo-random colours (the worst case for the encoder, and
// every channel differs from its neighbours, so a swap shows).
Canvas Noise(int width, int height, unsigned seed) {
  Canvas c;
  EXPECT_TRUE(c.Resize(width, height).ok());
  // A fixed seed makes the picture repeatable, and the tests pass a different seed for each size
  // so that no two pictures match.
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Only the low 24 bits of each draw are kept, so every pixel gets random bits in its colour
      // channels and nothing above them.
      c.SetPixel(x, y, static_cast<PackedColor>(random() & 0xFFFFFF));
    }
  }
  return c;
}

// Decodes a PNG file with libpng's simplified reader into packed colours.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<PackedColor> pixels;
  // Empty when libpng read the file. Otherwise it holds libpng's message, and the size and pixels
  // stay empty.
  std::string error;
};
Decoded Decode(const std::string& bytes) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    d.error = image.message;
    return d;
  }
  // Setting the format between begin and finish asks libpng to convert whatever the file holds to
  // 8-bit RGB, three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE reads the format, so the buffer is sized only after RGB has been chosen.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 lets libpng use the smallest stride, so rows lie end to end with no padding.
  // There is no background and no colour map.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    d.error = image.message;
    return d;
  }
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  // The loop steps one RGB triple at a time. For a 2 x 1 picture the buffer holds 6 bytes and the
  // loop runs at i = 0 and i = 3.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    d.pixels.push_back(PackColor(rgb[i], rgb[i + 1], rgb[i + 2]));
  }
  return d;
}

void ExpectSamePixels(const Decoded& d, const Canvas& c) {
  // The size checks are ASSERTs because indexing d.pixels with the canvas's size would run past a
  // shorter vector.
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.width, c.width());
  ASSERT_EQ(d.height, c.height());
  int differences = 0;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      // Decoded rows are packed at width pixels each, unlike the canvas's padded rows. The cast
      // keeps y * width from overflowing int.
      const PackedColor got = d.pixels[static_cast<std::size_t>(y) * c.width() + x];
      // Only the first three wrong pixels are reported, so a wholly wrong picture gives three
      // messages and the count below.
      if (got != c.Pixel(x, y) && ++differences <= 3) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected "
                      << c.Pixel(x, y);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Encodes in bands of the given heights (repeated) into memory.
std::string EncodeInBands(const Canvas& c, std::string_view view, std::vector<int> bands) {
  std::string out;
  // The sink appends every block the writer hands it and never fails, so the output is exactly
  // what the writer produced.
  PngWriter writer([&out](const std::uint8_t* data, std::size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return Status::Ok();
  });
  EXPECT_TRUE(writer.Begin(c.width(), c.height(), view).ok());
  int y = 0;
  for (std::size_t i = 0; y < c.height(); ++i) {
    // Band heights repeat in turn and are clamped to the rows left. For {3, 0, 8} over 29 rows
    // this gives 3, 0, 8, 3, 0, 8, 3, 0, 4, so zero-row calls and a short last band are both
    // exercised.
    const int rows = std::min(bands[i % bands.size()], c.height() - y);
    EXPECT_TRUE(writer.WriteRows(c.data() + y * c.stride(), c.stride(), rows).ok());
    y += rows;
  }
  EXPECT_TRUE(writer.Finish().ok());
  return out;
}

TEST(PngFile, EveryPixelDecodesAsTheCanvasHoldsIt) {
  ScratchDir dir;
  // Odd widths pad the canvas rows; 1 x 1 and single rows and columns too.
  const int sizes[][2] = {{1, 1}, {37, 23}, {64, 48}, {333, 2}, {1, 50}, {1024, 3}};
  unsigned seed = 1;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
    const Canvas c = Noise(size[0], size[1], seed++);
    const std::string path = dir / "p.png";
    // Comparing the message with "" prints the failure's text when the save fails, not just false.
    ASSERT_EQ(SavePng(c, path, "zelvar-view 1\n").message(), "");
    ExpectSamePixels(Decode(ReadBytes(path)), c);
  }
}

TEST(PngFile, RowsFedInAnyBandsGiveTheSameFile) {
  const Canvas c = Noise(41, 29, 7);
  // One band of 29 rows feeds the whole canvas in a single call. Equal bytes for every split mean
  // banding never changes the encoded file.
  const std::string whole = EncodeInBands(c, "v", {29});
  EXPECT_EQ(EncodeInBands(c, "v", {1}), whole);
  EXPECT_EQ(EncodeInBands(c, "v", {3, 0, 8}), whole);
  ExpectSamePixels(Decode(whole), c);
}

TEST(PngFile, ViewChunkReadsBackFromMemoryAndFile) {
  ScratchDir dir;
  const Canvas c = Noise(5, 4, 3);
  std::string view = "zelvar-view 1\nreal -0,1e-300\n";
  // A comma decimal, 3000 bytes and bytes beyond ASCII must all come back byte for byte.
  view += std::string(3000, 'w') + "\n\xE9\x01";  // long, and bytes beyond ASCII
  ASSERT_TRUE(SavePng(c, dir / "v.png", view).ok());
  std::string text;
  ASSERT_EQ(ReadPngViewText(ReadBytes(dir / "v.png"), "v.png", &text).message(), "");
  EXPECT_EQ(text, view);
  // Clearing the text keeps the file reader from passing on what the memory reader left.
  text.clear();
  ASSERT_EQ(ReadPngViewTextFile(dir / "v.png", &text).message(), "");
  EXPECT_EQ(text, view);
}

TEST(PngFile, ReaderNamesWhatIsWrong) {
  ScratchDir dir;
  const Canvas c = Noise(6, 5, 9);
  const std::string good = EncodeInBands(c, "zelvar-view 1\n", {5});
  const std::string noView = EncodeInBands(c, "", {5});
  // The view chunk begins right after the header chunk: signature (8),
  // IHDR (25), then length and type (8) of tEXt.
  ASSERT_EQ(good.substr(33 + 4, 4), "tEXt");
  std::string badCheck = good;
  // Offset 33 + 8 is the start of the tEXt data, and + 2 is a byte inside it, so the stored CRC no
  // longer matches.
  badCheck[33 + 8 + 2] ^= 1;  // a byte of "zelvar", under the chunk's CRC
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"", "f: not a PNG file"},
      {"BM....", "f: not a PNG file"},
      {good.substr(0, 8), "f: damaged PNG file (the file ends early)"},
      {good.substr(0, 40), "f: damaged PNG file (the file ends early)"},
      {badCheck, "f: damaged PNG file (tEXt: CRC error)"},
      {noView, "f: the picture holds no zelvar view"},
  };
  for (const Case& k : cases) {
    // Each failure must leave the output string as it was.
    std::string text = "untouched";
    EXPECT_EQ(ReadPngViewText(k.bytes, "f", &text).message(), k.message);
    EXPECT_EQ(text, "untouched");
  }
  // The file form: the system's reasons, and no waiting on a FIFO.
  std::string text;
  EXPECT_EQ(ReadPngViewTextFile(dir / "none.png", &text).message(),
            dir / "none.png" + ": No such file or directory");
  EXPECT_EQ(ReadPngViewTextFile(dir.path(), &text).message(), dir.path() + ": Is a directory");
  // Opening a FIFO for reading blocks until a writer appears, so this returns at all only if the
  // reader refuses it before waiting.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(ReadPngViewTextFile(dir / "fifo", &text).message(),
            dir / "fifo" + ": not a regular file");
}

TEST(PngWriter, CallsOutOfOrderOrCountsThatDoNotAddUpFail) {
  const Canvas c = Noise(4, 3, 5);
  auto discard = [](const std::uint8_t*, std::size_t) { return Status::Ok(); };
  {
    PngWriter w(discard);
    EXPECT_EQ(w.WriteRows(c.data(), c.stride(), 1).message(), "PNG rows out of order");
    // A Begin after the failed WriteRows reports the first error again, not one of its own.
    EXPECT_EQ(w.Begin(4, 3, "").message(), "PNG rows out of order") << "the first failure sticks";
  }
  {
    PngWriter w(discard);
    ASSERT_TRUE(w.Begin(4, 3, "").ok());
    ASSERT_TRUE(w.WriteRows(c.data(), c.stride(), 2).ok());
    EXPECT_EQ(w.Finish().message(), "PNG ended after 2 of 3 rows");
  }
  {
    PngWriter w(discard);
    ASSERT_TRUE(w.Begin(4, 3, "").ok());
    EXPECT_EQ(w.WriteRows(c.data(), c.stride(), 4).message(), "more PNG rows than the picture has");
  }
  // A zero width, a height one over kMaxPngSide and a negative width are each refused.
  for (const auto& size : {std::pair{0, 1}, std::pair{1, kMaxPngSide + 1}, std::pair{-1, 5}}) {
    PngWriter w(discard);
    EXPECT_FALSE(w.Begin(size.first, size.second, "").ok());
  }
  PngWriter w(discard);
  // The explicit length keeps the NUL inside the view text.
  EXPECT_EQ(w.Begin(1, 1, std::string_view("a\0b", 3)).message(),
            "the view text cannot be stored in a PNG");
}

TEST(PngWriter, SinkFailureStopsTheWriterAndSticks) {
  const Canvas c = Noise(300, 200, 11);
  // An allowance of 0 fails the very first sink call. An allowance of 70000 fails partway through
  // the roughly 180 KB this noise encodes to.
  for (const std::size_t allowed : {std::size_t{0}, std::size_t{70000}}) {
    std::size_t taken = 0;
    int callsAfterFailure = 0;
    bool failed = false;
    PngWriter w([&](const std::uint8_t*, std::size_t size) {
      // Any call after the failure is counted. The check below needs none, even from the second
      // Finish.
      if (failed) ++callsAfterFailure;
      if (taken + size > allowed) {
        failed = true;
        return Status::Error("out: No space left on device");
      }
      taken += size;
      return Status::Ok();
    });
    // Each step runs only if the previous ones succeeded, so s holds whichever step failed first.
    Status s = w.Begin(c.width(), c.height(), "view");
    if (s.ok()) s = w.WriteRows(c.data(), c.stride(), c.height());
    if (s.ok()) s = w.Finish();
    EXPECT_EQ(s.message(), "out: No space left on device") << allowed;
    EXPECT_EQ(w.Finish().message(), "out: No space left on device");
    EXPECT_EQ(callsAfterFailure, 0);
  }
}

// A write that fails in the middle (a file size limit in a child, as a full
// disk would) leaves the old file and no temporary file.
TEST(PngFile, FailedSaveLeavesTheOldFileAndNothingElse) {
  ScratchDir dir;
  const std::string target = dir / "old.png";
  const std::string old = "the old picture";
  ASSERT_TRUE(WriteBytes(target, old));
  const Canvas c = Noise(300, 200, 13);  // about 180 KB of PNG
  // All three limits lie below the file's size. 40 falls within the first bytes written, and the
  // others fall partway through.
  for (const rlim_t limit : {rlim_t{40}, rlim_t{4096}, rlim_t{100000}}) {
    SCOPED_TRACE(limit);
    const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal ending
      // the child. The limit lives only in the child, so later saves are unaffected.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return "setrlimit failed";
      return SavePng(c, target, "view").message();
    });
    ASSERT_TRUE(outcome.completed) << outcome.report;
    EXPECT_EQ(outcome.report, target + ": File too large");
    EXPECT_EQ(ReadBytes(target), old);
    // A listing of only old.png shows the partial temporary file was removed.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"old.png"});
  }
  EXPECT_EQ(SavePng(c, dir / "no/such/dir.png", "v").message(),
            dir / "no/such/dir.png" + ": No such file or directory");
  // A save into a missing directory also leaves nothing behind.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"old.png"});
}

}  // namespace
}  // namespace zelvar
