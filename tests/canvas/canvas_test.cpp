// The canvas: its memory layout, its drawing operations, its sizes, and the
// bytes of the BMP file it writes.
#include "canvas/canvas.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "canvas/bmp_file.h"
#include "support/bmp_reader.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;

// Memory as a reused heap block may hold it: nothing about it is zero.
LargeBuffer DirtyPixels(std::size_t bytes) {
  std::unique_ptr<std::uint8_t[]> p(new std::uint8_t[bytes]);
  std::memset(p.get(), 0xA5, bytes);
  return LargeBuffer::Adopt(std::move(p), bytes);
}

// A heap with 16 MiB to give: larger pictures cannot be had.
LargeBuffer SmallHeap(std::size_t bytes) {
  if (bytes > (std::size_t{16} << 20)) return {};
  return DirtyPixels(bytes);
}

std::vector<std::uint8_t> Bytes(const Canvas& c) {
  return std::vector<std::uint8_t>(c.data(), c.data() + c.stride() * c.height());
}

// A colour that differs from pixel to pixel in all three components.
PackedColor Pattern(int x, int y) {
  return PackColor((x * 37 + y * 11 + 5) & 255, (x * 7 + y * 91 + 1) & 255,
                   (x * 3 + y * 5 + 200) & 255);
}

TEST(Canvas, StartsAs1024By768Black) {
  Canvas canvas;
  EXPECT_EQ(canvas.width(), 1024);
  EXPECT_EQ(canvas.height(), 768);
  EXPECT_EQ(canvas.stride(), 3072u);
  const std::vector<std::uint8_t> bytes = Bytes(canvas);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 1024 * 768 * 3);

  // Even on memory that is not cleared by the heap.
  Canvas dirty(DirtyPixels);
  EXPECT_EQ(Bytes(dirty), bytes);

  // Saved before any run: a black 1024 x 768 picture.
  ScratchDir dir;
  ASSERT_TRUE(SaveBmp(canvas, dir / "black.bmp").ok());
  testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(testing::ReadBmp(dir / "black.bmp", &image, &error)) << error;
  EXPECT_EQ(image.width, 1024);
  EXPECT_EQ(image.height, 768);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 0), 1024 * 768);
}

TEST(Canvas, StrideIsThreeBytesAPixelRoundedUpToFour) {
  const struct {
    int width;
    std::size_t stride;
  } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {641, 1924}, {32768, 98304}};
  Canvas canvas;
  for (const auto& c : cases) {
    ASSERT_TRUE(canvas.Resize(c.width, 1).ok()) << c.width;
    EXPECT_EQ(canvas.stride(), c.stride) << c.width;
    EXPECT_EQ(CanvasStride(c.width), c.stride) << c.width;
  }
  ASSERT_TRUE(canvas.Resize(1, kMaxCanvasSide).ok());
  EXPECT_EQ(canvas.height(), kMaxCanvasSide);
}

TEST(Canvas, ResizeOutOfRangeFailsAndChangesNothing) {
  const struct {
    int width, height;
  } cases[] = {{0, 768}, {1024, 0}, {-1, 5}, {5, -640}, {32769, 1}, {1, 32769}, {INT_MIN, INT_MAX}};
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(5, 3).ok());
  canvas.FillBox(0, 0, 5, 3, PackColor(9, 8, 7));
  const std::vector<std::uint8_t> before = Bytes(canvas);
  for (const auto& c : cases) {
    const Status s = canvas.Resize(c.width, c.height);
    ASSERT_FALSE(s.ok()) << c.width << " x " << c.height;
    EXPECT_EQ(s.message(), "picture size " + std::to_string(c.width) + " x " +
                               std::to_string(c.height) +
                               " is out of range: each side must be 1 to 32768 pixels");
    EXPECT_EQ(canvas.width(), 5);
    EXPECT_EQ(canvas.height(), 3);
    EXPECT_EQ(Bytes(canvas), before);
  }
}

TEST(Canvas, MemoryThatCannotBeHadFailsCleanly) {
  Canvas canvas(SmallHeap);
  ASSERT_TRUE(canvas.Resize(640, 480).ok());
  canvas.FillBox(0, 0, 640, 480, PackColor(1, 2, 3));
  const std::vector<std::uint8_t> before = Bytes(canvas);

  const struct {
    int width, height;
    const char* message;
  } cases[] = {
      {32768, 32768, "picture of 32768 x 32768 pixels needs 3072 MiB: not enough memory"},
      // 12000 * 3000 bytes = 34.3 MiB, rounded up.
      {4000, 3000, "picture of 4000 x 3000 pixels needs 35 MiB: not enough memory"},
  };
  for (const auto& c : cases) {
    const Status s = canvas.Resize(c.width, c.height);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(canvas.width(), 640);
    EXPECT_EQ(canvas.height(), 480);
    EXPECT_EQ(Bytes(canvas), before);
  }
  // The canvas still works at a size that fits.
  ASSERT_TRUE(canvas.Resize(800, 600).ok());
  EXPECT_EQ(canvas.width(), 800);
}

#if defined(__SANITIZE_ADDRESS__)
#define ZELVAR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVAR_UNDER_ASAN 1
#endif
#endif

// The real heap, limited in a child process: the largest picture (3 GiB)
// cannot be had, and the failure is a Status, not an exception or a crash.
TEST(Canvas, HeapExhaustionIsAStatus) {
#ifdef ZELVAR_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  const testing::ChildOutcome outcome = testing::RunInChild([]() -> std::string {
    Canvas canvas;
    canvas.SetPixel(3, 4, PackColor(1, 2, 3));
    // Room for what the process already maps plus 512 MiB.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{512} << 20);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0) return std::string(testing::kChildSkip) + "setrlimit";
    const Status s = canvas.Resize(32768, 32768);
    return s.message() + (canvas.width() == 1024 && canvas.Pixel(3, 4) == PackColor(1, 2, 3)
                              ? " / canvas kept"
                              : " / canvas changed");
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  EXPECT_EQ(outcome.report,
            "picture of 32768 x 32768 pixels needs 3072 MiB: not enough memory / canvas kept");
#endif
}

// The padding bytes of every row are zero in memory and in the file, though
// the heap hands out dirty memory and a resize to the same number of bytes
// reuses a block whose padding held pixels.
TEST(Canvas, RowPaddingIsAlwaysZero) {
  Canvas canvas(DirtyPixels);
  ASSERT_TRUE(canvas.Resize(4, 3).ok());  // stride 12, no padding
  canvas.FillBox(0, 0, 4, 3, PackColor(255, 255, 255));
  ASSERT_TRUE(canvas.Resize(3, 3).ok());  // stride 12, 3 bytes of padding, same 36 bytes
  canvas.FillBox(0, 0, 3, 3, PackColor(255, 255, 255));
  ScratchDir dir;
  ASSERT_TRUE(SaveBmp(canvas, dir / "p.bmp").ok());
  const std::string file = ReadBytes(dir / "p.bmp");
  ASSERT_EQ(file.size(), 54u + 36u);
  for (int row = 0; row < 3; ++row) {
    for (int i = 9; i < 12; ++i) {
      EXPECT_EQ(canvas.data()[row * 12 + i], 0) << "memory row " << row;
      EXPECT_EQ(file[54 + row * 12 + i], 0) << "file row " << row;
    }
  }

  ASSERT_TRUE(canvas.Resize(5, 7).ok());  // a fresh dirty block
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(canvas.data()[row * 16 + 15], 0) << "row " << row;
  }
}

TEST(Canvas, SetPixelStoresBlueGreenRedAndPixelReadsItBack) {
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(3, 3).ok());
  canvas.FillBox(0, 0, 3, 3, 0);
  canvas.SetPixel(1, 2, PackColor(0x12, 0x34, 0x56));
  const std::uint8_t* p = canvas.data() + 2 * canvas.stride() + 3;
  EXPECT_EQ(p[0], 0x56);
  EXPECT_EQ(p[1], 0x34);
  EXPECT_EQ(p[2], 0x12);
  EXPECT_EQ(canvas.Pixel(1, 2), PackColor(0x12, 0x34, 0x56));
  EXPECT_EQ(canvas.Pixel(0, 2), 0);
}

TEST(Canvas, SetPixelOutsideChangesNothing) {
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(5, 4).ok());
  canvas.FillBox(0, 0, 5, 4, PackColor(10, 20, 30));
  const std::vector<std::uint8_t> before = Bytes(canvas);
  const struct {
    int x, y;
  } outside[] = {{5, 0},  {0, 4},  {5, 4},       {-1, 0},      {0, -1},      {-1, -1},
                 {4, -1}, {-1, 3}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, 0}, {0, INT_MIN}};
  for (const auto& at : outside) {
    canvas.SetPixel(at.x, at.y, PackColor(255, 255, 255));
    EXPECT_EQ(Bytes(canvas), before) << at.x << ", " << at.y;
    EXPECT_EQ(canvas.Pixel(at.x, at.y), 0) << at.x << ", " << at.y;
  }
}

TEST(Canvas, FillBoxPaintsTheClippedHalfOpenBox) {
  constexpr int kW = 7, kH = 5;
  const struct {
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // the expected box, x2/y2 exclusive
  } cases[] = {
      {0, 0, kW, kH, 0, 0, kW, kH},                        // the run's own call
      {kW, kH, 0, 0, 0, 0, kW, kH},                        // corners swapped
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, kW, kH},  // far outside
      {1, 1, 3, 4, 1, 1, 3, 4},                            // inside
      {3, 1, 1, 4, 1, 1, 3, 4},                            // x swapped
      {1, 4, 3, 1, 1, 1, 3, 4},                            // y swapped
      {-3, -2, 2, 2, 0, 0, 2, 2},                          // clipped top-left
      {5, 3, 100, 100, 5, 3, kW, kH},                      // clipped bottom-right
      {2, 2, 2, 4, 0, 0, 0, 0},                            // zero width
      {2, 2, 5, 2, 0, 0, 0, 0},                            // zero height
      {-5, -5, -1, -1, 0, 0, 0, 0},                        // wholly outside
      {kW, 0, kW + 3, kH, 0, 0, 0, 0},                     // starts at the edge
      {6, 4, 7, 5, 6, 4, 7, 5},                            // the last pixel
  };
  for (const auto& c : cases) {
    Canvas canvas;
    ASSERT_TRUE(canvas.Resize(kW, kH).ok());
    canvas.FillBox(0, 0, kW, kH, 0);
    canvas.FillBox(c.x1, c.y1, c.x2, c.y2, PackColor(200, 100, 50));
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        ASSERT_EQ(canvas.Pixel(x, y), inside ? PackColor(200, 100, 50) : 0)
            << "FillBox(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ") at " << x
            << ", " << y;
      }
      // 7 pixels = 21 bytes in a 24-byte row: the padding stays zero.
      for (int i = 21; i < 24; ++i) ASSERT_EQ(canvas.data()[y * 24 + i], 0);
    }
  }
}

TEST(Canvas, CopyIsIndependent) {
  Canvas a;
  ASSERT_TRUE(a.Resize(3, 2).ok());
  a.FillBox(0, 0, 3, 2, PackColor(1, 1, 1));
  Canvas b = a;
  a.SetPixel(0, 0, PackColor(9, 9, 9));
  EXPECT_EQ(b.Pixel(0, 0), PackColor(1, 1, 1));
  EXPECT_EQ(b.width(), 3);
  b = a;
  EXPECT_EQ(b.Pixel(0, 0), PackColor(9, 9, 9));
}

// Every byte of a small file whose rows need padding: the headers, the
// bottom row first, and canvas pixel (0, 0) at the start of the last row.
TEST(CanvasBmp, ExactBytesOfA3By2Picture) {
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(3, 2).ok());
  canvas.FillBox(0, 0, 3, 2, 0);
  canvas.SetPixel(0, 0, PackColor(0x01, 0x02, 0x03));
  canvas.SetPixel(1, 0, PackColor(0x11, 0x12, 0x13));
  canvas.SetPixel(2, 0, PackColor(0x21, 0x22, 0x23));
  canvas.SetPixel(0, 1, PackColor(0x31, 0x32, 0x33));
  canvas.SetPixel(1, 1, PackColor(0x41, 0x42, 0x43));
  canvas.SetPixel(2, 1, PackColor(0x51, 0x52, 0x53));
  ScratchDir dir;
  ASSERT_TRUE(SaveBmp(canvas, dir / "tiny.bmp").ok());

  const unsigned char expected[] = {
      // BITMAPFILEHEADER: "BM", file size 78, reserved, pixels at 54.
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
      // BITMAPINFOHEADER: size 40, width 3, height 2 (bottom-up), 1 plane,
      // 24 bits, BI_RGB, 24 bytes of pixels, 3780 pixels per metre on both
      // axes, no palette.
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,  //
      0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      // Canvas row 1 (the bottom row), B G R, then 3 bytes of padding.
      0x33, 0x32, 0x31, 0x43, 0x42, 0x41, 0x53, 0x52, 0x51, 0, 0, 0,
      // Canvas row 0; its first pixel, (0, 0), at offset 66.
      0x03, 0x02, 0x01, 0x13, 0x12, 0x11, 0x23, 0x22, 0x21, 0, 0, 0};
  const std::string file = ReadBytes(dir / "tiny.bmp");
  ASSERT_EQ(file.size(), sizeof expected);
  for (std::size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(file[i]), expected[i]) << "byte " << i;
  }
}

TEST(CanvasBmp, RoundTripKeepsEveryPixel) {
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 7}, {6, 1}, {641, 3}, {1023, 2}};
  ScratchDir dir;
  for (const auto& size : sizes) {
    Canvas canvas;
    ASSERT_TRUE(canvas.Resize(size.width, size.height).ok());
    canvas.FillBox(0, 0, size.width, size.height, 0);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) canvas.SetPixel(x, y, Pattern(x, y));
    }
    const std::string path = dir / "round.bmp";
    ASSERT_TRUE(SaveBmp(canvas, path).ok());
    testing::BmpImage image;
    std::string error;
    ASSERT_TRUE(testing::ReadBmp(path, &image, &error)) << error;
    ASSERT_EQ(image.width, size.width);
    ASSERT_EQ(image.height, size.height);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        ASSERT_EQ(image.at(x, y), Pattern(x, y))
            << size.width << " x " << size.height << " at " << x << ", " << y;
      }
    }
  }
}

// A picture of many rows crosses the batches in which rows are written.
TEST(CanvasBmp, TallPictureRoundTrips) {
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(3, 2500).ok());
  for (int y = 0; y < 2500; ++y) {
    for (int x = 0; x < 3; ++x) canvas.SetPixel(x, y, Pattern(x, y));
  }
  ScratchDir dir;
  ASSERT_TRUE(SaveBmp(canvas, dir / "tall.bmp").ok());
  testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(testing::ReadBmp(dir / "tall.bmp", &image, &error)) << error;
  for (int y = 0; y < 2500; ++y) {
    for (int x = 0; x < 3; ++x) ASSERT_EQ(image.at(x, y), Pattern(x, y)) << x << ", " << y;
  }
}

TEST(CanvasBmp, SavingTwiceLeavesOneFileWithTheLaterPicture) {
  ScratchDir dir;
  const std::string path = dir / "twice.bmp";
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(7, 5).ok());
  canvas.FillBox(0, 0, 7, 5, PackColor(1, 2, 3));
  ASSERT_TRUE(SaveBmp(canvas, path).ok());
  ASSERT_TRUE(canvas.Resize(640, 480).ok());
  canvas.FillBox(0, 0, 640, 480, PackColor(4, 5, 6));
  ASSERT_TRUE(SaveBmp(canvas, path).ok());

  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"twice.bmp"});
  testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(testing::ReadBmp(path, &image, &error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), PackColor(4, 5, 6)), 640 * 480);
}

}  // namespace
}  // namespace zelvar
