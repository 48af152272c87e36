// Around the observed data of each pattern: its banner and global-parameter
// lines and the point limit; then its anomalous-dispersion class.
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/pattern_model_lines.h"
#include "refinement/setup/phase_scattering.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"
#include "refinement/tables/wavelength_rule.h"

namespace qv::setup {
namespace {

using tables::Global_Parameters;

// A parameter and its refinement code share one slot number, so value(9, n) and code(9, n) belong
// together in the listings below.
float value(int slot, int n) { return Global_Parameters.Value(slot, n); }
float code(int slot, int n) { return Global_Parameters.Code(slot, n); }

}  // namespace

// Adds the control file's constants to those of the resolution file for patterns with Uni 1 or 2,
// and stops the run unless the first sum is above zero. Other patterns return with their constants
// untouched.
void Set_Effective_Constants(int n) {
  Trace_Entry("Set_Effective_Constants", n);
  auto& p = tables::Pattern_Tables(n);
  if (p.Uni != 1 && p.Uni != 2) return;
  const auto& irf = tables::IRF_Tables(n);
  p.Total_Dtt1 = p.Dtt1eff = value(2, n) + irf.Dtt1_i;
  p.Total_Dtt2 = p.Dtt2eff = value(3, n) + irf.Dtt2_i;
  // Slots 5 and 6 are summed with the resolution file's constants for profile 10 only; for the
  // others these two totals are left as they were.
  if (p.Npr == 10) {
    p.Total_Dtt1t = value(5, n) + irf.Dtt1t_i;
    p.Total_Dtt2t = value(6, n) + irf.Dtt2t_i;
  }
  // A sum that is not a number fails this comparison too, and so goes on to the stop.
  if (p.Dtt1eff > 0.0f) return;
  // Every position and d-spacing of the pattern divides by this constant.
  const bool tof = p.Uni == 1;
  const std::string text = runtime::Format_Text(
      "(a,i3,a,a,f12.4,a,f12.4,a,f12.4,a)",
      {" => Pattern", n, tof ? " (time of flight): DIFC" : " (energy dispersive): StE1", ", the control file's",
       value(2, n), " plus the resolution file's", irf.Dtt1_i, ", is", p.Dtt1eff, ": it must be above 0"});
  // The full explanation, with both contributions and their sum, is listed and recorded before
  // Stop_Run, which is given only the short text.
  Write_Out_Line(text);
  run_services::Write_Stop_Reason(text);
  Stop_Run(tof ? " DIFC of a time-of-flight pattern not above 0 " : " StE1 of an energy-dispersive pattern not above 0 ");
}

// Lists the global parameters in an order that depends on Uni and on the background type. It is
// not purely a listing: it can also set the pattern's wavelength.
void List_Pattern_Banner(int n) {
  Trace_Entry("List_Pattern_Banner", n);
  auto& p = tables::Pattern_Tables(n);
  Write_Out("(/,a)", {" =>--------------------------->"});
  Write_Out("(a,i3)", {" =>------->  PATTERN number:", n});
  Write_Out_Line(" =>--------------------------->");
  if (p.Uni == 10) return;  // the Laue block follows (List_Laue_Pattern)
  Write_Out("(a,/,a,2f10.4)", {" => Global parameters and codes ==>", " => Zero-point: ", value(1, n), code(1, n)});
  // The refined value takes over only if its code is above 0.5, the value itself is above 0.01 and
  // Uni is 0. A value of 1.54 with code 21 is taken; with code 0 the wavelength stays.
  if (code(9, n) > 0.5f && value(9, n) > 0.01f && p.Uni == 0) {
    tables::Set_Refined_Wavelength(p, value(9, n));
    runtime::Write_Formatted(Sum_Unit, "(a)", {" => Wavelength is refined"});
    Write_Out("(a,f9.6,f8.2)", {" => Refined Wavelength: ", value(9, n), code(9, n)});
  }
  if (p.MORE == 1 || p.MORE == 3) List_Microabsorption(n);
  const int nba = Signed_Nba(n);
  if (nba == -2) {
    List_Background_Parameters(n);
  } else if (nba == 0 || nba == -3) {
    // The origin whole: a time-of-flight origin needs more than F8.3.
    const bool wide = !(std::fabs(p.Bkpos) < 9999.9995f);
    Write_Out(wide ? "(a,/,a,f12.3,a,/,6e12.5,/,6f12.2)" : "(a,/,a,f8.3,a,/,6e12.5,/,6f12.2)",
              {" => Background parameters and codes ==>", " => Origin of polynomial at 2theta/TOF/E(KeV): ", p.Bkpos,
               "  ", value(14, n), value(15, n), value(16, n), value(17, n), value(18, n), value(19, n), code(14, n),
               code(15, n), code(16, n), code(17, n), code(18, n), code(19, n)});
    // The 12-term background continues in slots 20 to 25, after the six terms it shares with the
    // plain polynomial.
    if (nba == -3)
      Write_Out("(6e15.6,/,6f12.2)", {value(20, n), value(21, n), value(22, n), value(23, n), value(24, n),
                                      value(25, n), code(20, n), code(21, n), code(22, n), code(23, n), code(24, n),
                                      code(25, n)});
  } else if (p.Nba == 1 || p.Nba == 4 || p.Nba == 5) {
    // Nba is tested here without its sign, so a background of type -4 is listed by the same call
    // as one of type 4.
    List_Background_Parameters(n);
  }
  // Leaves before the peak-shift lines, because for these patterns slots 2 and 3 hold the
  // instrument constants summed in Set_Effective_Constants and not displacement shifts.
  if (p.Uni == 1 || p.Uni == 2) {
    List_Instrument_Constants(n);
    return;
  }
  if (p.Job_Ilo_Switch)
    Write_Out("(a,2f8.2,/,a,2f8.2)", {" => Perpendicular Displacement parameter and code: ", value(2, n), code(2, n),
                                      " => Parallel      Displacement parameter and code: ", value(3, n), code(3, n)});
  else
    Write_Out("(a,2f8.2,/,a,2f8.2)", {" => Displacement peak-shift parameter and code: ", value(2, n), code(2, n),
                                      " => Transparency peak-shift parameter and code: ", value(3, n), code(3, n)});
}

// Compares the number of points with the dimension of this run and stops above it; a count equal
// to MaxPOINT is accepted. It needs NPTS, so it belongs after the data step.
void Check_Point_Limit(int n) {
  Trace_Entry("Check_Point_Limit", n);
  const int npts = observed_data::Pattern_Data(n).NPTS;
  const int max_point = tables::Run_Dimensions.MaxPOINT;
  if (npts <= max_point) return;
  Write_Out("(a,i0,a,/,5x,i0,a)", {" => Program can handle only ", max_point, " points", npts, " points were input"});
  run_services::Write_Message(" Too many data points NPTS>MaxPOINT!");
  Stop_Run(" Too many data points ");
}

void Set_Anomalous_Class(int n) {
  Trace_Entry("Set_Anomalous_Class", n);
  auto& p = tables::Pattern_Tables(n);
  // Notes and class are cleared before the job test, so a pattern that returns early keeps nothing
  // from an earlier setting.
  Reset_Anomalous_Notes(n);
  p.Anomalous_Class = 0;
  // Only jobs 0, 2, 4 and -4 get a class from their first wavelength; the others stay at 0.
  if (p.Job != 0 && p.Job != 2 && std::abs(p.Job) != 4) return;
  p.Anomalous_Class = Anomalous_Slot(p.Lambda1);
  // The wavelength of no anode line is noted with each phase's species
  // (Set_Phase_Scattering).
}

}  // namespace qv::setup
