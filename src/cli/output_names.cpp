#include "cli/output_names.h"

#include <sys/stat.h>

#include "cli/options.h"
#include "core/zoom_sequence.h"

namespace zelvar::cli {
namespace {

// What the file system says about a name before anything is written.
struct Identity {
  bool exists = false;       // the name leads to a file (links followed)
  bool folderKnown = false;  // it does not, but its folder exists
  dev_t device = 0;          // of the file, or else of its folder
  ino_t inode = 0;
  std::string last;  // the name's last part, when only the folder is known
};

Identity IdentityOf(const std::string& name) {
  Identity id;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
  }
  const std::size_t slash = name.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  id.last = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name ending in "/", "." or ".." names a folder, never a new file.
  if (id.last.empty() || id.last == "." || id.last == "..") return id;
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    id.folderKnown = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
  }
  return id;
}

bool SameIdentity(const Identity& a, const Identity& b) {
  if (a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return a.folderKnown && b.folderKnown && a.device == b.device && a.inode == b.inode &&
         a.last == b.last;
}

// Whether `name` is the file `target` (of `targetName`) stands for; the
// cheap comparison of the last parts first, so that a long sequence costs
// no look at the file system when the view file does not exist yet.
bool IsTarget(const std::string& name, const std::string& targetName, const Identity& target) {
  if (name == targetName) return true;
  if (!target.exists) {
    if (!target.folderKnown) return false;
    const std::size_t slash = name.rfind('/');
    const std::string_view last = slash == std::string::npos
                                      ? std::string_view(name)
                                      : std::string_view(name).substr(slash + 1);
    if (last != target.last) return false;
  }
  return SameIdentity(IdentityOf(name), target);
}

}  // namespace

bool SameOutputFile(const std::string& a, const std::string& b) {
  return IsTarget(a, b, IdentityOf(b));
}

ValueError CheckOutputsDiffer(const RenderOptions& options) {
  const std::string& view = options.saveViewFile;
  if (view.empty() || options.outputFile.empty()) return std::nullopt;
  const Identity target = IdentityOf(view);
  if (!options.sequence.zoomTo) {
    if (!IsTarget(options.outputFile, view, target)) return std::nullopt;
    return "--save-view: " + Quoted(view) + " is the same file as the picture " +
           Quoted(options.outputFile) +
           " (-o/--output), which the view would replace; give the view file a name of its own";
  }
  FrameNamePattern names;
  if (!ParseFrameName(options.outputFile, &names).ok()) return std::nullopt;
  const SequenceOptions& s = options.sequence;
  const int last = s.lastFrame < 0 ? s.frames - 1 : s.lastFrame;
  for (int frame = s.firstFrame; frame <= last; ++frame) {
    const std::string name = FrameName(names, frame);
    if (!IsTarget(name, view, target)) continue;
    return "--save-view: " + Quoted(view) + " is the same file as frame " + std::to_string(frame) +
           " " + Quoted(name) +
           " (-o/--output), which the view would replace; give the view file a name of its own";
  }
  return std::nullopt;
}

}  // namespace zelvar::cli
