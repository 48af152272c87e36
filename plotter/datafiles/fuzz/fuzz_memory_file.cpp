// Fuzz target: the recent-files memory on any bytes. Checks: it ends, and
// every entry is a non-blank text of at most 200 characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "platform/os/files.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/plot_state/configuration.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& c = plot_state::Plotter_Configuration;
  c.Settings_Dir = os::current_directory();
  c.Recent_Memory_File = "fuzz_" + std::to_string(static_cast<long>(::getpid())) + ".mlf";
  const std::string path = datafiles::Recent_Memory_Path();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (auto& e : c.Recent_Files) e = "-";
  datafiles::Load_Recent_Files();
  for (const auto& e : c.Recent_Files)
    fuzz::require(e.trimmed_length() > 0 && e.trimmed_length() <= 200, "an entry is a non-blank text of 200");
  std::remove(path.c_str());
  return 0;
}
