// Status: the one way the program's layers below the windows report a
// failure. A failed operation returns a Status whose message is ready to show
// to a user: it names the file or the value involved and gives the reason
// ("COLOR.DAT: No such file or directory"). Operations that report through a
// Status never end the process; the few that can throw (copying a canvas,
// like copying any container, throws std::bad_alloc) say so where declared.
#pragma once

#include <string>
#include <string_view>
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

/// `name` made safe to show on one line of a message: line ends, tabs and
/// other control bytes become \n, \r, \t and \xNN; bytes that are not
/// UTF-8 become \xNN; the invisible characters that move or reorder text
/// (C1 controls, line and paragraph separators, bidirectional controls)
/// become the \xNN of their bytes. Everything else is kept as it is.
std::string PrintableName(std::string_view name);

/// "<path>: <strerror(err)>", the form of every file error message, with
/// the path made printable.
std::string FileErrorText(std::string_view path, int err);
/// "<path>: <reason>" for a reason of the program's own, with the path made
/// printable.
std::string FileErrorText(std::string_view path, std::string_view reason);

}  // namespace zelvar
