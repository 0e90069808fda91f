// The view reader's refusal of an oversized chunk before the image data: a
// damaged or hostile file whose chunk right after the header claims about
// 2 GB is refused by its length field alone, before anything of that size
// is asked for or read, whatever the chunk is and however few bytes follow.
// The image data's own length is never held against it: the reader stops
// at its header.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "canvas/png_file.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// The CRC-32 of the PNG format (the zlib polynomial, bit by bit).
std::uint32_t Crc(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return crc ^ 0xFFFFFFFFu;
}

std::string BigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A whole chunk: length, type, data and CRC.
std::string Chunk(const std::string& type, const std::string& data) {
  return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
         BigEndian(Crc(type + data));
}

// The signature and the header chunk of a 1000 x 1000 RGB picture.
std::string Head() {
  const std::string signature = "\x89PNG\r\n\x1A\n";
  const std::string header = BigEndian(1000) + BigEndian(1000) + std::string("\x08\x02\0\0\0", 5);
  return signature + Chunk("IHDR", header);
}

// A chunk header claiming `length` bytes, followed by `following` bytes only.
std::string Claiming(const std::string& type, std::uint32_t length, std::size_t following) {
  return BigEndian(length) + type + std::string(following, 'x');
}

constexpr std::uint32_t kAbout2GB = 0x7FFFFFFFu;  // the largest length a chunk can have
constexpr std::uint32_t kLimit = kMaxPngViewText + 1024;
const std::string kTooLarge = "f: damaged PNG file (a chunk before the image data is too large)";
const std::string kEndsEarly = "f: damaged PNG file (the file ends early)";

TEST(PngViewReader, RefusesAnOversizedChunkBeforeTheImageDataByItsLength) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"tEXt of 2 GB", Head() + Claiming("tEXt", kAbout2GB, 16), kTooLarge},
      {"unknown ancillary chunk of 2 GB", Head() + Claiming("zeLv", kAbout2GB, 16), kTooLarge},
      {"tEXt of 2 GB, nothing after it", Head() + Claiming("tEXt", kAbout2GB, 0), kTooLarge},
      {"after a small chunk", Head() + Chunk("zeLv", "abc") + Claiming("tEXt", kAbout2GB, 16),
       kTooLarge},
      // The limit itself: such a chunk may be read, and this one is cut short.
      {"tEXt one byte over the limit", Head() + Claiming("tEXt", kLimit + 1, 16), kTooLarge},
      {"tEXt at the limit", Head() + Claiming("tEXt", kLimit, 16), kEndsEarly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "untouched";
    EXPECT_EQ(ReadPngViewText(c.bytes, "f", &text).message(), c.message);
    EXPECT_EQ(text, "untouched");
    // The same from a file, which is read by the system's reads.
    ASSERT_TRUE(WriteBytes(dir / "f", c.bytes));
    const std::string message = ReadPngViewTextFile(dir / "f", &text).message();
    EXPECT_EQ(message, dir.path() + "/" + c.message);
  }
}

TEST(PngViewReader, ImageDataBeyondTheLimitIsNotRefused) {
  const std::string view = Chunk("tEXt", std::string(kPngViewKeyword) + '\0' + "zelvar-view 1\n");
  for (std::uint32_t length : {kLimit + 1, 1000000u}) {
    SCOPED_TRACE(length);
    std::string text;
    EXPECT_EQ(ReadPngViewText(Head() + view + Claiming("IDAT", length, 16), "f", &text).message(),
              "");
    EXPECT_EQ(text, "zelvar-view 1\n");
    // Without a view the reader still gets as far as the image data.
    EXPECT_EQ(ReadPngViewText(Head() + Claiming("IDAT", length, 16), "f", &text).message(),
              "f: the picture holds no zelvar view");
  }
}

}  // namespace
}  // namespace zelvar
