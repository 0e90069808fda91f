#include "canvas/bmp_file.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "base/file_replace.h"
#include "base/le_bytes.h"

namespace zelvar {
namespace {

// Sizes of the two BMP headers.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
// 96 dots per inch in the format's unit, pixels per metre.
constexpr std::uint32_t kPixelsPerMetre = 3780;

}  // namespace

Status SaveBmp(const Canvas& canvas, const std::string& path) {
  // The largest canvas (32768 x 32768) has 3 GiB of rows, so every size
  // fits the format's 32-bit fields.
  const std::size_t imageBytes = canvas.stride() * static_cast<std::size_t>(canvas.height());
  std::uint8_t header[kHeaderBytes] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(header + 2, static_cast<std::uint32_t>(kHeaderBytes + imageBytes));  // file size
  PutLe32(header + 10, kHeaderBytes);                                          // pixel offset
  std::uint8_t* info = header + kFileHeaderBytes;
  PutLe32(info + 0, kInfoHeaderBytes);
  PutLe32(info + 4, static_cast<std::uint32_t>(canvas.width()));
  PutLe32(info + 8, static_cast<std::uint32_t>(canvas.height()));  // positive: bottom row first
  PutLe16(info + 12, 1);                                           // planes
  PutLe16(info + 14, 24);                                          // bits per pixel
  PutLe32(info + 16, 0);                                           // BI_RGB, uncompressed
  PutLe32(info + 20, static_cast<std::uint32_t>(imageBytes));
  PutLe32(info + 24, kPixelsPerMetre);
  PutLe32(info + 28, kPixelsPerMetre);
  // Colours used and important colours stay 0: no palette.

  try {
    // The header, then the rows straight from memory, bottom row first.
    std::vector<ByteRange> pieces;
    pieces.reserve(static_cast<std::size_t>(canvas.height()) + 1);
    pieces.push_back({header, kHeaderBytes});
    for (int y = canvas.height() - 1; y >= 0; --y) {
      pieces.push_back(
          {canvas.data() + static_cast<std::size_t>(y) * canvas.stride(), canvas.stride()});
    }
    return ReplaceFile(path, pieces);
  } catch (const std::bad_alloc&) {
    return Status::FileError(path, ENOMEM);
  }
}

}  // namespace zelvar
