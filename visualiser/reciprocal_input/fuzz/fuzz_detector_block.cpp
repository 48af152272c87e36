// Fuzz target: the psd_data block of the input's lines. Checks: pixel counts
// and sizes stay above zero and finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/instruments/detector_geometry.h"
#include "library/structure_files/file_lines.h"
#include "visualiser/reciprocal_input/observation_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = fuzz::text_of(data, size);
  qv::structure_files::File_Lines_Type lines;
  // Splits at each newline. Without one, k is npos, the rest becomes the last line and the loop
  // ends; "a\n\nb" gives "a", "" and "b", and a final newline adds no empty line.
  while (!text.empty()) {
    const auto k = text.find('\n');
    lines.Lines.emplace_back(text.substr(0, k));
    text = k == std::string_view::npos ? std::string_view() : text.substr(k + 1);
  }
  lines.N_Lines = static_cast<int>(lines.Lines.size());
  // The record is global and outlives a run, so it is reset to keep the checks from seeing an
  // earlier input's values.
  qv::instruments::SXTAL_Geometry_Data = {};
  qv::reciprocal_input::Read_Detector_Block(lines);
  const auto& d = qv::instruments::SXTAL_Geometry_Data;
  fuzz::require(d.n_h > 0 && d.n_v > 0, "pixel counts above zero");
  fuzz::require(d.h_pixel > 0 && d.v_pixel > 0 && std::isfinite(d.h_pixel) && std::isfinite(d.v_pixel),
                "pixel sizes above zero");
  return 0;
}
