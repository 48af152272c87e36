// A tiny real job for the tests that run whole refinements: rutile (TiO2,
// P 42/m n m, neutrons of 1.5 A) against 101 points from 10 to 110 degrees,
// one cycle, nothing refined; and its data, a ramp of counts. A run of it
// takes a few hundredths of a second.
// Uses: the edit formats of the run time (for the data columns).
#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/edit_format.h"

namespace run_test {

struct Tiny_Job {
  int phases = 1;          // copies of the rutile phase, each with its own scale
  int ls2 = 0;             // Ls2: 4 the live plot after each cycle, -4 with the stop-request check
  int pcr = 1;             // Pcr: 1 the control file rewritten at the end of the run
  int prf = 3;             // Prf: the profile file
  bool matching = false;   // Jbt 2 (profile matching): the reflection file of each phase
  bool distances = false;  // Jdi 3: the distance and bond-valence file of each phase
  int ncy = 1;
  std::string title = "Tiny rutile job";
};

inline std::string Tiny_Control_File(const Tiny_Job& j) {
  std::string t;
  auto line = [&](const std::string& l) { t += l + "\n"; };
  auto i4 = [](int v) { return qv::runtime::Format_Text("(i4)", {v}); };
  line(j.title);
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  line("   1   5" + i4(j.phases) + "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0");
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line("   0   0   1   0" + i4(j.pcr) + "   0" + i4(j.ls2) + "   0   0" + i4(j.prf) + "  10   0   0   0   0   0   0");
  line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR");
  line(" 1.500000 1.500000  0.00000   80.000 10.0000  0.0000  0.0000    0.00    0.0000  0.0000");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  line(i4(j.ncy).substr(1) + "  0.05  1.00  1.00  1.00  1.00    10.0000   1.000000   110.0000   0.000   0.000");
  line("!");
  line("       0    !Number of refined parameters");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE");
  line("  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0");
  line("!   Background coefficients");
  line("  260.000    0.000    0.000    0.000    0.000    0.000");
  line("     0.00     0.00     0.00     0.00     0.00     0.00");
  for (int p = 1; p <= j.phases; ++p) {
    line("!-------------------------------------------------------------------------------");
    line("Rutile TiO2 " + std::to_string(p));
    line("!");
    line("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
    line(std::string("   2   0   0 0.0 0.0 0.0   ") + (j.matching ? "2" : "0") +
         "   0   0   0   0          0.000   0   5   " + (j.distances ? "1" : "0"));
    if (j.distances) {
      line("   0   3   0   0   0   0  1.0000  0.0000  0.0000  0.0000   0   0   0   0");
      line("      3.0000      2.5000        BVS");
      line("       1           1            20.00");
      line("TI+4");
      line("O-2");
    }
    line("!");
    line("P 42/m n m                <--Space group symbol");
    line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
    line(std::string("Ti     TI     0.00000  0.00000  0.00000  1.00000   0.12500   0   0   0    ") +
         (j.distances ? "1" : "0"));
    line("                 0.00     0.00     0.00     0.00      0.00");
    line(std::string("O      O      0.30000  0.30000  0.00000  1.00000   0.25000   0   0   0    ") +
         (j.distances ? "2" : "0"));
    line("                 0.00     0.00     0.00     0.00      0.00");
    line("!-------> Profile Parameters for Pattern #  1");
    line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
    line("  30.1000   0.3250   0.0000   0.0000   0.0000   0.0000       0");
    line("     0.00     0.00     0.00     0.00     0.00     0.00");
    line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    line("   0.1120  -0.0900   0.1350   0.0000   0.0000   0.0000   0.0000    0");
    line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
    line("!     a          b         c        alpha      beta       gamma      #Cell Info");
    line("   4.595997   4.595997   2.960179  90.000000  90.000000  90.000000");
    line("     0.00      0.00      0.00      0.00      0.00      0.00");
    line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    line("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000");
    line("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00");
  }
  line("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
  line("      10.000     110.000       1");
  return t;
}

// 101 points from 10 to 110 degrees, the counts rising from 0 to
// 1000 * factor (so that the live plot's full limits are X 10 to 110 and
// Y 0 to 1000 * factor, with a margin of 8 % of that); `temp_line` (say
// "TEMP  250.0"), when given, is the third line of the heading.
inline std::string Ramp_Data(double factor = 1.0, const std::string& temp_line = "") {
  std::string t = "XYDATA\nTITLE a ramp of counts\n" + (temp_line.empty() ? std::string("COMM") : temp_line) +
                  "\nCOMM\nCOMM\nCOMM\n";
  for (int i = 0; i <= 100; ++i) {
    const double y = factor * 10.0 * i;
    t += qv::runtime::Format_Text("(F10.4,F12.3,F10.3)", {10.0 + i, y, std::sqrt(std::max(y, 1.0))}) + "\n";
  }
  return t;
}

}  // namespace run_test
