// Fuzz target of the keyword data file (.gdf): any bytes as a file, read
// twice (the second read over what the first left), with every box answered
// by the unattended kit.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "platform/guikit_session/session.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::generic_graphics;
  static const bool started = [] {
    qv::guikit_session::initialise(generic_graphics_resources());
    return true;
  }();
  (void)started;
  const std::string path = fuzz::scratch_directory("generic-data") + "/input.gdf";
  {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (int pass = 0; pass < 2; ++pass) {
    int error = 0;
    Read_Generic_Data_File(path, error);
    if (error != 0 && error != 1) __builtin_trap();
    const auto& g = Generic_Graph_Data;
    if (error == 0) {
      if (g.n_plots < 1 || g.n_plots > Max_Generic_Plots || g.columns != g.n_plots) __builtin_trap();
      for (int k = 1; k <= g.n_plots; ++k)
        if (g.plots[static_cast<std::size_t>(k - 1)].n_points > g.max_points) __builtin_trap();
    }
  }
  std::remove(path.c_str());
  return 0;
}
