/*
 * Replaces files by way of a temporary file in the same directory: open_beside makes it, write_all
 * fills it, and finish_beside or rename_beside puts it in place or removes it. A caller can also
 * do this in two steps, with make_file_beside first and replace_file_with once the text is written
 * and closed. Errors travel in errno, which is copied to a local before any cleanup call can
 * overwrite it and then handed to fail. The name functions work on text alone, except
 * absolute_name, which asks the file system.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace qv::os {

namespace {

bool holds_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

bool fail(std::string* why, std::string_view what, std::string_view path, std::string_view reason) {
  if (why != nullptr) {
    *why = std::string(what);
    *why += " '";
    *why += path;
    *why += "': ";
    *why += reason;
  }
  return false;
}

// Leaves the system's error in errno for the callers that name it alone
// (EINVAL for a name holding NUL).
bool fail(std::string* why, std::string_view what, std::string_view path, int err) {
  // An err of 0 is the callers' sign for a name holding NUL, for which no system call was made.
  fail(why, what, path, err != 0 ? std::strerror(err) : "name holds a NUL byte");
  // Set last, since building the message may itself change errno.
  errno = err != 0 ? err : EINVAL;
  return false;
}

// Writes the whole buffer, resuming after interrupted or short writes.
bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write only moves the start: after 40 of 100 bytes the next call offers the remaining
    // 60.
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// A new file beside `path`, named `path` + `infix` + six unique characters
// + `suffix` and made only where no file of that name is: its descriptor,
// or -1 with errno set. The name made is left in `name`.
int open_beside(std::string_view path, std::string_view infix, std::string_view suffix, std::string& name) {
  // Keeping to the directory of `path` keeps the later rename within one file system, where it can
  // replace the target in one step.
  name = std::string(path) + std::string(infix) + "XXXXXX" + std::string(suffix);
  // mkostemps overwrites the six X's in place and needs the suffix length to find them.
  return ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
}

// The permission bits of a file made as usual (mkostemps gives 0600).
mode_t new_file_mode() {
  // umask can be read only by setting it, so the old mask is put back at once. A mask of 022 gives
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Renames the finished file `tmp` over `dst`; any failure, `err` first,
// removes it and leaves its error in errno.
bool rename_beside(const std::string& tmp, const std::string& dst, int err) {
  if (err == 0 && ::rename(tmp.c_str(), dst.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    // unlink may have changed errno, and the caller must see the first error.
    errno = err;
    return false;
  }
  return true;
}

// Closes the finished file `fd` made as `tmp`, gives it the permission bits
// `mode` and renames it over `dst`; any failure, `err` first, removes it.
bool finish_beside(int fd, const std::string& tmp, const std::string& dst, mode_t mode, int err) {
  // The mode is set before the rename, so `dst` never appears with the temporary file's 0600.
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  // Closed even after an earlier error, so the descriptor does not leak. A failing close counts
  // too, as it can report a write that failed late.
  if (::close(fd) != 0 && err == 0) err = errno;
  return rename_beside(tmp, dst, err);
}

}  // namespace

std::string current_directory() {
  std::vector<char> buf(256);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    // ERANGE means the buffer was too small. It doubles from 256 bytes, and the last size tried is
    // 2 MiB.
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
}

bool change_directory(std::string_view path, std::string* why) {
  if (holds_nul(path) || path.empty()) return fail(why, "cannot change to", path, path.empty() ? ENOENT : 0);
  const std::string p(path);
  if (::chdir(p.c_str()) != 0) return fail(why, "cannot change to", path, errno);
  return true;
}

bool copy_file(std::string_view from, std::string_view to, std::string* why) {
  if (holds_nul(from)) return fail(why, "cannot copy", from, 0);
  if (holds_nul(to)) return fail(why, "cannot copy onto", to, 0);
  const std::string src(from), dst(to);

  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(why, "cannot open", from, errno);
  struct stat si {};
  // Asked of the open descriptor, so the checks and the mode used below belong to the very file
  // being read.
  if (::fstat(in, &si) != 0) {
    const int err = errno;
    ::close(in);
    return fail(why, "cannot copy", from, err);
  }
  if (!S_ISREG(si.st_mode)) {  // a directory, a device, a pipe: nothing to copy
    ::close(in);
    if (S_ISDIR(si.st_mode)) return fail(why, "cannot copy", from, EISDIR);
    return fail(why, "cannot copy", from, "not a regular file");
  }
  // The same file under another name: replacing it would empty it.
  struct stat so {};
  // Device and inode together identify a file, so hard links and symbolic links to the source are
  // caught as well. When stat fails, as for a destination not there yet, the copy goes ahead.
  if (::stat(dst.c_str(), &so) == 0 && so.st_dev == si.st_dev && so.st_ino == si.st_ino) {
    ::close(in);
    return true;
  }

  std::string tmp;
  const int out = open_beside(dst, ".copy-", {}, tmp);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return fail(why, "cannot write beside", to, err);
  }
  // Keeps a read or write error for finish_beside, which then removes the temporary file instead
  // of renaming it.
  int err = 0;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t k = ::read(in, buf.data(), buf.size());
    if (k < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (k == 0) break;
    if (!write_all(out, buf.data(), static_cast<std::size_t>(k))) {
      err = errno;
      break;
    }
  }
  ::close(in);
  if (!finish_beside(out, tmp, dst, si.st_mode & 07777, err)) return fail(why, "cannot copy onto", to, errno);
  return true;
}

bool write_file_whole(std::string_view path, std::string_view bytes, std::string* why) {
  if (path.empty() || holds_nul(path)) return fail(why, "cannot write", path, path.empty() ? ENOENT : 0);
  const std::string dst(path);
  std::string tmp;
  const int fd = open_beside(dst, ".part-", {}, tmp);
  if (fd < 0) return fail(why, "cannot write beside", path, errno);
  // errno is taken straight after the write, before finish_beside makes further calls.
  const int err = write_all(fd, bytes.data(), bytes.size()) ? 0 : errno;
  if (!finish_beside(fd, tmp, dst, new_file_mode(), err)) return fail(why, "cannot write", path, errno);
  return true;
}

std::string make_file_beside(std::string_view path, std::string_view suffix, std::string* why) {
  if (path.empty() || holds_nul(path) || holds_nul(suffix)) {
    fail(why, "cannot write beside", path, path.empty() ? ENOENT : 0);
    return {};
  }
  std::string name;
  const int fd = open_beside(path, ".", suffix, name);
  if (fd < 0) {
    fail(why, "cannot write beside", path, errno);
    return {};
  }
  ::fchmod(fd, new_file_mode());
  ::close(fd);
  return name;
}

bool replace_file_with(std::string_view path, std::string_view finished, std::string* why) {
  // Such a name cannot reach the system whole, so there is no file to remove here, unlike in the
  // failures below.
  if (holds_nul(finished)) return fail(why, "cannot replace", path, 0);
  const std::string tmp(finished);
  // `finished` is removed for a bad `path` too, and before fail sets errno, so that unlink cannot
  // disturb it.
  if (path.empty() || holds_nul(path)) {
    ::unlink(tmp.c_str());
    return fail(why, "cannot replace", path, path.empty() ? ENOENT : 0);
  }
  if (!rename_beside(tmp, std::string(path), 0)) return fail(why, "cannot replace", path, errno);
  return true;
}

bool delete_file(std::string_view path, std::string* why) {
  if (holds_nul(path)) return fail(why, "cannot delete", path, 0);
  const std::string p(path);
  struct stat st {};
  // lstat does not follow links, so a link to a directory is deleted as a link. A missing file
  // passes this test and gets its error from unlink.
  if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(why, "cannot delete", path, EISDIR);
  if (::unlink(p.c_str()) != 0) return fail(why, "cannot delete", path, errno);
  return true;
}

std::string_view name_stem(std::string_view name, std::string_view extension) {
  const std::size_t sep = name.find_last_of("/\\");
  const std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  // The size must be strictly greater: "run/q.cif" less ".cif" gives "run/q", but "run/.cif" stays
  // whole. The result is a view into `name` and lives no longer than its text.
  if (last.size() > extension.size() && last.substr(last.size() - extension.size()) == extension)
    return name.substr(0, name.size() - extension.size());
  return name;
}

std::size_t extension_dot(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const std::size_t sep = path.find_last_of("/\\");
  // In "/data/run.2/rutile" the dot is at 9 and the last separator at 11, so the dot belongs to a
  // folder.
  return sep != std::string_view::npos && sep > dot ? std::string_view::npos : dot;
}

std::string_view file_name(std::string_view path) {
  const std::size_t sep = path.find_last_of("/\\");
  // A path ending in a separator gives an empty name.
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string absolute_name(std::string_view name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(name), ec);
  if (ec) return std::string(name);
  // Resolves links in the part that exists and tidies the rest as text. On an error the whole path
  // is tidied as text, with links left alone.
  const std::filesystem::path q = std::filesystem::weakly_canonical(p, ec);
  return (ec ? p.lexically_normal() : q).string();
}

bool read_whole_file(std::string_view path, std::string& text) {
  std::ifstream in{std::filesystem::path(path), std::ios::binary};
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  // An empty file sets the fail bit of `s`, not of `in`, so it gives "" and true.
  return !in.bad();
}

}  // namespace os
