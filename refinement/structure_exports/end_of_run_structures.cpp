#include "refinement/structure_exports/end_of_run_structures.h"

#include <algorithm>
#include <string>

#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_exports {

using run_services::Note_Unbuilt_Output;
using run_services::Stop_Unbuilt_Output;

std::string Unbuilt_Structure_File_Request() {
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  for (int k = 1; k <= nph; ++k)
    if (const int jdi = tables::Phase_Tables(k).Jdi; jdi != 0 && jdi != 3 && jdi != 4)
      return " => Not available in this version: the magnetic-atoms file (Jdi = " + std::to_string(jdi) +
             " of phase " + std::to_string(k) + "). Change the item in the control file and run again.";
  return {};
}

// Not written in this build; the listing says so and the run goes on.
void Write_Mode_Structures(int k, int) {
  Note_Unbuilt_Output("the structures from the symmetry modes of phase " + std::to_string(k));
}
// Every bond-analysis job (Jdi 3 or 4) passes through it: noted; a job that
// asks for it by another Jdi is refused before its run.
void Write_Magnetic_Atoms_File(int k, int) {
  const int jdi = k >= 1 && k <= tables::Max_Phases ? tables::Phase_Tables(k).Jdi : 0;
  if (jdi == 3 || jdi == 4)
    Note_Unbuilt_Output("the magnetic-atoms file of phase " + std::to_string(k));
  else
    Stop_Unbuilt_Output("the magnetic-atoms file");
}

// Refused before the run when the control file asks for them.
void Write_Profile_Spr(int, int) { Stop_Unbuilt_Output("the intensity-contribution file"); }

}  // namespace qv::structure_exports
