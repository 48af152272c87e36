// Fuzz target: the raw-data reader on any bytes, as a ".8p5o" file of 20
// detectors. Checks: it ends; on success it appends exactly 20 profiles of
// finite points whose ranges hold every point; on failure it appends none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/raw_data_files.h"
#include "plotter/plot_state/profile_list.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz_raw_" + std::to_string(static_cast<long>(::getpid())) + ".8p5o";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  int count = 3;
  bool error = false;
  std::string message;
  datafiles::Read_Raw_Data_File(path, datafiles::Raw_Detector_Count(path), count, error, message);
  if (error) {
    fuzz::require(count == 3 && !message.empty(), "a refused file appends nothing and says why");
  } else {
    fuzz::require(count == 23, "one profile per detector");
    for (int k = 4; k <= 23; ++k) {
      const auto& p = plot_state::Profile_Pattern(k);
      fuzz::require(p.npts >= 1 && static_cast<int>(p.x.size()) == p.npts && static_cast<int>(p.y.size()) == p.npts,
                    "the points are allocated");
      for (int i = 0; i < p.npts; ++i)
        fuzz::require(std::isfinite(p.x[static_cast<std::size_t>(i)]) && std::isfinite(p.y[static_cast<std::size_t>(i)]) &&
                          p.x[static_cast<std::size_t>(i)] >= p.xmin && p.x[static_cast<std::size_t>(i)] <= p.xmax,
                      "finite points inside their range");
    }
  }
  std::remove(path.c_str());
  return 0;
}
