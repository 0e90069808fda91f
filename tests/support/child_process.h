// Runs a piece of a test in a forked child process, for what must not touch
// the test process itself: resource limits, dropped privileges, private
// mount namespaces. The child returns a report string that the parent then
// checks with ordinary assertions (a child's own assertions would be lost).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace zelvar::testing {

/// A report that starts with this asks the parent to skip the test; the rest
/// of it is the reason.
inline constexpr char kChildSkip[] = "skip: ";

struct ChildOutcome {
  /// What the child returned; a description of the failure when the child
  /// could not be run or did not exit normally.
  std::string report;
  /// True when the child ran to the end and exited normally.
  bool completed = false;
};

/// Forks, runs `body` in the child, and waits for it.
inline ChildOutcome RunInChild(const std::function<std::string()>& body) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe(fds) != 0) {
    outcome.report = "pipe failed";
    return outcome;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    outcome.report = "fork failed";
    return outcome;
  }
  if (pid == 0) {
    close(fds[0]);
    const std::string report = body();
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) _exit(2);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);  // no atexit handlers, no gtest teardown in the child
  }
  close(fds[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    outcome.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    outcome.completed = true;
  } else {
    outcome.report += WIFSIGNALED(status)
                          ? " [child killed by signal " + std::to_string(WTERMSIG(status)) + "]"
                          : " [child exit status " + std::to_string(WEXITSTATUS(status)) + "]";
  }
  return outcome;
}

}  // namespace zelvar::testing
