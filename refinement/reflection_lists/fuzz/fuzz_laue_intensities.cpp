// Fuzz target: a Laue intensity file of a pattern read by
// Read_Laue_Intensities. The first byte chooses the phase's propagation
// vectors (bit 0) and the phase column of a multiphase pattern (bit 1); the
// rest is the file. A read either stops the run with status 1 or leaves
// between 1 and MaxREFLX reflections, all with finite observations, positive
// σ, codes of -1, 0 or 1, vector numbers of the phase, and, when used, a
// wavelength inside the pattern's range and an angle ν off ±90°.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cmake/fuzz_support.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/laue_intensities.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace {
struct Stopped {
  int status;
};
constexpr int Maxr = 200;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  if (size == 0) return 0;
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qv_fuzz_laue_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const std::string name = (dir / "frame.int").string();
  {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    fuzz::require(f != nullptr, "the data file opens");
    if (size > 1) fuzz::require(std::fwrite(data + 1, 1, size - 1, f) == size - 1, "the input is written");
    std::fclose(f);
  }
  tables::Reset_Job_Data();
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {1000, Maxr, 4, 4, 1};
  dimensions::Allocate_Refinement_Arrays();
  tables::Job_Controls.Nph = 1;
  auto& ph = tables::Phase_Tables(1);
  symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
  const int nvk = data[0] & 1;
  ph.Nvk = nvk;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Laue_Sets = 1;
  P.Laue_Multiphase = (data[0] & 2) != 0;
  P.Lambda_min = 0.8f;
  P.Lambda_max = 3.2f;
  tables::Laue_File_Names[1].assign(1, runtime::Fixed_Text<80>(name));
  auto& pn = tables::Phase_Pattern_Tables(1, 1);
  pn.Irf = 4;
  pn.RMub = 1.0f;
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(7);
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  bool read = true;
  try {
    reflection_lists::Read_Laue_Intensities(1, 1);
  } catch (const Stopped& s) {
    fuzz::require(s.status == 1, "a stop fails the run");
    read = false;
  }
  runtime::Set_Exit_Handler({});
  run_services::Set_Message_Sink({});
  runtime::Reset_All_Units();
  if (read) {
    const int count = tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count;
    fuzz::require(count >= 1 && count <= Maxr, "between 1 and MaxREFLX reflections");
    const auto& R = dimensions::Refinement_Arrays;
    for (int r = Maxr - count + 1; r <= Maxr; ++r) {
      fuzz::require(std::isfinite(R.FOBS(r, 1)) && std::isfinite(R.SIGM(r, 1)), "finite observations");
      fuzz::require(R.SIGM(r, 1) > 0.0f, "positive sigmas");
      fuzz::require(R.ICOD(r, 1) >= -1 && R.ICOD(r, 1) <= 1, "codes of -1, 0 or 1");
      fuzz::require(R.IHKL(r, 1) >= 0 && R.IHKL(r, 1) <= nvk, "vector numbers of the phase");
      fuzz::require(R.REFS(r, 5, 1) > 0.0f && R.REFS(r, 4, 1) > 0.0f, "positive wavelength and sin(theta)/lambda");
      if (R.ICOD(r, 1) != 0) {
        fuzz::require(R.REFS(r, 5, 1) >= P.Lambda_min && R.REFS(r, 5, 1) <= P.Lambda_max, "a used wavelength in range");
        fuzz::require(std::fabs(std::cos(R.BETI(r, 1) * 0.017453292f)) >= 1.0e-3f, "a used angle off 90 degrees");
      }
    }
  }
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
  return 0;
}
