#include "platform/os/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qv::os {

namespace {

bool fail(std::string* why, std::string_view path, const char* reason) {
  if (why != nullptr) {
    *why = "cannot map '";
    *why += path;
    *why += "': ";
    *why += reason;
  }
  return false;
}

// Reads what the descriptor gives to its end into a growing heap buffer.
bool read_to_end(int fd, std::size_t hint, Mapped_File& file, int& err) {
  std::size_t cap = hint > 0 ? hint + 1 : std::size_t{1} << 16;  // +1: the end is seen without a regrow
  std::size_t n = 0;
  auto* buf = static_cast<unsigned char*>(std::malloc(cap));
  if (buf == nullptr) {
    err = ENOMEM;
    return false;
  }
  for (;;) {
    if (n == cap) {
      if (cap > std::numeric_limits<std::size_t>::max() / 2) {
        std::free(buf);
        err = EFBIG;
        return false;
      }
      auto* more = static_cast<unsigned char*>(std::realloc(buf, 2 * cap));
      if (more == nullptr) {
        std::free(buf);
        err = ENOMEM;
        return false;
      }
      buf = more;
      cap *= 2;
    }
    const ssize_t k = ::read(fd, buf + n, cap - n);
    if (k < 0) {
      if (errno == EINTR) continue;
      err = errno;
      std::free(buf);
      return false;
    }
    if (k == 0) break;
    n += static_cast<std::size_t>(k);
  }
  if (n == 0) {
    std::free(buf);
    return true;
  }
  file.heap = buf;
  file.data = buf;
  file.size = n;
  return true;
}

}  // namespace

bool map_file_read(std::string_view path, Mapped_File& file, Map_Advice advice, std::string* why) {
  unmap_file(file);
  if (path.find('\0') != std::string_view::npos) return fail(why, path, "name holds a NUL byte");
  if (path.empty()) return fail(why, path, std::strerror(ENOENT));
  const std::string p(path);
  int fd;
  do fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail(why, path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(why, path, std::strerror(err));
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(why, path, std::strerror(EISDIR));
  }
  // A regular file of known size is mapped; the size 0 of a regular file may
  // be a file of the system's own (such as /proc) whose bytes only a read gives.
  if (S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= std::numeric_limits<std::size_t>::max()) {
    const auto n = static_cast<std::size_t>(st.st_size);
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    if (advice == Map_Advice::Populate) flags |= MAP_POPULATE;
#endif
    void* m = ::mmap(nullptr, n, PROT_READ, flags, fd, 0);
    if (m != MAP_FAILED) {
      ::close(fd);
      if (advice == Map_Advice::Sequential) {  // advice values are not flags: one call each
        ::madvise(m, n, MADV_SEQUENTIAL);
        ::madvise(m, n, MADV_WILLNEED);
      }
      file.mapping = m;
      file.data = static_cast<const unsigned char*>(m);
      file.size = n;
      return true;
    }
    // refused (a file system without mappings, no address room): read it instead
  }
  int err = 0;
  const bool ok = read_to_end(fd, S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0, file, err);
  ::close(fd);
  return ok || fail(why, path, std::strerror(err));
}

void unmap_file(Mapped_File& file) {
  if (file.mapping != nullptr) ::munmap(file.mapping, file.size);
  std::free(file.heap);
  file.data = nullptr;
  file.size = 0;
  file.mapping = nullptr;
  file.heap = nullptr;
}

}  // namespace qv::os
