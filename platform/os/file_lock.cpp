#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace qv::os {

namespace {

// The lock files this process holds, removed at exit().
struct Held_Locks {
  std::mutex lock;
  std::vector<std::string> paths;
};

Held_Locks& held() {
  static Held_Locks* h = [] {
    auto* r = new Held_Locks;  // never destroyed: used at exit
    std::atexit([] {
      std::lock_guard<std::mutex> g(held().lock);
      for (const std::string& p : held().paths) ::unlink(p.c_str());
      held().paths.clear();
    });
    return r;
  }();
  return *h;
}

std::string holder_of(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  const long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
  return pid > 0 ? "process " + std::to_string(pid) : std::string("another process");
}

}  // namespace

Lock_Outcome take_file_lock(const std::string& path, File_Lock& lock, std::string* why) {
  const auto failed = [&](int err) {
    if (why != nullptr) *why = std::strerror(err);
    return Lock_Outcome::Failed;
  };
  if (path.empty() || path.find('\0') != std::string::npos) return failed(EINVAL);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return failed(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EWOULDBLOCK) {
        if (why != nullptr) *why = "held by " + holder_of(fd);
        ::close(fd);
        return Lock_Outcome::Held;
      }
      ::close(fd);
      return failed(err);
    }
    // The holder before us may have removed the file between our open and
    // our lock: then the lock is on a file no one else will find.
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0 || ::stat(path.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
        mine.st_ino != named.st_ino) {
      ::close(fd);
      continue;
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
      const int err = errno;
      ::unlink(path.c_str());
      ::close(fd);
      return failed(err);
    }
    lock.fd = fd;
    lock.path = path;
    Held_Locks& h = held();
    std::lock_guard<std::mutex> g(h.lock);
    h.paths.push_back(path);
    return Lock_Outcome::Taken;
  }
  return failed(EAGAIN);
}

void release_file_lock(File_Lock& lock) {
  if (lock.fd < 0) return;
  {
    Held_Locks& h = held();
    std::lock_guard<std::mutex> g(h.lock);
    const auto it = std::find(h.paths.begin(), h.paths.end(), lock.path);
    if (it != h.paths.end()) h.paths.erase(it);
  }
  // Removed while still locked: whoever opened it meanwhile sees that it is
  // no longer the file of that name and tries again.
  ::unlink(lock.path.c_str());
  ::close(lock.fd);
  lock = File_Lock{};
}

}  // namespace os
