// PNG files: a truecolor picture encoded row by row as its rows become
// available, with one text chunk that carries the picture's view
// (png_writer.cpp), and that text read back from a file without decoding
// the picture (png_view_reader.cpp).
//
// The encoder is libpng with zlib at level 1 and no row filter: on this
// program's pictures (large areas of one colour, bands of a few colours)
// that costs less than rendering the picture and gives about a fifth of the
// BMP's size (bench/png_bench.cpp measures the choices).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "canvas/canvas.h"

namespace zelvar {

/// The largest width and height of a PNG picture (libpng's own limit).
inline constexpr int kMaxPngSide = 1000000;

/// The keyword of the text chunk that holds a picture's view.
inline constexpr char kPngViewKeyword[] = "zelvar";

/// The longest view text written or read (bytes).
inline constexpr std::size_t kMaxPngViewText = 64 * 1024;

/// Receives the encoded file in order, in pieces of any size. A failure
/// stops the encoder, and every later call of the writer returns it.
using PngByteSink = std::function<Status(const std::uint8_t* data, std::size_t size)>;

/// Encodes one 24-bit truecolor PNG: Begin, then WriteRows until every row
/// of the picture is written (top row first, in as many calls as suits the
/// caller), then Finish. Only the rows of one call are read, so the encoder
/// holds no copy of the picture. The first failure (from the sink, or a
/// call out of order) sticks: later calls return it and write nothing.
class PngWriter {
 public:
  explicit PngWriter(PngByteSink sink);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  /// Writes the signature, the image header (width x height, 1 to
  /// kMaxPngSide each) and, when `viewText` is not empty, the view chunk (WriteViewChunk).
  Status Begin(int width, int height, std::string_view viewText);

  /// Encodes `count` rows of B, G, R triples, `stride` bytes from one row to
  /// the next (the canvas layout). More rows than the picture has is an
  /// error.
  Status WriteRows(const std::uint8_t* rows, std::size_t stride, int count);

  /// Ends the image data and the file, and hands the last bytes to the sink.
  /// An error when not every row was written.
  Status Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Writes the whole canvas as a PNG file, with `viewText` in its view chunk,
/// the same way SaveBmp writes a BMP: beside the target, flushed, then put
/// in its place, so a failure leaves no partial file and an existing file
/// as it was; messages name `path` and the reason.
Status SavePng(const Canvas& canvas, const std::string& path, std::string_view viewText);

/// The text of the view chunk of the PNG held in `bytes`; `name` is the
/// file's name for messages. Reads only up to the image data. Errors:
/// "<name>: not a PNG file", "<name>: damaged PNG file (<what>)",
/// "<name>: the picture holds no zelvar view".
Status ReadPngViewText(std::string_view bytes, const std::string& name, std::string* text);

/// The same for the file `path` (a regular file; reading stops at the image
/// data, so a large picture costs no more than a small one).
Status ReadPngViewTextFile(const std::string& path, std::string* text);

/// True when `bytes` begin with the PNG signature.
bool HasPngSignature(std::string_view bytes);

}  // namespace zelvar
