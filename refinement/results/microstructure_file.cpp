/*
 * Writes one phase's microstructure listing in three steps that share a single file-wide State.
 * The header step clears the state and opens the file, the line step writes a reflection and
 * extends the running sums, and the closing step turns the sums into averages and closes the file.
 * Lines and closing return at once unless the header's opening succeeded, so the steps must run in
 * that order, one phase at a time.
 */
#include "refinement/results/microstructure_file.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/pattern_files/microstructure.h"
#include "refinement/pattern_files/size_strain_files.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::results {
namespace {

constexpr int Mic_Unit = 29;

struct Mic_State {
  bool open = false;
  Microstructure_Sums sums;
};
Mic_State State;

void line(std::string_view text) { Write_Items(Mic_Unit, "(A)", {text}); }

void cannot(const char* what, const char* which, bool blank_before) {
  Write_Items(Mic_Unit, blank_before ? "(/,A)" : "(A)", {what});
  line("  Possible reasons: (1) The broadening of reflections is resolution limited");
  line(which);
  line("                    (3) The resolution function is not properly given");
}

}  // namespace

const Microstructure_Sums& Current_Microstructure_Sums() { return State.sums; }

void Write_Microstructure_Header(int i, int k) {
  Trace_Final_Output("Write_Microstructure_Header(" + std::to_string(i) + "," + std::to_string(k) + ")");
  // Clearing before the opening means that a failed one leaves open false and the sums at zero.
  State = {};
  // Cleared first, so that the flag tested below can only come from this opening.
  tables::Reset_Run_Error();
  run_services::Open_Run_File(24, i, k);
  if (tables::Run_Error_State.Run_Error_Flag) {
    // The phase gets no file; the run goes on to its other outputs.
    run_services::Write_Message(std::string(runtime::Trim_Right(tables::Run_Error_State.Run_Error_Text.view())));
    return;
  }
  State.open = true;
  pattern_files::Write_Microstructure_Header(k, i);
}

void Write_Microstructure_Line(int i, int k, int j, float icalc, float iobs) {
  Trace_Final_Output("Write_Microstructure_Line(" + std::to_string(i) + "," + std::to_string(k) + "," +
                     std::to_string(j) + ")");
  if (!State.open) return;
  auto& s = State.sums;
  int no_size = 0, no_strain = 0;
  // The four sums are extended inside this call. The two flags stay 0, and the reflection is
  // counted, unless the call sets them to 1.
  pattern_files::Write_Microstructure_File(i, j, icalc, iobs, s.size, s.strain, s.size2, s.strain2, no_size,
                                           no_strain);
  if (no_size != 1) ++s.size_count;
  if (no_strain != 1) ++s.strain_count;
  // The test is on the running sum: sizes of 6000, 5000 and 7000 make sums of 6000, 11000 and
  // 18000, so max_size ends at 11000.
  if (s.size > s.max_size && s.size < 15000.0) s.max_size = static_cast<float>(s.size);
}

void Write_Microstructure_Closing(int i, int k) {
  Trace_Final_Output("Write_Microstructure_Closing(" + std::to_string(i) + "," + std::to_string(k) + ")");
  if (!State.open) return;
  const auto& s = State.sums;
  if (tables::Phase_Pattern_Tables(k, i).Npr == 7) {
    if (s.size_count < 1) {
      cannot("  Average apparent size cannot be calculated (no size broadening)! ",
             "                    (2) No size parameter has been refined", true);
    } else {
      const double a = s.size / s.size_count;
      // Mean of the squares less square of the mean: sizes 100 and 200 give 25000 - 22500 = 2500,
      // hence 50. The fabs keeps a difference that rounding turns slightly negative out of the
      // square root.
      const float sp = static_cast<float>(std::sqrt(std::fabs(s.size2 / s.size_count - a * a)));
      Write_Items(Mic_Unit, "(/,2(A,F9.2),A)",
                  {"  Average apparent size   and standard deviation (anisotropy): ", static_cast<float>(a), " (",
                   sp, ")"});
    }
    if (s.strain_count < 1) {
      cannot("  Average apparent strain cannot be calculated! ", "                    (2) No strain parameter has been refined",
             true);
    } else {
      const double a = s.strain / s.strain_count;
      const float sp = static_cast<float>(std::sqrt(std::fabs(s.strain2 / s.strain_count - a * a)));
      Write_Items(Mic_Unit, "(2(A,F9.4),A)",
                  {"  Average maximum strain and standard deviation (anisotropy): ", static_cast<float>(a), " (",
                   sp, ")"});
    }
  }
  const int flush = runtime::Flush_Unit(Mic_Unit);
  const std::string name = runtime::Unit_File_Name(Mic_Unit);
  // The name is fetched while the unit is still open, and the close stands first in the test so
  // that it runs even when the flush has failed.
  if (runtime::Close_Unit(Mic_Unit) != runtime::Io_Ok || flush != runtime::Io_Ok)
    run_services::Write_Message("Error writing file: " + name + " (incomplete)");
  State.open = false;
  // This does not depend on Npr, but is reached only if the listing file was opened. The sums
  // outlive the closing, so s still holds them here.
  if (std::abs(tables::Phase_Tables(k).Jvi) == 5) {
    Trace_Final_Output("Write_Size_Strain_Files(" + std::to_string(i) + "," + std::to_string(k) + ")");
    if (s.size_count > 0) pattern_files::Write_Size_File(k, i, s.max_size);
    if (s.strain_count > 0) pattern_files::Write_Strain_File(k, i);
  }
}

}  // namespace qv::results
