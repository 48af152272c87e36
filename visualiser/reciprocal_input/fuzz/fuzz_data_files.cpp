// Fuzz target: the reflection, observed-spot and angle files. The first line
// names the geometry code of the angle file; the rest is the file. Checks:
// one entry a line, finite values, and the counts of the records held.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/fuzz/scratch_file.h"
#include "visualiser/reciprocal_input/observation_files.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_input/reflection_file.h"

using namespace qv::reciprocal_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [first, rest] = fuzz::split_first_line(fuzz::text_of(data, size));
  reciprocal_fuzz::write_scratch(rest);
  Reset_Reciprocal_Data();
  qv::cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, Cells[0]);
  qv::runtime::Connect_Unit_To_Memory(6);
  const std::string path = reciprocal_fuzz::scratch_name();
  std::vector<int> kinds;
  if (Read_Reflection_File(path, kinds)) {
    fuzz::require(Reflection_List.NRef == static_cast<int>(kinds.size()), "one entry a line");
    for (const auto& e : Reflection_List.Ref)
      fuzz::require(std::isfinite(e.Fobs) && std::isfinite(e.SFobs) && std::isfinite(e.S), "finite values");
    Set_Index_Ranges();
  }
  if (Read_Observed_Spot_File(path))
    fuzz::require(Observation_Count == static_cast<int>(Observed_Spots.size()) && Observation_Count > 0,
                  "the spot count is the records held");
  Geometry_Code = first.empty() ? -1 : (static_cast<unsigned char>(first[0]) % 8) - 1;
  if (Read_Angle_File(path)) {
    fuzz::require(Observation_Count == static_cast<int>(Observed_Angles.size()), "the angle count is the records held");
    for (const auto& r : Observed_Angles)
      fuzz::require(std::isfinite(r.Gamma + r.Nu + r.Omega + r.Chi + r.Phi + r.X + r.Y), "finite angles");
  }
  qv::runtime::Reset_All_Units();
  return 0;
}
