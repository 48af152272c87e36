// Fuzz target: the electron-diffraction plane file. Checks: at most 40 planes,
// every plane held with finite lengths above zero and a finite angle.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/fuzz/scratch_file.h"
#include "visualiser/reciprocal_input/plane_file.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

using namespace qv::reciprocal_input;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reciprocal_fuzz::write_scratch(fuzz::text_of(data, size));
  Reset_Reciprocal_Data();
  qv::runtime::Connect_Unit_To_Memory(6);
  qv::runtime::Open_Options o;
  o.status = qv::runtime::File_Status::Old;
  o.action = qv::runtime::File_Action::Read;
  // The reader takes a unit number, not a path, so unit 26 must be open first. The scratch file is
  // written above because File_Status::Old asks for an existing file.
  fuzz::require(qv::runtime::Open_Unit(26, reciprocal_fuzz::scratch_name(), o) == qv::runtime::Io_Ok, "the file opens");
  Read_Electron_Plane_File(26);
  qv::runtime::Reset_All_Units();
  // The count is checked first because it bounds the index into Electron_Planes below.
  fuzz::require(Plane_Count >= 0 && Plane_Count <= Max_Planes, "at most 40 planes");
  fuzz::require(Camera_Constant > 0 && std::isfinite(Camera_Constant), "the camera constant is above zero");
  for (int i = 0; i < Plane_Count; ++i) {
    const Electron_Plane_Record& p = Electron_Planes[static_cast<std::size_t>(i)];
    // Both checks are needed: infinity would pass the test for above zero, and a negative length
    // would pass the test for finite. The angles may have any sign.
    fuzz::require(std::isfinite(p.U1_Length) && std::isfinite(p.U2_Length) && std::isfinite(p.Angle) &&
                      std::isfinite(p.Reference_Angle),
                  "a plane holds finite values");
    fuzz::require(p.U1_Length > 0 && p.U2_Length > 0, "a plane's lengths are above zero");
  }
  return 0;
}
