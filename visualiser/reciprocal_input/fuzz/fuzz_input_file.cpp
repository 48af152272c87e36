// Fuzz target: the visualiser's input file with its keywords. Checks: the read
// ends with a status of 0 or -1, and the values it keeps are usable.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/fuzz/scratch_file.h"
#include "visualiser/reciprocal_input/input_file.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

using namespace qv::reciprocal_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reciprocal_fuzz::write_scratch(fuzz::text_of(data, size));
  Reset_Reciprocal_Data();
  qv::runtime::Connect_Unit_To_Memory(6);
  Input_File_Path = reciprocal_fuzz::scratch_name();
  Read_Reciprocal_Input();
  qv::runtime::Reset_All_Units();
  fuzz::require(Input_Status == 0 || Input_Status == -1, "the status is 0 or -1");
  fuzz::require(D_Min > 0 && std::isfinite(D_Min), "d_min is above zero");
  fuzz::require(Wavelength > 0 && std::isfinite(Wavelength), "the wavelength is above zero");
  fuzz::require(Cell_Count >= 0 && Cell_Count <= Max_Cells, "at most three cells");
  fuzz::require(Plane_Count >= 0 && Plane_Count <= Max_Planes, "at most 40 planes");
  fuzz::require(Held_Reflections() <= Max_Generated_Points, "the list is bounded");
  return 0;
}
