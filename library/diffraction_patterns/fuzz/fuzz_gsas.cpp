// Fuzz target: the GSAS reader, constant wavelength and, for inputs of odd length, time of flight bank 2. The input is the file, read from a memory unit.
// Checks: those of check_read, and no more points allocated than the file
// can hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "library/diffraction_patterns/gsas_files.h"
#include "library/diffraction_patterns/fuzz/fuzz_reader_checks.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::diffraction_patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  fuzz::require(runtime::Connect_Unit_To_Memory(unit, fuzz::text_of(data, size)) == runtime::Io_Ok,
                "memory unit connects");
  const bool tof = size % 2 == 1;
  Diffraction_Pattern_Type p;
  Read_Pattern_GSAS(unit, p, tof ? std::optional<std::string_view>("TOF2") : std::nullopt);
  check_read(p, {" => Error in the input GSAS-file: BANK not found!",
                 " Error in Intensity file, BANK number: ",
                 " Error in Intensity file, check your instr parameter!",
                 " => Only BINTYP=CONST or SLOG is allowed for STD data",
                 " => Only BINTYP=CONST or SLOG is allowed for ESD data",
                 " =>  Only BINTYP=RALF or CONST is allowed for ALT data",
                 " => SLOG binning needs a first time and a ratio dt/t above 0",
                 " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed"});
  fuzz::require(p.x.size() <= size / 2 + 2, "no more points allocated than the file holds");
  runtime::Close_Unit(unit);
  return 0;
}
