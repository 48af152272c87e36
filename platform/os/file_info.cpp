/*
 * Fills a File_Info from one stat call, compares the times of two, and changes write permission
 * through chmod. Links are followed, so size, time and permissions are the target's, while the
 * hidden bit comes from the path's text.
 */
#include "platform/os/file_info.h"

#include <sys/stat.h>
#include <time.h>

#include <string>

namespace qv::os {

File_Info file_info(std::string_view path) {
  File_Info f;
  if (path.empty() || path.find('\0') != std::string_view::npos) return f;
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return f;
  f.exists = true;
  f.size = st.st_size;
  // 0 bytes give 0, 1 byte gives 1024 / 1024 = 1, 1025 bytes give 2.
  f.size_kb = (st.st_size + 1023) / 1024;
  tm t {};
  const time_t s = st.st_mtim.tv_sec;
  ::localtime_r(&s, &t);
  f.year = t.tm_year + 1900;
  f.month = t.tm_mon + 1;
  f.day = t.tm_mday;
  f.hour = t.tm_hour;
  f.minute = t.tm_min;
  f.second = t.tm_sec;
  f.nanosecond = static_cast<int>(st.st_mtim.tv_nsec);
  if ((st.st_mode & S_IWUSR) == 0) f.attributes |= Attribute_Read_Only;
  // Slashes at the end are passed over: "/a/.b/" gives slash 2 and base ".b/", still hidden.
  const std::size_t slash = p.find_last_not_of('/') == std::string::npos ? 0 : p.rfind('/', p.find_last_not_of('/'));
  const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  if (base.size() > 1 && base[0] == '.' && base != "..") f.attributes |= Attribute_Hidden;
  if (S_ISDIR(st.st_mode)) f.attributes |= Attribute_Directory;
  if (S_ISREG(st.st_mode)) f.attributes |= Attribute_Archive;
  return f;
}

int compare_modification(const File_Info& a, const File_Info& b) {
  const int x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.nanosecond};
  const int y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.nanosecond};
  // Fields run from year down to nanosecond, so the first difference decides.
  for (int k = 0; k < 7; ++k)
    if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
  return 0;
}

bool set_file_attributes(std::string_view path, int attributes) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  // Drops the file-type bits. Setting read-only turns 0664 into 0444; clearing it then gives 0644.
  mode_t m = st.st_mode & 07777;
  if (attributes & Attribute_Read_Only) m &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else m |= S_IWUSR;
  return ::chmod(p.c_str(), m) == 0;
}

}  // namespace os
