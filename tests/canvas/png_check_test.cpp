// The check that a PNG decodes: a sound file passes, and each kind of damage
// a file can suffer between its end chunk and its header is found, with
// the decoder's reason.
#include "canvas/png_check.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/png_file.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// A picture like the program's: bands of colour with detail in them.
Canvas Bands(int width, int height) {
  Canvas c;
  EXPECT_TRUE(c.Resize(width, height).ok());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int band = (x * x + 3 * y * y) / 97 % 7;
      c.SetPixel(x, y, static_cast<PackedColor>(band * 0x1F2D3B + (x == y ? 0x10 : 0)));
    }
  }
  return c;
}

struct Chunk {
  std::size_t at = 0;  // offset of its length field
  std::uint32_t length = 0;
  std::string type;
};

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return (std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8) |
         std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    Chunk c{at, BigEndian(png, at), png.substr(at + 4, 4)};
    chunks.push_back(c);
    at += 12 + c.length;
  }
  return chunks;
}

const Chunk& Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks) {
    if (c.type == type) return c;
  }
  ADD_FAILURE() << "no " << type;
  return chunks.front();
}

// Makes the chunk's check value match its (changed) type and data.
void FixCrc(std::string& png, const Chunk& c) {
  const auto* data = reinterpret_cast<const Bytef*>(png.data() + c.at + 4);
  PutBigEndian(png, c.at + 8 + c.length, static_cast<std::uint32_t>(crc32(0, data, 4 + c.length)));
}

// A chunk of `type` with `data` and its check value.
std::string MakeChunk(const std::string& type, const std::string& data) {
  std::string chunk(4, '\0');
  PutBigEndian(chunk, 0, static_cast<std::uint32_t>(data.size()));
  chunk += type + data + std::string(4, '\0');
  FixCrc(chunk, Chunk{0, static_cast<std::uint32_t>(data.size()), type});
  return chunk;
}

TEST(CheckPngFile, FindsEveryKindOfDamage) {
  ScratchDir dir;
  ASSERT_TRUE(SavePng(Bands(120, 90), dir / "sound.png", "zelvar-view 1\nsize 120x90\n").ok());
  const std::string sound = testing::ReadBytes(dir / "sound.png");
  const std::vector<Chunk> chunks = Chunks(sound);
  const Chunk idat = Find(chunks, "IDAT");
  const Chunk text = Find(chunks, "tEXt");
  const Chunk end = Find(chunks, "IEND");
  const std::size_t middle = idat.at + 8 + idat.length / 2;

  std::string flipped = sound;
  flipped[middle] ^= 0x08;
  std::string flippedMatching = flipped;
  FixCrc(flippedMatching, idat);
  // The image data's last bytes gone, the chunk's length and check value
  // made to match: a zlib stream that stops early.
  std::string cut = sound.substr(0, idat.at + 8 + idat.length - 6) + sound.substr(end.at);
  PutBigEndian(cut, idat.at, idat.length - 6);
  FixCrc(cut, Chunk{idat.at, idat.length - 6, "IDAT"});
  // The image data with one row more than the picture has, compressed
  // again: a sound zlib stream that holds too much.
  std::vector<Bytef> raw(90 * (1 + 3 * 120) + 1000);
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize,
                       reinterpret_cast<const Bytef*>(sound.data() + idat.at + 8), idat.length),
            Z_OK);
  ASSERT_EQ(rawSize, 90u * (1 + 3 * 120));
  rawSize += 1 + 3 * 120;  // a row of zeros, filter type 0
  std::vector<Bytef> packed(compressBound(rawSize));
  uLongf packedSize = packed.size();
  ASSERT_EQ(compress2(packed.data(), &packedSize, raw.data(), rawSize, 1), Z_OK);
  const std::string extra =
      sound.substr(0, idat.at) +
      MakeChunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize)) +
      sound.substr(end.at);
  std::string badCrc = sound;
  badCrc[idat.at + 8 + idat.length] ^= 0x01;
  std::string textFlipped = sound;
  textFlipped[text.at + 8 + 2] ^= 0x20;

  const struct {
    const char* what;
    std::string bytes;
    std::string reason;  // "" when sound; a prefix of the reason otherwise
  } cases[] = {
      {"sound", sound, ""},
      {"a flipped bit in the image data", flipped, "damaged PNG file ("},
      {"a flipped bit in the image data's CRC", badCrc, "damaged PNG file (IDAT: CRC error)"},
      {"the same with a matching CRC", flippedMatching, "damaged PNG file ("},
      {"image data that stops early", cut, "damaged PNG file ("},
      {"image data left over", extra, "damaged PNG file ("},
      {"a flipped bit in the view chunk", textFlipped, "damaged PNG file (tEXt: CRC error)"},
      {"no end chunk", sound.substr(0, end.at), "damaged PNG file (the file ends early)"},
      {"the end cut", sound.substr(0, sound.size() - 1), "damaged PNG file (the file ends early)"},
      {"not a PNG", "BM" + sound.substr(2), "not a PNG file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(dir / "test.png", c.bytes));
    const Status s = CheckPngFile(dir / "test.png");
    if (c.reason.empty()) {
      EXPECT_TRUE(s.ok()) << s.message();
    } else {
      EXPECT_EQ(s.message().rfind(dir / "test.png: " + c.reason, 0), 0u) << s.message();
    }
  }
  EXPECT_EQ(CheckPngFile(dir / "absent.png").message(),
            dir / "absent.png: No such file or directory");
}

// Pictures of every size the program writes decode, in any number of image
// data chunks, with memory for one row only.
TEST(CheckPngFile, SoundPicturesOfManyShapesPass) {
  ScratchDir dir;
  for (const auto& [w, h] :
       std::vector<std::pair<int, int>>{{1, 1}, {1, 700}, {900, 2}, {640, 480}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_TRUE(SavePng(Bands(w, h), dir / "p.png", "").ok());
    const Status s = CheckPngFile(dir / "p.png");
    EXPECT_TRUE(s.ok()) << s.message();
  }
}

}  // namespace
}  // namespace zelvar
