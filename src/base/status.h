// Status: the one way the program's layers below the windows report a
// failure. A failed operation returns a Status whose message is ready to show
// to a user: it names the file or the value involved and gives the reason
// ("COLOR.DAT: No such file or directory"). Operations that report through a
// Status never end the process; the few that can throw (copying a canvas,
// like copying any container, throws std::bad_alloc) say so where declared.
#pragma once

#include <string>
#include <utility>

namespace zelvar {

class [[nodiscard]] Status {
 public:
  /// A success.
  Status() = default;

  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message), true); }

  bool ok() const { return !failed_; }
  /// The message for the user; empty for a success.
  const std::string& message() const { return message_; }

 private:
  Status(std::string message, bool failed) : message_(std::move(message)), failed_(failed) {}

  std::string message_;
  bool failed_ = false;
};

/// "<path>: <strerror(err)>", the form of every file error message.
std::string FileErrorText(const std::string& path, int err);

}  // namespace zelvar
