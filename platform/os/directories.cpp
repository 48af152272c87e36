/*
 * Lists, visits, tests and makes directories through the POSIX calls. Paths holding a NUL byte are
 * turned away first, because the C calls would stop at it and act on a shorter path. Failures go
 * through one helper that words the reason, if the caller wants it, and returns false.
 */
#include "platform/os/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv::os {

namespace {

// An err of 0 stands for the NUL byte case, which has no errno of its own.
bool fail(std::string* why, std::string_view what, std::string_view path, int err) {
  if (why != nullptr) {
    *why = std::string(what) + " '" + std::string(path) + "': " + (err != 0 ? std::strerror(err) : "name holds a NUL byte");
  }
  return false;
}

}  // namespace

bool name_matches(std::string_view p, std::string_view n) {
  // Iterative matching with one back-track point for the last '*'.
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (j < n.size()) {
    if (i < p.size() && (p[i] == '?' || p[i] == n[j])) {
      ++i;
      ++j;
    } else if (i < p.size() && p[i] == '*') {
      star = i++;
      mark = j;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and tries again. With a*c and abcc, the first c
      // matches too early; the star then grows from b to bc and the final c fits.
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

// Only the part after the last slash is a pattern; the directory before it is taken literally. An
// empty result can mean no match or a failure, which `why` tells apart.
std::vector<std::string> list_directory(std::string_view pattern, Entry_Kinds kinds, std::string* why) {
  std::vector<std::string> out;
  if (pattern.find('\0') != std::string_view::npos) {
    fail(why, "cannot list", pattern, 0);
    return out;
  }
  const std::size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(pattern.substr(0, slash));
  const std::string_view names = slash == std::string_view::npos ? pattern : pattern.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    fail(why, "cannot list", dir, errno);
    return out;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == ".." || !name_matches(names, n)) continue;
    // The kind from stat, following links, as a file chooser would see it.
    struct stat st {};
    const std::string full = dir + "/" + std::string(n);
    // A link whose target is gone fails here and is left out.
    if (::stat(full.c_str(), &st) != 0) continue;
    const bool is_dir = S_ISDIR(st.st_mode);
    if ((kinds == Entry_Kinds::Files && (is_dir || !S_ISREG(st.st_mode))) || (kinds == Entry_Kinds::Directories && !is_dir))
      continue;
    out.emplace_back(n);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// A directory that cannot be opened counts as 0.
int count_directory(std::string_view pattern, Entry_Kinds kinds) {
  return static_cast<int>(list_directory(pattern, kinds).size());
}

// Names come without the directory and in the order readdir gives, unsorted. The view points into
// readdir's entry, so a visitor that keeps a name must copy it.
bool for_each_file(std::string_view directory, const std::function<void(std::string_view)>& visit, std::string* why) {
  if (directory.find('\0') != std::string_view::npos) return fail(why, "cannot list", directory, 0);
  const std::string dir = directory.empty() ? "." : std::string(directory);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return fail(why, "cannot list", dir, errno);
  while (const dirent* e = ::readdir(d)) {
    if (e->d_type != DT_REG) {
      // Links, and entries whose file system reports no type, need a stat to learn what they lead
      // to.
      if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
      struct stat st {};
      if (::fstatat(::dirfd(d), e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    }
    visit(e->d_name);
  }
  ::closedir(d);
  return true;
}

bool directory_exists(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool make_directory(std::string_view path, std::string* why) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return fail(why, "cannot make", path, path.empty() ? ENOENT : 0);
  const std::string p(path);
  // Each missing level in turn, from the top.
  for (std::size_t at = p.find('/', 1);; at = p.find('/', at + 1)) {
    // For /a/b the parts are /a and then /a/b; the search starts at 1 to pass over the leading
    // slash.
    const std::string part = at == std::string::npos ? p : p.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return fail(why, "cannot make", part, errno);
    if (at == std::string::npos) break;
  }
  // EEXIST was accepted above, but a plain file of that name raises it too.
  if (!directory_exists(p)) return fail(why, "cannot make", p, EEXIST);
  return true;
}

}  // namespace os
