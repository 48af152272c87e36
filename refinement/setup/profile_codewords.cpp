// The codewords of the profile parameters of a phase in a pattern.
#include "refinement/setup/profile_codewords.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

using runtime::Out_Item;
using Items = std::vector<Out_Item>;

// Lists the refinement codewords of a phase's profile parameters in a pattern, and for some models
// the values beside them. Write_Profile_Codewords is the entry: it takes the integrated-intensity
// or the powder layout, then adds the further parameters, the strain and size models and the
// Lorentzian strain. Everything is read by slot number from the shared phase-parameter table, and
// one slot can mean different things in the two layouts: slot 2 is a scale factor in one and the
// temperature factor in the other. Items and format strings are matched by position, so both must
// change together. Limited symmetry-mode amplitudes are also cut to their bounds in the table
// itself.
struct Slots {
  int p, n;
  // Values and codes are looked up in the table at each call and not copied, so a value changed
  // during the listing is seen by later reads.
  float v(int s) const { return tables::Phase_Parameters.Value(p, s, n); }
  float c(int s) const { return tables::Phase_Parameters.Code(p, s, n); }
  void codes(Items& items, std::initializer_list<int> s) const {
    for (int k : s) items.emplace_back(c(k));
  }
};

// Entry 0 is a filler so that the Laue code is the index. Each name from 1 on is five characters
// wide, as is the blank returned for an unknown code, which keeps the heading aligned.
constexpr const char* Laue_Names[] = {"",      " -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                      " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

const char* laue_name(int code) {
  // Codes 2 and -2 share the name 2/m but have different coefficient lists in generalised_strain.
  if (code == -2) return " 2/m ";
  return code >= 1 && code <= 14 ? Laue_Names[code] : "     ";
}

// The codewords of scale factors from..to (1-based), in the slots
// Scale_Factor_Slot gives.
void scale_codes(Items& items, const Slots& s, int from, int to) {
  for (int k = from; k <= to; ++k) items.emplace_back(s.c(Scale_Factor_Slot(k)));
}

void integrated_case(const Slots& s, int n) {
  const int p = s.p;
  const int nd = tables::Phase_Tables(p).N_Domains;
  // With domains the scale slots after the first hold domain fractions, so they are listed under
  // that heading instead of as further scale factors.
  if (nd != 0) {
    Put(Out_Unit, "(/,a)", {" ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:"});
    Write_Domain_Fractions(p, n, true);
  } else {
    Put(Out_Unit, "(/,a,i2)", {" ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", n});
    const int count = tables::Phase_Line_Tables(p, n).Num_ScaleFact;
    static constexpr const char* labels[] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                             " => Scale factors (13:18): ", " => Scale factors (19:24): "};
    // The first line of six is always written and another only when the count passes a multiple of
    // six. A count of 8 gives two lines, the second showing all of factors 7 to 12.
    for (int g = 0; g < 4 && (g == 0 || count > 6 * g); ++g) {
      Items it{labels[g]};
      scale_codes(it, s, 6 * g + 1, 6 * g + 6);
      Put(Out_Unit, "(/,a,6f8.3)", it);
    }
  }
  Items e{" => Extinction parameters: "};
  // These slots lie in the gap that Scale_Factor_Slot leaves between 12 and 20, so scale factors
  // and extinction parameters do not collide.
  s.codes(e, {13, 14, 15, 16, 17, 18, 19});
  Put(Out_Unit, "(/,a,7f8.3,/)", e);
}

void powder_case(const Slots& s, int n) {
  const int p = s.p;
  const auto& pat = tables::Pattern_Tables(n);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  const int str = tables::Phase_Tables(p).Str;
  Put(Out_Unit, "(/,a,i3)", {" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", n});
  if (pat.Uni == 1) {
    // Each text is followed by as many numbers as its part of the format below expects. A slot
    // added or dropped here without the same change there would shift every later number under a
    // wrong heading.
    Items it{" => Codeword - Overall scale factor: ", s.c(1), " => Codeword  - T.O.F. Extinction parameter: ", s.c(17),
             " => Codeword  - Overall temperature factor: ", s.c(2),
             " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: "};
    s.codes(it, {3, 4, 5});
    it.emplace_back(" => Codewords - T.O.F. <Unused> Xt,Yt parameters: ");
    s.codes(it, {15, 16});
    it.emplace_back(" => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ");
    s.codes(it, {34, 51});
    it.emplace_back(" => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ");
    s.codes(it, {46, 47, 48});
    it.emplace_back(" => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ");
    s.codes(it, {49, 50});
    it.emplace_back(" => Codewords - Direct cell parameters: ");
    s.codes(it, {6, 7, 8, 9, 10, 11});
    it.emplace_back(" => Codewords - Preferred orientation parameters: ");
    s.codes(it, {12, 13});
    it.emplace_back(" => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ");
    s.codes(it, {14, 35, 36, 37});
    it.emplace_back(" => Codewords - Strain parameters s2,s1,s0: ");
    s.codes(it, {18, 19, 20});
    Put(Out_Unit,
        "(/,a,e13.6,/,a,f8.4,/,a,f12.5,/,a,3f12.5,/,a,2f12.4,/,a,2f12.5,/,a,3f12.5,/,a,2f12.5,/,a,6f9.4,/,a,2f8.4,/,"
        "a,4f12.5,/,a,3f12.5,/)",
        it);
    // The thermal set has slots of its own, 60 to 63, and is listed for profile 10 only.
    if (pn.Npr == 10) {
      Items t{" => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (Hodges formulation): "};
      s.codes(t, {60, 61, 62, 63});
      Put(Out_Unit, "(a,4f10.4)", t);
    }
  } else {
    // With Str other than 0 the strain line shows zeros.
    const bool strain_shown = str == 0;
    Put(Out_Unit,
        "(/,a,f8.3,/,a,f8.3,/,a,f8.3,/,a,3f8.3,/,a,2f8.3,/,a,6f8.3,/,a,2f8.3,/,a,4f8.3,/,a,3f8.3,/,a,2f8.3)",
        Constant_Wavelength_Items([&](int k) { return k >= 18 && k <= 20 && !strain_shown ? 0.0f : s.c(k); }));
  }
  auto line = [&](const char* fmt, const char* text, std::initializer_list<int> slots) {
    Items it{text};
    s.codes(it, slots);
    Put(Out_Unit, fmt, it);
  };
  // From here on the lines are added for both layouts above, according to the pattern's
  // wavelength-ratio flag and the profile number.
  if (pat.Ratio_Was_Negative == 1) line("(a,3f8.3)", " => CU2,CV2,CW2 for lambda(2) :", {43, 44, 45});
  if (pn.Npr == 11) {
    // For profile 11 slots 46 to 50 are the right-hand widths and shape; the time-of-flight
    // listing above reads the same slots as Lorentzian parameters.
    line("(a,3f8.3)", " => Split pV right halfwidth parameters CUr,CVr,CWr: ", {46, 47, 48});
    line("(a,2f8.3)", " => Split pV right CEtaR0 and CXr parameters: ", {49, 50});
    line("(a,2f8.3)", " => Left and right CPar (FWHM~Par/TanT):", {41, 42});
  } else if (pn.Npr == 4) {
    line("(a,2f8.3)", " => Further shape parameters :", {41, 42});
  }
}

// Strain coefficient i of the phase (from 1) is slot 17 + i.
int strain_slot(int i) { return 17 + i; }

// Writes one title, then the values on one line and their codewords on the next. The format must
// hold exactly `count` numbers before its slash, or codewords would run into the line of values.
// Starting at 6 with 4 coefficients reads slots 23 to 26.
void strain_record(const Slots& s, const char* title, int first, int count, const char* fmt) {
  Put(Out_Unit, "(a)", {title});
  Items it;
  for (int i = 0; i < count; ++i) it.emplace_back(s.v(strain_slot(first + i)));
  for (int i = 0; i < count; ++i) it.emplace_back(s.c(strain_slot(first + i)));
  Put(Out_Unit, fmt, it);
}

// The Laue code decides how many independent S_HKL terms there are, from 15 for triclinic down to
// 2 for cubic. The order of names in a title fixes which slot each term has, so it must agree with
// whatever computes the strain from these slots.
void generalised_strain(const Slots& s, int code) {
  switch (code) {
    case 1:
      strain_record(s, "    S_400         S_040         S_004         S_220         S_202", 1, 5, "(5f14.6,/,5f14.6)");
      strain_record(s, "    S_022         S_211         S_121         S_112         S_310", 6, 5, "(5f14.6,/,5f14.6)");
      strain_record(s, "    S_301         S_130         S_103         S_013         S_031", 11, 5, "(5f14.6,/,5f14.6)");
      return;
    case 2:
      strain_record(s, "    S_400         S_040         S_004         S_220         S_202", 1, 5, "(5f14.6,/,5f14.6)");
      strain_record(s, "        S_022         S_121         S_301         S_103", 6, 4, "(4f14.6,/,4f14.6)");
      return;
    // The first six terms agree with code 2, but slots 24 to 26 hold S_112, S_310 and S_130 here
    // instead of S_121, S_301 and S_103.
    case -2:
      strain_record(s, "        S_400         S_040         S_004         S_220         S_202", 1, 5, "(5f14.6,/,5f14.6)");
      strain_record(s, "        S_022         S_112         S_310         S_130", 6, 4, "(4f14.6,/,4f14.6)");
      return;
    case 3:
      strain_record(s, "       S_400        S_040        S_004        S_220        S_202        S_022", 1, 6,
                    "(6f13.6,/,6f13.6)");
      return;
    case 4: case 5:
      strain_record(s, "        S_400         S_004         S_220         S_202", 1, 4, "(4f14.6,/,4f14.6)");
      return;
    case 6: case 7:
      strain_record(s, "        S_400         S_004         S_112         S_211", 1, 4, "(4f14.6,/,4f14.6)");
      return;
    case 8: case 9: case 10: case 11: case 12:
      strain_record(s, "        S_400         S_004         S_112", 1, 3, "(3f14.6,/,3f14.6)");
      return;
    case 13: case 14:
      strain_record(s, "        S_400         S_220", 1, 2, "(2f14.6,/,2f14.6)");
      return;
    // Codes outside the list, 0 among them, write no coefficients.
    default:
      return;
  }
}

void clamp_modes(const Slots& s, int first, int count, float bound) {
  for (int i = first; i < first + count; ++i) {
    const int slot = tables::Further_Slot_Base + i;
    // Indices that fall outside the slot table are passed over, so a mode count that is too large
    // cannot write beyond it.
    if (slot < 1 || slot > tables::N_Phase_Slots) continue;
    float& x = tables::Phase_Parameters.Value(s.p, slot, s.n);
    // The stored amplitude itself is changed: with a bound of 0.5 a value of 1.3 becomes 0.5 and
    // -0.7 becomes -0.5, while 0.2 stays. A bound of 0 sets the amplitude to zero.
    x = std::min(bound, std::max(-bound, x));
  }
}

void further_parameters(const Slots& s) {
  const auto& ph = tables::Phase_Tables(s.p);
  const int j = std::abs(ph.Jbt);
  // Without further parameters nothing is listed and no amplitude is limited, whatever Mode_Limits
  // holds.
  if (ph.Furth == 0) return;
  if (j == 4) {
    Put(Out_Unit, "(/,/,a,/,/)", {" => TLS parameters : "});
    const auto& names = tables::Phase_Line_Tables(s.p).TLS_Names;
    for (int i = 1; i <= ph.Furth; ++i) {
      const int slot = tables::Further_Slot_Base + i;
      if (slot > tables::N_Phase_Slots) break;
      // Names are counted from 1 like the parameters. One without a name gets 14 blanks, so its
      // value and code are still listed.
      const std::string name = static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)].str()
                                                                          : std::string(14, ' ');
      Put(Out_Unit, "(2x,a,f12.4,f12.4)", {name, s.v(slot), s.c(slot)});
    }
  } else if (j == 6) {
    const auto& m = Mode_Limits[static_cast<std::size_t>(s.p)];
    if (!m.Limit_Nuclear) {
      Put(Out_Unit, "(a)", {" => Amplitudes of symmetry modes not constrained "});
    } else {
      Put(Out_Unit, "(a,2f8.4,a)", {" => Amplitudes of symmetry modes limited to interval: (", -m.Bound_Nuclear,
                                    m.Bound_Nuclear, " )"});
      clamp_modes(s, 1, m.N_Nuclear, m.Bound_Nuclear);
    }
    // The sign of Jbt matters here: only -6 goes on to magnetic modes, whereas both signs handle
    // the nuclear ones.
    if (ph.Jbt == -6) {
      if (!m.Limit_Magnetic) {
        Put(Out_Unit, "(a)", {" => Amplitudes of magnetic symmetry modes not constrained "});
      } else {
        Put(Out_Unit, "(a,2f8.4,a)", {" => Amplitudes of magnetic symmetry modes limited to interval: (",
                                      -m.Bound_Magnetic, m.Bound_Magnetic, " )"});
        // Magnetic amplitudes follow the nuclear ones directly: with 4 nuclear and 3 magnetic
        // modes, further parameters 5 to 7 are limited here.
        clamp_modes(s, m.N_Nuclear + 1, m.N_Magnetic, m.Bound_Magnetic);
      }
    }
  }
}

}  // namespace

// The slots are not consecutive: factors 1 to 5 are in slots 1 to 5, factor 6 in 12, factors 7 to
// 21 in 20 to 34, and 22 to 24 in 36 to 38. A k outside 1 to 24 falls back to slot 1, the first
// scale factor.
int Scale_Factor_Slot(int k) {
  static constexpr int slots[] = {0,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  return k >= 1 && k <= 24 ? slots[k] : 1;
}

// One layout serves both listings: `codes` makes the lambda read either codewords or values.
// Beyond 24 domains only the scale-factor line is written.
void Write_Domain_Fractions(int p, int n, bool codes) {
  const Slots s{p, n};
  auto at = [&](int slot) { return codes ? s.c(slot) : s.v(slot); };
  const int nd = tables::Phase_Tables(p).N_Domains;
  Put(Out_Unit, "(/,a,f8.3)", {" => Scale factor : ", at(1)});
  const int last = nd - 1;  // fractions 1..nd-1
  auto fractions = [&](Items& it, int from, int to) {
    // Factor 1 is the scale itself, so fraction k is in the slot of factor k + 1: fraction 1 in
    // slot 2, fraction 5 in slot 12.
    for (int k = from; k <= to; ++k) it.emplace_back(at(Scale_Factor_Slot(k + 1)));
  };
  if (nd <= 6) {
    Items it{" => Domain Fractions ( 1: 5): "};
    fractions(it, 1, last);
    Put(Out_Unit, "(/,a,5f8.3)", it);
  } else if (nd <= 24) {
    Items it{" => Domain Fractions ( 1: 6): "};
    fractions(it, 1, 6);
    Put(Out_Unit, "(/,a,6f8.3)", it);
    static constexpr const char* more[] = {"                     ( 7:12): ", "                     (13:18): ",
                                           "                     (19:24): "};
    for (int g = 1; g <= 3 && nd > 6 * g; ++g) {
      Items m{more[g - 1]};
      // The upper end stops at the last fraction. With 10 domains the first line holds fractions 1
      // to 6 and this one 7 to 9; the loop then ends, as 10 is not above 12.
      fractions(m, 6 * g + 1, std::min(last, 6 * g + 6));
      Put(Out_Unit, "(a,6f8.3)", m);
    }
  }
}

// The caller supplies the lookup, so the same texts and slot order can carry codewords, values or
// altered numbers; powder_case uses this to blank the strain slots. The caller's format has to
// follow the order built here.
Items Constant_Wavelength_Items(const std::function<float(int)>& at) {
  Items it{" => Overall scale factor: ", at(1), " => ETA (p-Voigt) OR M (Pearson VII): ", at(17),
           " => Overall temperature factor: ", at(2), " => Halfwidth U,V,W: "};
  auto slots = [&](std::initializer_list<int> list) {
    for (int k : list) it.emplace_back(at(k));
  };
  slots({3, 4, 5});
  it.emplace_back(" => X and Y parameters: ");
  slots({15, 16});
  it.emplace_back(" => Direct cell parameters: ");
  slots({6, 7, 8, 9, 10, 11});
  it.emplace_back(" => Preferred orientation parameters: ");
  slots({12, 13});
  it.emplace_back(" => Asymmetry parameters     : ");
  slots({14, 35, 36, 37});
  it.emplace_back(" => Strain parameters        : ");
  slots({18, 19, 20});
  it.emplace_back(" => Size   parameters        : ");
  slots({34, 51});
  return it;
}

void Write_Profile_Codewords(int p, int n) {
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  // A phase that does not contribute to the pattern leaves before any listing, and so before its
  // mode amplitudes could be limited by this call.
  if (pn.Contribution == 0) return;
  const Slots s{p, n};
  const auto& ph = tables::Phase_Tables(p);
  const auto& pl = tables::Phase_Line_Tables(p);
  const int cry = tables::Job_Controls.Cry;
  if (std::abs(pn.Irf) == 4 || cry == 4)
    integrated_case(s, n);
  else
    powder_case(s, n);
  const int model = pl.Strain_Model, str = ph.Str;
  if (model > 8) {
    Items it{" => Additional strain parameters and codes: "};
    // Coefficients 4 to 8 are slots 21 to 25; the five values come first and their five codewords
    // on the next line.
    for (int i = 4; i <= 8; ++i) it.emplace_back(s.v(strain_slot(i)));
    for (int i = 4; i <= 8; ++i) it.emplace_back(s.c(strain_slot(i)));
    Put(Out_Unit, "(a,/,5e14.5,/,5e14.5)", it);
  }
  further_parameters(s);
  // Str selects the blocks: 1 gives strain only, 2 size only and 3 both.
  bool size_block = str >= 2;
  if (str != 0 && str != 2) {
    if (model != 0) {
      Put(Out_Unit, "(/,/,a,a)", {" => Generalized S_HKL Strain parameters and codes for Laue Class ", laue_name(model)});
      generalised_strain(s, model);
    } else {
      Put(Out_Unit, "(/,/,a,/,/)", {" => Generalized Strain parameters and codes"});
      // Without a Laue model ten coefficients are listed in two groups of five, slots 18 to 22 and
      // then 23 to 27, each with its codewords below.
      for (int g = 0; g < 2; ++g) {
        Items it;
        for (int i = 1; i <= 5; ++i) it.emplace_back(s.v(strain_slot(5 * g + i)));
        for (int i = 1; i <= 5; ++i) it.emplace_back(s.c(strain_slot(5 * g + i)));
        Put(Out_Unit, "(5e14.6,/,5f14.6)", it);
      }
    }
    if (str < 2) size_block = false;
  }
  if (size_block) {
    Put(Out_Unit, "(/,/,a,/,/)", {" => Generalized Size parameters and codes"});
    Items it;
    // The generalised size model starts at slot 51, which the plain listings above show as the
    // second size parameter.
    for (int i = 51; i <= 56; ++i) it.emplace_back(s.v(i));
    for (int i = 51; i <= 56; ++i) it.emplace_back(s.c(i));
    Put(Out_Unit, "(6e14.6,/,6f14.6)", it);
  }
  if (model != 0 && pn.Npr >= 7) {
    Put(Out_Unit, "(a)", {" =>  Lorentzian strain coeff.+ code "});
    Put(Out_Unit, "(2f14.6)", {s.v(49), s.c(49)});  // the Lorentzian strain parameter shares slot 49 with LStr
  }
}

}  // namespace qv::setup
