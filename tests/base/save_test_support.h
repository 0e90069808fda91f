// What the save tests share: running a piece of a test as an ordinary user
// (the tests run as root in CI, and root's writes ignore permission bits),
// the accounts involved, and handing files to those accounts.
#pragma once

#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/child_process.h"

namespace zelvar::testing {

/// The ordinary user that privileged tests become, and two other accounts
/// that only own files: another user and a folder's owner.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNogroup = 65534;
inline constexpr uid_t kDaemon = 1;
inline constexpr uid_t kBin = 2;

/// Runs `body` as the ordinary user `nobody` in a child process and returns
/// its report; kChildSkip + reason when the tests do not run as root (an
/// ordinary account cannot hand files to other users, which these tests
/// need) or root cannot be given up.
inline std::string AsNobody(const std::function<std::string()>& body) {
  if (geteuid() != 0) return std::string(kChildSkip) + "needs root to set up files of other users";
  const ChildOutcome outcome = RunInChild([&]() -> std::string {
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) {
      return std::string(kChildSkip) + "giving root up failed: " + std::strerror(errno);
    }
    return body();
  });
  return outcome.completed ? outcome.report : "child failed: " + outcome.report;
}

/// Gives `path` (not following a link) to `uid`, with group nogroup.
inline void GiveTo(const std::string& path, uid_t uid) {
  ASSERT_EQ(lchown(path.c_str(), uid, kNogroup), 0) << path << ": " << std::strerror(errno);
}

}  // namespace zelvar::testing
