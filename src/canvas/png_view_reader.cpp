#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "base/regular_file.h"
#include "canvas/libpng_calls.h"
#include "canvas/png_file.h"

namespace zelvar {

namespace {

using libpng::Guarded;
using libpng::kSignature;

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

  libpng::Message message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, libpng::OnError,
                                           libpng::IgnoreWarning);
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
