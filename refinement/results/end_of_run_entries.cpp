// The end-of-run writers of the cycle stage, called by the final output at
// their places: each records its call, then writes its file.
#include <string>

#include "refinement/cycle/schakal_file.h"
#include "refinement/results/final_output.h"
#include "refinement/results/final_output_entries.h"

namespace qv::results {

void Write_Schakal_File(int k) {
  Trace_Final_Output("Write_Schakal_File(" + std::to_string(k) + ")");
  cycle::Write_Schakal_File(k);
}

}  // namespace qv::results
