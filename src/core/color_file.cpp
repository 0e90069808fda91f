#include "core/color_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/current_folder.h"
#include "base/regular_file.h"
#include "base/unique_fd.h"

namespace zelvar {

ColorFieldSplitter::ColorFieldSplitter(int wanted)
    : wanted_(wanted > 0 ? static_cast<std::size_t>(wanted) : 0) {
  fields_.reserve(wanted_);
}

std::size_t ColorFieldSplitter::Feed(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && !done()) Step(bytes[used++]);
  return used;
}

void ColorFieldSplitter::Finish() {
  // At a field start the input ended right after a delimiter: no field.
  if (!done() && state_ != State::kFieldStart) EndField();
  state_ = State::kFieldStart;
}

void ColorFieldSplitter::Keep(char c) {
  if (c == ' ' || c == '\t' || c == '\n') return;
  // Leading zeros beyond the ninth change nothing: the field is longer than
  // eight digits either way, and the value and the first eight digits stay
  // the same. Dropping them keeps what follows them within kFieldKeep.
  if (c == '0' && current_.size() >= kLeadingZerosKept &&
      current_.find_first_not_of('0') == std::string::npos) {
    return;
  }
  if (current_.size() < kFieldKeep) current_.push_back(c);
}

void ColorFieldSplitter::EndField() {
  fields_.push_back(std::move(current_));
  current_.clear();
  state_ = State::kFieldStart;
}

void ColorFieldSplitter::EndLine(char c) {
  if (state_ != State::kFieldStart || !afterComma_) EndField();
  // else: "...,\n" — the comma already ended the last field of the line.
  afterComma_ = false;
  skipLineFeed_ = c == '\r';
}

void ColorFieldSplitter::Step(char c) {
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (c == '\n') return;  // the LF of a CR LF pair
  }
  const bool lineEnd = c == '\r' || c == '\n';
  switch (state_) {
    case State::kFieldStart:
      if (c == ' ' || c == '\t') return;
      if (c == ',') {
        EndField();
        afterComma_ = true;
      } else if (lineEnd) {
        EndLine(c);
      } else if (c == '"') {
        state_ = State::kQuoted;
      } else {
        Keep(c);
        state_ = State::kUnquoted;
      }
      return;
    case State::kUnquoted:
    case State::kAfterQuote:
      if (c == ',') {
        EndField();
        afterComma_ = true;
      } else if (lineEnd) {
        EndLine(c);
      } else if (state_ == State::kUnquoted) {
        Keep(c);
      }
      return;
    case State::kQuoted:
      if (c == '"') {
        state_ = State::kAfterQuote;
      } else {
        Keep(c);
      }
      return;
  }
}

std::vector<std::string> SplitColorFields(std::string_view bytes, int wanted) {
  ColorFieldSplitter splitter(wanted);
  splitter.Feed(bytes);
  splitter.Finish();
  return splitter.fields();
}

Status ShortColorFileError(const std::string& name, std::size_t found, int wanted) {
  return Status::Damaged(name, "only " + std::to_string(found) + " colour fields, " +
                                   std::to_string(wanted) + " needed");
}

Status ReadColorFields(std::string_view bytes, const std::string& name, int wanted,
                       std::vector<std::string>& fields) {
  fields = SplitColorFields(bytes, wanted);
  if (wanted > 0 && fields.size() < static_cast<std::size_t>(wanted)) {
    return ShortColorFileError(name, fields.size(), wanted);
  }
  return Status::Ok();
}

Status ReadColorFile(const std::string& path, int wanted, std::vector<std::string>& fields) {
  fields.clear();
  // A name with a NUL in it would open a different, shorter name.
  if (path.find('\0') != std::string::npos) return Status::FileError(path, ENOENT);
  // A relative name in a deleted folder: say so rather than "No such file".
  if (Status s = CheckCurrentFolderFor(path); !s.ok()) return s;

  UniqueFd file;
  if (Status s = OpenRegularFile(path, &file); !s.ok()) return s;

  ColorFieldSplitter splitter(wanted);
  char buffer[16384];
  while (!splitter.done()) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FileError(path, errno);
    }
    if (n == 0) {
      splitter.Finish();
      break;
    }
    splitter.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  fields = splitter.fields();
  if (wanted > 0 && fields.size() < static_cast<std::size_t>(wanted)) {
    return ShortColorFileError(path, fields.size(), wanted);
  }
  return Status::Ok();
}

}  // namespace zelvar
