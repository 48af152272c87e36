// Arbitrary bytes as an observation file: the first byte picks the reader
// (intensities with and without the .int header, groups, profile), the rest
// is the file. Every reader either fills its lists or sets the error state
// with a message; every group member names a reflection of the list, every
// profile point holds its contributions, and nothing is sized by a count
// that the file does not back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "optimiser/structure_optimiser/observations.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  using namespace qv::structure_optimiser;
  if (size < 1) return 0;
  static bool ready = false;
  static cell::Cell_Type cell;
  static symmetry::SpaceGroup_Type group;
  if (!ready) {
    std::filesystem::create_directories("scratch_fuzz_observations");
    std::filesystem::current_path("scratch_fuzz_observations");
    cell::Set_Cell_Params({5.6f, 7.3f, 8.9f}, {90.0f, 90.0f, 90.0f}, cell);
    symmetry::Set_SpaceGroup("P 21 21 21", group);
    ready = true;
  }
  const int kind = data[0] % 4;
  const char* names[] = {"obs.int", "obs.hkl", "obs.INT", "obs.spr"};
  {
    std::ofstream out(names[kind], std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  Reset_Optimiser_Run();
  auto& run = Optimiser_Run;
  if (kind < 2) {
    Read_Intensity_Observations(names[kind], cell, group, true, run.reflections);
    check(run.reflections.NRef == static_cast<int>(run.reflections.Ref.size()));
  } else if (kind == 2) {
    Read_Intensity_Groups(names[kind], cell, group, true, run.observation_groups, run.reflections);
    for (const auto& g : run.observation_groups.Groups) {
      check(g.count == static_cast<int>(g.index.size()));
      for (int k : g.index) check(k >= 1 && k <= run.reflections.NRef);
    }
  } else {
    run.kept_reflections = data[0] / 4;
    Read_Spr_Observations(names[kind]);
    const auto& od = Observation_Data;
    check(od.npoints <= static_cast<int>(od.profile_points.size()) || Observations_Error_State.flag);
    for (const auto& p : od.profile_points) check(static_cast<int>(p.contrib.size()) == p.nref);
  }
  if (Observations_Error_State.flag) check(!Observations_Error_State.message.is_blank());
  return 0;
}
