// The current folder of the process, when it has been deleted from under
// the program: a relative name then names nothing, and a message that says
// "No such file or directory" would send the user looking for the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace zelvar {

/// When the current folder has been deleted: the path it had ("/home/u/pics";
/// empty when the system does not tell). Otherwise nullopt.
std::optional<std::string> DeletedCurrentFolder();

/// The text for a deleted current folder: "the current folder /home/u/pics
/// has been deleted" (without the path when it is unknown).
std::string DeletedCurrentFolderText(const std::string& formerPath);

/// Ok for an absolute `name`, or while the current folder exists; otherwise
/// "<name>: the current folder <path> has been deleted".
Status CheckCurrentFolderFor(std::string_view name);

}  // namespace zelvar
