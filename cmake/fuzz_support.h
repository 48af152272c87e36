// What every fuzz target shares: the input as text, its first line apart, the
// check of an invariant, and the scratch file or folder of the targets whose
// readers take a file name.
// Uses: the standard library and POSIX mkstemp and mkdtemp.
//
// A failed check writes the invariant to standard error and aborts, so that
// libFuzzer (or the replay driver) stops on the input and saves it.
#pragma once
#include <cstddef>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace fuzz {

// The bytes as text, NULs and all.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first '\n' and the text after it ("" without one).
struct Split_Text {
  std::string_view first;
  std::string_view rest;
};
inline Split_Text split_first_line(std::string_view text) {
  const std::size_t k = text.find('\n');
  if (k == std::string_view::npos) return {text, {}};
  return {text.substr(0, k), text.substr(k + 1)};
}

inline void require(bool ok, std::string_view invariant) {
  if (ok) return;
  std::cerr << "fuzz check failed: " << invariant << "\n";
  std::abort();
}

// One scratch file for every input of the run (the first call's tag names
// it: "qv-fuzz-<tag>-XXXXXX" under TMPDIR or /tmp), removed at exit.
inline const std::string& scratch_file_name(std::string_view tag) {
  static const std::string name = [&] {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/qv-fuzz-" + std::string(tag) + "-XXXXXX";
    const int fd = mkstemp(t.data());
    require(fd >= 0, "a scratch file can be made");
    close(fd);
    static struct Remove {
      std::string n;
      ~Remove() { std::remove(n.c_str()); }
    } remove{t};
    return t;
  }();
  return name;
}

// One scratch folder for every input of the run ("qv-fuzz-<tag>-XXXXXX"
// under TMPDIR or /tmp, like the scratch file), removed with what it holds
// at exit.
inline const std::string& scratch_directory(std::string_view tag) {
  static const std::string name = [&] {
    const char* dir = std::getenv("TMPDIR");
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/qv-fuzz-" + std::string(tag) + "-XXXXXX";
    require(mkdtemp(t.data()) != nullptr, "a scratch folder can be made");
    static struct Remove {
      std::string n;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
      }
    } remove{t};
    return t;
  }();
  return name;
}

// The input written whole into the scratch file; its name.
inline const std::string& write_scratch_file(std::string_view text, std::string_view tag) {
  const std::string& name = scratch_file_name(tag);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  require(f != nullptr, "the scratch file opens");
  if (!text.empty()) require(std::fwrite(text.data(), 1, text.size(), f) == text.size(), "the input is written");
  std::fclose(f);
  return name;
}

}  // namespace fuzz
