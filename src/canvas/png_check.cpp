#include "canvas/png_check.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/regular_file.h"
#include "base/unique_fd.h"
#include "canvas/libpng_calls.h"

namespace zelvar {
namespace {

using libpng::Guarded;
using libpng::kSignature;

// Bytes read from the file at a time (libpng asks for a few bytes of each
// chunk header and then for pieces of the chunk's data).
constexpr std::size_t kReadBlock = 64 * 1024;

// What the decoder reads from, and what it reported.
struct Source {
  int fd = -1;
  std::vector<std::uint8_t> buffer;
  std::size_t begin = 0;  // first byte not yet handed to libpng
  std::size_t end = 0;    // end of the bytes read
  int readErrno = 0;
  char message[200] = {};
};

void OnError(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message ? message : "error");
  png_longjmp(png, 1);
}

// A warning is a doubt about the file, and a file in doubt is not sound.
void OnWarning(png_structp png, png_const_charp message) {
  OnError(png, message);
}

void OnRead(png_structp png, png_bytep out, png_size_t wanted) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  while (wanted > 0) {
    if (source->begin == source->end) {
      ssize_t n = 0;
      do {
        n = ::read(source->fd, source->buffer.data(), source->buffer.size());
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        source->readErrno = errno;
        png_error(png, "read error");
      }
      if (n == 0) png_error(png, "the file ends early");
      source->begin = 0;
      source->end = static_cast<std::size_t>(n);
    }
    const std::size_t count = std::min(wanted, source->end - source->begin);
    std::memcpy(out, source->buffer.data() + source->begin, count);
    source->begin += count;
    out += count;
    wanted -= count;
  }
}

struct Job {
  png_infop info = nullptr;
  std::size_t rowBytes = 0;
  int passes = 1;
  png_uint_32 height = 0;
  png_bytep row = nullptr;  // one row, allocated between the two steps
};

void ReadHeader(png_structp png, void* arg) {
  auto* job = static_cast<Job*>(arg);
  png_set_sig_bytes(png, sizeof kSignature);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  // Benign errors (image data left over, for one) are errors here.
  png_set_benign_errors(png, 0);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_OFF);
#endif
  // Ancillary chunks are skipped (and their CRCs checked) without being
  // kept, so no chunk's length decides what is allocated.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, job->info);
  job->passes = png_set_interlace_handling(png);
  png_read_update_info(png, job->info);
  job->rowBytes = png_get_rowbytes(png, job->info);
  job->height = png_get_image_height(png, job->info);
}

void ReadRows(png_structp png, void* arg) {
  auto* job = static_cast<Job*>(arg);
  for (int pass = 0; pass < job->passes; ++pass) {
    for (png_uint_32 y = 0; y < job->height; ++y) png_read_row(png, job->row, nullptr);
  }
  png_read_end(png, nullptr);
}

}  // namespace

Status CheckPngFile(const std::string& path) {
  UniqueFd file;
  if (Status s = OpenRegularFile(path, &file); !s.ok()) return s;
  std::uint8_t signature[sizeof kSignature];
  std::size_t have = 0;
  while (have < sizeof signature) {
    const ssize_t n = ::read(file.get(), signature + have, sizeof signature - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FileError(path, errno);
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have < sizeof signature || std::memcmp(signature, kSignature, sizeof signature) != 0) {
    return Status::Damaged(path, "not a PNG file");
  }

  Source source;
  source.fd = file.get();
  std::vector<std::uint8_t> row;
  try {
    source.buffer.resize(kReadBlock);
  } catch (const std::bad_alloc&) {
    return Status::FileError(path, ENOMEM);
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
  Job job;
  if (png) job.info = png_create_info_struct(png);
  if (!png || !job.info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Status::FileError(path, ENOMEM);
  }
  png_set_read_fn(png, &source, OnRead);
  bool ok = Guarded(png, ReadHeader, &job);
  if (ok) {
    try {
      row.resize(job.rowBytes);
      job.row = row.data();
    } catch (const std::bad_alloc&) {
      png_destroy_read_struct(&png, &job.info, nullptr);
      return Status::FileError(path, ENOMEM);
    }
    ok = Guarded(png, ReadRows, &job);
  }
  png_destroy_read_struct(&png, &job.info, nullptr);
  if (ok) return Status::Ok();
  if (source.readErrno != 0) return Status::FileError(path, source.readErrno);
  return Status::Damaged(path, std::string("damaged PNG file (") + source.message + ")");
}

}  // namespace zelvar
