// The scattering set-up of each phase in each pattern.
#include "refinement/setup/phase_scattering.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/structure/chem_tables.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

// Prepares the scattering data of one phase in one pattern and lists it. Set_Phase_Scattering
// settles the pattern's working range, picks an anomalous-dispersion column from the wavelength,
// calls for the species' coefficients and notes a column that does not fit the wavelength. It then
// checks the orbital radial tables and lists the initial magnetic form factors; both read the
// magnetic slots of the scattering tables, so they come after the coefficients. The ranges and the
// notes already given are kept per pattern between calls, so the phases of a pattern share them.
// The remaining functions write listing lines from the pattern's settings, and one of them also
// clears f' and f'' for electrons.
std::array<Calculation_Range, tables::Max_Patterns + 1> ranges;
// What the notes of each pattern have said: the species named for each
// wavelength, and the wavelengths whose hint was given.
struct Anomalous_Notes {
  // Wavelength and upper-case species name together form the key, so the same species is named
  // again if another phase uses a different wavelength.
  std::vector<std::pair<float, std::string>> species;
  std::vector<float> hinted;
};
std::array<Anomalous_Notes, tables::Max_Patterns + 1> noted;

}  // namespace

// The tests run from the longest line down and the first hit wins, so their order must stay
// descending.
int Anomalous_Slot(float lambda) {
  // Just below the K-alpha1 lines of Cr, Fe, Cu and Mo, with 0.1 angstrom of
  // margin; shorter wavelengths take Ag, the fifth column.
  const float l = lambda + 0.1f;
  // Worked values: 1.5406 becomes 1.6406, which fails the first two tests and gives 3; 1.2 becomes
  // 1.3 and gives 4; 0.56 becomes 0.66, below the last limit, and gives 5.
  if (l > 2.28962f) return 1;
  if (l > 1.93597f) return 2;
  if (l > 1.54051f) return 3;
  if (l > 0.70926f) return 4;
  return 5;
}

float Anomalous_Wavelength(int p, int n) {
  const auto& pat = tables::Pattern_Tables(n);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  const int jtyp = std::abs(pn.Jtyp);
  // Both signs of Irf and Jtyp count alike here. Anything but integrated intensities with Jtyp 0
  // or 2 leaves with the pattern's first wavelength.
  if (std::abs(pn.Irf) != 4 || (jtyp != 0 && jtyp != 2)) return pat.Lambda1;
  // The intensity reader has read the phase's file by now: its header gives
  // the wavelength of the data (the pattern's own wavelengths are those of
  // no instrument line).
  if (tables::Job_Controls.Cry == 4 || pat.Uni == 10) return tables::Job_Controls.Lambda;
  return tables::Integrated_Intensity_Tables(p, n).Lambda;
}

// Assigning an empty record drops both lists. Without this call a repeated set-up would find its
// species already noted and stay silent.
void Reset_Anomalous_Notes(int n) { noted[static_cast<std::size_t>(std::clamp(n, 0, tables::Max_Patterns))] = {}; }

void Note_Anomalous_Column(int p, int n, float lambda, int column) {
  // The column is used as a table row on the next line, so the range test has to come first.
  if (column < 1 || column > 5) return;
  const auto& target = *chem_tables::Xray_Target_Table.row(column);
  // Within 0.01 angstrom the column is taken to be that of the anode: 1.5418 against 1.54056
  // differs by about 0.001 and gives no note. The negated comparison also leaves when the
  // wavelength is not a number.
  if (!(std::fabs(lambda - target.Kalpha1) > 0.01f)) return;
  auto& notes = noted[static_cast<std::size_t>(std::clamp(n, 0, tables::Max_Patterns))];
  // The species of the phase's atoms that take f', f'' from the table: those
  // of the control file's entries (species 1 to |Nsc|) carry their own.
  const int given = std::abs(tables::Pattern_Tables(n).Nsc);
  std::vector<std::string> taken;
  const int n0 = First_Atom_Offset(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat && n0 + i <= tables::Max_Atoms; ++i) {
    // The sign of the species index is dropped, since only its place in the scattering table
    // matters here.
    const int j = std::abs(tables::Scattering_Tables.Atom_Species(n0 + i, n));
    if (j == 0 || j <= given) continue;
    std::string name(runtime::Trim_Right(tables::Scattering_Tables(j, n).Name.view()));
    if (name.empty()) continue;  // an object without a chemical species
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::pair<float, std::string> key{lambda, name};
    // The key is stored as soon as it is new, so a second atom of the same species in this phase,
    // or in a later phase of the pattern, is skipped. The wavelengths are compared exactly, which
    // works as long as callers pass the same stored value.
    if (std::find(notes.species.begin(), notes.species.end(), key) != notes.species.end()) continue;
    notes.species.push_back(key);
    taken.push_back(name);
  }
  // With no new species there is neither a note nor a hint, so a wavelength is marked as hinted
  // only when a note goes with it.
  if (taken.empty()) return;
  std::string anode(target.Symb);  // "CU" -> "Cu"
  for (std::size_t i = 1; i < anode.size(); ++i) anode[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(anode[i])));
  auto text = [](float x) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(runtime::Format_Text("(f8.5)", {x})))); };
  const std::string l = text(lambda);
  std::string species;
  for (const auto& s : taken) species += (species.empty() ? "" : ", ") + s;
  std::vector<std::string> lines{runtime::Format_Text("(a,i0,a)", {" => Pattern ", n, ": lambda = "}) + l +
                                 " A is no anode line: f', f'' of " + species + " are those of " + anode +
                                 " K-alpha1 (" + text(target.Kalpha1) + " A)"};
  if (std::find(notes.hinted.begin(), notes.hinted.end(), lambda) == notes.hinted.end()) {
    notes.hinted.push_back(lambda);
    lines.push_back("    For f', f'' at " + l +
                    " A give them on the scattering-factor lines of the control file (Nsc: one line per element: "
                    "symbol f' f'' 2)");
  }
  for (const auto& line : lines) {
    Put(Out_Unit, "(a)", {line});
    run_services::Write_Message(line);
  }
}

Calculation_Range& Pattern_Calculation_Range(int n) {
  return ranges[static_cast<std::size_t>(std::clamp(n, 0, tables::Max_Patterns))];
}

void Set_Phase_Scattering(int p, int n) {
  Trace_Entry("Set_Phase_Scattering", p, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& ph = tables::Phase_Tables(p);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  // Working range: excluded regions at the ends of the data cut it.
  float lo = pat.Thmin, hi = pat.Thmax;
  const int nex = std::clamp(pat.Nex, 0, tables::Max_Excluded_Regions);
  if (nex > 0) {
    const auto e1 = static_cast<std::size_t>(1), el = static_cast<std::size_t>(nex);
    // Only the first and last regions are tried, which relies on the regions being in ascending
    // order. With Thmin 5 and a first region from 0 to 12 the range starts at 12; a region wholly
    // inside the data changes nothing.
    if (pat.LowT[e1] <= lo && lo < pat.HighT[e1]) lo = pat.HighT[e1];
    if (pat.LowT[el] < hi && hi <= pat.HighT[el]) hi = pat.LowT[el];
  }
  auto& r = Pattern_Calculation_Range(n);
  // A fresh entry runs from 0 to 0 and is filled here by the first phase; later phases find it
  // set. With Thmax 150, a width under 1.5 counts as not set.
  if (r.High - r.Low < 0.01f * pat.Thmax) {
    r.Low = lo;
    r.High = hi;
  }
  // A range that was kept is still cut to the data: each end that is not positive or lies outside
  // lo to hi is moved to that limit.
  if (r.Low <= 0.0f || r.Low < lo) r.Low = lo;
  if (r.High <= 0.0f || r.High > hi) r.High = hi;

  const int jtyp = std::abs(pn.Jtyp);
  const float lambda = Anomalous_Wavelength(p, n);
  const int slot = std::min(Anomalous_Slot(lambda), 5);
  const int j = std::abs(ph.Jbt);
  // Phases with |Jbt| 3, and those with |Jbt| 2 and no atoms, get no coefficients and hence no
  // anomalous note; the two calls at the end still run for them.
  if (!(j == 3 || (j == 2 && ph.Nat == 0))) {
    structure_factors::Get_Scattering_Coeffs(n, p, ph.Nat, std::abs(pat.Nsc), slot, jtyp);
    // The species that take the column at a wavelength of no anode line: a
    // phase of integrated intensities by its data's wavelength, a phase of
    // an X-ray powder pattern by the pattern's (electrons take no f', f'').
    if (std::abs(pn.Irf) == 4 && (jtyp == 0 || jtyp == 2) && pat.Uni != 10) {
      Note_Anomalous_Column(p, n, lambda, slot);
    } else if (!pat.Int_Pattern && pat.Uni == 0 && (pat.Job == 0 || pat.Job == 2)) {
      // The pattern's stored class is passed here rather than the slot worked out above, so the
      // note speaks of the column held by the pattern.
      Note_Anomalous_Column(p, n, pat.Lambda1, pat.Anomalous_Class);
    }
  }
  Check_Orbital_Radial_Tables(p, n);
  List_Initial_Form_Factors(p, n);
}

void Check_Orbital_Radial_Tables(int p, int n) {
  // Only neutrons see the magnetic form factor.
  if (const int job = std::abs(tables::Pattern_Tables(n).Job); job != 1 && job != 3) return;
  const int n0 = First_Atom_Offset(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    const std::string_view t = a.Typ.view();
    // l is the highest order the model needs, as <j0> to <j2l>: DIPO needs two tables, QUAD three
    // and HXAP four. Every other type gives 0 and is passed over.
    const int l = t == "DIPO" ? 1 : t == "QUAD" ? 2 : t == "HXAP" ? 3 : 0;
    // Spc picks the orbital record on the next line, so it is held to the table's bounds before
    // that access.
    if (l == 0 || a.Spc < 1 || a.Spc > tables::Max_Atoms) continue;
    const int sel = tables::Orbital_Model_Records(a.Spc).Radial_Ints[1];
    if (sel < 0 || sel > l) continue;  // Slater-type or hydrogen-like: no table
    // <j0>, <j2> .. <j2l>: seven coefficients each from the first place of
    // the atom's magnetic form-factor slot, none of them all zero.
    const int slot = -tables::Scattering_Tables.Atom_Mag_Species(k, n);
    bool present = slot >= 1 && slot <= tables::Max_Scattering_Entries;
    // Order k occupies coefficients 7k+1 to 7k+7, so <j4> (order 2) is read from 15 to 21. The
    // loop ends at the first order whose seven values are all zero.
    for (int order = 0; present && order <= l; ++order) {
      const auto& c = tables::Scattering_Tables(slot, n).Coeff;
      bool any = false;
      for (int m = 1; m <= 7; ++m) any = any || c[static_cast<std::size_t>(7 * order + m)] != 0.0f;
      present = any;
    }
    if (present) continue;
    std::string wanted;
    for (int order = 0; order <= l; ++order) wanted += (order ? ", <j" : "<j") + std::to_string(2 * order) + ">";
    const std::string line = runtime::Format_Text("(a,a,a,a,a,i0,a)", {" => Atom ", a.Label.trimmed(), " (", t,
                                                                      "): its radial selector ", sel, " takes the tabulated "}) +
                             wanted + runtime::Format_Text("(a,i0,a)", {" of its magnetic form factor, and pattern ", n,
                                                                        " holds no such table for it"});
    const std::string hint =
        runtime::Format_Text("(a,i0,a)", {"    Give the atom a Slater-type (below 0) or hydrogen-like (above ", l,
                                          ") radial selector, the second number of its exponent line"});
    Put(Out_Unit, "(a)", {line});
    Put(Out_Unit, "(a)", {hint});
    run_services::Write_Message(line);
    run_services::Write_Stop_Reason(hint);
    Stop_Run(line);
  }
}

void List_Initial_Form_Factors(int p, int n) {
  const float f = Phase_Setup[static_cast<std::size_t>(p)].First_Site_Factor;
  // The occupancy sums get a positive factor in every case: a first-site factor of zero or below
  // is replaced by 1.
  magnetic_factors::Occupancy_Factor[static_cast<std::size_t>(p)] = f > 0.0f ? f : 1.0f;
  const int n0 = First_Atom_Offset(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    const std::string_view t = a.Typ.view();
    const bool mpol = t == "MPOL";
    if (!(mpol || t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP")) continue;
    Put(Out_Unit, "(/,4a)", {" => Initial magnetic form-factor for atom: ", a.Label.trimmed(), "  ", a.Typ.trimmed()});
    Put(Out_Unit, "(a,/)", {"    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): "});
    std::vector<runtime::Out_Item> values;
    for (int j = 1; j <= 100; ++j) {
      // s is computed from j each time, so rounding does not build up over the hundred steps. The
      // routines take its square: j = 25 gives s = 0.25 and s2 = 0.0625.
      const float s = 0.01f * static_cast<float>(j), s2 = s * s;
      float F1 = 0.0f, F2 = 0.0f;
      // MPOL takes its radial part straight from the magnetic slot, while the orbital models also
      // need a direction, here the local x axis. Only F1 is listed; F2 is just a required output.
      if (mpol)
        magnetic_factors::Calc_Multipole_Radial_FF(n, -tables::Scattering_Tables.Atom_Mag_Species(k, n), k, s2, F1, F2);
      else
        magnetic_factors::Calc_Orbital_Form_Factor_Deriv(n, k, s2, {1.0f, 0.0f, 0.0f}, F1, F2);
      values.emplace_back(F1);
    }
    Put(Out_Unit, "(10f12.5)", values);
  }
}

const char* Energy_Dispersive_Line() { return " => Energy Dispersive X-ray data"; }

void List_Low_Angle_Scale(int n) {
  Trace_Entry("List_Low_Angle_Scale", n);
  const auto& pat = tables::Pattern_Tables(n);
  const float t0 = pat.Sent0;
  // Written as a negated comparison, the t0 test turns away zero, negative and not-a-number values
  // alike.
  if (pat.Int_Pattern || !(t0 > 0.0f) || !(pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1) || pat.Xray_Pattern != 1) return;
  Put(Out_Unit, "(a,f8.2)", {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", t0});
}

void List_Electron_Scattering(int n) {
  Trace_Entry("List_Electron_Scattering", n);
  const auto& pat = tables::Pattern_Tables(n);
  if (pat.Nsc <= 0 || std::abs(pat.Job) != 4) return;
  Put(Out_Unit, "(a)", {" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2"});
  Put(Out_Unit, "(a)", {"    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  "});
  for (int k = 1; k <= std::min(pat.Nsc, tables::Max_Scattering_Entries); ++k) {
    // This changes the shared scattering table and not just the listing: whatever reads these
    // entries afterwards finds f' and f'' at zero.
    auto& e = tables::Scattering_Tables(k, n);
    e.Real1 = 0.0f;
    e.Real2 = 0.0f;
  }
}

void List_Interpolation_Tables(int n) {
  Trace_Entry("List_Interpolation_Tables", n);
  const auto& pat = tables::Pattern_Tables(n);
  // Tables belong to a zero or negative Nsc. At 0 the heading is written with no table below it;
  // at -3 entries 1 to 3 are listed.
  if (pat.Nsc > 0) return;
  Put(Out_Unit, "(/,a,/)", {"     *(Tables for Linear Interpolation)*"});
  for (int k = 1; k <= std::min(std::abs(pat.Nsc), tables::Max_Scattering_Entries); ++k) {
    const auto& e = tables::Scattering_Tables(k, n);
    Put(Out_Unit, "(\" => For \",a,\" Dfp=\",f10.6,\" Dfpp=\",f10.6,/,\" =>  R*=1000/d       F(R*)   \",/)",
        {e.Name, e.Real1, e.Real2});
    // The points are stored from index 1, and the count is held to the array limit in case the
    // entry claims more.
    for (int i = 1; i <= std::min(e.N_Points, tables::Max_Scattering_Points); ++i)
      Put(Out_Unit, "(2(4x,f10.5))", {e.Table_X[static_cast<std::size_t>(i)], e.Table_Y[static_cast<std::size_t>(i)]});
    Put(Out_Unit, "(a)", {" "});
  }
}

}  // namespace qv::setup
