// Fuzz target: the buffer-file list on any bytes. Checks: it ends, every
// file name is non-blank and at most 256 characters, and the title fits
// its 50 columns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/buffer_files.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz_buffer_" + std::to_string(static_cast<long>(::getpid())) + ".buf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  datafiles::Buffer_List list;
  fuzz::require(datafiles::Read_Buffer_List(path, list), "an existing buffer file opens");
  fuzz::require(list.title.size() <= 50, "the title keeps to its 50 columns");
  for (const auto& f : list.files)
    fuzz::require(!f.empty() && f.size() <= 256 && f.find_first_not_of(' ') != std::string::npos,
                  "a listed name is a non-blank line of at most 256 characters");
  std::remove(path.c_str());
  return 0;
}
