/*
 * Moves the moment slots of a phase's atoms, lists them in the form that suits the phase, and
 * fills the moment table where that form gives components. Update_Magnetic_Parameters takes the
 * cell and the domain populations first, prints the headers, and then treats one atom after
 * another: linked position, moves with fix-ups, helical constraint where it applies, listing.
 * Phases described by modes hand the atom loop over to Mode_Moments. The count of atoms treated
 * indexes the moment table and is stored before Write_Magnetic_Sums runs.
 */
#include "refinement/results/magnetic_results/magnetic_parameters.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/magnetic_results/domain_populations.h"
#include "refinement/results/magnetic_results/magnetic_sums.h"
#include "refinement/results/magnetic_results/mode_forms.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::magnetic_results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;
constexpr int Rpa = results::Archive_Unit;

enum class Form { User, Spherical, Helix, Basis, Modes, Cell_Axes };

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { results::Write_Items(unit, fmt, items); }

int npatt() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }

// Truncation toward zero of a single-precision product, as the summary's
// integer sigmas are formed.
int truncated(float sigma, float scale) {
  // A sigma of 0.0347 with scale 1000 is shown as 34. A value that is not finite gives 0, and the
  // clamp keeps the conversion inside the range of int.
  const float v = sigma * scale;
  return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2.0e9f, 2.0e9f)) : 0;
}
// Rounds to nearest where truncated cuts: 0.0347 with scale 1000 gives 35. The basis-vector
// listing uses this one.
int rounded(float sigma, float scale) {
  const float v = sigma * scale;
  return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -2.0e9f, 2.0e9f))) : 0;
}

// The order of the tests decides: Jbt 5 or -5 wins over spherical, and spherical over basis
// vectors and modes. The result fixes the headers and the last slot moved, but the atom loop picks
// the listing by its own tests of Jbt, Hel and Isy, so a new form has to be added in both places.
Form choose_form(int p, int spherical) {
  const auto& ph = tables::Phase_Tables(p);
  if (std::abs(ph.Jbt) == 5) return Form::User;
  if (spherical == 1) return ph.Hel == 2 ? Form::Helix : Form::Spherical;
  if (ph.Isy == -2) return Form::Basis;
  if (ph.Jbt == -6 && Magnetic_Mode_Switch(p)) return Form::Modes;
  return Form::Cell_Axes;
}

void write_headers(int p, Form form, bool main, bool sum) {
  const auto& ph = tables::Phase_Tables(p);
  switch (form) {
    case Form::User:
      if (main)
        write(Out, "(/,A,/,A,/,A,/,A,/,A)",
              {" =>   User-defined Magnetic Parameters :",
               " Atom          P6       dP6       sp6        P7       dP7       sp7        P8       dP8       sp8",
               "               P9       dP9       sp9       P10      dP10      sP10       P11      dP11      sP11",
               "              P12      dP12      sP12       P13      dP13      sP13       P14      dP14      sP14",
               "              P15      dP15      sP15"});
      if (sum)
        write(Sum, "(/,A,/,/,A,/,A,/,A,/,A)",
              {" ==>  User-defined Magnetic Parameters", " Name       P6       P7        P8        P9       P10       P11",
               "           sP6      sP7       sP8       sP9      sP10      sP11",
               "           P12      P13       P14       P15                    ",
               "          sP12     sP13      sP14      sP15     "});
      break;
    case Form::Spherical:
      if (main)
        write(Out, "(/,/,A,/,/,A)",
              {" => Magnetic moment parameters, shifts, and standard deviations",
               " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas "});
      if (sum)
        write(Sum, "(/,A,/,/,A,/,A,/)",
              {" ==> MAGNETIC MOMENT PARAMETERS:", "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
               "          Mx      sMx      My      sMy      Mz      sMz"});
      break;
    case Form::Helix:
      if (main)
        write(Out, "(/,/,A,/,A,/,A)",
              {" => Magnetic moment parameters, shifts, and standard deviations",
               "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
               "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas"});
      if (sum)
        write(Sum, "(/,/,A,/,A,/,A)",
              {" => Magnetic moment parameters and standard deviations",
               "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
               "             sMr       sMi      sChi      sPhi    sTheta     sPhas"});
      break;
    case Form::Basis: {
      if (main)
        write(Out, "(/,A,/,A,/,A,/,A,/,A)",
              {" =>   Coefficients of basis vectors, shifts, and standard deviations:",
               " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
               "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
               "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
               "          MPhas     dMPhas   sMPhas"});
      if (sum) {
        write(Sum, "(/,/,A,/,/,A)",
              {" ==>  COEFFICIENTS OF BASIS VECTORS: ",
               "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients"});
        const auto& sym = tables::Phase_Symmetry_Tables(p);
        std::vector<Out_Item> items;
        // Each coefficient adds five items, which one group (A,I1,A,I1,A) of the format below
        // takes; I1 and the nine groups leave room for nine coefficients.
        for (int k = 1; k <= std::clamp(sym.N_Bas, 0, tables::Max_Basis_Functions); ++k) {
          items.emplace_back("  C");
          items.emplace_back(k);
          items.emplace_back(":");
          items.emplace_back(sym.Bas_Indicator[static_cast<std::size_t>(k)]);
          items.emplace_back("  ");
        }
        if (!items.empty()) write(Sum, "(6X,9(A,I1,A,I1,A))", items);
        write(Sum, "(A)", {" "});
      }
      break;
    }
    case Form::Modes:
      if (main)
        write(Out, "(/,/,A,/,/,A)",
              {" => Magnetic Moment Components and Standard Deviations",
               " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM"});
      if (sum)
        write(Sum, "(/,A,/,/,A,/)",
              {" => Magnetic Moment Components and Standard Deviations",
               " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM"});
      break;
    case Form::Cell_Axes:
      if (main)
        write(Out, "(/,/,A,/,/,A)",
              {" => Magnetic moment parameters, shifts, and standard deviations",
               " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas"});
      if (sum)
        write(Sum, "(/,A,/,/,A,/)",
              {" ==> MAGNETIC MOMENT PARAMETERS:",
               "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas"});
      break;
  }
  (void)ph;
}

// The imaginary-part switch of an atom from its Vek.
bool imaginary_handled(int p, int vek) {
  if (vek == 0) return true;
  const auto& ph = tables::Phase_Tables(p);
  int v = vek;
  // A negative Vek counts into the second half of the vectors when Nvk_Opposites is Y, so with Nvk
  // 4 a Vek of -1 means vector 3; otherwise -1 means vector 2.
  if (vek < 0) v = ph.Nvk_Opposites.view() == "Y" ? ph.Nvk / 2 - vek : 1 - vek;
  // A vector number outside the table counts as handled; only an equivalence mark of 1 turns the
  // imaginary part off.
  if (v < 1 || v > tables::Max_Vectors_Per_Phase) return true;
  return tables::Vector_Equivalence[static_cast<std::size_t>(p)][static_cast<std::size_t>(v)] != 1;
}

// The cell angles of the phase in its first pattern in use to which it
// contributes, as cosines into the moment cell.
void take_angles(int p, Moment_Cell& cell) {
  // The first pattern that qualifies ends the search. If none does, the cosines in cell stay as
  // they were.
  for (int n = 1; n <= npatt(); ++n) {
    if (!tables::Pattern_Tables(n).Pattern_Used || tables::Phase_Pattern_Tables(p, n).Contribution == 0) continue;
    const auto& c = tables::Phase_Line_Tables(p, n).Pattern_Cell;
    cell.cos_alpha = math::Cos_Degrees(c[3]);
    cell.cos_beta = math::Cos_Degrees(c[4]);
    cell.cos_gamma = math::Cos_Degrees(c[5]);
    return;
  }
}

// The argument first is 6 for the real part and 9 for the imaginary one. These numbers and
// multipliers are what Modulus_Of_Components and Spherical_Components get for their sigmas, in
// place of the sigmas already found for the slots.
Slot_Triple triple(const tables::Atom_Entry& a, int first) {
  Slot_Triple s;
  for (int i = 0; i < 3; ++i) {
    s.k[static_cast<std::size_t>(i)] = a.Number[static_cast<std::size_t>(first + i)];
    s.m[static_cast<std::size_t>(i)] = a.Code[static_cast<std::size_t>(first + i)];
  }
  return s;
}

// The perpendicularity of the real and imaginary parts of a helical moment.
void helical_constraint(int p, tables::Atom_Entry& a, const Moment_Cell& cell) {
  auto& v = a.Value;
  if (tables::Phase_Tables(p).Jbt == -1) {
    // A real azimuth without a parameter number leaves the imaginary part as it is.
    if (a.Number[7] == 0) return;
    // Two directions whose polar angles, between 0 and 180, differ by more than 90 cannot be
    // perpendicular at any azimuth, since the cosine needed would exceed 1. The imaginary part
    // then takes the azimuth of the real one and a polar angle 90 higher.
    if (std::fabs(v[8] - v[11]) > 90.0f) {
      v[10] = v[7];
      v[11] = v[8] + 90.0f;
    } else {
      // Perpendicular directions need an azimuth difference whose cosine is minus the product of
      // the two cotangents. With both polar angles at 60 degrees this is -1/3, so the imaginary
      // azimuth is set 109.47 degrees beyond the real one.
      const float cot_r = math::Cos_Degrees(v[8]) / math::Sin_Degrees(v[8]);
      const float cot_i = math::Cos_Degrees(v[11]) / math::Sin_Degrees(v[11]);
      v[10] = v[7] + math::Acos_Degrees(-cot_r * cot_i);
    }
    return;
  }
  if (a.Number[8] == 0) return;
  // The scalar product of the two parts on the cell axes is set to 0 and solved for the third
  // imaginary component; den is what multiplies that component. With right angles, real (1, 2, 4)
  // and imaginary (2, 1, z) give z = -(2 + 2) / 4 = -1.
  const float den = v[8] + v[6] * cell.cos_beta + v[7] * cell.cos_alpha;
  // The negated comparison also catches a den that is not a number, which would otherwise reach
  // the division.
  if (!(std::fabs(den) > 1.0e-6f)) {
    run_services::Write_Message(" => Helical constraint not applied to atom " + std::string(a.Label.trimmed()) +
                                ": Rz + Rx cos(beta) + Ry cos(alpha) is 0, Iz kept");
    return;
  }
  v[11] = -(v[6] * v[9] + v[7] * v[10] + (v[6] * v[10] + v[7] * v[9]) * cell.cos_gamma +
            v[8] * (v[9] * cell.cos_beta + v[10] * cell.cos_alpha)) /
          den;
}

struct Atom_Work {
  // Indexed by slot number up to 15. A slot without a parameter number is not moved and keeps 0 in
  // both arrays, which is what the listings show for it.
  std::array<float, 16> d{}, s{};  // shift and sigma by slot
};

void list_user(const tables::Atom_Entry& a, const Atom_Work& w, bool main, bool sum) {
  const auto& v = a.Value;
  if (main) {
    std::vector<Out_Item> items{a.Label};
    for (std::size_t j = 6; j <= 15; ++j) {
      items.emplace_back(v[j]);
      items.emplace_back(w.d[j]);
      items.emplace_back(w.s[j]);
    }
    write(Out, "(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", items);
  }
  if (sum) {
    std::vector<Out_Item> items{a.Label};
    // The order is that of the four header lines: six values, their sigmas, four values, their
    // sigmas.
    for (std::size_t j = 6; j <= 11; ++j) items.emplace_back(v[j]);
    for (std::size_t j = 6; j <= 11; ++j) items.emplace_back(w.s[j]);
    for (std::size_t j = 12; j <= 15; ++j) items.emplace_back(v[j]);
    for (std::size_t j = 12; j <= 15; ++j) items.emplace_back(w.s[j]);
    write(Sum, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4),/,9X,4(1X,F9.4),/,9X,4(1X,F9.4))", items);
  }
}

void list_helix(const tables::Atom_Entry& a, const Atom_Work& w, bool main, bool sum) {
  const auto& v = a.Value;
  // Slot 11 is not part of this form; the last column, Phas, comes from slot 12.
  static constexpr std::size_t slots[6] = {6, 7, 8, 9, 10, 12};
  if (main) {
    std::vector<Out_Item> items{a.Label};
    for (std::size_t j : slots) {
      items.emplace_back(v[j]);
      items.emplace_back(w.d[j]);
      items.emplace_back(w.s[j]);
    }
    write(Out, "(1X,A,9F10.6,/,9X,9F10.6)", items);
  }
  if (sum) {
    std::vector<Out_Item> items{a.Label};
    for (std::size_t j : slots) items.emplace_back(v[j]);
    for (std::size_t j : slots) items.emplace_back(w.s[j]);
    write(Sum, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", items);
  }
}

void list_basis(const tables::Atom_Entry& a, const Atom_Work& w, bool main, bool sum) {
  const auto& v = a.Value;
  // Slot 12 holds the phase, so coefficients 7 to 9 are in slots 13 to 15 and the phase is
  // appended at the end.
  static constexpr std::size_t slots[9] = {6, 7, 8, 9, 10, 11, 13, 14, 15};
  if (main) {
    std::vector<Out_Item> items{a.Label};
    for (std::size_t j : slots) {
      items.emplace_back(v[j]);
      items.emplace_back(w.d[j]);
      items.emplace_back(w.s[j]);
    }
    items.emplace_back(v[12]);
    items.emplace_back(w.d[12]);
    items.emplace_back(w.s[12]);
    write(Out, "(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", items);
  }
  if (sum) {
    std::vector<Out_Item> items{a.Label};
    for (int c = 1; c <= 9; ++c) {
      const std::size_t j = slots[c - 1];
      items.emplace_back("C");
      items.emplace_back(c);
      items.emplace_back("=");
      items.emplace_back(v[j]);
      items.emplace_back("(");
      // The sigma is shown in units of the fourth decimal: 0.0123 becomes 123.
      items.emplace_back(rounded(w.s[j], 10000.0f));
      items.emplace_back(")");
    }
    items.emplace_back("Phase/2pi=");
    items.emplace_back(v[12]);
    items.emplace_back("(");
    items.emplace_back(rounded(w.s[12], 10000.0f));
    items.emplace_back(")");
    write(Sum,
          "(3X,A,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,10X,A,F9.4,"
          "A,I4,A)",
          items);
  }
}

// The cell-axes form of atom a: modulus, lines, the moment-table entry and
// the imaginary part.
void cell_axes_atom(int p, int n, tables::Atom_Entry& a, const Atom_Work& w, const Moment_Cell& cell, bool imag,
                    bool main, bool sum) {
  const auto& v = a.Value;
  const Vec3 R{v[6], v[7], v[8]};
  Modulus mod = Modulus_Of_Components(R, triple(a, 6), cell);
  if (mod.negative) run_services::Write_Message(" Something is going wrong in magnetic moment!");
  // At scale 10000 this prints as 9999, the largest number that fits I4. The cap goes into the
  // main listing and the archive records as well.
  if (std::fabs(mod.sigma) > 0.9f) mod.sigma = 0.9999f;
  const bool archive = sum && tables::Job_Controls.Rpa > 0;
  // The integer sigmas count in the last decimal shown: thousandths for the components in F7.3,
  // ten-thousandths for modulus and phase in F7.4.
  if (sum)
    write(Sum, "(1X,A,1X,3(F7.3,\"(\",I3,\")\",1X),2X,2(F7.4,\"(\",I4,\")\",3X))",
          {a.Label, v[6], truncated(w.s[6], 1000.0f), v[7], truncated(w.s[7], 1000.0f), v[8],
           truncated(w.s[8], 1000.0f), mod.M, truncated(mod.sigma, 10000.0f), v[12], truncated(w.s[12], 10000.0f)});
  if (archive) {
    write(Rpa, "(A,A,5F10.5)", {"MOMR ", a.Label, v[6], v[7], v[8], mod.M, v[12]});
    write(Rpa, "(A,5F10.5)", {"SIGM     ", w.s[6], w.s[7], w.s[8], mod.sigma, w.s[12]});
  }
  if (main)
    write(Out, "(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)",
          {a.Label, v[6], w.d[6], w.s[6], v[7], w.d[7], w.s[7], v[8], w.d[8], w.s[8], mod.M, mod.sigma, v[12], w.d[12],
           w.s[12]});
  // The table entry is filled whatever the switches are, with the components on the cell axes and
  // the sigmas of their own moves.
  auto& e = tables::Magnetic_Moment_Table(p, n);
  e.Moment = {v[6], v[7], v[8]};
  e.Sigma = {w.s[6], w.s[7], w.s[8]};
  e.Occupancy = v[5];
  if (!imag || tables::Phase_Tables(p).Atom_Term_Level != 2) return;
  const Vec3 I{v[9], v[10], v[11]};
  float mi = Length(Cartesian_Of_Components(I, cell)), si = 0.0f;
  // A vanishing imaginary part is shown as 0 with sigma 0, and Modulus_Of_Components is not called
  // for it.
  if (mi < 1.0e-12f) {
    mi = 0.0f;
  } else {
    si = Modulus_Of_Components(I, triple(a, 9), cell).sigma;
  }
  if (sum)
    write(Sum, "(6X,3(F7.3,\"(\",I3,\")\",1X),2X,F7.4,\"(\",I4,\")\",A)",
          {v[9], truncated(w.s[9], 1000.0f), v[10], truncated(w.s[10], 1000.0f), v[11], truncated(w.s[11], 1000.0f), mi,
           truncated(si, 10000.0f), "-> Imag. components"});
  if (archive) {
    write(Rpa, "(A,A,4F10.5)", {"MOMI ", a.Label, v[9], v[10], v[11], mi});
    write(Rpa, "(A,4F10.5)", {"SIGM     ", w.s[9], w.s[10], w.s[11], si});
  }
  if (main)
    write(Out, "(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)",
          {v[9], w.d[9], w.s[9], v[10], w.d[10], w.s[10], v[11], w.d[11], w.s[11], mi, si, v[12], w.d[12], w.s[12],
           "-> Imaginary components"});
}

void spherical_atom(int p, int n, tables::Atom_Entry& a, const Atom_Work& w, const Moment_Cell& cell, bool imag,
                    bool main, bool sum) {
  const auto& v = a.Value;
  const bool archive = sum && tables::Job_Controls.Rpa > 0;
  // Slots 6 to 8 are a modulus and two angles here; the components they stand for are needed by
  // the summary and the moment table only, while the main listing shows the angles as refined.
  const Components real = Spherical_Components(v[6], v[7], v[8], triple(a, 6), cell);
  if (main)
    write(Out, "(1X,A,2X,3(3F8.3,1X),3F7.4)",
          {a.Label, v[6], w.d[6], w.s[6], v[7], w.d[7], w.s[7], v[8], w.d[8], w.s[8], v[12], w.d[12], w.s[12]});
  // Sigmas of modulus and angles are printed as decimals in F6.3, unlike the integer ones of the
  // cell-axes form; only the phase keeps the integer style.
  if (sum)
    write(Sum, "(1X,A,1X,3(F8.3,\"(\",F6.3,\")\",1X),2X,F7.4,\"(\",I4,\")\")",
          {a.Label, v[6], w.s[6], v[7], w.s[7], v[8], w.s[8], v[12], truncated(w.s[12], 10000.0f)});
  if (archive) {
    write(Rpa, "(A,A,4F10.5)", {"SPHR ", a.Label, v[6], v[7], v[8], v[12]});
    write(Rpa, "(A,4F10.5)", {"SIGM     ", w.s[6], w.s[7], w.s[8], w.s[12]});
  }
  if (sum) {
    write(Sum, "(1X,A,1X,3(F8.3,\"(\",F6.3,\")\",1X))",
          {"    ", real.C[0], real.sigma[0], real.C[1], real.sigma[1], real.C[2], real.sigma[2]});
    auto& e = tables::Magnetic_Moment_Table(p, n);
    e.Moment = real.C;
    e.Sigma = real.sigma;
    e.Occupancy = v[5];
  }
  if (!imag || tables::Phase_Tables(p).Atom_Term_Level != 2) return;
  if (main)
    write(Out, "(9X,3(3F8.3,1X),A)",
          {v[9], w.d[9], w.s[9], v[10], w.d[10], w.s[10], v[11], w.d[11], w.s[11], "-> Imaginary components"});
  if (sum)
    write(Sum, "(8X,3(F8.3,\"(\",F6.3,\")\",1X),\"-> Imag. components\")",
          {v[9], w.s[9], v[10], w.s[10], v[11], w.s[11]});
  if (archive) {
    write(Rpa, "(A,A,3F10.5)", {"SPHI ", a.Label, v[9], v[10], v[11]});
    write(Rpa, "(A,3F10.5)", {"SIGM     ", w.s[9], w.s[10], w.s[11]});
  }
  if (sum) {
    // The imaginary components are converted for the summary alone; nothing is stored for them in
    // the moment table.
    const Components im = Spherical_Components(v[9], v[10], v[11], triple(a, 9), cell);
    write(Sum, "(6X,3(F8.3,\"(\",F6.3,\")\",1X),\"-> Imag. components\",/)",
          {im.C[0], im.sigma[0], im.C[1], im.sigma[1], im.C[2], im.sigma[2]});
  }
}

// Moves slot j of atom `atom` once per call of the cycle results (a later
// call gives the first call's shift and sigma and moves nothing).
results::Slot_Move move_slot(int atom, int j) {
  auto& S = results::Cycle_Results_State;
  const std::size_t at = static_cast<std::size_t>(atom) * (tables::N_Atom_Slots + 1) + static_cast<std::size_t>(j);
  // A repeated call returns m with moved still at its initial value, which the caller passes on to
  // Record_First_Use.
  results::Slot_Move m;
  if (S.atom_moved[at] != 0) {
    m.shift = S.atom_shift[at];
    m.sigma = S.atom_sigma[at];
    return m;
  }
  auto& a = tables::Atom_Tables(atom);
  const auto s = static_cast<std::size_t>(j);
  m = results::Move_Slot(a.Value[s], a.Code[s], a.Number[s], tables::Job_Controls.R_at);
  S.atom_moved[at] = 1;
  S.atom_shift[at] = m.shift;
  S.atom_sigma[at] = m.sigma;
  return m;
}

}  // namespace

Moment_Cell Phase_Moment_Cell(int p) {
  Moment_Cell cell;
  const auto& c = tables::Phase_Cell[static_cast<std::size_t>(p)];
  // The Phase_Cell matrices count from 1, the arrays of Moment_Cell from 0. The cosines are not
  // set here; take_angles supplies them when the first atom needs them.
  for (int i = 0; i < 3; ++i) {
    cell.length[static_cast<std::size_t>(i)] = c.Lengths[static_cast<std::size_t>(i)];
    for (int j = 0; j < 3; ++j) {
      cell.D[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c.Cr_Orth_cel(i + 1, j + 1);
      cell.Dinv[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c.Orth_Cr_cel(i + 1, j + 1);
    }
  }
  return cell;
}

void Apply_Moment_Fixups(int p, int atom, int j, int spherical) {
  const auto& ph = tables::Phase_Tables(p);
  auto& v = tables::Atom_Tables(atom).Value;
  const auto J = static_cast<std::size_t>(j);
  if (ph.Hel == 2) {
    // These two slots are kept off zero whichever slot j was moved. A small negative value changes
    // sign: -0.00005 becomes 0.0001.
    for (std::size_t s : {std::size_t{6}, std::size_t{7}})
      if (std::fabs(v[s]) < 0.0001f) v[s] = 0.0001f;
    // fmod keeps the sign, so 370 becomes 10 and -370 becomes -10.
    if (j == 8 || j == 9 || j == 10) v[J] = std::fmod(v[J], 360.0f);
    return;
  }
  // Slots 6 and 9 are moduli and 12 is a phase, so only the other slots, the angles, are reduced
  // by 360.
  if (spherical == 1 && j > 6 && j != 9 && j != 12) v[J] = std::fmod(v[J], 360.0f);
  if (ph.Jbt < 0 && std::fabs(v[6]) < 0.001f) v[6] = 0.001f;
  // Jbt 5 returns before the phase step below, since slot 12 was already reduced by 360 here.
  if (ph.Jbt == 5) {
    if (j == 7 || j >= 9) v[J] = std::fmod(v[J], 360.0f);
    return;
  }
  // The phase counts in turns (Phase/2pi on the summary); whole turns are dropped with the sign
  // kept, so 1.25 becomes 0.25 and -1.25 becomes -0.25.
  if (j == 12) v[J] = v[J] - std::trunc(v[J]);
}

void Update_Magnetic_Parameters(int nat, int p, int offset, int& limit_count, int spherical, bool main_switch,
                                bool summary_switch, bool* first_use_flags) {
  using namespace results;
  (void)limit_count;       // the shift rule advances Cycle_Results_State.Limit_Count, which the caller passes
  (void)first_use_flags;   // and records in Cycle_Results_State.First_Use_Flags, the same storage
  if (p < 1 || p > tables::Max_Phases) return;
  const auto& ph = tables::Phase_Tables(p);
  // The cell.
  Moment_Cell cell = Phase_Moment_Cell(p);
  // Domains.
  if (ph.Domain_Set_Index != 0) Update_Domain_Populations(p, main_switch, summary_switch);
  // The form and its headers.
  const Form form = choose_form(p, spherical);
  // Only these two forms have parameters in slots 13 to 15.
  const int last = form == Form::User || form == Form::Basis ? 15 : 12;
  write_headers(p, form, main_switch, summary_switch);
  // Linked positions.
  const Linked_Positions linked = Find_Linked_Positions(p);
  // Atoms.
  int n = 0;
  const int first = offset + 1, end = std::min(offset + std::max(nat, 0), tables::Max_Atoms);
  if (ph.Jbt == -6 && Magnetic_Mode_Switch(p)) {
    n = Mode_Moments(p, offset, nat, cell, main_switch, summary_switch);
  } else {
    bool angles_taken = false;
    for (int atom = first; atom <= end; ++atom) {
      auto& a = tables::Atom_Tables(atom);
      // Atoms with N_t 0 or 2 take no number, so n can differ from the atom's position in the
      // phase.
      if (a.N_t == 0 || a.N_t == 2) continue;
      ++n;
      const bool imag = imaginary_handled(p, a.Vek);
      Take_Linked_Position(linked, a);
      Atom_Work w;
      for (int j = 6; j <= last; ++j) {
        const auto J = static_cast<std::size_t>(j);
        if (a.Number[J] == 0) continue;
        const Slot_Move mv = move_slot(atom, j);
        w.d[J] = mv.shift;
        w.s[J] = mv.sigma;
        // The fix-up comes before the recording, so the recorded value is the reduced one.
        Apply_Moment_Fixups(p, atom, j, spherical);
        Record_First_Use(a.Number[J], a.Code[J], a.Value[J], mv);
      }
      const int jbt = std::abs(ph.Jbt);
      // The user, helix and basis forms list their slots and go to the next atom, before the
      // cosines, the constraint and the moment table come into play.
      if (jbt == 5) {
        list_user(a, w, main_switch, summary_switch);
        continue;
      }
      if (ph.Hel == 2) {
        list_helix(a, w, main_switch, summary_switch);
        continue;
      }
      if (jbt == 1 && ph.Isy == -2) {
        list_basis(a, w, main_switch, summary_switch);
        continue;
      }
      // The cosines are taken once, at the first atom that gets this far, and serve the rest of
      // the phase.
      if (!angles_taken) {
        take_angles(p, cell);
        angles_taken = true;
      }
      // Applied after all slots of the atom have moved and before the listing, so the imaginary
      // part shown is the constrained one.
      if (jbt == 1 && ph.Hel == 1 && ph.Isy != 2 && ph.Isy != -2) helical_constraint(p, a, cell);
      if (spherical == 1) {
        spherical_atom(p, n, a, w, cell, imag, main_switch, summary_switch);
      } else {
        cell_axes_atom(p, n, a, w, cell, imag, main_switch, summary_switch);
      }
    }
  }
  tables::Magnetic_Moment_Table.Count(p) = n;
  // Restraints and magnetization.
  Write_Magnetic_Sums(p, n, cell, main_switch, summary_switch);
}

}  // namespace qv::magnetic_results
