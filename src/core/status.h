// Status: the one way the core reports a failure. A failed operation returns
// a Status whose message is ready to show to a user: it names the file or the
// value involved and gives the reason ("COLOR.DAT: No such file or directory").
// The core never throws into its callers and never ends the process.
#pragma once

#include <string>
#include <utility>

namespace zelvar {

class Status {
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
