// The temporary files of a save: their names, their removal when SIGINT,
// SIGTERM or SIGHUP ends the program, and the removal of those that a
// killed program left behind.
//
// A temporary file is named ".<target>.zelvar-<pid>-<random>.tmp" in the
// target's folder, so a person who finds one knows which file it was meant
// to become. Its writer holds an exclusive flock on it for as long as it
// works on it; a file of that form whose lock is free and whose process is
// gone is stale.
#pragma once

#include <string>
#include <string_view>

namespace zelvar {

/// A fresh temporary name for a save of the file `targetName` (one
/// component). Names of very long targets are shortened to fit NAME_MAX.
std::string TemporaryName(std::string_view targetName);

/// Removes from the folder `folderFd` (opened for reading) the stale
/// temporary files of `targetName`: regular files of this user, named by
/// TemporaryName for that target, that no process holds locked and whose
/// writer's process no longer runs. Anything else is left alone; failures
/// are ignored (the cleaning is a courtesy, never a reason to fail a save).
void RemoveStaleTemporaries(int folderFd, std::string_view targetName);

/// While registered, the file `name` in the folder `folderFd` is removed
/// when SIGINT, SIGTERM or SIGHUP ends the program; the signal then ends
/// the program as it would have without the removal. Only signals whose
/// action is the default are handled: a program's own handler or an ignored
/// signal stays as it is. Returns a slot for Unregister, or -1 when every
/// slot is taken (the file is then only found later as stale).
int RegisterForSignalRemoval(int folderFd, const std::string& name);
/// Ends a registration (slot -1 is ignored).
void UnregisterForSignalRemoval(int slot);

}  // namespace zelvar
