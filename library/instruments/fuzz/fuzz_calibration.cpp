// Fuzz target: the calibration reader, for the instrument Y5R. Checks: a
// failure names the file after the reader's text and leaves the record
// empty, and the same file under a name far too long for the message gives
// the same reason whole (the name is shortened, never the reason); a success
// has one angle a detector and one efficiency and one active flag a cell.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "library/core/module_error_state.h"
#include "library/instruments/calibration_file.h"
#include "library/instruments/fuzz/fuzz_file.h"

using namespace qv::instruments;

namespace {

constexpr const char* Prefix = " Problems reading Calibration File for Y5R Instrument: ";

// The input again, under a folder and a name of 150 characters each.
const std::string& write_long_named(const std::uint8_t* data, std::size_t size) {
  static const std::string name = [] {
    const std::string folder = fuzz::scratch_directory("instruments-long") + "/" + std::string(150, 'd');
    std::filesystem::create_directories(folder);
    return folder + "/" + std::string(146, 'c') + ".cal";
  }();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  fuzz::require(f != nullptr, "the long-named file opens");
  if (size > 0) fuzz::require(std::fwrite(data, 1, size, f) == size, "the input is written");
  std::fclose(f);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = fuzz_file::write_input(data, size);
  Detector_Calibration_Type c;
  Read_Calibration_File(file, "Y5R", c);
  if (fuzz_file::failed_naming(file, Prefix)) {
    fuzz::require(c.efficiency.empty() && c.angles.empty() && c.n_detectors == 0, "a refused file leaves no table");
    const std::string reason = fuzz_file::failure_reason(file, Prefix);
    // A reason that fits beside the short name fits beside the shortened one.
    const bool fits = Numor_Error_State.message.trimmed().size() < static_cast<std::size_t>(qv::lib::Error_Message_Length);
    const std::string& long_file = write_long_named(data, size);
    Read_Calibration_File(long_file, "Y5R", c);
    fuzz::require(fuzz_file::failed_naming(long_file, Prefix), "the long-named file is refused as well");
    if (fits) fuzz::require(fuzz_file::failure_reason(long_file, Prefix) == reason, "the reason is kept whole");
    return 0;
  }
  const auto cells = static_cast<std::size_t>(c.n_detectors) * static_cast<std::size_t>(c.n_cells);
  fuzz::require(c.n_detectors >= 1 && c.n_cells >= 1, "a calibration has detectors and cells");
  fuzz::require(c.angles.size() == static_cast<std::size_t>(c.n_detectors), "one angle a detector");
  fuzz::require(c.efficiency.size() == cells && c.active.size() == cells, "one efficiency and flag a cell");
  for (std::size_t i = 0; i < cells; ++i) fuzz::require(c.active[i] == !(c.efficiency[i] < 0), "inactive cells are the negative ones");
  return 0;
}
