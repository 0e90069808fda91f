// What the command-line renderer's tests share (besides the scratch
// directory and file helpers of support/scratch_dir.h and the reference
// picture of support/picture.h): the built zelvar-render run as a child
// process with its output captured, and the colour file kept with them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/scan.h"
#include "core/settings.h"
#include "support/picture.h"
#include "support/scratch_dir.h"

namespace zelvar::testing {

/// How a run of the binary ended.
struct ProcessResult {
  int exitCode = -1;  ///< -1 when it did not exit normally
  std::string out;    ///< standard output
  std::string err;    ///< standard error
};

/// Runs zelvar-render with `args` in directory `dir`. Standard output and
/// error go to files (so neither is a terminal) unless `errOnTerminal`, in
/// which case standard error is a pseudo-terminal whose output is collected.
/// A non-zero addressSpaceLimit caps the child's address space (bytes), to
/// make large allocations fail.
inline ProcessResult RunRenderBinary(const std::string& dir, const std::vector<std::string>& args,
                                     bool errOnTerminal = false, rlim_t addressSpaceLimit = 0) {
  ProcessResult result;
  const std::string outPath =
      dir + "/../" + std::filesystem::path(dir).filename().string() + ".out";
  const std::string errPath =
      dir + "/../" + std::filesystem::path(dir).filename().string() + ".err";
  int master = -1, slave = -1;
  if (errOnTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return result;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Child: only async-signal-safe calls until exec.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (addressSpaceLimit != 0) {
      const struct rlimit limit = {addressSpaceLimit, addressSpaceLimit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err =
        errOnTerminal ? slave : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (master >= 0) ::close(master);
    std::vector<char*> argv;
    std::string program = ZELVAR_RENDER_BIN;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  if (errOnTerminal) {
    ::close(slave);
    // Read until the child's side closes (EIO on Linux), then reap it.
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        result.err.append(buf, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
    ::close(master);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadBytes(outPath);
  if (!errOnTerminal) result.err = ReadBytes(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return result;
}

/// The colour data file kept with these tests.
inline std::string FixtureColors() {
  return std::string(ZELVAR_SOURCE_DIR) + "/tests/data/cli/COLOR.DAT";
}

}  // namespace zelvar::testing
