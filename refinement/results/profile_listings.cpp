/*
 * Lists the refined profile, shift, size and strain parameters of one phase in one pattern on the
 * main listing, the summary and, when Rpa is above 0, the archive. The profile and microstructure
 * listings gather numbers by slot into an item list and print it under a format whose fields
 * follow the same order, so the list and the format must change together. Values are looked up by
 * phase and pattern, but shifts and sigmas by slot alone, and the cell comes from a single shared
 * record. Those cycle results must therefore belong to this phase and pattern when a listing is
 * called.
 */
#include "refinement/results/profile_listings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/cell_results.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/profile_results.h"
#include "refinement/results/shift_rule.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
using Items = std::vector<Out_Item>;

constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

void write(int unit, std::string_view fmt, const Items& items) { Write_Items(unit, fmt, items); }

// The slots of phase i in pattern n with this cycle's shifts and sigmas.
struct Phase_Slots {
  // The pattern comes first here, whereas the tables take the phase first, so mind the order when
  // building one as {n, i}.
  int n, i;
  float value(int j) const { return tables::Phase_Parameters.Value(i, j, n); }
  // There is no phase or pattern in this lookup: the array holds one set at a time, indexed by
  // slot.
  float shift(int j) const { return Cycle_Results_State.Profile_Shift[static_cast<std::size_t>(j)]; }
  float sigma(int j) const { return Cycle_Results_State.Profile_Sigma[static_cast<std::size_t>(j)]; }
  // Value, shift and sigma of slots first..last.
  void three(Items& it, int first, int last) const {
    // Slots 2 to 3 give value 2, shift 2, sigma 2, value 3, shift 3, sigma 3, which suits formats
    // built on groups of three.
    for (int j = first; j <= last; ++j) {
      it.emplace_back(value(j));
      it.emplace_back(shift(j));
      it.emplace_back(sigma(j));
    }
  }
  // Value and sigma of slots first..last.
  void two(Items& it, int first, int last) const {
    for (int j = first; j <= last; ++j) {
      it.emplace_back(value(j));
      it.emplace_back(sigma(j));
    }
  }
  // The values of first..last, then their sigmas.
  void values_then_sigmas(Items& it, int first, int last) const {
    // This order suits the two-line summary layout, with a row of values above a row of their
    // sigmas.
    for (int j = first; j <= last; ++j) it.emplace_back(value(j));
    for (int j = first; j <= last; ++j) it.emplace_back(sigma(j));
  }
};

// Tells whether the phase gets profile listings in this pattern; Irf 4 and -4 are left out.
bool powder(int n, int i) {
  const int irf = tables::Phase_Pattern_Tables(i, n).Irf;
  return irf != 4 && irf != -4;
}

// The profile sequence, optionally with the six cell rows after slot 5.
// Slots 18 to 20 only with Str 0; `upto16` ends the sequence after slot 16.
std::vector<int> profile_sequence(bool str0, bool upto16) {
  // The order is that of the printed labels: 1 scale, 17 shape or extinction, 2 temperature, 3 to
  // 5 widths, 12 and 13 preferred orientation, 14 and 35 to 37 asymmetry, 15 and 16 X and Y. After
  // these come 18 to 20 for strain, then 34 and 51 for size.
  std::vector<int> s{1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16};
  if (upto16) return s;
  if (str0) s.insert(s.end(), {18, 19, 20});
  s.insert(s.end(), {34, 51});
  return s;
}

// Builds the three-column format for the full sequence with the cell rows. It takes 25 rows, or 75
// numbers, with Str 0, and 22 rows, or 66 numbers, without the strain block.
std::string main_form(bool tof, bool str0) {
  std::string f;
  if (tof) {
    f = "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/";
  } else if (str0) {
    f = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/";
  } else {
    f = "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/";
  }
  f += "' => Overall tem. factor: ',3f12.6/";
  f += tof ? "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/)," : "' => Halfwidth parameters: ',/,3(5X,3F12.6,/),";
  f += "' => Cell parameters: ',/,6(4x,3F12.6,/),";
  f += "' => Preferred orientation: ',/,2(5X,3F12.6,/),";
  f += tof ? "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/)," : "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),";
  f += tof ? "' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/)," : "' => X and Y parameters: ',/,2(5X,3F12.6,/),";
  // Present exactly when profile_sequence adds slots 18 to 20. If the two disagreed, the size
  // values would be printed under the strain label.
  if (str0) f += tof ? "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/)," : "' => Strain parameters: ',/,3(5x,3F12.6,/),";
  f += tof ? "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )" : "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
  return f;
}

// The two-column counterpart, without cell rows: 19 slots make 38 numbers with Str 0, and 16 slots
// make 32 otherwise.
std::string summary_form(bool tof, bool str0) {
  std::string f = tof ? "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
                      : "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,";
  f += "' => Overall tem. factor  : ',2F10.5/,";
  f += tof ? "' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/)," : "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),";
  f += "' => Preferred orientation: ',2F10.5/27X,2F10.5/,";
  f += tof ? "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/)," : "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),";
  f += tof ? "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/," : "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
  if (str0) f += tof ? "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/)," : "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
  f += tof ? "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)" : "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
  return f;
}

// Its fields take 38 numbers, the 19 value and sigma pairs of Str 0. The shortened sequence has 14
// pairs, and those 28 numbers end exactly with the XYPA field.
constexpr std::string_view Compact_Form =
    "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, 'ASYM ',8F9.4/,'XYPA ',"
    "4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)";

// ---- The Laue-class tables ------------------------------------------------

struct Coefficient_Row {
  const char* label;
  int first, last;
  const char* format = nullptr;  // the main-listing format when not the usual one
};

constexpr const char* Y400_040 =
    " =>        Y1K_400                   Y1K_040                   Y1K_004                   Y1K_220                 "
    "    Y1K_202 ";

// The quadratic and quartic shift coefficients listed for a shift model.
std::vector<Coefficient_Row> shift_rows(int mods) {
  if (mods == 113 || mods == 114) {
    return {{" =>        D2_200", 64, 64}, {" =>        Y1K_400                   Y1K_220", 70, 71}};
  }
  if (mods >= 108 && mods <= 112) {
    return {{" =>        D2_200              D2_002", 64, 65},
            {" =>        Y1K_400                   Y1K_004                   Y1K_112", 70, 72}};
  }
  if (mods == 106 || mods == 107) {
    return {{" =>        D2_200              D2_002", 64, 65},
            {" =>        Y1K_400                   Y1K_004                   Y1K_112                    Y1K_211 ", 70, 73}};
  }
  if (mods == 104 || mods == 105) {
    return {{" =>        D2_200              D2_002", 64, 65},
            {" =>        Y1K_400                   Y1K_004                   Y1K_220                     Y1K_202 ", 70, 73}};
  }
  if (mods == 103) {
    return {{" =>        D2_200              D2_020              D2_002", 64, 66},
            {Y400_040, 70, 74},
            {" =>        Y1K_022                 ", 75, 75}};
  }
  if (mods == 102) {
    return {{" =>        D2_200              D2_020              D2_002              D2_101", 64, 67},
            {Y400_040, 70, 74},
            {" =>        Y1K_022                   Y1K_121                   Y1K_301                   Y1K_103", 75, 78}};
  }
  if (mods == 101) {
    // Six groups under the usual 3F8.4 would need 151 columns; this narrower format brings the row
    // to 133.
    return {{" =>        D2_200              D2_020              D2_002              D2_011              D2_101       "
             "       D2_110",
             64, 69, "(1(1X,6(3F7.3,1X)))"},
            {Y400_040, 70, 74},
            {" =>        Y1K_022                   Y1K_211                   Y1K_121                   Y1K_112        "
             "             Y1K_301",
             75, 79},
            {" =>        Y1K_301                   Y1K_130                   Y1K_103                   Y1K_013        "
             "             Y1K_031",
             80, 84}};
  }
  // Any other model that reaches this point gets this table, so the result is never empty.
  return {{" =>        D2_200              D2_020              D2_002              D2_110", 64, 67},
          {Y400_040, 70, 74},
          {" =>        Y1K_022                   Y1K_112                   Y1K_310                   Y1K_130", 75, 78}};
}

// The summary heading is separate because its columns hold one number each, while the main listing
// puts three under each name.
struct Strain_Row {
  const char* main_label;
  const char* summary_label;
  int first, last;
};

constexpr const char* S400_main =
    " =>           S_400                      S_040                      S_004                      S_220              "
    "          S_202 ";
constexpr const char* S400_summary = " =>    S_400       S_040       S_004       S_220       S_202 ";

// The S_HKL coefficients of a strain model (its Laue class, or -2).
std::vector<Strain_Row> strain_rows(int model) {
  if (model == 13 || model == 14) {
    return {{" =>             S_400                        S_220", " =>    S_400       S_220", 18, 19}};
  }
  if (model >= 8 && model <= 12) {
    return {{" =>             S_400                        S_004                        S_112",
             " =>    S_400       S_004       S_112", 18, 20}};
  }
  if (model == 6 || model == 7) {
    return {{" =>             S_400                        S_004                        S_112                        S_211",
             " =>    S_400       S_004       S_112       S_211", 18, 21}};
  }
  if (model == 4 || model == 5) {
    return {{" =>             S_400                        S_004                        S_220                        S_202",
             " =>    S_400       S_004       S_220       S_202", 18, 21}};
  }
  if (model == 3) {
    return {{" =>            S_400                       S_040                       S_004                       S_220    "
             "                     S_202                       S_022",
             " =>    S_400       S_040       S_004       S_220       S_202       S_022", 18, 23}};
  }
  if (model == 2) {
    return {{" =>           S_400                      S_040                      S_004                      S_220       "
             "               S_202 ",
             S400_summary, 18, 22},
            {" =>           S_022                      S_121                      S_301                      S_103",
             " =>    S_022       S_121       S_301       S_103", 23, 26}};
  }
  if (model == 1) {
    return {{S400_main, S400_summary, 18, 22},
            {" =>           S_022                      S_211                      S_121                      S_112       "
             "                 S_301",
             " =>    S_022       S_211       S_121       S_112       S_301", 23, 27},
            {" =>           S_301                      S_130                      S_103                      S_013       "
             "                 S_031",
             " =>    S_301       S_130       S_103       S_013       S_031", 28, 32}};
  }
  if (model == -2) {
    return {{S400_main, S400_summary, 18, 22},
            {" =>           S_022                      S_112                      S_310                      S_130",
             " =>    S_022       S_112       S_310       S_130", 23, 26}};
  }
  // A model without a table gives no rows, and the caller then prints its heading alone.
  return {};
}

// Puts a repeat count into a format: "(1(1X,", 4 and "(3F8.4,1X)))" give (1(1X,4(3F8.4,1X))).
std::string count_format(std::string_view pre, int m, std::string_view post) {
  return std::string(pre) + std::to_string(m) + std::string(post);
}

// ---- The blocks of the anisotropic listings --------------------------------

void additional_shifts(const Phase_Slots& s, bool main, bool summary) {
  const auto& L = tables::Phase_Line_Tables(s.i);
  const int mods = L.ModS;
  const bool conditions = mods >= -10 && mods <= -2;
  // Assigning to the list replaces its contents, so this must run before the numbers are appended.
  // The conditions are counted from 1, as in the loops below.
  auto condition = [&](int k, Items& it) {
    const auto& c = L.Shift_Conditions[static_cast<std::size_t>(k)];
    it = {c[0], "H + ", c[1], "K + ", c[2], "L = ", c[3], "n +/- ", c[4], "   Shift-param:"};
  };
  if (main) {
    write(Out, "(/,/,A,/)", {" => Additional Shift Parameters"});
    if (mods == 1 || mods == 2) {
      write(Out, "(A,A)", {"    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ", ""});
      Items it;
      s.three(it, 38, 40);
      write(Out, "(1(1X,5(3F8.4,1X)))", it);
    } else if (conditions) {
      // The negated model is the number of conditions: -3 prints three lines, with parameters from
      // slots 64, 65 and 66.
      for (int k = 1; k <= -mods; ++k) {
        Items it;
        condition(k, it);
        s.three(it, 63 + k, 63 + k);
        write(Out, "(1(3X,5(I3,A),3F12.5))", it);
      }
    } else {
      for (const auto& r : shift_rows(mods)) {
        write(Out, "(A)", {r.label});
        Items it;
        s.three(it, r.first, r.last);
        // The count of slots sets the number of groups, so a heading and its numbers stay on one
        // line each.
        const int m = r.last - r.first + 1;
        write(Out, r.format != nullptr ? std::string(r.format) : count_format("(1(1X,", m, "(3F8.4,1X)))"), it);
      }
    }
    write(Out, "(/,/)", {});
  }
  if (summary) {
    write(Sum, "(/,A,/)", {" => Additional Shift Parameters"});
    if (mods == 1 || mods == 2) {
      write(Sum, "(22X,A)", {" Shift1    Shift2    Shift3"});
      Items it;
      s.values_then_sigmas(it, 38, 40);
      write(Sum, "(22X,3F10.5,/,22X,3F10.5)", it);
    } else if (conditions) {
      for (int k = 1; k <= -mods; ++k) {
        Items it;
        condition(k, it);
        s.two(it, 63 + k, 63 + k);
        write(Sum, "(1(3X,5(I3,A),2F12.5))", it);
      }
    }
  }
}

// Lists slots 21 to 25, with value, shift and sigma side by side on the main listing and five
// values over five sigmas on the summary.
void additional_strain(const Phase_Slots& s, bool main, bool summary) {
  if (main) {
    write(Out, "(/,/,A,/,/)", {" => Additional strain parameters:"});
    Items it;
    s.three(it, 21, 25);
    write(Out, "(1(1X,5(3F8.2,1X)))", it);
    write(Out, "(/,/)", {});
  }
  if (summary) {
    write(Sum, "(/,A,/)", {" => Additional strain parameters ==>"});
    Items it;
    s.values_then_sigmas(it, 21, 25);
    write(Sum, "(5F10.5,/,5F10.5)", it);
  }
}

// Negative models from -9 to -2 list hkl conditions, each with its own parameter; models from 15
// up list nine coefficients. Both use the slots from 51 on, so the model decides how those slots
// are read.
void anisotropic_size(const Phase_Slots& s, int model, bool main, bool summary) {
  if (model >= -9 && model <= -2) {
    const auto& L = tables::Phase_Line_Tables(s.i);
    const char* heading = " => Size-broadening parameters + hkl-conditions:";
    auto condition = [&](int k, Items& it) {
      const auto& r = L.Size_Conditions[static_cast<std::size_t>(k)].r;
      // These coefficients are printed with F6.2, unlike the integer fields of the shift
      // conditions.
      it = {r[0], " H + ", r[1], " K + ", r[2], " L = ", r[3], " n +/- ", r[4], "   Size-param:"};
    };
    if (main) {
      write(Out, "(/,A)", {heading});
      // Model -3 prints three conditions with slots 51, 52 and 53. The lowest model, -9, ends at
      // 59, the last slot of the coefficient form.
      for (int k = 1; k <= -model; ++k) {
        Items it;
        condition(k, it);
        s.three(it, 50 + k, 50 + k);
        write(Out, "(1(3X,5(F6.2,A),3F12.5))", it);
      }
    }
    if (summary) {
      write(Sum, "(/,A)", {heading});
      for (int k = 1; k <= -model; ++k) {
        Items it;
        condition(k, it);
        s.two(it, 50 + k, 50 + k);
        write(Sum, "(1(3X,5(F6.2,A),2F12.5))", it);
      }
    }
    return;
  }
  // Models below -9 and from -1 to 14 leave here without even a heading.
  if (model < 15) return;
  const char* heading = model == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                    : " => Spherical Harmonics coeff.(size):";
  if (main) {
    write(Out, "(/,A)", {heading});
    Items it;
    s.three(it, 51, 59);
    // Nine slots with three numbers each fill three lines of three groups.
    write(Out, "(3(/,3(1X,3F14.6)))", it);
  }
  if (summary) {
    write(Sum, "(/,A)", {heading});
    Items it;
    s.two(it, 51, 59);
    write(Sum, "(3(/,3(1X,2F11.5)))", it);
  }
}

// Two groups of five slots (18 to 22, 23 to 27) in the main listing.
void two_groups_main(const Phase_Slots& s, std::string_view fmt) {
  Items it;
  s.three(it, 18, 22);
  write(Out, fmt, it);
  write(Out, "(/,/)", {});
  // The list is reused, and without clearing the second group would be printed after a repeat of
  // the first.
  it.clear();
  s.three(it, 23, 27);
  write(Out, fmt, it);
}

void two_groups_summary(const Phase_Slots& s, std::string_view fmt) {
  // The groups are slots 18 to 22 and 23 to 27, each printed as five values above five sigmas.
  for (int first : {18, 23}) {
    Items it;
    s.values_then_sigmas(it, first, first + 4);
    write(Sum, fmt, it);
  }
  write(Sum, "(A)", {" "});
}

// Str and the model choose the block. Str 1 or 3 gives the ten general parameters when the model
// is 0 and the named S_HKL tables otherwise; Str 4 gives spherical harmonics; other values print
// nothing. The same slots from 18 on serve all three, so only the headings tell them apart.
void anisotropic_strain(const Phase_Slots& s, int str, int model, bool main, bool summary, bool rpa) {
  if ((str == 1 || str == 3) && model == 0) {
    if (main) {
      write(Out, "(/,/,A,/,/)", {" => Generalized strain parameters:"});
      two_groups_main(s, "(1(1X,5(3F8.2,1X)))");
    }
    if (summary) {
      write(Sum, "(/,A,/)", {" => Generalized strain parameters ==>"});
      two_groups_summary(s, "(5F10.5,/,5F10.5)");
    }
    if (rpa) {
      // Each group makes two archive lines, GSTR with five values and SIGM with five sigmas.
      for (int first : {18, 23}) {
        Items it{"GSTR "};
        for (int j = first; j <= first + 4; ++j) it.emplace_back(s.value(j));
        it.emplace_back("SIGM ");
        for (int j = first; j <= first + 4; ++j) it.emplace_back(s.sigma(j));
        write(Archive_Unit, "(A,5F10.5,/,A,5F10.5)", it);
      }
    }
  } else if (str == 1 || str == 3) {
    if (main) write(Out, "(/,A,/)", {" => Generalized S_HKL strain parameters:"});
    if (summary) write(Sum, "(/,A,/)", {" => Generalized S_HKL strain parameters ==>"});
    // The three summary groups of the triclinic class keep their own decimals.
    static constexpr const char* triclinic[] = {"(5F12.6,/,5F12.5)", "(5F12.5,/,5F12.6)", "(5F12.6,/,5F12.6)"};
    // Counts the rows to pick the summary format. Only model 1 uses it as an index, and its table
    // has three rows, matching the three formats.
    int g = 0;
    for (const auto& r : strain_rows(model)) {
      const int m = r.last - r.first + 1;
      if (main) {
        write(Out, "(A)", {r.main_label});
        Items it;
        s.three(it, r.first, r.last);
        write(Out, count_format("(1(1X,", m, "(3F12.6,1X)))"), it);
      }
      if (summary) {
        write(Sum, "(A)", {r.summary_label});
        Items it;
        s.values_then_sigmas(it, r.first, r.last);
        // For four coefficients this is (4F12.6,/,4F12.6).
        const std::string f = count_format("(", m, "F12.6,/,") + std::to_string(m) + "F12.6)";
        write(Sum, model == 1 ? std::string(triclinic[g]) : f, it);
      }
      if (rpa) {
        Items it{"GSTR "};
        for (int j = r.first; j <= r.last; ++j) it.emplace_back(s.value(j));
        it.emplace_back("SIGM ");
        for (int j = r.first; j <= r.last; ++j) it.emplace_back(s.sigma(j));
        write(Archive_Unit, count_format("(A,", m, "F12.6,/,A,") + std::to_string(m) + "F12.6)", it);
      }
      ++g;
    }
  } else if (str == 4) {
    // This form goes to the two listings only and leaves no archive record.
    if (main) {
      write(Out, "(/,/,A,/,/)", {" => Spherical harmonics strain parameters:"});
      two_groups_main(s, "(1(1X,5(3F12.6,1X)))");
    }
    if (summary) {
      write(Sum, "(/,A,/)", {" => Spherical harmonics strain parameters ==>"});
      two_groups_summary(s, "(5F12.6,/,5F12.6)");
    }
  }
}

// Lists slots 51 to 56. On the main listing their 18 numbers fill two lines of nine; the summary
// sets six values over six sigmas.
void generalized_size(const Phase_Slots& s, bool main, bool summary, bool rpa) {
  const char* heading = " => Generalized size parameters ==>";
  if (main) {
    write(Out, "(/,/,A,/,/)", {heading});
    Items it;
    s.three(it, 51, 56);
    write(Out, "(2X,9F12.4,/,2X,9F12.4)", it);
  }
  if (summary) {
    write(Sum, "(/,A,/)", {heading});
    Items it;
    s.values_then_sigmas(it, 51, 56);
    write(Sum, "(6F12.6,/,6F12.6)", it);
    write(Sum, "(A)", {" "});
    // With an archive the two lines are repeated on the summary, unprefixed.
    if (rpa) write(Sum, "(6F12.6,/,6F12.6)", it);
  }
}

// Lists five refined parameters for each special reflection, beside its indices. The parameters
// sit in blocks of five consecutive slots, laid out phase after phase, so the start must be worked
// out from the phases before this one.
void special_reflections(const Phase_Slots& s) {
  const int nsp = tables::Phase_Pattern_Tables(s.i, s.n).Nsp_Ref;
  auto& S = tables::Special_Reflection_Indices;
  write(Out, "(/,/,A,/,A,A)",
        {" => Parameters of special reflections selected by the user:",
         "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
         "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma"});
  int before = 0;
  // A count below zero is taken as 0, so that it cannot pull the start of later blocks backwards.
  for (int p = 1; p < s.i; ++p) before += std::max(tables::Phase_Pattern_Tables(p, s.n).Nsp_Ref, 0);
  // With a base of 100 and 3 reflections in the phases before, this is 115, and the first
  // reflection here uses slots 116 to 120.
  const int base = tables::Phase_Tables(s.i).Special_Reflection_Base + 5 * before;
  // The index table may be unallocated or smaller than the run. The indices are then printed as 0
  // while the parameters are still listed.
  const bool indexed = S.allocated() && s.i <= S.Nph && s.n <= S.NPATT;
  // For time-of-flight patterns the first value and its sigma take three decimals instead of five.
  // Both formats hold four integers and ten reals.
  const char* fmt = tables::Pattern_Tables(s.n).Uni == 1 ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  for (int r = 1; r <= nsp; ++r) {
    const int first = base + 5 * (r - 1) + 1;
    // The whole block must fit: the list stops at the first reflection whose fifth slot would lie
    // past the end of the table.
    if (first + 4 > tables::N_Phase_Slots) break;
    Items it;
    for (int item = 1; item <= 4; ++item) it.emplace_back(indexed && r <= S.E ? S(item, r, s.i, s.n) : 0);
    s.two(it, first, first + 4);
    write(Out, fmt, it);
  }
}

}  // namespace

// Prints the full profile block and then the extra lines that the profile type calls for. Each
// later block starts its own item list, since a leftover number would shift every field after it.
void Write_Profile_Main_Listing(int n, int i) {
  if (!powder(n, i)) return;
  const Phase_Slots s{n, i};
  const auto& P = tables::Pattern_Tables(n);
  const int str = tables::Phase_Tables(i).Str;
  const int npr = tables::Phase_Pattern_Tables(i, n).Npr;
  const bool tof = P.Uni == 1;
  // The three-column form with the cell rows after slot 5.
  Items it;
  for (int j : profile_sequence(str == 0, false)) {
    s.three(it, j, j);
    // The cell goes in right after the widths, where main_form expects its six rows. Value and
    // sigma come from the cell results, and only the shift is read from slots 6 to 11.
    if (j == 5) {
      for (int k = 0; k < 6; ++k) {
        it.emplace_back(Cell_Results.cell[static_cast<std::size_t>(k)]);
        it.emplace_back(s.shift(6 + k));
        it.emplace_back(Cell_Results.sigma[static_cast<std::size_t>(k)]);
      }
    }
  }
  write(Out, main_form(tof, str == 0), it);
  // Split pseudo-Voigt and time-of-flight Lorentzian lines.
  if (str == 0) {
    if (npr == 11) {
      it.clear();
      s.three(it, 46, 50);
      write(Out, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))", it);
    }
    // A separate test, not an alternative to the split lines, so a phase that meets both
    // conditions prints both blocks.
    if (tof) {
      it.clear();
      s.three(it, 46, 49);
      write(Out,
            "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,(5X,3F12.6,/) )",
            it);
    }
  }
  // The second wavelength's own halfwidths.
  if (P.Ratio_Was_Negative != 0) {
    // Assigning a new list drops the earlier numbers and puts the label first, for the leading A
    // of the format.
    it = {" => U,V,W for Lambda(2): "};
    s.three(it, 43, 45);
    write(Out, "(A,3(/,5X,3F8.5))", it);
  }
  // Further shape or absorption parameters.
  if (npr == 4 || npr >= 7) {
    // Slots 41 and 42 change meaning with the pattern: time of flight is tested first, so it gets
    // the absorption label even when npr is 7.
    const char* label = tof ? " => Absorption parameters: "
                        : npr == 7 ? " => Further shape parameters (S_L and D_L): "
                                   : " => Further shape parameters : ";
    it = {label};
    s.three(it, 41, 42);
    write(Out, "(A,2(/,5X,3F10.6))", it);
  }
}

// Follows the main listing with value and sigma only and leaves the cell out. The archive record
// is written from here, so it depends on this call and not on the main listing.
void Write_Profile_Summary_Listing(int n, int i) {
  if (!powder(n, i)) return;
  const Phase_Slots s{n, i};
  const auto& P = tables::Pattern_Tables(n);
  const int str = tables::Phase_Tables(i).Str;
  const int npr = tables::Phase_Pattern_Tables(i, n).Npr;
  const bool tof = P.Uni == 1;
  // The two-column form, then the split or time-of-flight lines.
  Items it;
  for (int j : profile_sequence(str == 0, false)) s.two(it, j, j);
  write(Sum, summary_form(tof, str == 0), it);
  if (str == 0) {
    if (npr == 11) {
      it.clear();
      s.two(it, 46, 50);
      write(Sum, "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", it);
    } else if (tof) {
      it.clear();
      s.two(it, 46, 49);
      write(Sum, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )", it);
    }
  }
  // The compact archive record: with Str not 0 it ends on a bare "STRA ".
  if (tables::Job_Controls.Rpa > 0) {
    it.clear();
    // With Str 0 this gives 19 pairs; otherwise the second argument cuts the sequence after slot
    // 16, leaving 14.
    for (int j : profile_sequence(str == 0, str != 0)) s.two(it, j, j);
    write(Archive_Unit, Compact_Form, it);
  }
  // Second wavelength, further shape or absorption.
  if (P.Ratio_Was_Negative != 0) {
    it = {" => U,V,W for Lambda(2)  : "};
    s.two(it, 43, 45);
    write(Sum, "(A,/,3(27X,2F10.5,/),/)", it);
  }
  if (npr == 4 || npr >= 7) {
    it = {tof ? " => Absorption parameters: " : " => Add. shape parameters: "};
    s.two(it, 41, 42);
    write(Sum, "(/,A,/,2(27X,2F10.5,/),/)", it);
  }
}

// Lists the three phase-dependent shifts from slots 95, 96 and 97, in the order of the labels.
// Unlike the profile listings it does not test Irf; a zero Ph_Shift is what skips it.
void Write_Phase_Shift_Listing(int n, int i, bool main_switch, bool summary_switch) {
  if (tables::Phase_Pattern_Tables(i, n).Ph_Shift == 0) return;
  const Phase_Slots s{n, i};
  static constexpr const char* labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  const char* heading = " =>  Phase-dependent shift parameters ";
  if (main_switch) {
    write(Out, "(/,/,A)", {heading});
    for (int k = 0; k < 3; ++k) {
      Items it{labels[k]};
      s.three(it, 95 + k, 95 + k);
      write(Out, "(A,3F14.6)", it);
    }
  }
  if (summary_switch) {
    write(Sum, "(/,/,A)", {heading});
    for (int k = 0; k < 3; ++k) {
      Items it{labels[k]};
      s.two(it, 95 + k, 95 + k);
      write(Sum, "(A,2F14.6)", it);
    }
  }
}

// Prints the same table on each listing that is switched on, for Nor 2 or 3 only. The numbers come
// from the stored copies of the multi-axial results, not from the phase slots.
void Write_Multiaxial_Listing(int n, int i, bool main_switch, bool summary_switch) {
  const int nor = tables::Pattern_Tables(n).Nor;
  if (nor != 2 && nor != 3) return;
  const auto& C = Multiaxial_Copies;
  const auto& L = tables::Phase_Line_Tables(i, n);
  // Axes are counted from 1 and element 0 is not used, so arrays of 10 elements allow at most 9
  // axes. A negative count becomes 0 and leaves just the headings.
  const int naxes = std::clamp(C.naxes, 0, static_cast<int>(C.r.size()) - 1);
  for (int unit : {Out, Sum}) {
    if ((unit == Out && !main_switch) || (unit == Sum && !summary_switch)) continue;
    write(unit, "(/,/,A)", {" =>  March-Dollase multi-axial model for preferred orientation "});
    write(unit, "(A,I5)", {"     Number of Preferred Orientation Directions: ", naxes});
    if (nor == 3) write(unit, "(A,I5)", {"     Number of Steps for Integration of cones around (hkl): ", L.N_Int_steps});
    write(unit, "(A)", {"     Pref-hkl         March-Dollase(r)          Fraction  "});
    // Each line holds the three components of the direction, then r with its sigma and the
    // fraction with its sigma.
    for (int a = 1; a <= naxes; ++a) {
      const auto A = static_cast<std::size_t>(a);
      // The directions are read for at most Max_March_Dollase_Axes axes.
      const auto d = a <= tables::Max_March_Dollase_Axes ? L.Pref_Hkl[A] : std::array<float, 3>{};
      write(unit, "(3F6.2,2(F12.4,F9.4))",
            {d[0], d[1], d[2], C.r[A], C.sigma_r[A], C.fraction[A], C.sigma_fraction[A]});
    }
  }
}

// Prints the blocks that apply to the phase in a fixed order, from shifts to special reflections.
// Some conditions are tested here; the size and strain functions make their own choice from the
// model and may print nothing.
void Write_Microstructure_Listings(int n, int i, bool main_switch, bool summary_switch) {
  if (!powder(n, i)) return;
  const Phase_Slots s{n, i};
  const auto& ph = tables::Phase_Tables(i);
  const auto& L = tables::Phase_Line_Tables(i);
  const int npr = tables::Phase_Pattern_Tables(i, n).Npr;
  const bool rpa = tables::Job_Controls.Rpa > 0;
  if (!main_switch && !summary_switch) return;
  // 1 to 7 in order.
  if (ph.Sol != 0) additional_shifts(s, main_switch, summary_switch);
  if (L.Strain_Model > 8 && ph.Str == 0) additional_strain(s, main_switch, summary_switch);
  anisotropic_size(s, L.Size_Model, main_switch, summary_switch);
  // The archive copy is asked for only along with the summary, so a call for the main listing
  // alone does not add archive lines.
  anisotropic_strain(s, ph.Str, L.Strain_Model, main_switch, summary_switch, rpa && summary_switch);
  // The mixing parameter is slot 33, just past the last slot, 32, that the largest strain table
  // uses.
  if (L.Strain_Model != 0 && npr >= 7) {
    const char* heading = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
    if (main_switch) {
      write(Out, "(/,A)", {heading});
      Items it;
      s.three(it, 33, 33);
      write(Out, "(5X,3F12.6)", it);
    }
    if (summary_switch) {
      write(Sum, "(/,A)", {heading});
      Items it;
      s.two(it, 33, 33);
      write(Sum, "(5X,2F12.6)", it);
    }
  }
  // Str 3 passes this test and the strain one above, so such a phase lists both its strain and its
  // size parameters.
  if (ph.Str == 2 || ph.Str == 3) generalized_size(s, main_switch, summary_switch, rpa);
  if (main_switch && tables::Phase_Pattern_Tables(i, n).Nsp_Ref > 0) special_reflections(s);
}

}  // namespace qv::results
