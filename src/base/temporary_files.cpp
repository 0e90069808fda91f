#include "base/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zelvar {
namespace {

constexpr std::string_view kMarker = ".zelvar-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandomLength = 8;
// Bytes of the target's name kept in a temporary name: with the marker,
// the largest pid, the random part and the suffix it stays within NAME_MAX.
constexpr std::size_t kTargetKeep = 200;

std::string_view KeptTarget(std::string_view targetName) {
  return targetName.substr(0, kTargetKeep);
}

std::string RandomPart() {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // Only a collision is at stake (O_EXCL makes the creation itself safe).
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(now.tv_sec) << 20 ^ counter.fetch_add(1) << 44;
  }
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string part(kRandomLength, '0');
  for (char& c : part) {
    c = kDigits[bits % 36];
    bits /= 36;
  }
  return part;
}

// The writer's pid when `entry` is a temporary name of `targetName`, else 0.
pid_t WriterOf(std::string_view entry, std::string_view targetName) {
  const std::string_view target = KeptTarget(targetName);
  if (entry.size() < 1 + target.size() + kMarker.size() || entry[0] != '.') return 0;
  entry.remove_prefix(1);
  if (entry.substr(0, target.size()) != target) return 0;
  entry.remove_prefix(target.size());
  if (entry.substr(0, kMarker.size()) != kMarker) return 0;
  entry.remove_prefix(kMarker.size());
  if (entry.size() <= kSuffix.size() || entry.substr(entry.size() - kSuffix.size()) != kSuffix) {
    return 0;
  }
  entry.remove_suffix(kSuffix.size());
  const std::size_t dash = entry.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return 0;
  if (entry.size() - dash - 1 != kRandomLength) return 0;
  std::int64_t pid = 0;
  for (const char c : entry.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : entry.substr(dash + 1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return 0;
  }
  return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

bool ProcessRuns(pid_t pid) {
  if (pid == ::getpid()) return true;
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// Removes `name` when it is a stale temporary file (see the header).
void RemoveIfStale(int folderFd, const char* name, pid_t writer) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::openat(folderFd, name, O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = ::openat(folderFd, name, O_WRONLY | flags);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  // The lock is checked first: a writer locks its file right after making
  // it, and in that instant the process check covers it.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !ProcessRuns(writer) &&
      ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    ::unlinkat(folderFd, name, 0);
  }
  ::close(fd);
}

// Registrations for signal removal. Each slot's folder descriptor is -1
// when free, -2 while being filled, and the folder once the name is there;
// the handler reads only slots with a folder.
constexpr int kSlots = 16;
struct Slot {
  std::atomic<int> folderFd{-1};
  char name[256] = {};
};
Slot slots[kSlots];

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveRegisteredFiles(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    const int folderFd = slot.folderFd.load(std::memory_order_acquire);
    if (folderFd >= 0) ::unlinkat(folderFd, slot.name, 0);
  }
  // The handler was installed with SA_RESETHAND and SA_NODEFER: the action
  // is the default again, so this ends the program with the signal's usual
  // status.
  ::raise(signal);
  errno = savedErrno;
}

void InstallHandlers() {
  for (const int signal : kHandledSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveRegisteredFiles;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

std::string TemporaryName(std::string_view targetName) {
  std::string name = ".";
  name += KeptTarget(targetName);
  name += kMarker;
  name += std::to_string(::getpid());
  name += '-';
  name += RandomPart();
  name += kSuffix;
  return name;
}

void RemoveStaleTemporaries(int folderFd, std::string_view targetName) {
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (const pid_t writer = WriterOf(entry->d_name, targetName); writer != 0) {
      RemoveIfStale(folderFd, entry->d_name, writer);
    }
  }
  ::closedir(dir);
}

int RegisterForSignalRemoval(int folderFd, const std::string& name) {
  // Checked at every registration rather than once, so that a signal whose
  // action was set back to the default in the meantime is handled again.
  InstallHandlers();
  if (folderFd < 0 || name.size() >= sizeof slots[0].name) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = -1;
    if (!slots[i].folderFd.compare_exchange_strong(expected, -2, std::memory_order_acq_rel)) {
      continue;
    }
    std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
    slots[i].folderFd.store(folderFd, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterForSignalRemoval(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots[slot].folderFd.store(-1, std::memory_order_release);
}

}  // namespace zelvar
