// The end-of-run writers of the cycle and magnetic structure-factor stages,
// called by the final output at their places: each records its call, then
// writes its file.
#include <string>

#include "refinement/cycle/phase_contributions.h"
#include "refinement/cycle/schakal_file.h"
#include "refinement/results/final_output.h"
#include "refinement/results/final_output_entries.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_sf_list.h"

namespace qv::results {

void Write_Schakal_File(int k) {
  Trace_Final_Output("Write_Schakal_File(" + std::to_string(k) + ")");
  cycle::Write_Schakal_File(k);
}

void Write_Phase_Contributions(int i, int k, bool magnetic) {
  Trace_Final_Output("Write_Phase_Contributions(" + std::to_string(i) + "," + std::to_string(k) + "," +
                     (magnetic ? "T" : "F") + ")");
  cycle::Write_Phase_Contributions(i, k, magnetic);
}

void Write_Magnetic_SF_List(int i, int nref, int k) {
  Trace_Final_Output("Write_Magnetic_SF_List(" + std::to_string(i) + "," + std::to_string(nref) + "," +
                     std::to_string(k) + ")");
  magnetic_sf::Write_Magnetic_SF_List(i, nref, k);
}

}  // namespace qv::results
