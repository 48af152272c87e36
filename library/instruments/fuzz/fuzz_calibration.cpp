// Fuzz target: the calibration reader, for the instrument Y5R. Checks: a
// failure names the file after the reader's text and leaves the record
// empty; a success has one angle a detector and one efficiency and one
// active flag a cell.
#include <cstddef>
#include <cstdint>

#include "library/instruments/calibration_file.h"
#include "library/instruments/fuzz/fuzz_file.h"

using namespace qv::instruments;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = fuzz_file::write_input(data, size);
  Detector_Calibration_Type c;
  Read_Calibration_File(file, "Y5R", c);
  if (fuzz_file::failed_naming(file, " Problems reading Calibration File for Y5R Instrument: ")) {
    fuzz::require(c.efficiency.empty() && c.angles.empty() && c.n_detectors == 0, "a refused file leaves no table");
    return 0;
  }
  const auto cells = static_cast<std::size_t>(c.n_detectors) * static_cast<std::size_t>(c.n_cells);
  fuzz::require(c.n_detectors >= 1 && c.n_cells >= 1, "a calibration has detectors and cells");
  fuzz::require(c.angles.size() == static_cast<std::size_t>(c.n_detectors), "one angle a detector");
  fuzz::require(c.efficiency.size() == cells && c.active.size() == cells, "one efficiency and flag a cell");
  for (std::size_t i = 0; i < cells; ++i) fuzz::require(c.active[i] == !(c.efficiency[i] < 0), "inactive cells are the negative ones");
  return 0;
}
