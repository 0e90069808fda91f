// Replacing a file's content so that a failure or an interruption never
// loses the old content: the new bytes go to a new file in the target's
// folder, are flushed to disk, and only then take the target's name in one
// step; the folder is flushed after that, so the new name survives a crash.
//
// The new file is unnamed (O_TMPFILE) where the file system allows, so an
// interrupted save, even by SIGKILL or a power cut, leaves nothing in the
// folder. Elsewhere it is a hidden file named after its target
// (".pic.bmp.zelvar-<pid>-<random>.tmp", see temporary_files.h), removed
// on SIGINT, SIGTERM and SIGHUP, and by the next save of the same target
// when a harder end left it behind.
//
// Every path is used relative to an open descriptor of its folder, so any
// path that the system accepts can be saved, however long.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/save_target.h"
#include "base/status.h"

namespace zelvar {

/// A run of bytes that the caller keeps alive during the call.
struct ByteRange {
  /// First byte; may be null when size is 0.
  const void* data = nullptr;
  /// Number of bytes.
  std::size_t size = 0;
};

/// A file's new content, written in pieces and put in place at once:
///
///     ReplacementFile out;
///     if (Status s = out.Open(path); !s.ok()) return s;
///     out.Write(header, sizeof header);   // any number of times
///     return out.Commit();
///
/// The first failure sticks: later Write and Commit calls return it and do
/// nothing else, so a writer may check each Write or only Commit.
/// Destroying an object that was opened but not committed aborts the save.
///
/// Rules of the target (those of ReplaceFile below):
/// - `path` is absolute or relative to the current folder, used unchanged;
///   a relative name while the current folder has been deleted gives
///   "<path>: the current folder <folder> has been deleted".
/// - Links are followed as ResolveSaveTarget (save_target.h) says; the
///   link stays a link and the file it names takes the new content. A link
///   another user planted in a shared folder such as /tmp is refused.
/// - An existing file must be a regular file that the caller may write; a
///   folder gives "<path>: Is a directory", any other kind of file (FIFO,
///   device, socket) "<path>: not a regular file", and neither is opened.
/// - An existing file keeps its permission bits (and, where the process may
///   set them, its owner and group); a new file is created with mode 0666 as
///   limited by the umask and the folder's default ACL, like any create.
/// - When no new file can be made beside an existing, writable target (a
///   folder the caller may not write), or the new file may not take its
///   place (a sticky folder of another user's), the existing file is
///   written in place instead, as Qt's QSaveFile does: the save still
///   succeeds, but a failure or interruption in the middle then leaves that
///   file partly written. writesInPlace() tells when that is the case.
/// - On any other failure the old file is untouched, nothing is left in the
///   folder, and the message is "<path>: <reason>" with the system's reason.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /// Finds and checks the target and makes the new file beside it. An
  /// object that is open already aborts that save first.
  Status Open(const std::string& path);
  /// Appends `size` bytes.
  Status Write(const void* data, std::size_t size);
  /// Appends the pieces in order (few system calls for many pieces).
  Status Write(std::span<const ByteRange> pieces);
  /// Flushes the new file, puts it in place and flushes the folder. The
  /// object is closed afterwards, whatever the outcome.
  Status Commit();
  /// Gives the save up: the new file disappears, the target stays as it
  /// was (except after writing in place had begun). Nothing to do when
  /// closed.
  void Abort();

  /// True while a save is open.
  bool isOpen() const { return mode_ != Mode::kClosed; }
  /// True when the open save writes the existing file in place.
  bool writesInPlace() const { return mode_ == Mode::kInPlace; }

 private:
  enum class Mode {
    kClosed,   // no save open
    kUnnamed,  // an O_TMPFILE file, linked into place by Commit
    kNamed,    // a hidden named file, renamed into place by Commit
    kInPlace,  // the target itself, opened for writing
  };

  Status Fail(int err);
  Status Fail(Status failure);
  int CreateNewFile();
  int CreateNamedFile();
  /// Tries fresh temporary names beside the target until `take` (which
  /// returns 0, or -1 with errno set) claims one, registering each for
  /// removal on a signal first; the claimed name becomes temporaryName_.
  /// Returns 0, or the errno of a failure other than EEXIST (EEXIST when
  /// every attempt found its name taken).
  int ClaimTemporaryName(const std::function<int(const std::string& name)>& take);
  int OpenInPlace();
  int PutInPlace();
  int LinkUnderTemporaryName();
  int CopyIntoTarget();
  void DropTemporaryName();

  std::string path_;  // as given to Open, for messages
  SaveTarget target_;
  Mode mode_ = Mode::kClosed;
  int fd_ = -1;                // the new file (or the target in place)
  std::string temporaryName_;  // the new file's name while it has one
  int signalSlot_ = -1;        // its registration for removal on signals
  std::uint64_t written_ = 0;  // bytes written so far
  Status failure_;             // the first failure
};

/// Whether a save of `path` can succeed, checked before the work that makes
/// its content: the target is found and checked as Open does (links,
/// folders, the kind of file, an existing file the user may not write), and
/// a new file needs a folder the user may write into. An existing file that
/// the user may write passes whatever its folder allows, as Open then
/// writes it in place. Nothing is created; the messages are Open's.
Status CheckReplaceable(const std::string& path);

/// Makes `pieces`, concatenated in order, the content of the file `path`:
/// Open, Write and Commit of a ReplacementFile.
Status ReplaceFile(const std::string& path, std::span<const ByteRange> pieces);

}  // namespace zelvar
