// Fuzz target: the peak-file reader on any bytes. Checks: it ends; an
// accepted file leaves counts within the tables (2 to 120 background
// points, at most 300 peaks) and finite values; a refused one sets the
// error flag and leaves Pik_Loaded false.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cmake/fuzz_support.h"
#include "plotter/peak_fitting/pik_file.h"
#include "plotter/plot_state/point_tables.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = "fuzz_pik_" + std::to_string(static_cast<long>(::getpid())) + ".pik";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto& T = plot_state::Peak_Mark_Table;
  plot_state::Clear_Peak_List();
  T.Pik_Loaded = false;
  bool error = false;
  peak_fitting::Read_PIK_File(path, error);
  if (!error) {
    fuzz::require(T.Pik_Loaded, "an accepted file is loaded");
    fuzz::require(T.N_Background >= 2 && T.N_Background <= 120, "background count within the table");
    fuzz::require(T.count >= 0 && T.count <= plot_state::Max_Table_Points, "peak count within the table");
    for (int i = 0; i < T.N_Background; ++i) {
      const auto& p = plot_state::Background_Point_List.point[static_cast<std::size_t>(i)];
      fuzz::require(std::isfinite(p.x) && std::isfinite(p.y), "background points finite");
    }
    for (int k = 0; k < T.count; ++k) {
      const auto& r = T.record[static_cast<std::size_t>(k)];
      fuzz::require(std::isfinite(r.Position) && std::isfinite(r.Intensity) && std::isfinite(r.Shift_Width),
                    "peaks finite");
    }
    for (float g : T.Profile_Globals) fuzz::require(std::isfinite(g), "globals finite");
  } else {
    fuzz::require(!T.Pik_Loaded, "a refused file is not loaded");
  }
  std::remove(path.c_str());
  return 0;
}
