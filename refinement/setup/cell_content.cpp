// The content of the unit cell of a phase.
#include "refinement/setup/cell_content.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/pcr_rules/digit_codes.h"
#include "library/spacegroups/orbits.h"
#include "library/structure/chem_tables.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using tables::Atom_Entry;

// Works out what the unit cell of a phase contains and writes it to the listings.
// Write_Atom_Masses counts each atom's multiplicity, scales the occupations so that the first site
// is full and sums the cell mass; List_Site_Occupancy calls it and turns the results into ATZ,
// chemical content and density. The two share Normalised_Occupation, numbered from 1 within the
// phase and overwritten for each phase, and Atom_Multiplicity, numbered over the atoms of all
// phases. Parameter slots count from 1: 1 to 3 are the coordinates and 5 the occupation.
float v(const Atom_Entry& a, int s) { return a.Value[static_cast<std::size_t>(s)]; }
symmetry::Point position(const Atom_Entry& a) { return {v(a, 1), v(a, 2), v(a, 3)}; }

// Compares the sum of the three differences, so 0.0005 in each coordinate (0.0015 together)
// already means another site. Lattice translations are not taken out: x = 0 and x = 1 count as
// different.
bool same_site(const Atom_Entry& a, const Atom_Entry& b) {
  return std::fabs(v(a, 1) - v(b, 1)) + std::fabs(v(a, 2) - v(b, 2)) + std::fabs(v(a, 3) - v(b, 3)) < 0.001f;
}

// The volume of phase p: its cell record, else the cell of the first
// pattern it contributes to.
float phase_volume(int p) {
  const float v0 = tables::Phase_Cell[static_cast<std::size_t>(p)].Volume;
  if (v0 > 0.0f) return v0;
  for (int n = 1; n <= std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns); ++n) {
    // A pattern to which the phase does not contribute is passed over, and the first contributing
    // one decides the result.
    if (tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    const auto& c = tables::Phase_Line_Tables(p, n).Pattern_Cell;
    const double d = M_PI / 180.0;
    const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
    // The squared volume of a cell with unit edges: angles of 90, 90 and 120 degrees give 1 - 0.25
    // = 0.75, so the volume is a x b x c x 0.866. Angles that cannot form a cell make it zero or
    // negative; the function then returns 0, which the caller takes as volume unknown.
    const double s = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    return s > 0.0 ? static_cast<float>(c[0] * c[1] * c[2] * std::sqrt(s)) : 0.0f;
  }
  return 0.0f;
}

}  // namespace

// Takes two characters from the type, starting at the second one when N_t is 1, or from the label
// when N_t is 4. A second character that is not a letter becomes a blank: "fe3" gives "FE", "O1"
// gives "O ".
std::string Atom_Mass_Symbol(int k) {
  const auto& a = tables::Atom_Tables(k);
  std::string_view src = a.Typ.view();
  std::size_t from = 0;
  if (a.N_t == 1) from = 1;
  if (a.N_t == 4) src = a.Label.view();
  // The start is held to the length of the text because substr throws beyond it. The resize below
  // then makes sure s[1] exists.
  std::string s = std::string(src.substr(std::min(from, src.size()))).substr(0, 2);
  s.resize(2, ' ');
  for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (s[1] < 'A' || s[1] > 'Z') s[1] = ' ';
  return s;
}

void Write_Atom_Masses(int p, float& cell_mass, float& atz, bool listing) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& g = ph.Space_Group;
  const int nat = std::max(ph.Nat, 0), n0 = First_Atom_Offset(p);
  const float big_m = static_cast<float>(g.Multiplicity);
  cell_mass = 0.0f;
  atz = 0.0f;
  // The table only grows, so after a larger phase it still holds old values beyond nat; loops must
  // stop at nat.
  if (Normalised_Occupation.size() < static_cast<std::size_t>(nat + 1))
    Normalised_Occupation.resize(static_cast<std::size_t>(nat + 1), 0.0f);
  auto& state = Phase_Setup[static_cast<std::size_t>(p)];
  if (nat == 0) {
    state.First_Site_Factor = 1.0f;
    return;
  }
  const auto& a1 = tables::Atom_Tables(n0 + 1);
  float f0 = v(a1, 5);
  if (nat >= 2 && same_site(a1, tables::Atom_Tables(n0 + 2))) f0 += v(tables::Atom_Tables(n0 + 2), 5);
  const int m1 = symmetry::Count_Position_Multiplicity(position(a1), g);
  // With G = 8, a first site of multiplicity 4 and occupation 0.25 gives f = 8 x 0.25 / 4 = 0.5. A
  // multiplicity of 0 gives f = 0 and so reaches the warning too.
  float f = m1 > 0 ? big_m * f0 / static_cast<float>(m1) : 0.0f;
  if (!(f != 0.0f) || !std::isfinite(f)) {
    // Dividing by it would make every occupation, ATZ and the density NaN.
    const std::string w = runtime::Format_Text(
        "(a,i2,a)", {" => WARNING: the first site of phase ", p,
                     " has occupation 0: occupations not normalised, ATZ from the occupations as given"});
    run_services::Write_Message(w);
    if (listing) Put(Out_Unit, "(a)", {w});
    f = 1.0f;
  }
  state.First_Site_Factor = f;
  for (int i = 1; i <= nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    const int m = symmetry::Count_Position_Multiplicity(position(a), g);
    tables::Atom_Multiplicity[static_cast<std::size_t>(k)] = m;
    // Continuing with G = 8 and f = 0.5, an atom of multiplicity 8 and occupation 0.5 gets 0.5 /
    // 0.5 = 1, a full site.
    float r = m > 0 ? v(a, 5) * big_m / static_cast<float>(m) : 0.0f;
    r /= f;
    Normalised_Occupation[static_cast<std::size_t>(i)] = r;
    const std::string sym = Atom_Mass_Symbol(k);
    // For N_t 4 the element's weight is multiplied by slot 20, unless the type is MULT.
    const float e = a.N_t == 4 ? (a.Typ.view() == "MULT" ? 1.0f : v(a, 20)) : 1.0f;
    const float mass = e * chem_tables::Find_Atomic_Weight(sym);
    cell_mass += static_cast<float>(m) * r * mass;
    if (listing)
      Put(Out_Unit, "(5a,f10.4)", {"      -> Atom: ", a.Typ, ",  Chemical element: ", sym, "  Atomic Mass: ", mass});
  }
  // The cell mass was summed with occupations already divided by f. With f = 0.5 a mass of 200
  // gives an ATZ of 50.
  atz = f * f * cell_mass;
}

void List_Site_Occupancy(int p) {
  Trace_Entry("List_Site_Occupancy", p);
  auto& ph = tables::Phase_Tables(p);
  const int j = std::abs(ph.Jbt);
  const int nat = ph.Nat;
  if (!(ph.Jbt == 0 || j == 1 || j == 4 || j == 6 || j == 10) || nat <= 0) {
    math::Reset_Math_Tolerance();
    return;
  }
  const int n0 = First_Atom_Offset(p);
  auto& no = Normalised_Occupation;
  if (no.size() < static_cast<std::size_t>(nat + 1)) no.resize(static_cast<std::size_t>(nat + 1), 0.0f);
  auto& state = Phase_Setup[static_cast<std::size_t>(p)];
  // Uses the occupations as they stand on entry. This and the average below must come before the
  // call of Write_Atom_Masses, which overwrites them with normalised ones.
  float f = no[1];
  if (nat >= 2 && same_site(tables::Atom_Tables(n0 + 1), tables::Atom_Tables(n0 + 2))) f += no[2];
  state.First_Site_Factor = f;
  float avg = 0.0f;
  for (int i = 1; i <= nat; ++i) avg += no[static_cast<std::size_t>(i)];
  avg /= static_cast<float>(nat);
  Put(Out_Unit, "(/,a,/,a,/,a)",
      {" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ",
       "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION",
       "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)"});
  // An average that rounding leaves just under 1 falls between the two tests and prints neither
  // line.
  if (avg < 0.99999988f)
    Put(Out_Unit, "(a)", {"    The phase contains sites partially occupied"});
  else if (avg >= 1.0f)
    Put(Out_Unit, "(a,f8.4)", {"    The given occupation factors have been obtained mutiplying m/M by ", f});

  // Layered structures: the coordinate along the axis given in angstroms.
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  const int axis = ph.Layer_Axis;
  // The flag makes the division happen once: a second call would otherwise divide again. It has to
  // precede Write_Atom_Masses, whose multiplicities are counted from fractional positions. For a
  // length of 12, a coordinate of 3 becomes 0.25. With no usable length the flag stays unset and a
  // later call can still convert.
  if (axis >= 1 && axis <= 3 && !ph.Layer_Coordinates_Fractional) {
    const float len = cell.Lengths[static_cast<std::size_t>(axis - 1)];
    if (len > 0.0f) {
      for (int i = 1; i <= nat; ++i) {
        auto& a = tables::Atom_Tables(n0 + i);
        if (j == 4) {
          // For rigid bodies only atoms whose label passes the flag test are converted, in slots
          // 12 to 14 instead of 1 to 3.
          if (pcr_rules::Is_Flag_One(a.Label.view())) a.Value[static_cast<std::size_t>(11 + axis)] /= len;
        } else {
          a.Value[static_cast<std::size_t>(axis)] /= len;
        }
      }
      ph.Layer_Coordinates_Fractional = true;
      ph.Layer_Cell_Length = len;
    }
  }

  float mass = 0.0f, atz = 0.0f;
  Write_Atom_Masses(p, mass, atz, true);
  // A given ATZ is kept only if it is at least 2 and the run is not sequential; otherwise the
  // computed value replaces it in the phase table.
  if (ph.ATZ >= 2.0f && tables::Sequential_Mode == 0) {
    Put(Out_Unit, "(2(a,f14.2))", {" => The given value of ATZ is", ph.ATZ, " the program has calculated: ", atz});
    Put(Out_Unit, "(a)", {"    The value of ATZ given in the input PCR file will be used for quantitative analysis"});
  } else {
    ph.ATZ = atz;
    Put(Out_Unit, "(a,f10.2)", {" => The suggested value of ATZ is", atz});
    Put(Out_Unit, "(a)", {"    This value will be used for quantitative analysis and ouput to the PCR/NEW file"});
  }
  Put(Out_Unit, "(a)", {" => The chemical content of the unit cell is: "});
  std::vector<runtime::Out_Item> items;
  for (int i = 1; i <= nat; ++i) {
    const int k = n0 + i;
    // Multiplicity times normalised occupation is the number of atoms in the cell: 4 x 0.5 gives
    // 2. Both factors are those just stored by Write_Atom_Masses.
    items.insert(items.end(), {static_cast<float>(tables::Atom_Multiplicity[static_cast<std::size_t>(k)]) * no[static_cast<std::size_t>(i)],
                               " ", tables::Atom_Tables(k).Typ, i < nat ? " + " : "   "});
  }
  Put(Out_Unit, "(20(5x,10(f8.4,a,a,a),/))", items);
  Put(Out_Unit, "(a)", {" => The normalized site occupation numbers in % are: "});
  items.clear();
  for (int i = 1; i <= nat; ++i)
    items.insert(items.end(), {100.0f * no[static_cast<std::size_t>(i)], " ", tables::Atom_Tables(n0 + i).Label,
                               i < nat ? " : " : "   "});
  Put(Out_Unit, "(20(10(5x,f8.4,a,a,a),/))", items);
  const float vol = phase_volume(p);
  // A mass of 100 in a volume of 50 gives 3.321 g/cm3. An unknown volume gives a printed density
  // of 0 instead of a division by zero.
  const float rho = vol > 0.0f ? 1.66058f * mass / vol : 0.0f;
  Put(Out_Unit, "(a,f8.3,a)", {" => The density (volumic mass) of the compound is: ", rho, " g/cm3"});
  Put(Sum_Unit, "(a,i2,a,f8.3,a)", {" => The density (volumic mass) of phase", p, " is: ", rho, " g/cm3"});
  math::Reset_Math_Tolerance();
}

}  // namespace qv::setup
