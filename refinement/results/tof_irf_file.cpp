/*
 * Writes a text table of time-of-flight peak widths and shapes against d, one bank per pattern.
 * The calls share one State and need a fixed order: open, then for each pattern a header, its rows
 * by ascending d and a trailer, then close. The header restarts the row count and the last d, the
 * rows advance them, and the trailer prints the count. Header, rows and trailer write nothing when
 * no table is open or the pattern does not qualify, so a failed open does not stop the run.
 */
#include "refinement/results/tof_irf_file.h"

#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/profile_kernels.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/reflection_pass.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

constexpr const char* Irf_Name = "TOF_irf_file.irf";
// Global slots of a time-of-flight pattern.
constexpr int Zero_Slot = 1, Dtt1_Slot = 2, Dtt2_Slot = 3, Bank_Slot = 9;

// Unit 0 means that no table is open. The row count and last d belong to the bank being written.
struct Irf_State {
  int unit = 0;
  int rows = 0;
  float last_d = 0.0f;
};
Irf_State State;

// True when a table is open and pattern i has Res = 0 and Uni = 1.
bool needed(int i) {
  const auto& P = tables::Pattern_Tables(i);
  return State.unit > 0 && P.Res == 0 && P.Uni == 1;
}

float global(int slot, int i) { return tables::Global_Parameters.Value(slot, i); }

}  // namespace

int TOF_Irf_Unit() { return State.unit; }

// State is cleared first and gets the unit after a successful open, so any failure leaves unit 0
// and turns the later calls into no-ops. An existing table is replaced.
void Open_TOF_Irf_File() {
  Trace_Final_Output(std::string("Open_TOF_Irf_File(") + ")");
  State = {};
  int u = -1;
  text::Get_Free_Unit(u);
  // The test on u comes first, so no open is tried without a valid unit number.
  if (u <= 0 ||
      runtime::Open_Unit(u, Irf_Name, {runtime::File_Status::Replace, runtime::File_Action::Write}) != runtime::Io_Ok) {
    run_services::Write_Message(std::string(" => Error opening file: ") + Irf_Name +
                                ": the resolution table is not written");
    return;
  }
  State.unit = u;
  Write_Items(u, "(A)", {"  Instrumental Resolution Parameters for TOF (numerical look-up table)"});
  Write_Items(u, "(A)", {"! To be used with function NPROF=9 in Quorvane (Res=5)"});
}

void Write_TOF_Irf_Header(int i) {
  Trace_Final_Output("Write_TOF_Irf_Header(" + std::to_string(i) + ")");
  if (!needed(i)) return;
  const int u = State.unit;
  const auto& P = tables::Pattern_Tables(i);
  Write_Items(u, "(A,I2)", {"! ----------------------------------------------------  Bank", i});
  Write_Items(u, "(A)", {"!  Type of profile function: back-to-back expon * pseudo-Voigt"});
  Write_Items(u, "(A)", {"NPROF   9"});
  Write_Items(u, "(A)", {"!       Tof-min(us)       step      Tof-max(us)"});
  Write_Items(u, "(A,3F14.5)", {"TOFRG", P.Thmin, P.Step, P.Thmax});
  Write_Items(u, "(A)", {"!             Zero        Dtt1              Dtt2"});
  Write_Items(u, "(A,3F14.5)", {"ZD2TOF", global(Zero_Slot, i), global(Dtt1_Slot, i), global(Dtt2_Slot, i)});
  Write_Items(u, "(A)", {"!     TOF-TWOTH of the bank"});
  Write_Items(u, "(A,F12.3)", {"TWOTH", global(Bank_Slot, i)});
  Write_Items(u, "(A,I2)",
              {"!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #", i});
  Write_Items(u, "(A)", {"LIST_SIG_GAM_ALF_BET_SHIFT    NPOINTS <- Put here the number of points by editing NPOINTS below"});
  // The count is known after the last row, which is why the line above holds a placeholder.
  // Without the reset of last_d, a bank starting at a lower d than the previous one ended would
  // lose its first rows.
  State.rows = 0;
  State.last_d = 0.0f;
}

// Adds one reflection to the bank, unless its d is too close to that of the last row written.
void Write_TOF_Irf_Row(int i, int k, int j) {
  Trace_Final_Output("Write_TOF_Irf_Row(" + std::to_string(i) + "," + std::to_string(k) + "," + std::to_string(j) + ")");
  if (!needed(i)) return;
  const Reflection_Values v = Calc_Reflection_Intensity(i, k, j);
  // Compares with the last row written, not the last reflection seen: of 2.0, 2.0007 and 2.0014
  // the second is skipped and the third kept. A smaller d is skipped too, and the negated form
  // also drops a NaN.
  if (!(v.d - State.last_d > 0.001f)) return;
  float shift = 0.0f;
  // For profile 10 the shift is what remains of the position after the linear term: P = 12003 with
  // Dtt1 = 6000 and d = 2 gives 3.
  if (tables::Phase_Pattern_Tables(k, i).Npr == 10) shift = v.P - global(Dtt1_Slot, i) * v.d;
  // Block 0 adds nothing; block 1 adds parameter 4 of the phase, block 2 parameter 5, and so on,
  // for any profile.
  if (const int block = cycle::Special_Block(j, i, k); block != 0) {
    shift += tables::Phase_Parameters.Value(k, block + 3, i);
  }
  // The Gaussian variance of a time-of-flight reflection, whatever the job.
  const float variance = dimensions::Refinement_Arrays.HALFG(j, i);
  Write_Items(State.unit, "(F12.5,5F14.5)", {v.d, variance, v.HwL, v.alpha, v.beta, shift});
  // Updated together with the count and after the write, so skipped reflections change neither.
  State.last_d = v.d;
  ++State.rows;
}

// Prints the rows actually written, which can be fewer than the reflections passed in: 3 for four
// reflections with one near-duplicate d.
void Write_TOF_Irf_Trailer(int i) {
  Trace_Final_Output("Write_TOF_Irf_Trailer(" + std::to_string(i) + ")");
  if (!needed(i)) return;
  Write_Items(State.unit, "(A,I6,A)",
              {"NPOINTS", State.rows, "   <- Remove this line and put NPOINTS in the item LIST_SIG_GAM_ALF_BET"});
  Write_Items(State.unit, "(A)", {"END"});
}

// Clearing State makes a second close, or a late row, do nothing.
void Close_TOF_Irf_File() {
  Trace_Final_Output(std::string("Close_TOF_Irf_File(") + ")");
  if (State.unit > 0) runtime::Close_Unit(State.unit);
  State = {};
}

}  // namespace qv::results
