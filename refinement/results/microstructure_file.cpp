#include "refinement/results/microstructure_file.h"

#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/results/listing_lines.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/run_stamps.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace qv::results {
namespace {

constexpr int Mic_Unit = 29;
constexpr int Out = structure_exports::Listing_Unit;

struct Mic_State {
  bool open = false;
  Microstructure_Sums sums;
};
Mic_State State;

void line(std::string_view text) { Write_Items(Mic_Unit, "(A)", {text}); }
void line2(std::string_view a, std::string_view b) { Write_Items(Mic_Unit, "(A,A)", {a, b}); }

void angle_header(int i, int k) {
  line("!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)");
  line("!  ==================================================================");
  Write_Items(Mic_Unit, "(2(A,I3),1X,A30)", {"!  Pattern No:", i, " Phase No: ", k, tables::Phase_Tables(k).Name});
  line2("!  Code of PCR-file: ", runtime::Trim_Right(tables::Run_File_Names.File_Code().view()));
  line2("!  Date and Time   : ", runtime::Trim_Right(run_services::Date_Time_Line.view()));
  line("!  Micro-structural analysis based in the parameters used in the input control file PCR");
  line2("!  The values are given for each individual reflection in order to take into account",
        " eventual anisotropic broadening");
  line2("!  In some cases the comment \"<- Resolution limited\" appears, this means that the ",
        "reflection is not broadened");
  for (const char* t :
       {"!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
        "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong", "!   ",
        "!  A summary of Micro-structural model is given at the end of the file.",
        "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
        "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
        "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
        "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
        "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
        "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
        "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ", "!",
        "!  An apparent size equal to 99999 means no size broadening", "!  The following items are output:",
        "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
        "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
        "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ", "!      ",
        "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
        "!     For internal calculations we use beta_TCH  (see below)  ", "!      "}) {
    line(t);
  }
  line2("!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed",
        " pseudo-Voigt profile ");
  for (const char* t : {"!      ", "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
                        "!      ", "!      App-size (Angstroms) =  1/(Beta-size)",
                        "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
                        "!      ", "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
                        "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
                        "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
                        "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
                        "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
                        "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ", "!      ",
                        "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
                        "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))", "!      ",
                        "!      The standard deviations appearing in the global average apparent size and strain is",
                        "!      calculated using the different reciprocal lattice directions. ",
                        "!      It is a measure of the degree of anisotropy, not of the estimated error!", "!      "}) {
    line(t);
  }
  line2("!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo",
        "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs   Beta_TCH");
}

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
  State = {};
  if (!Microstructure_Line_Writer) {
    Write_Items(Out, "(A,I3,A,I3)",
                {" => No microstructure file (.mic): its reflection lines are not built yet. Pattern:", i, " Phase:", k});
    return;
  }
  tables::Reset_Run_Error();
  run_services::Open_Run_File(24, i, k);
  if (tables::Run_Error_State.Run_Error_Flag) {
    run_services::Stop_Warning_Box(tables::Run_Error_State.Run_Error_Text.view(), 1);
    return;
  }
  State.open = true;
  const int uni = tables::Pattern_Tables(i).Uni;
  if (uni == 0) {
    angle_header(i, k);
  } else if (uni == 1) {
    line("!   Microstructural analysis not available at present for T.O.F.");
  }
}

void Write_Microstructure_Line(int i, int k, int j) {
  Trace_Final_Output("Write_Microstructure_Line(" + std::to_string(i) + "," + std::to_string(k) + "," +
                     std::to_string(j) + ")");
  if (!State.open || !Microstructure_Line_Writer) return;
  int size_flag = 0, strain_flag = 0;
  Microstructure_Line_Writer(i, k, j, State.sums, size_flag, strain_flag);
  if (size_flag != 1) ++State.sums.size_count;
  if (strain_flag != 1) ++State.sums.strain_count;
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
      const double sp = std::sqrt(std::fabs(s.size2 / s.size_count - a * a));
      Write_Items(Mic_Unit, "(/,2(A,F9.2),A)",
                  {"  Average apparent size   and standard deviation (anisotropy): ", static_cast<float>(a), " (",
                   static_cast<float>(sp), ")"});
    }
    if (s.strain_count < 1) {
      cannot("  Average apparent strain cannot be calculated! ", "                    (2) No strain parameter has been refined",
             true);
    } else {
      const double a = s.strain / s.strain_count;
      const double sp = std::sqrt(std::fabs(s.strain2 / s.strain_count - a * a));
      Write_Items(Mic_Unit, "(2(A,F9.4),A)",
                  {"  Average maximum strain and standard deviation (anisotropy): ", static_cast<float>(a), " (",
                   static_cast<float>(sp), ")"});
    }
  }
  runtime::Flush_Unit(Mic_Unit);
  runtime::Close_Unit(Mic_Unit);
  State.open = false;
}

}  // namespace qv::results
