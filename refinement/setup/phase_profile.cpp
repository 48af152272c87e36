// The profile-parameter block of a phase for each pattern.
#include "refinement/setup/phase_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/reflections/intensity_corrections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/local_frames.h"
#include "refinement/setup/model_listings.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/profile_codewords.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using runtime::Out_Item;
using Items = std::vector<Out_Item>;

// Lists the profile parameters of a phase in one pattern and, along the way, corrects some of them
// and fills state that later stages read. List_Phase_Profile drives the work: it picks the scale
// or the profile block, then calls for the codewords, the size and strain models and the shift
// model. Slots is a light view of one phase and pattern whose references lead into the run's
// parameter table, so an assignment through it changes the run itself. In the first pattern to
// which the phase contributes, the driver also sets the orbital frames and copies the cell
// matrices.
struct Slots {
  int p, n;
  float& v(int s) const { return tables::Phase_Parameters.Value(p, s, n); }
  float& c(int s) const { return tables::Phase_Parameters.Code(p, s, n); }
  // Appends the values in the order given, not in slot order. The list must therefore match the
  // edit descriptors of the format it is written with.
  void values(Items& it, std::initializer_list<int> s) const {
    for (int k : s) it.emplace_back(v(k));
  }
};

// Volume from a, b, c and the angles in degrees, as abc times the root of 1 - cos²α - cos²β -
// cos²γ + 2 cosα cosβ cosγ. A cell of 3, 3, 5 with angles 90, 90, 120 has 0.75 under the root and
// gives about 38.97. Angles that close no cell, such as 60, 60, 150, make the term negative and
// give 0 instead of a NaN.
double cell_volume(const std::array<float, 6>& c) {
  const double d = M_PI / 180.0;
  const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
  const double s = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  return s > 0.0 ? c[0] * c[1] * c[2] * std::sqrt(s) : 0.0;
}

// Patterns count from 1, so the result 0, for a phase that contributes to none, never equals a
// pattern number in the caller's comparison.
int first_pattern(int p) {
  for (int n = 1; n <= std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns); ++n)
    if (tables::Phase_Pattern_Tables(p, n).Contribution != 0) return n;
  return 0;
}

void scale_listing(const Slots& s) {
  const int p = s.p, n = s.n;
  const int nd = tables::Phase_Tables(p).N_Domains;
  const auto& cell = tables::Phase_Line_Tables(p, n).Pattern_Cell;
  if (nd == 0) {
    const int count = tables::Phase_Line_Tables(p, n).Num_ScaleFact;
    static constexpr const char* labels[] = {" => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
                                             " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
    // The first line of six is always written, a further one when the count reaches into it: 6
    // factors give one line, 7 give two. Lines are always full, so with 7 factors the slots of
    // factors 8 to 12 are printed too. Four lines, or 24 factors, are the limit.
    for (int g = 0; g < 4 && (g == 0 || count > 6 * g); ++g) {
      Items it{labels[g]};
      for (int k = 6 * g + 1; k <= 6 * g + 6; ++k) it.emplace_back(s.v(Scale_Factor_Slot(k)));
      Put(Out_Unit, "(/,a,6e14.6)", it);
    }
  } else {
    Put(Out_Unit, "(/,a)", {" ==> Scale and Domain Fractions:"});
    Write_Domain_Fractions(p, n, false);
  }
  // Texts and numbers of three lines go into one item list, and the format splits them as 7 + 6 +
  // 1 numbers. Adding a slot here means changing the matching repeat count.
  Items it{" => Extinction  parameters: "};
  s.values(it, {13, 14, 15, 16, 17, 18, 19});
  it.emplace_back(" => Direct cell parameters: ");
  for (float x : cell) it.emplace_back(x);
  it.emplace_back(" => Lambda/2    parameters: ");
  it.emplace_back(s.v(35));
  Put(Out_Unit, "(/,a,7f14.4,/,a,6f14.4,/,a,f14.4,/)", it);
}

// The whole block is one item list written by one format, so each text and its values must stay in
// step with the format's groups. The cell comes from the pattern's own table and not from the
// parameter slots.
void tof_listing(const Slots& s, int npr) {
  const auto& cell = tables::Phase_Line_Tables(s.p, s.n).Pattern_Cell;
  Items it{" => Overall scale factor: ", s.v(1), " => T.O.F. Extinction parameter: ", s.v(17),
           " => Overall temperature factor: ", s.v(2), " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: "};
  s.values(it, {3, 4, 5});
  it.emplace_back(" => T.O.F. <Unused> Xt,Yt parameters: ");
  s.values(it, {15, 16});
  it.emplace_back(" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ");
  s.values(it, {34, 51});
  it.emplace_back(" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ");
  s.values(it, {46, 47, 48});
  it.emplace_back(" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ");
  s.values(it, {49, 50});
  it.emplace_back(" => Direct cell parameters: ");
  for (float x : cell) it.emplace_back(x);
  it.emplace_back(" => Preferred orientation parameters: ");
  s.values(it, {12, 13});
  it.emplace_back(" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ");
  s.values(it, {14, 35, 36, 37});
  it.emplace_back(" => Strain parameters s2,s1,s0: ");
  s.values(it, {18, 19, 20});
  Put(Out_Unit,
      "(/,a,e14.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,a,2f8.4,/,"
      "a,4f12.5,/,a,3f12.5)",
      it);
  // Function 10 has four thermal coefficients of its own in slots 60 to 63, listed after the
  // common block.
  if (npr == 10) {
    Items t{" => T.O.F. Thermal alpha0t,beta0t,alpha1t,beta1t (Hodges formulation): "};
    s.values(t, {60, 61, 62, 63});
    Put(Out_Unit, "(a,4f10.4)", t);
  }
}

void cw_listing(const Slots& s) {
  // The cell as refined for this pattern in place of slots 6 to 11.
  const auto& cell = tables::Phase_Line_Tables(s.p, s.n).Pattern_Cell;
  // The item builder asks for values by slot number, and this function answers for slots 6 to 11
  // from the pattern's cell: slot 6 gives a, slot 8 gives cell[2], which is c. Other slots are
  // read from the parameter table.
  Put(Out_Unit, "(/,a,e14.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,6f9.4,/,a,2f8.4,/,a,4f12.5,/,a,3f12.5,/,a,2f12.5)",
      Constant_Wavelength_Items([&](int k) { return k >= 6 && k <= 11 ? cell[static_cast<std::size_t>(k - 6)] : s.v(k); }));
}

// The same slots carry different quantities for different functions: 46 to 48 are right
// half-widths for function 11 here but Lorentzian widths in tof_listing. The function number must
// therefore be tested before a slot is given a name.
void shape_extras(const Slots& s, int npr, int uni, bool own_widths) {
  auto line = [&](const char* fmt, const char* text, std::initializer_list<int> slots) {
    Items it{text};
    s.values(it, slots);
    Put(Out_Unit, fmt, it);
  };
  if (own_widths) line("(a,3f10.5)", " => U2,V2,W2 for lambda(2) :", {43, 44, 45});
  if (npr == 11) {
    line("(a,3f10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", {46, 47, 48});
    line("(a,2f10.5)", " => Split pV right EtaR0 and Xr parameters: ", {49, 50});
    line("(a,2f10.5)", " => Left and right Par (FWHM ~ Par/tanT):", {41, 42});
  } else if (npr == 4) {
    line("(a,2f10.5)", " => Further shape parameters :", {41, 42});
  }
  // Function 7 has the S_L and D_L pair only with uni 0, whereas function 12 has it for any uni.
  if (npr == 12 || (npr == 7 && uni == 0)) {
    line("(a,2f10.5)", " => Further shape parameters (S_L and D_L):", {41, 42});
    Put(Out_Unit, "(a,/,a)", {"    S_L is source width/detector distance", "    D_L is detector width/detector distance"});
  }
  // One negative value brings the message, but each slot is tested again before it is changed: X =
  // -0.2 with Y = 0.1 sets X to 0.001 and leaves Y. Zero is accepted. The main block has been
  // printed by now, so the listing shows the value as read while the run goes on with 0.001.
  if (npr == 7 && (s.v(15) < 0.0f || s.v(16) < 0.0f)) {
    run_services::Write_Message(" Input X and/or Y parameters negative!");
    run_services::Write_Message("                (value fixed at 0.001)");
    for (int k : {15, 16})
      if (s.v(k) < 0.0f) s.v(k) = 0.001f;
  }
}

// The harmonic coefficient table of size model |S| 15 to 22.
void harmonic_table(const Slots& s, int a) {
  const char* first = a == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                              : " => Coefficients of Spherical Harmonics for anisotropic size ";
  const char* second = nullptr;
  const char* names = nullptr;
  const char* names_more = nullptr;  // written on the same line (16)
  const char* group2 = nullptr;
  // k coefficients start at slot 51 and k2 more at slot 57, so a second group follows a first one
  // of exactly six. Model 15 has 6 + 3 and fills slots 51 to 59; model 21 has 6 + 2 and ends at
  // 58.
  int k = 6, k2 = 0;
  switch (a) {
    case 22: second = "    broadening for a triclinic lattice ";
      names = "    Y00        Y20         Y21+       Y21-        Y22+      Y22-"; break;
    case 21: second = "    broadening for a tetragonal lattice ";
      names = "    Y00        Y20         Y40        Y44+        Y44-      Y60"; group2 = "    Y64+       Y64-"; k2 = 2; break;
    case 20: second = "    broadening for a trigonal lattice (hexagonal setting)";
      names = "    Y00        Y20         Y40        Y43+        Y43- "; k = 5; break;
    case 19: second = "    broadening for a hexagonal lattice ";
      names = "    Y00        Y20         Y40        Y60         Y66+      Y66-"; break;
    case 18: second = "    broadening for an orthorhombic lattice ";
      names = "    Y00        Y20         Y22+       Y40         Y42+      Y44+"; break;
    case 17: second = "    broadening for a cubic lattice";
      names = "    K00        K41         K61        K62         K81 "; k = 5; break;
    // Seven coefficients stand in one row here, with the seventh heading added to the same line.
    // Slot 57 thus belongs to the first row, and no second group may be given for this model.
    case 16: second = "    broadening for a trigonal lattice (hexagonal setting)";
      names = "    Y00        Y20         Y40        Y43-        Y60       Y63"; names_more = "       Y66+"; k = 7; break;
    case 15: second = "    broadening for a monoclinic lattice (b-unique)";
      names = "    Y00        Y22+        Y22-       Y20         Y44+      Y44-"; group2 = "    Y42+       Y42-        Y40";
      k2 = 3; break;
    // Leaves before anything is written, so the null texts of an unknown model never reach the
    // format.
    default: return;
  }
  if (names_more != nullptr)
    Put(Out_Unit, "(a,/,a,/,a,a)", {first, second, names, names_more});
  else
    Put(Out_Unit, "(a,/,a,/,a)", {first, second, names});
  // The repeat count is built into the format to fit the row: five values give "(5f11.6)" and
  // their codes "(5f11.4)". Both share a width of 11, so each code stands under its value.
  auto row = [&](int from, int count, bool codes) {
    Items it;
    for (int i = from; i < from + count; ++i) it.emplace_back(codes ? s.c(i) : s.v(i));
    Put(Out_Unit, "(" + std::to_string(count) + (codes ? "f11.4)" : "f11.6)"), it);
  };
  row(51, k, false);
  row(51, k, true);
  if (group2 != nullptr) {
    Put(Out_Unit, "(a)", {group2});
    row(57, k2, false);
    row(57, k2, true);
  }
}

void shift_model(const Slots& s) {
  auto& pl = tables::Phase_Line_Tables(s.p);
  const int mods = pl.ModS;
  if (mods == 0) return;
  Put(Out_Unit, "(/,a,i2,a,/)", {" => The ", mods, "th model for hkl-dependent Shift is used"});
  Write_Shift_Model_Listing(mods);
  Put(Out_Unit, "(/,a,3f10.5)", {" => Shift parameters: ", s.v(38), s.v(39), s.v(40)});
  Put(Out_Unit, "(a,3f10.5,/)", {"              Codes : ", s.c(38), s.c(39), s.c(40)});
  // Models 1 and -1 share the axis line. Since -1 is a sine model, the conditional branch below
  // starts at -2.
  if (std::abs(mods) == 1)
    Put(Out_Unit, "(a,3f8.4,/)", {" => Shift-cos(1) or Shift-sin(-1) axis: ", pl.Shift_Axis[0], pl.Shift_Axis[1], pl.Shift_Axis[2]});
  // Conditional shifts only: -102 is a quadratic form, not 102 conditions.
  if (mods <= -2 && mods >= -tables::Max_Shift_Conditions) {
    // The count is reset because this function runs again for each listed pattern; otherwise the
    // same conditions would be added up several times.
    auto& zero = Phase_Setup[static_cast<std::size_t>(s.p)].Shift_Zero_Conditions;
    zero = 0;
    Put(Out_Unit, "(a)", {" => Shift conditions and shift parameters"});
    // The negated model number is the number of conditions, and condition i has its parameter in
    // slot 63 + i: model -3 reads conditions 1 to 3 with slots 64, 65 and 66.
    for (int i = 1; i <= -mods; ++i) {
      const auto& k = pl.Shift_Conditions[static_cast<std::size_t>(i)];
      // Counts the conditions whose H, K and L factors are all zero, whatever their last two
      // numbers are, and keeps the count in the phase's set-up state.
      if (k[0] == 0 && k[1] == 0 && k[2] == 0) ++zero;
      Put(Out_Unit, "(3x,5(i3,a),a,f12.5,a,f10.3)",
          {k[0], "H + ", k[1], "K + ", k[2], "L = ", k[3], "n +/- ", k[4], " ; ", "   Shift-param:", s.v(63 + i),
           "  Code: ", s.c(63 + i)});
    }
  }
}

}  // namespace

void List_Size_Strain_Models(int p, int n) {
  const Slots s{p, n};
  const auto& pl = tables::Phase_Line_Tables(p);
  const int str = tables::Phase_Tables(p).Str;
  // Str above 1 lists neither model and Str 1 lists the size model alone, as the strain part below
  // asks for 0. The caller tests this as well, but the function is also open to other callers.
  if (str > 1) return;
  const int sm = pl.Size_Model;
  if (sm != 0) {
    Put(Out_Unit, "(a,i2,a,/)", {" => The ", sm, "th model for size is used"});
    Write_Size_Model_Listing(sm);
    if (std::abs(sm) == 1) {
      Put(Out_Unit, "(a,3f8.4,/)",
          {" => Platelet(1) or Needle(-1) axis: ", pl.Platelet_Vector[0], pl.Platelet_Vector[1], pl.Platelet_Vector[2]});
    } else if (sm >= -9 && sm <= -2) {
      Put(Out_Unit, "(a)", {" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): "});
      // As with the shifts, the negated model number is the number of conditions: model -4 takes
      // conditions 1 to 4 with their parameters in slots 51 to 54. Harmonic models use the same
      // slots for coefficients, so the model decides how they are read.
      for (int i = 1; i <= -sm; ++i) {
        const auto& cnd = pl.Size_Conditions[static_cast<std::size_t>(i)];
        Put(Out_Unit, "(3x,5(f6.2,a),a,f12.5,a,f10.3,a,3i3)",
            {cnd.r[0], " H + ", cnd.r[1], " K + ", cnd.r[2], " L = ", cnd.r[3], " n +/- ", cnd.r[4], " ; ",
             "   Size-param:", s.v(50 + i), "  Code: ", s.c(50 + i), "  Additional condition:", cnd.n[0], cnd.n[1],
             cnd.n[2]});
      }
    } else if (std::abs(sm) >= 15 && std::abs(sm) <= 22) {
      harmonic_table(s, std::abs(sm));
    }
  }
  const int model = pl.Strain_Model;
  if (str == 0 && model != 0) {
    Put(Out_Unit, "(a,i2,a,/)", {" => The ", model, "th model for strain is used"});
    Write_Strain_Model_Listing(model);
    if (model == 7)
      Put(Out_Unit, "(a,3f8.4,/)", {" => Microstrain axis: ", pl.Axial_Strain_Vector[0], pl.Axial_Strain_Vector[1],
                                    pl.Axial_Strain_Vector[2]});
  }
}

void List_March_Dollase_Table(int p, int n) {
  const Slots s{p, n};
  const auto& ppl = tables::Phase_Line_Tables(p, n);
  Put(Out_Unit, "(a)", {" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)"});
  Put(Out_Unit, "(i6,i6)", {ppl.naxes, ppl.N_Int_steps});
  Put(Out_Unit, "(a)", {"!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)"});
  // The axis count is printed above as read, while the loop stops at the table size so that
  // Pref_Hkl is not read past its end.
  for (int i = 1; i <= std::min(ppl.naxes, tables::Max_March_Dollase_Axes); ++i) {
    const auto& h = ppl.Pref_Hkl[static_cast<std::size_t>(i)];
    // Each axis has two neighbouring slots, first the March-Dollase parameter and then the
    // fraction: axis 1 uses 85 and 86, axis 3 uses 89 and 90.
    const int r = 83 + 2 * i, f = 84 + 2 * i;
    Put(Out_Unit, "(3f6.2,2(f12.4,f9.3))", {h[0], h[1], h[2], s.v(r), s.c(r), s.v(f), s.c(f)});
  }
}

// The rotation to the local Cartesian axes of every atom of phase p with
// an orbital or multipole form-factor model, from its frame atoms or from
// its angle and axis, kept in its model record and listed column by column.
void Set_Orbital_Frames(int p, const cell::Cell_Type& cell) {
  // Atoms of all phases stand in one table, so atom i of this phase is entry n0 + i.
  const int n0 = First_Atom_Offset(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat; ++i) {
    const auto& a = tables::Atom_Tables(n0 + i);
    const std::string_view t = a.Typ.view();
    if (!(t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP")) continue;
    // Spc is the number of the model record, counted from 1; an atom whose number is outside the
    // table is skipped and gets no matrix. Atoms with the same Spc share a record, which then
    // keeps the frame of the last of them.
    if (a.Spc < 1 || a.Spc > tables::Max_Atoms) continue;
    auto& rec = tables::Orbital_Model_Records(a.Spc);
    cell::Matrix3 R;
    // Frame atoms take precedence: the angle and axis are used when the record does not name a
    // frame by atoms.
    if (rec.Frame_By_Atoms)
      Set_Local_Axes_From_Atoms(n0, p, rec.Frame_Atoms_Line.trimmed(), R);
    else
      R = Local_Axes_Rotation(rec.Frame_Angle, {rec.Frame_Axis[0], rec.Frame_Axis[1], rec.Frame_Axis[2]}, cell);
    std::vector<runtime::Out_Item> m;
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r) {
        // The stored matrix has the column as its first index, so R(1,3) is kept at [2][0]. A
        // reader that takes the first index as the row gets the transpose, which for a rotation is
        // its inverse.
        rec.Local_Frame_Matrix[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(r - 1)] = R(r, c);
        m.emplace_back(R(r, c));
      }
    Put(Out_Unit, "(/,4a)", {" => Rotation matrix to local cartesian axis for atom: ", a.Label.trimmed(), "  ", a.Typ.trimmed()});
    Put(Out_Unit, "(3(3f12.4,/))", m);
  }
}

void List_Phase_Profile(int p, int n) {
  Trace_Entry("List_Phase_Profile", p, n);
  const Slots s{p, n};
  auto& ph = tables::Phase_Tables(p);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  const auto& pat = tables::Pattern_Tables(n);
  const int cry = tables::Job_Controls.Cry, npr = pn.Npr;
  const bool integrated = std::abs(pn.Irf) == 4 || cry == 4;
  if (pn.Irf == 4 || cry == 4)
    Put(Out_Unit, "(/,a,i3)", {" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", n});
  else
    Put(Out_Unit, "(/,a,i3)", {" =>-------> PROFILE PARAMETERS FOR PATTERN:", n});
  auto& state = Phase_Setup[static_cast<std::size_t>(p)];
  // Kept for each pattern separately, because the pattern's cell can differ from that of the
  // phase. It is 0 when the angles give no valid cell.
  state.Volume[static_cast<std::size_t>(n)] = static_cast<float>(cell_volume(tables::Phase_Line_Tables(p, n).Pattern_Cell));

  if ((npr == 4 || npr > 7) && pat.Uni == 1 && (pat.Iabscor == 2 || pat.Iabscor == 4))
    reflections::Set_Abscor_Coeffs(0.5f * tables::Global_Parameters.Value(9, n));
  // With |Jbt| 2 the scale is meant to stay fixed, so a codeword left on it is cleared, with a
  // message. This precedes the codeword listing, which thus runs on the corrected code.
  if (std::abs(ph.Jbt) == 2 && std::fabs(s.c(1)) >= 1.0e-7f) {
    run_services::Write_Message_Int(" Scale factor fixed for phase:", p, 0.0f, 1);
    s.c(1) = 0.0f;
  }
  if (integrated) {
    scale_listing(s);
  } else {
    // A preferred-orientation parameter that is to be refined does not start at exactly 1: with a
    // code of 0.2 or more in size, 1.0 becomes 0.999, while 1.01 is left alone. It happens before
    // the block is written, so the listing shows the value used.
    if (pat.Nor == 1 && std::fabs(s.c(12)) >= 0.2f && std::fabs(s.v(12) - 1.0f) < 1.0e-5f) s.v(12) = 0.999f;
    if (pat.Uni == 1)
      tof_listing(s, npr);
    else
      cw_listing(s);
    shape_extras(s, npr, pat.Uni, pat.Ratio_Was_Negative == 1);
    if (pat.Nor == 2 || pat.Nor == 3) List_March_Dollase_Table(p, n);
  }
  // Comes after the corrections to scale, preferred orientation and X and Y, so that it works on
  // the parameters and codes the run will use.
  Write_Profile_Codewords(p, n);
  if (ph.Str <= 1) List_Size_Strain_Models(p, n);
  shift_model(s);
  Put(Out_Unit, "(/,a,a)", {" => Cell constraints according to Laue symmetry: ", ph.Space_Group.Laue_Class});
  // What follows depends on the phase's cell and not on the pattern, so it is done once, at the
  // first pattern the phase contributes to. If this function is not called for that pattern, the
  // frames and matrices below are not set here.
  if (n == first_pattern(p)) {
    const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
    cell::Print_Cell_Metrics(cell, Out_Unit);
    Set_Orbital_Frames(p, cell);
    // These set-up copies are made along with a transposed Orth_Cr, so that later stages can use
    // it without transposing again.
    state.Cr_Orth = cell.Cr_Orth_cel;
    state.Orth_Cr = cell.Orth_Cr_cel;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) state.Orth_Cr_T(i, j) = cell.Orth_Cr_cel(j, i);
    // The run's matrices of the phase, which the kernels of the first cycle
    // read (the cycle results refresh them from the refined cell).
    auto& M = tables::Phase_Matrix_Tables[static_cast<std::size_t>(p)];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        // The cell's matrices count from 1 and the run tables from 0, hence the shift. Unlike the
        // transposed set-up copy, rows stay rows here: Cr_Orth_cel(1,3) goes to [0][2].
        const auto r = static_cast<std::size_t>(i - 1), c = static_cast<std::size_t>(j - 1);
        M.Cr_Orth[r][c] = cell.Cr_Orth_cel(i, j);
        M.Orth_Cr[r][c] = cell.Orth_Cr_cel(i, j);
        // At this point the copy is equal to Orth_Cr; both must be filled, since each is a
        // separate array.
        M.Orth_Cr_Copy[r][c] = cell.Orth_Cr_cel(i, j);
      }
  }
}

}  // namespace qv::setup
