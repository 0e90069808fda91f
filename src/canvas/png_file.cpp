#include "canvas/png_file.h"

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
#include "base/regular_file.h"

// libpng reports an error by a longjmp to the last setjmp. Every libpng call
// below is made from a function whose frame holds nothing with a destructor
// (Guarded), and the callbacks finish their C++ work before they let libpng
// jump, so no destructor is ever skipped.

namespace zelvar {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Encoded bytes are handed to the sink in pieces of this size (libpng writes
// a chunk's length, data and check value separately).
constexpr std::size_t kOutputBlock = 64 * 1024;
// zlib level 1, no row filter: see the header.
constexpr int kCompressionLevel = 1;

// Runs fn(png, arg) and returns false when libpng reported an error in it.
bool Guarded(png_structp png, void (*fn)(png_structp, void*), void* arg) {
  if (setjmp(png_jmpbuf(png))) return false;
  fn(png, arg);
  return true;
}

// libpng's error and warning handlers: the message is kept for the Status,
// warnings are ignored (nothing they report changes the result).
struct LibpngMessage {
  char text[200] = {};
};
void OnLibpngError(png_structp png, png_const_charp message) {
  auto* kept = static_cast<LibpngMessage*>(png_get_error_ptr(png));
  std::snprintf(kept->text, sizeof kept->text, "%s", message ? message : "error");
  png_longjmp(png, 1);
}
void OnLibpngWarning(png_structp, png_const_charp) {}

}  // namespace

struct PngWriter::State {
  PngByteSink sink;
  png_structp png = nullptr;
  png_infop info = nullptr;
  LibpngMessage libpngMessage;
  // The first failure; every later call returns it.
  Status failure;
  bool sinkFailed = false;
  enum class Stage { kNew, kRows, kFinished } stage = Stage::kNew;
  int width = 0;
  int height = 0;
  int rowsWritten = 0;
  std::string viewText;               // alive until the header is written
  std::vector<std::uint8_t> pending;  // at most kOutputBlock bytes not yet handed on

  ~State() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }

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
    pending.insert(pending.end(), data, data + size);
    return true;
  }

  static void OnWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* state = static_cast<State*>(png_get_io_ptr(png));
    bool ok = false;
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
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.libpngMessage, OnLibpngError,
                                  OnLibpngWarning);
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
  s.viewText.clear();
  s.stage = State::Stage::kRows;
  return Status::Ok();
}

Status PngWriter::WriteRows(const std::uint8_t* rows, std::size_t stride, int count) {
  State& s = *state_;
  if (!s.failure.ok()) return s.failure;
  if (s.stage != State::Stage::kRows) return s.Fail(Status::Error("PNG rows out of order"));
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
    if (s.ok()) s = writer.WriteRows(canvas.data(), canvas.stride(), canvas.height());
    if (s.ok()) s = writer.Finish();
    if (!s.ok()) {
      out.Abort();
      // The file's own failures name it already; the encoder's do not.
      return s.NamesFile() ? s : Status::FileError(path, s.message());
    }
    return out.Commit();
  } catch (const std::bad_alloc&) {
    return Status::FileError(path, ENOMEM);
  }
}

// Reading the view chunk.

namespace {

// Where libpng's reads come from: bytes in memory or an open file.
struct ReadSource {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  int fd = -1;
  int readErrno = 0;
  /// Bytes handed to libpng so far, and where in that stream the next chunk
  /// header starts (libpng reads each header, length and type, in one read).
  std::uint64_t handed = 0;
  std::uint64_t nextChunkAt = 0;
};

// Refuses a chunk before the image data that is larger than any view text
// can be, before libpng sees its length: libpng would otherwise allocate
// whatever a damaged or hostile file's length field claims.
void CheckChunkHeader(png_structp png, ReadSource* src, const png_byte* bytes, png_size_t count) {
  const std::uint64_t start = src->handed;
  src->handed += count;
  if (start != src->nextChunkAt || count < 8) return;
  const std::uint32_t length = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  const bool imageData = std::memcmp(bytes + 4, "IDAT", 4) == 0;
  if (!imageData && length > kMaxPngViewText + 1024) {
    png_error(png, "a chunk before the image data is too large");
  }
  src->nextChunkAt = start + 12 + length;
}

void OnRead(png_structp png, png_bytep out, png_size_t wanted) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (src->fd < 0) {
    if (wanted > src->size - src->position) png_error(png, "the file ends early");
    std::memcpy(out, src->bytes + src->position, wanted);
    src->position += wanted;
    CheckChunkHeader(png, src, out, wanted);
    return;
  }
  png_bytep const first = out;
  const png_size_t count = wanted;
  while (wanted > 0) {
    const ssize_t n = ::read(src->fd, out, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      src->readErrno = errno;
      png_error(png, "read error");
    }
    if (n == 0) png_error(png, "the file ends early");
    out += n;
    wanted -= static_cast<std::size_t>(n);
  }
  CheckChunkHeader(png, src, first, count);
}

struct ReadJob {
  png_infop info = nullptr;
  png_textp texts = nullptr;
  int textCount = 0;
};

// Everything before the image data, keeping only tEXt chunks (each at most
// kMaxPngViewText bytes); other ancillary chunks are skipped unread, so the
// memory used is bounded whatever the file holds.
void ReadHead(png_structp png, void* arg) {
  auto* job = static_cast<ReadJob*>(arg);
  png_set_sig_bytes(png, sizeof kSignature);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kText[] = {'t', 'E', 'X', 't', '\0'};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kText, 1);
  png_set_chunk_malloc_max(png, kMaxPngViewText + 1024);
  png_read_info(png, job->info);
  png_get_text(png, job->info, &job->texts, &job->textCount);
}

Status ReadViewText(ReadSource& source, const std::string& name, std::string* text) {
  std::uint8_t signature[sizeof kSignature];
  std::size_t have = 0;
  if (source.fd < 0) {
    have = std::min(source.size, sizeof signature);
    std::memcpy(signature, source.bytes, have);
    source.position = have;
  } else {
    while (have < sizeof signature) {
      const ssize_t n = ::read(source.fd, signature + have, sizeof signature - have);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Status::FileError(name, errno);
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
  }
  if (have < sizeof signature || std::memcmp(signature, kSignature, sizeof signature) != 0) {
    return Status::Damaged(name, "not a PNG file");
  }

  LibpngMessage message;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnLibpngError, OnLibpngWarning);
  ReadJob job;
  if (png) job.info = png_create_info_struct(png);
  if (!png || !job.info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Status::FileError(name, ENOMEM);
  }
  png_set_read_fn(png, &source, OnRead);
  const bool ok = Guarded(png, ReadHead, &job);
  Status result;
  if (!ok) {
    result = source.readErrno != 0
                 ? Status::FileError(name, source.readErrno)
                 : Status::Damaged(name, std::string("damaged PNG file (") + message.text + ")");
  } else {
    result = Status::Damaged(name, "the picture holds no zelvar view");
    for (int i = 0; i < job.textCount; ++i) {
      if (job.texts[i].key && std::strcmp(job.texts[i].key, kPngViewKeyword) == 0) {
        text->assign(job.texts[i].text ? job.texts[i].text : "", job.texts[i].text_length);
        result = Status::Ok();
        break;
      }
    }
  }
  png_destroy_read_struct(&png, &job.info, nullptr);
  return result;
}

}  // namespace

bool HasPngSignature(std::string_view bytes) {
  return bytes.size() >= sizeof kSignature &&
         std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

Status ReadPngViewText(std::string_view bytes, const std::string& name, std::string* text) {
  ReadSource source;
  source.bytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
  source.size = bytes.size();
  return ReadViewText(source, name, text);
}

Status ReadPngViewTextFile(const std::string& path, std::string* text) {
  UniqueFd file;
  if (Status s = OpenRegularFile(path, &file); !s.ok()) return s;
  ReadSource source;
  source.fd = file.get();
  return ReadViewText(source, path, text);
}

}  // namespace zelvar
