// What the fuzz targets of the calculated-profile reader share: the bytes
// written as a file of one kind (a head of fixed lines before them chooses
// the kind), read, and the records checked. Checks: it ends; a refusal has
// flag -1 and a message; a reading has flag 0, no message, arrays of the
// counts it gives, finite values and reflection phases of its tables.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "plotter/datafiles/prf_reader.h"

namespace prf_fuzz {

using namespace qv;

inline bool finite(const std::vector<float>& v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[static_cast<std::size_t>(i)])) return false;
  return true;
}

inline void write(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Reads `path` and checks the records; `refinement` for the kinds whose
// phases are tick rows of the file's tables.
inline void read_and_check(const std::string& path) {
  plot_state::Diffraction_Pattern_Type p;
  plot_state::Profile_Info_Type info;
  int flag = 7;
  std::string message = "untouched";
  datafiles::Read_PRF_File(path, p, info, flag, message);
  if (flag != 0) {
    fuzz::require(flag == -1 && !message.empty() && message != "untouched", "a refusal says why");
    return;
  }
  fuzz::require(message == "untouched", "a reading writes no message");
  const auto n = static_cast<std::size_t>(p.npts);
  fuzz::require(p.npts >= 0 && p.x.size() >= n && p.y.size() >= n && p.y_calc.size() >= n, "the points are allocated");
  fuzz::require(!p.has_y_back || p.y_back.size() >= n, "the background is allocated");
  fuzz::require(!p.has_sigma || p.sigma.size() >= n, "sigma is allocated");
  fuzz::require(finite(p.x, p.npts) && finite(p.y, p.npts) && finite(p.y_calc, p.npts), "finite points");
  fuzz::require(std::isfinite(p.xmin) && std::isfinite(p.xmax) && std::isfinite(p.ymin) && std::isfinite(p.ymax),
                "finite ranges");
  const auto m = static_cast<std::size_t>(info.n_refl);
  fuzz::require(info.n_refl >= 0 && info.refl_code.size() == m && info.refl_phase.size() == m &&
                    info.refl_pos.size() == m && info.refl_label.size() == m && info.refl_kvec.size() == m,
                "one entry of every reflection array per reflection");
  fuzz::require(info.n_excl >= 0 && info.n_excl <= plot_state::Max_Excluded_Regions, "excluded regions of the table");
  fuzz::require(info.n_phases >= 0 && info.n_phases <= 16, "phases of the tables");
  for (std::size_t k = 0; k < m; ++k)
    fuzz::require(info.refl_phase[k] >= 1 && info.refl_phase[k] <= std::max(info.n_phases, 1) &&
                      std::isfinite(info.refl_pos[k]),
                  "every reflection has a phase of the file and a finite position");
}

// The scratch file of the target with the extension the kind needs.
inline std::string file_of(std::string_view tag, std::string_view extension) {
  return fuzz::scratch_file_name(tag) + std::string(extension);
}

}  // namespace prf_fuzz
