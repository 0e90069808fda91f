/*
 * Encodes a 24-bit truecolor PNG through libpng in three ordered calls: Begin, any number of
 * WriteRows, then Finish. All progress and the first failure live in PngWriter::State. libpng's
 * write callback sends the encoded bytes to State::Put. Put gathers small pieces into a buffer of
 * at most kOutputBlock bytes and passes larger pieces to the caller's sink directly. Every libpng
 * call runs under Guarded, so a libpng error comes back as false, and State turns it into a Status
 * that prefers the sink's own failure. SavePng drives the writer over a whole canvas into a
 * replacement file, which is committed only when every step succeeded.
 */
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/file_replace.h"
#include "canvas/libpng_calls.h"
#include "canvas/png_file.h"

namespace zelvar {
namespace {

// Encoded bytes are handed to the sink in pieces of this size (libpng writes
// a chunk's length, data and check value separately).
constexpr std::size_t kOutputBlock = 64 * 1024;
// zlib level 1, no row filter: see the header.
constexpr int kCompressionLevel = 1;

using libpng::Guarded;
using libpng::kSignature;

}  // namespace

struct PngWriter::State {
  PngByteSink sink;
  png_structp png = nullptr;
  png_infop info = nullptr;
  libpng::Message libpngMessage;
  // The first failure; every later call returns it.
  Status failure;
  // Set when the sink refused bytes, so LibpngFailure returns the sink's Status instead of
  // libpng's generic "output failed".
  bool sinkFailed = false;
  // kNew until Begin succeeds, then kRows; each public method checks it and refuses a call out of
  // order.
  enum class Stage { kNew, kRows, kFinished } stage = Stage::kNew;
  int width = 0;
  int height = 0;
  int rowsWritten = 0;
  std::string viewText;               // alive until the header is written
  std::vector<std::uint8_t> pending;  // at most kOutputBlock bytes not yet handed on

  ~State() {
    // png_destroy_write_struct frees the info struct too when one was created.
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }

  // Only the first failure is kept; later ones are dropped so the root cause is reported.
  void Record(Status s) {
    if (failure.ok()) failure = std::move(s);
  }
  Status Fail(Status s) {
    Record(std::move(s));
    return failure;
  }
  Status LibpngFailure() {
    // A failing sink made libpng stop; its own Status is already kept.
    if (sinkFailed) return failure;
    return Fail(Status::Error(std::string("cannot encode the PNG: ") + libpngMessage.text));
  }

  // Hands the pending bytes to the sink.
  bool FlushPending() {
    if (pending.empty()) return true;
    Status s = sink(pending.data(), pending.size());
    pending.clear();
    if (!s.ok()) {
      sinkFailed = true;
      Record(std::move(s));
      return false;
    }
    return true;
  }
  bool Put(const std::uint8_t* data, std::size_t size) {
    // Order is kept by flushing first: with 60000 bytes pending and an 8000-byte piece, 68000 >
    // 65536, so the 60000 go out and the 8000 start a new buffer.
    if (pending.size() + size > kOutputBlock && !FlushPending()) return false;
    if (size >= kOutputBlock) {
      Status s = sink(data, size);
      if (!s.ok()) {
        sinkFailed = true;
        Record(std::move(s));
        return false;
      }
      return true;
    }
    // May throw std::bad_alloc; OnWrite catches it.
    pending.insert(pending.end(), data, data + size);
    return true;
  }

  static void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    bool ok = false;
    // The exception is caught here so it does not pass through libpng's frames; ok stays false,
    // png_error jumps back to Guarded, and the memory failure is already recorded.
    try {
      ok = state->Put(data, size);
    } catch (const std::bad_alloc&) {
      state->Record(Status::Error("cannot encode the PNG: not enough memory"));
    }
    if (!ok) png_error(png, "output failed");
  }
  static void OnFlush(png_structp) {}
};

PngWriter::PngWriter(PngByteSink sink) : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  // pending never grows past kOutputBlock, so this reservation avoids reallocation while
  // gathering.
  state_->pending.reserve(kOutputBlock);
}

PngWriter::~PngWriter() = default;

Status PngWriter::Begin(int width, int height, std::string_view viewText) {
  State& s = *state_;
  if (!s.failure.ok()) return s.failure;
  if (s.stage != State::Stage::kNew) return s.Fail(Status::Error("PNG header written twice"));
  if (width < 1 || width > kMaxPngSide || height < 1 || height > kMaxPngSide) {
    return s.Fail(Status::Error("PNG size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is out of range"));
  }
  if (viewText.size() > kMaxPngViewText || viewText.find('\0') != std::string_view::npos) {
    return s.Fail(Status::Error("the view text cannot be stored in a PNG"));
  }
  s.width = width;
  s.height = height;
  s.viewText.assign(viewText);
  // Created outside Guarded, because Guarded needs this struct's jump buffer.
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.libpngMessage, libpng::OnError,
                                  libpng::IgnoreWarning);
  if (s.png) s.info = png_create_info_struct(s.png);
  if (!s.png || !s.info) return s.Fail(Status::Error("cannot encode the PNG: not enough memory"));

  const bool ok = Guarded(
      s.png,
      [](png_structp png, void* arg) {
        auto* st = static_cast<State*>(arg);
        png_set_write_fn(png, st, State::OnWrite, State::OnFlush);
        png_set_IHDR(png, st->info, static_cast<png_uint_32>(st->width),
                     static_cast<png_uint_32>(st->height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, kCompressionLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_buffer_size(png, kOutputBlock);
        if (!st->viewText.empty()) {
          // The view chunk: plain tEXt, so any PNG tool shows it.
          png_text text{};
          text.compression = PNG_TEXT_COMPRESSION_NONE;
          text.key = const_cast<char*>(kPngViewKeyword);
          // png_text points into viewText, which must stay alive until png_write_info has written
          // the chunk.
          text.text = st->viewText.data();
          text.text_length = st->viewText.size();
          png_set_text(png, st->info, &text, 1);
        }
        png_write_info(png, st->info);
        // The canvas holds B, G, R.
        png_set_bgr(png);
      },
      &s);
  if (!ok) return s.LibpngFailure();
  // The header and view chunk are written, so the text is no longer needed.
  s.viewText.clear();
  s.stage = State::Stage::kRows;
  return Status::Ok();
}

Status PngWriter::WriteRows(const std::uint8_t* rows, std::size_t stride, int count) {
  State& s = *state_;
  if (!s.failure.ok()) return s.failure;
  if (s.stage != State::Stage::kRows) return s.Fail(Status::Error("PNG rows out of order"));
  // With height 100 and 60 rows written, a count of 40 is accepted and 41 refused; a count of 0
  // writes nothing.
  if (count < 0 || count > s.height - s.rowsWritten) {
    return s.Fail(Status::Error("more PNG rows than the picture has"));
  }
  struct Rows {
    State* state;
    const std::uint8_t* first;
    std::size_t stride;
    int count;
  } job{&s, rows, stride, count};
  const bool ok = Guarded(
      s.png,
      [](png_structp png, void* arg) {
        auto* j = static_cast<Rows*>(arg);
        for (int i = 0; i < j->count; ++i) {
          png_write_row(png, j->first + static_cast<std::size_t>(i) * j->stride);
          // Counted per row, so Finish's message shows how many rows libpng actually took.
          ++j->state->rowsWritten;
        }
      },
      &job);
  if (!ok) return s.LibpngFailure();
  return Status::Ok();
}

Status PngWriter::Finish() {
  State& s = *state_;
  if (!s.failure.ok()) return s.failure;
  if (s.stage != State::Stage::kRows || s.rowsWritten != s.height) {
    return s.Fail(Status::Error("PNG ended after " + std::to_string(s.rowsWritten) + " of " +
                                std::to_string(s.height) + " rows"));
  }
  const bool ok = Guarded(
      s.png, [](png_structp png, void*) { png_write_end(png, nullptr); }, nullptr);
  if (!ok) return s.LibpngFailure();
  // The end chunk's bytes may still be in pending, so they are handed to the sink only after
  // png_write_end.
  if (!s.FlushPending()) return s.failure;
  s.stage = State::Stage::kFinished;
  return Status::Ok();
}

Status SavePng(const Canvas& canvas, const std::string& path, std::string_view viewText) {
  try {
    // The encoded bytes go straight into the new file; nothing of the
    // picture is copied on the way.
    ReplacementFile out;
    if (Status s = out.Open(path); !s.ok()) return s;
    PngWriter writer(
        [&out](const std::uint8_t* data, std::size_t size) { return out.Write(data, size); });
    Status s = writer.Begin(canvas.width(), canvas.height(), viewText);
    // The whole canvas goes in one call, top row first, stride bytes apart.
    if (s.ok()) s = writer.WriteRows(canvas.data(), canvas.stride(), canvas.height());
    if (s.ok()) s = writer.Finish();
    if (!s.ok()) {
      // Nothing is committed, so an existing file at path stays as it was.
      out.Abort();
      // The file's own failures name it already; the encoder's do not.
      return s.NamesFile() ? s : Status::FileError(path, s.message());
    }
    return out.Commit();
  } catch (const std::bad_alloc&) {
    // Allocation can fail in the writer's construction or in Begin's copies; it is reported as a
    // memory error on the file.
    return Status::FileError(path, ENOMEM);
  }
}

}  // namespace zelvar
