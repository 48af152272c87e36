// Fuzz target: any bytes as a buffer file; the list may hold at most its
// limit of entries, each within its width unless refused, and counts every
// line once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "converters/structure_to_control/converter_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = fs::temp_directory_path() / ("structure_to_control_fuzz_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "list.buf";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto list = qv::structure_to_control::Read_Buffer_File(input.string(), 16, 256);
  if (!list.opened || list.entries.size() > 16) __builtin_trap();
  std::size_t lines = 0;
  for (std::size_t k = 0; k < size; ++k) lines += data[k] == '\n';
  if (size > 0 && data[size - 1] != '\n') ++lines;
  if (list.entries.size() + static_cast<std::size_t>(list.lines_left_out) != lines) __builtin_trap();
  for (const auto& e : list.entries) {
    if (e.refusal.empty() && (e.name.size() > 256 || e.name.find('\0') != std::string::npos)) __builtin_trap();
  }
  return 0;
}
