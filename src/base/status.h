// Status: the one way the program's layers below the windows report a
// failure. A failed operation returns a Status whose message is ready to show
// to a user: it names the file or the value involved and gives the reason
// ("COLOR.DAT: No such file or directory"). Operations that report through a
// Status never end the process; the few that can throw (copying a canvas,
// like copying any container, throws std::bad_alloc) say so where declared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zelvar {

/// What kind of failure a Status reports, so that callers can decide what
/// to do by kind instead of by the words of the message.
enum class StatusKind {
  kOk,        ///< a success
  kFile,      ///< an operation on a named file failed; the message begins with the name
  kDamaged,   ///< a file's contents are not what they must be; the message begins with the name
  kUsage,     ///< a value the user gave is wrong (an option, a name pattern, pasted text)
  kInternal,  ///< anything else: calls out of order, a library's own failure
};

class [[nodiscard]] Status {
 public:
  /// A success.
  Status() = default;

  static Status Ok() { return Status(); }
  /// A failure of the given kind with its message for the user.
  static Status Error(StatusKind kind, std::string message) {
    return Status(kind == StatusKind::kOk ? StatusKind::kInternal : kind, std::move(message));
  }
  /// A failure of kind kInternal.
  static Status Error(std::string message) {
    return Status(StatusKind::kInternal, std::move(message));
  }
  /// kFile: "<path>: <strerror(err)>" (FileErrorText).
  static Status FileError(std::string_view path, int err);
  /// kFile: "<path>: <reason>" (FileErrorText).
  static Status FileError(std::string_view path, std::string_view reason);
  /// kDamaged: "<path>: <reason>" (FileErrorText).
  static Status Damaged(std::string_view path, std::string_view reason);
  /// kUsage with the message as given.
  static Status Usage(std::string message) {
    return Status(StatusKind::kUsage, std::move(message));
  }

  bool ok() const { return kind_ == StatusKind::kOk; }
  StatusKind kind() const { return kind_; }
  bool IsFileError() const { return kind_ == StatusKind::kFile; }
  bool IsDamaged() const { return kind_ == StatusKind::kDamaged; }
  bool IsUsage() const { return kind_ == StatusKind::kUsage; }
  /// True when the message begins with the name of the file it is about
  /// (kFile and kDamaged).
  bool NamesFile() const { return IsFileError() || IsDamaged(); }
  /// The message for the user; empty for a success.
  const std::string& message() const { return message_; }

 private:
  Status(StatusKind kind, std::string message) : message_(std::move(message)), kind_(kind) {}

  std::string message_;
  StatusKind kind_ = StatusKind::kOk;
};

/// `name` made safe to show on one line of a message: line ends, tabs and
/// other control bytes become \n, \r, \t and \xNN; bytes that are not
/// UTF-8 become \xNN; the invisible characters that move or reorder text
/// (C1 controls, line and paragraph separators, bidirectional controls)
/// become the \xNN of their bytes. Everything else is kept as it is.
std::string PrintableName(std::string_view name);

/// A file's name as messages show it: PrintableName, and for a name longer
/// than kLongestNameShown bytes (longer than any a user would read whole)
/// its first kNameHeadShown and last kNameTailShown bytes around "...".
std::string ShownFileName(std::string_view path);

/// Names up to this many bytes are shown whole.
inline constexpr std::size_t kLongestNameShown = 1024;
/// What ShownFileName keeps of a longer name: its start and its end.
inline constexpr std::size_t kNameHeadShown = 300;
inline constexpr std::size_t kNameTailShown = 100;

/// "<path>: <strerror(err)>", the form of every file error message, with
/// the path as ShownFileName shows it.
std::string FileErrorText(std::string_view path, int err);
/// "<path>: <reason>" for a reason of the program's own, with the path as
/// ShownFileName shows it.
std::string FileErrorText(std::string_view path, std::string_view reason);

/// Outside text (an option's value, a line of a file, a pasted text) made
/// safe to quote in a message: its first kQuotedTextLimit bytes (cut at a
/// character's start) with PrintableName's escapes, and "..." when there
/// was more.
std::string PrintableText(std::string_view text);

/// The most bytes of outside text PrintableText keeps.
inline constexpr std::size_t kQuotedTextLimit = 200;

}  // namespace zelvar
