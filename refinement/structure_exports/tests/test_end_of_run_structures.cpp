// The structure files of the final output that this build does not write:
// those a job asks for by an item of its control file stop the run naming the
// file (the job is refused before its run; this is the guard should one be
// reached), those every job passes through return without a word.
#include <gtest/gtest.h>

#include <string>

#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_exports/end_of_run_structures.h"

using namespace qv::structure_exports;

namespace {

TEST(EndOfRunStructures, RequestedFilesStopNamingThemOthersWriteNothing) {
  const std::string na = " => Not available in this version: ";
  run_services_test::Expect_Stand_Ins({
      {"Write_Profile_Spr", [] { Write_Profile_Spr(1, 100); }, na + "the intensity-contribution file"},
      {"Write_Phase_Bond_Analysis", [] { Write_Phase_Bond_Analysis(1); }, na + "the bond-analysis files"},
      {"Write_Shelx_Ins", [] { Write_Shelx_Ins(1); }, na + "the Fourier-map input files"},
      {"Write_Fourier_Template", [] { Write_Fourier_Template(1); }, na + "the Fourier-map input files"},
      {"Write_Superflip_Input", [] { Write_Superflip_Input(1); }, na + "the Fourier-map input files"},
      {"Write_EDMA_Input", [] { Write_EDMA_Input(1); }, na + "the Fourier-map input files"},
      {"Open_Phase_Scene_File", [] { Open_Phase_Scene_File(131, "job1.kvs"); }, ""},
      {"Write_Phase_Scene_File", [] { Write_Phase_Scene_File(0, 131, 0); }, ""},
      {"Close_Phase_Scene_File", [] { Close_Phase_Scene_File(131); }, ""},
      {"Write_Mode_Structures", [] { Write_Mode_Structures(1, 3); }, ""},
      {"Write_Domain_Scene_Files", [] { Write_Domain_Scene_Files(1); }, ""},
      {"Write_MCIF_P1", [] { Write_MCIF_P1(1, 0); }, ""},
      {"Write_Magnetic_Atoms_File", [] { Write_Magnetic_Atoms_File(1, 0); }, ""},
  });
}

}  // namespace
