/*
 * Puts new text in place of a file by way of a temporary file beside it. In Replace_File_Contents
 * one flag, `ok`, runs through write, flush, close, check and rename: the first failure sets the
 * reason and the later steps are passed over. The check set by Set_Replace_Check is shared by the
 * whole process.
 */
#include "editor/editor_settings/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/files.h"

namespace qv::editor_settings {

namespace {

std::function<bool(std::string_view)>& replace_check() {
  static std::function<bool(std::string_view)> check;
  return check;
}

// A unique file from a template ending in XXXXXX; its descriptor, -1 on failure.
int make_from(std::string& name) {
  // mkstemp writes the chosen letters over the X's, so it needs a writable, null-ended copy;
  // `name` changes only on success.
  std::vector<char> t(name.begin(), name.end());
  t.push_back('\0');
  const int fd = mkstemp(t.data());
  if (fd >= 0) name.assign(t.data());
  return fd;
}

}  // namespace

void Set_Replace_Check(std::function<bool(std::string_view)> check) { replace_check() = std::move(check); }

bool File_Is_Read_Only(std::string_view path) {
  const std::string p(path);
  struct stat st {};
  // A path that cannot be looked up, such as a missing file, counts as not read-only.
  if (::stat(p.c_str(), &st) != 0) return false;
  // The owner's bit is tested apart because access() grants root nearly everything: mode 0444 is
  // read-only here for root too.
  return (st.st_mode & S_IWUSR) == 0 || ::access(p.c_str(), W_OK) != 0;
}

std::string Make_Unique_File(std::string_view directory, std::string_view stem, std::string& why) {
  std::string name = std::string(directory.empty() ? "." : directory) + "/" + std::string(stem) + "XXXXXX";
  const int fd = make_from(name);
  if (fd < 0) {
    why = "A temporary file could not be made in " + std::string(directory) + ": " + std::strerror(errno);
    return {};
  }
  // The empty file stays on disk to hold the name; removing it is left to the caller.
  close(fd);
  return name;
}

bool Replace_File_Contents(std::string_view path, std::string_view text, std::string& why) {
  const std::string target(path);
  // A null byte would end the name early at c_str() and another file would be written.
  if (target.empty() || target.find('\0') != std::string::npos) {
    why = "No file name was given for writing";
    return false;
  }
  const std::string temp = os::make_file_beside(target);
  if (temp.empty()) {
    why = "The file " + target + " could not be written: " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  std::string reason;
  const int fd = open(temp.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    ok = false;
    reason = std::strerror(errno);
  }
  std::size_t done = 0;
  while (ok && done < text.size()) {
    // A write may take only part: with 4 of 10 bytes taken, the next round starts at offset 4.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      reason = std::strerror(errno);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // Flushed before the rename, so that after a crash the name does not lead to data that never
  // reached the disk.
  if (ok && fsync(fd) != 0) {
    ok = false;
    reason = std::strerror(errno);
  }
  // Closed after a failure too, but an earlier reason is not overwritten.
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok && replace_check() && !replace_check()(target)) {
    ok = false;
    reason = "No space left on device";
  }
  // The new file takes the old one's permission bits when there is one (a
  // new one has those of a file made as usual).
  if (ok) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
  }
  if (!ok) {
    unlink(temp.c_str());
  } else if (!os::replace_file_with(target, temp)) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (!ok) why = "The file " + target + " could not be written (" + reason + "); the old file is kept";
  return ok;
}

}  // namespace qv::editor_settings
