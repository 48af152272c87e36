// The lines of a phase for each pattern it contributes to, in the reader's
// order: scale and profile (or the integrated scale factors and domain
// fractions with the extinction), the second profile line, the cell, the
// preferred orientation and asymmetry (or the x-Lambda/2 line), the lambda-2
// widths, the additional shape line, shifts, size and strain by their models
// and Laue-class groups, the Lorentzian strain, TLS, special reflections;
// then the propagation vectors and chiral fractions of the phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_writer/writer_blocks.h"
#include "library/pcr_rules/laue_terms.h"
#include "library/pcr_rules/line_rules.h"

namespace qv::editor_writer::detail {

using editor_model::IRF_Tables;
using editor_model::Pattern_Tables;
using editor_model::Phase_Pattern_Tables;
using editor_model::Phase_Tables;

namespace {

// Binds one phase and one pattern so the writers below can fetch a parameter by slot number alone.
// v gives the stored value and c the refinement code held under the same slot. The members are
// ordered phase then pattern, while the table calls take phase, slot, pattern.
struct Block {
  int ph, n;
  float v(int slot) const { return Phase_Pattern_Tables.Phase_Param_Value(ph, slot, n); }
  float c(int slot) const { return Phase_Pattern_Tables.Phase_Param_Code(ph, slot, n); }
};

// Joins the values into one run of fixed-point fields sharing one width and one number of
// decimals. Columns that need another format are appended by the caller.
std::string fs(Editor_Lines& out, std::initializer_list<float> values, int w, int d) {
  std::string s;
  for (float x : values) s += F(out, x, w, d);
  return s;
}
// Writes two lines, the values and then their codes, from the same slots in the same order. Both
// use width w, so each code stands under its value; only the decimals differ. The order of the
// slot list is the column order.
void pair(Editor_Lines& out, const Block& b, const std::vector<int>& slots, int w, int dv, int dc) {
  std::string v, c;
  for (int s : slots) {
    v += F(out, b.v(s), w, dv);
    c += F(out, b.c(s), w, dc);
  }
  out.line(v);
  out.line(c);
}
// Same two-line layout as pair, but the values go through G instead of F. The codes remain fixed
// point.
void gpair(Editor_Lines& out, const Block& b, const std::vector<int>& slots, int w, int dv, int dc) {
  std::string v, c;
  for (int s : slots) {
    v += G(out, b.v(s), w, dv);
    c += F(out, b.c(s), w, dc);
  }
  out.line(v);
  out.line(c);
}
// Consecutive slots, for parameters stored side by side: run(46, 5) gives 46, 47, 48, 49, 50.
std::vector<int> run(int first, int count) {
  std::vector<int> s;
  for (int k = 0; k < count; ++k) s.push_back(first + k);
  return s;
}
// The slots of `count` Laue-class terms from term `from` on (a group never
// holds more fields than its class has terms; were it to, the further
// fields would take the slots after the last term, as the reader does).
std::vector<int> term_run(const pcr_rules::Laue_Terms& t, int from, int count) {
  // Example with three terms in slots 20, 21 and 25: from = 2 and count = 3 yields 25, then 25 + 3
  // - 3 + 1 = 26, then 27. The terms need not lie in consecutive slots, which is why the table is
  // consulted instead of run.
  std::vector<int> s;
  // A class without terms has no last slot to continue from; without this exit the index t.count -
  // 1 would be -1.
  if (t.count == 0) return s;
  for (int k = from; k < from + count; ++k)
    s.push_back(k < t.count ? t.slot[static_cast<std::size_t>(k)]
                            : t.slot[static_cast<std::size_t>(t.count - 1)] + k - t.count + 1);
  return s;
}

// The groups of lines `from` on, each its header and its terms, from term
// `first_term` of the class on.
void write_groups(Editor_Lines& out, const Block& b, const pcr_rules::Laue_Terms& t, int first_term,
                  const pcr_rules::Coefficient_Groups& g, int from) {
  // With no terms the headers are left out too, so a header never stands without its value and
  // code lines.
  if (t.count == 0) return;
  int k = first_term;
  // The groups end at the first one of size zero, or after the fourth. k moves on by the size of
  // each group written, so successive groups take successive terms. Groups skipped through `from`
  // do not move k, so a caller starting at a later group must pass the matching first_term.
  for (int j = from; j < 4 && g.n[static_cast<std::size_t>(j)] != 0; ++j) {
    const auto i = static_cast<std::size_t>(j);
    out.line(g.header[i]);
    pair(out, b, term_run(t, k, g.n[i]), g.width[i], g.value_d[i], g.code_d[i]);
    k += g.n[i];
  }
}

// Writes the scale line and the width line, each as values over codes, with the column layout
// chosen by Uni: 1 is time of flight. The strain model and size model are integers that end the
// value lines only; the code lines have no field for them.
void write_profile_scale(Editor_Lines& out, const Block& b) {
  auto& ph = Phase_Tables;
  const int uni = Pattern_Tables.Uni(b.n);
  const int str = ph.Str(b.ph), model = ph.Strain_Model(b.ph);
  const int npr = Phase_Pattern_Tables.Npr(b.ph, b.n);
  out.line(format_line("(a,i3)", {"!-------> Profile Parameters for Pattern #", b.n}));
  // Str1 to Str3 share their slots with the strain coefficients that the
  // strain lines write: the profile line then carries zeros.
  const bool own = str == 0 || str == 3 || (str == 1 && model == 0);
  // When the slots belong to the strain terms, value and code are both replaced by zero, so a
  // strain coefficient is not also written as Str1 to Str3. In the cases counted as own,
  // write_strain starts its coefficients at slot 21, clear of 18 to 20.
  auto sv = [&](int s) { return own ? b.v(s) : 0.0f; };
  auto sc = [&](int s) { return own ? b.c(s) : 0.0f; };
  const bool tof = uni == 1;
  // The fields after the scale are one character narrower for time of flight, with fewer decimals.
  // The header texts below are spaced by hand for these widths, so a change here needs the headers
  // changed as well.
  const int w = tof ? 9 : 10, d = tof ? 4 : 5, dc = tof ? 2 : 3;
  out.line(tof ? "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model"
               : "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
  out.line(G(out, b.v(1), 12, 5) + fs(out, {b.v(17), b.v(2), sv(18), sv(19), sv(20)}, w, d) + I(out, model, 8));
  out.line(F(out, b.c(1), 12, 5) + fs(out, {b.c(17), b.c(2), sc(18), sc(19), sc(20)}, w, dc));
  // LorSiz shares slot 51 with the selective and harmonic size parameters.
  const int sm = ph.Size_Model(b.ph);
  // These are the size models for which slot 51 holds something else: write_size puts the first
  // selective condition of models -2 to -9 there, and the harmonic or quadratic size terms also
  // use it. LorSiz is then written as zero with a zero code.
  const bool lor_own = !(sm >= 15 || (sm <= -2 && sm >= -9));
  const float lor = lor_own ? b.v(51) : 0.0f, lor_c = lor_own ? b.c(51) : 0.0f;
  if (!tof) {
    // Profile 11 changes only the column names; the slots and formats below are the same for both
    // headers.
    out.line(npr == 11 ? "!       Ul        Vl         Wl          Xl         Y        GauSiz    LorSiz Size-Model"
                       : "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    out.line(fs(out, {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), lor}, 11, 6) + I(out, sm, 5));
    out.line(fs(out, {b.c(3), b.c(4), b.c(5), b.c(15), b.c(16), b.c(34), lor_c}, 11, 3));
    return;
  }
  out.line("!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model");
  // The sums appear only in a line starting with "!". The parameter line that follows carries the
  // stored shifts alone, not the instrumental value plus the shift.
  if (Pattern_Tables.Res(b.n) != 0) {
    // The instrumental sums in single precision, for the reader of the file.
    if (IRF_Tables.Irf_Gives_Sigma_Gamma_List(b.n))
      out.line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
    else
      out.line("!" + F(out, IRF_Tables.Irf_Sig2(b.n) + b.v(3), 10, 3) + F(out, IRF_Tables.Irf_Sig1(b.n) + b.v(4), 11, 3) +
               F(out, IRF_Tables.Irf_Sig0(b.n) + b.v(5), 11, 3) + " <- Instr. par. + shifts. Only shifts are refined");
  }
  out.line(fs(out, {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), lor}, 11, 3) + I(out, sm, 4));
  out.line(fs(out, {b.c(3), b.c(4), b.c(5), b.c(15), b.c(16), b.c(34), lor_c}, 11, 2));
}

// Slots 46 to 50 are used in both layouts, but their meaning depends on Uni: Ur, Vr, Wr, Etar0, Xr
// in one case, and Gam-2, Gam-1, Gam-0, LStr, LSiz for time of flight.
void write_second_profile(Editor_Lines& out, const Block& b) {
  if (Pattern_Tables.Uni(b.n) != 1) {
    out.line("!       Ur        Vr         Wr        Etar0       Xr   ");
    pair(out, b, run(46, 5), 11, 6, 2);
    return;
  }
  out.line("!    Gam-2     Gam-1     Gam-0     LStr       LSiz  ");
  if (Pattern_Tables.Res(b.n) != 0) {
    if (IRF_Tables.Irf_Gives_Sigma_Gamma_List(b.n))
      out.line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
    else
      out.line("!" + F(out, IRF_Tables.Irf_Gamma2(b.n) + b.v(46), 9, 3) + F(out, IRF_Tables.Irf_Gamma1(b.n) + b.v(47), 10, 3) +
               F(out, IRF_Tables.Irf_Gamma0(b.n) + b.v(48), 10, 3) + " <- Instr. par. + shifts. Only shifts are refined");
  }
  pair(out, b, run(46, 5), 10, 3, 2);
}

// The 24 scale factors in rows of six, g from 0 to 3. The slots have gaps: 6 to 11 hold the cell
// codes written by write_cell, so the sixth factor is in slot 12, and slot 35 is left out of the
// fourth row for the x-Lambda/2 line.
const std::vector<int>& scale_group(int g) {
  static const std::vector<int> groups[4] = {
      {1, 2, 3, 4, 5, 12}, {20, 21, 22, 23, 24, 25}, {26, 27, 28, 29, 30, 31}, {32, 33, 34, 36, 37, 38}};
  return groups[g];
}
// The slot of domain fraction k (1..24) among the scale-factor groups.
int dom_slot(int k) {
  // Follows the rows of scale_group with the scale itself taking slot 1. Fraction 1 is in slot 2,
  // 4 in 5, 5 in 12, 6 in 20, 20 in 34 and 21 in 36, the last step jumping over slot 35.
  if (k <= 4) return k + 1;
  if (k == 5) return 12;
  if (k <= 20) return k + 14;
  return k + 15;
}

// Takes the place of write_profile_scale in the integrated case. The number of domains decides
// what the shared slots mean: further scale factors when it is zero, domain fractions otherwise.
// The extinction lines follow in both cases.
void write_integrated_scales(Editor_Lines& out, const Block& b) {
  const int nd = Phase_Tables.N_Domains(b.ph);
  out.line(format_line("(a,i3)", {"!-------> Scale, Extinction and  Cell Parameters for Pattern #", b.n}));
  if (nd == 0) {
    out.line("!  Scale Factors ");
    const int ns = Phase_Pattern_Tables.Num_ScaleFact(b.ph, b.n);
    std::string v, c;
    for (int s : scale_group(0)) {
      v += G(out, b.v(s), 12, 4);
      c += F(out, b.c(s), 12, 2);
    }
    // The Num_ScaleFact column is named in the header and filled in the value line under the same
    // condition, ns != 0; the two must stay in step.
    out.line(ns == 0 ? "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6"
                     : "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
    if (ns != 0) v += I(out, ns, 6);
    out.line(v);
    out.line(c);
    static const char* headers[3] = {"!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ",
                                     "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ",
                                     "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  "};
    // Each further row is written once the count passes the rows before it. With ns = 13, rows 1
    // and 2 appear (13 > 6 and 13 > 12) and row 3 does not; row 2 is written in full although only
    // its first factor is counted.
    for (int g = 1; g < 4; ++g)
      if (ns > 6 * g) {
        out.line(headers[g - 1]);
        gpair(out, b, scale_group(g), 12, 4, 2);
      }
  } else {
    // The fractions of domains 1 to N-1 as held, the last one 1 minus their
    // sum; the lines hold the reader's groups of six (scale first).
    out.line("!  Scale Factor + Domain Fractions ");
    // Indexed from 1 like the domains, with element 0 unused.
    float dom[editor_model::Max_Domains + 1] = {};
    float sum = 0.0f;
    // Stops before the last domain, whose fraction is derived and not read from a slot. With a
    // single domain the loop does nothing and that fraction becomes 1.
    for (int k = 1; k < nd; ++k) {
      dom[k] = b.v(dom_slot(k));
      sum += dom[k];
    }
    dom[nd] = 1.0f - sum;
    // Groups: Scale with fractions 1 to 5 (1 to N when N is 6 or less), then
    // 6 to 11, 12 to 17, 18 to N, the last group taking the rest.
    const int groups = (nd - 1) / 6 + 1;
    // With nd = 8 there are (8 - 1) / 6 + 1 = 2 groups: the scale with fractions 1 to 5, then 6 to
    // 8. With nd = 6 one group holds the scale and all six fractions. With nd = 12 the second
    // group runs from 6 to 12, seven fractions, because the last one takes the computed value as
    // well.
    for (int g = 0; g < groups; ++g) {
      const bool last_group = g == groups - 1;
      const int first = g == 0 ? 1 : 6 * g;
      const int last = last_group ? nd : (g == 0 ? 5 : 6 * g + 5);
      std::string h = g == 0 ? "!    Scale   " : "!", v = " ", c = " ";
      for (int k = first; k <= last; ++k)
        h += g == 0 ? "        Dom" + format_line("(i1)", {k}) : "       Dom" + format_line("(i2)", {k});
      out.line(h);
      // The scale shares the first line with the fractions but goes through G, while the fractions
      // are fixed point with six decimals.
      if (g == 0) v += G(out, b.v(1), 12, 4);
      for (int k = first; k <= last; ++k) v += F(out, dom[k], 12, 6);
      out.line(v);
      // The codewords of the stored values: a short last group holds those
      // before its computed fraction, the fourth group always six.
      const auto& slots = scale_group(g);
      std::size_t nc = 6;
      // last - first counts the fractions of the last group without the computed one, and the
      // first group adds one for the scale. For nd = 8 the second group gives 8 - 6 = 2, so the
      // codes of slots 20 and 21 are written under three fractions.
      const int stored = last - first + (g == 0 ? 1 : 0);
      if (last_group && g < 3 && stored < 6) nc = static_cast<std::size_t>(stored);
      // The codes come straight from the slots of the row, so dom_slot and scale_group must agree
      // on the order, or a code would stand under another fraction.
      for (std::size_t q = 0; q < nc; ++q) c += F(out, b.c(slots[q]), 12, 2);
      out.line(c);
    }
  }
  out.line("!  Extinction Parameters ");
  out.line("! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model");
  std::string v, c;
  // Slots 13 to 19 are the extinction parameters here. In the other branch write_orientation uses
  // 13 and 14 for Pref2 and the first asymmetry or alpha term, so the two layouts cannot both be
  // written for one pattern.
  for (int s = 13; s <= 19; ++s) {
    v += G(out, b.v(s), 11, 4);
    c += F(out, b.c(s), 11, 2);
  }
  out.line(v + I(out, Phase_Tables.Ext_Model(b.ph), 4));
  out.line(c);
}

// The values come from the cell table of this phase and pattern, while the codes come from
// parameter slots 6 to 11. Slots 6 to 11 are therefore read here for their codes alone.
void write_cell(Editor_Lines& out, const Block& b) {
  out.line("!     a          b         c        alpha      beta       gamma      #Cell Info");
  std::string v;
  for (int k = 1; k <= 6; ++k) v += F(out, Phase_Pattern_Tables.Cell_Params(b.ph, k, b.n), 11, 6);
  out.line(v + "   " + trimmed(Phase_Tables.Cell_Info(b.ph).view()));
  std::string c;
  for (int s = 6; s <= 11; ++s) c += F(out, b.c(s), 11, 5);
  out.line(c);
}

void write_x_lambda(Editor_Lines& out, const Block& b) {
  // With a fourth group of domains or scale factors the reader takes slot
  // 35 and slot 39 from these lines (36 to 38 belong to the group).
  out.line("! x-Lambda/2  +          Not yet used parameters");
  pair(out, b, run(35, 5), 12, 5, 2);
}

// Writes preferred orientation with asymmetry, or with the alpha and beta terms for time of
// flight, then the optional zero shift of the phase and the March-Dollase axes. The optional
// blocks come with their own headers and are left out entirely when not selected.
void write_orientation(Editor_Lines& out, const Block& b) {
  auto& pp = Phase_Pattern_Tables;
  const int npr = pp.Npr(b.ph, b.n);
  const int uni = Pattern_Tables.Uni(b.n);
  const auto& irf = IRF_Tables;
  if (uni != 1) {
    if (npr == 7) {
      // Profile 7 carries S_L and D_L, slots 41 and 42, on this line. write_additional leaves
      // profile 7 out of its condition, so the two slots are not written a second time there.
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
      pair(out, b, {12, 13, 14, 35, 36, 37, 41, 42}, 9, 5, 2);
    } else {
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
      pair(out, b, {12, 13, 14, 35, 36, 37}, 9, 5, 2);
    }
  } else {
    // Profile 13 renames the last column to Kappa; the value still comes from slot 37.
    out.line(npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                       : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (Pattern_Tables.Res(b.n) != 0) {
      if (irf.Irf_Gives_Alpha_Beta_List(b.n))
        out.line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        out.line("!  Instr. par. + shifts:" +
                 fs(out, {irf.Irf_Alpha0(b.n) + b.v(14), irf.Irf_Beta0(b.n) + b.v(35), irf.Irf_Alpha1(b.n) + b.v(36),
                          irf.Irf_Beta1(b.n) + b.v(37)},
                    12, 6) +
                 " <- Only shifts are refined");
    }
    pair(out, b, {12, 13, 14, 35, 36, 37}, 12, 6, 2);
    // Profile 10 has a second set of alpha and beta terms in slots 60 to 63, directly below slot
    // 64 where write_shifts begins its selective shifts.
    if (npr == 10) {
      out.line("!     alph0t      beta0t      alph1t      beta1t");
      if (Pattern_Tables.Res(b.n) != 0)
        out.line("!  Instr. par. + shifts:" +
                 fs(out, {irf.Irf_Alpha0t(b.n) + b.v(60), irf.Irf_Beta0t(b.n) + b.v(61), irf.Irf_Alpha1t(b.n) + b.v(62),
                          irf.Irf_Beta1t(b.n) + b.v(63)},
                    12, 6) +
                 " <- Only shifts are refined");
      pair(out, b, run(60, 4), 12, 6, 2);
    }
  }
  if (pp.Ph_Shift(b.ph, b.n) != 0) {
    out.line("!      Zero_ph      SyCos_ph      SySin_ph ");
    // The codes are given the same six decimals as the values here.
    pair(out, b, {95, 96, 97}, 14, 6, 6);
  }
  const int nor = Pattern_Tables.Nor(b.n);
  if (pcr_rules::March_Dollase_Block(pp.Irf(b.ph, b.n), editor_model::Job_Controls.Cry, nor)) {
    const int naxes = pp.naxes(b.ph, b.n);
    if (nor == 2) {
      out.line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      out.line(I(out, naxes, 6));
    } else {
      out.line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
      out.line(I(out, naxes, 6) + I(out, pp.N_Int_steps(b.ph, b.n), 6));
    }
    out.line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int m = 1; m <= naxes; ++m) {
      // Each axis owns two slots, the March-Dollase coefficient and then its fraction: axis 1 uses
      // 85 and 86, axis 2 uses 87 and 88. Five axes reach slot 94, just below the phase shifts in
      // 95 to 97.
      const int r = 83 + 2 * m, f = r + 1;
      // Each code follows its value on the same line here, unlike the value line over code line
      // used by pair.
      out.line(fs(out, {pp.Pref_Axes(b.ph, 1, m, b.n), pp.Pref_Axes(b.ph, 2, m, b.n), pp.Pref_Axes(b.ph, 3, m, b.n)}, 6, 2) +
               F(out, b.v(r), 12, 4) + F(out, b.c(r), 9, 3) + F(out, b.v(f), 12, 4) + F(out, b.c(f), 9, 3));
    }
  }
}

void write_additional(Editor_Lines& out, const Block& b) {
  if (Pattern_Tables.Lambda2_UVW(b.n) == 1) {
    out.line("!Additional U,V,W parameters for Lambda2");
    out.line(fs(out, {b.v(43), b.v(44), b.v(45)}, 11, 6) + "   <--  U2,V2,W2 for lambda(2) ");
    out.line(fs(out, {b.c(43), b.c(44), b.c(45)}, 11, 6));
  }
  const int npr = Phase_Pattern_Tables.Npr(b.ph, b.n);
  const int job = Pattern_Tables.Job(b.n);
  // Slots 41 and 42 are written for profile 4 and those above 7. The heading depends on the job
  // and the profile, but the fields do not.
  if (npr == 4 || npr > 7) {
    out.line(job == -1 ? "!Absorption correction parameters"
                       : (npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters"));
    out.line(F(out, b.v(41), 10, 5) + F(out, b.c(41), 8, 2) + F(out, b.v(42), 10, 5) + F(out, b.c(42), 8, 2) +
             (job == -1 ? "            ABS: ABSCOR1  ABSCOR2" : "            Shape: Shp1 CShp1 & Shp2 CShp2"));
  }
}

// The three general shifts are always written; ModS then selects at most one further block: an
// axis for 1 or -1, Laue-class terms, or a list of selective conditions. The test for 1 and -1
// comes first, so -1 does not count as a list of one condition.
void write_shifts(Editor_Lines& out, const Block& b) {
  auto& ph = Phase_Tables;
  const int mods = ph.ModS(b.ph);
  out.line("!   Shift1    Shift2    Shift3    ModS");
  out.line(fs(out, {b.v(38), b.v(39), b.v(40)}, 10, 5) + I(out, mods, 8));
  out.line(fs(out, {b.c(38), b.c(39), b.c(40)}, 10, 2));
  if (std::abs(mods) == 1) {
    out.line(fs(out, {ph.Shift_Axis(1, b.ph), ph.Shift_Axis(2, b.ph), ph.Shift_Axis(3, b.ph)}, 8, 4) +
             std::string(12, ' ') + " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (pcr_rules::Laue_Shift_Model(mods)) {
    const auto g = pcr_rules::Laue_Shift_Groups(mods);
    const auto t = pcr_rules::Laue_Term_Tables.Shift_Terms(mods);
    out.line(g.header[0]);
    // The first group is written directly, with fixed formats and from term 0. The remaining
    // groups go through write_groups from group 1, starting at t.second, because their terms need
    // not begin right after those of the first group.
    pair(out, b, term_run(t, 0, g.n[0]), 12, 5, 2);
    write_groups(out, b, t, t.second, g, 1);
  } else if (mods < -1) {
    out.line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The negated ModS is the number of conditions: -3 writes three lines, with the shift
    // parameters in slots 64, 65 and 66.
    for (int m = 1; m <= -mods; ++m) {
      std::string s(13, ' ');
      for (int k = 1; k <= 5; ++k) s += I(out, ph.Shift_Integers(k, m, b.ph), 7);
      out.line(s + F(out, b.v(63 + m), 12, 5) + F(out, b.c(63 + m), 10, 3));
    }
  }
}

// The size model selects an axis for 1 or -1, a list of hkl conditions for -2 to -9, or harmonic
// terms where the class has them. Any other model writes nothing.
void write_size(Editor_Lines& out, const Block& b) {
  auto& ph = Phase_Tables;
  const int sm = ph.Size_Model(b.ph);
  if (std::abs(sm) == 1) {
    out.line(fs(out, {ph.Size_Axis(1, b.ph), ph.Size_Axis(2, b.ph), ph.Size_Axis(3, b.ph)}, 8, 4) +
             std::string(12, ' ') + " Platelet-Needle vector (Size)");
  } else if (sm <= -2 && sm >= -9) {
    out.line("! Selective Size-Broadening:");
    out.line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    // As with the shifts, the negated model is the number of lines. The size parameters fill the
    // slots from 51, so -9 reaches slot 59, one below the profile 10 terms.
    for (int m = 1; m <= -sm; ++m) {
      std::string s;
      for (int k = 1; k <= 3; ++k) s += I(out, ph.Size_Hkl(k, m, b.ph), 3);
      s += "    ";
      for (int k = 1; k <= 5; ++k) s += F(out, ph.Size_Conditions(k, m, b.ph), 7, 2);
      out.line(s + F(out, b.v(50 + m), 12, 5) + F(out, b.c(50 + m), 10, 3));
    }
  } else if (const auto t = pcr_rules::Laue_Term_Tables.Size_Terms(std::abs(sm)); t.count > 0) {
    // The terms are looked up by the absolute value of the model, but the grouping receives the
    // model with its sign.
    write_groups(out, b, t, 0, pcr_rules::Size_Harmonic_Groups(sm), 0);
  }
}

// Slots 51 to 56 are written in either case; column_header only adds a second heading line naming
// the six terms.
void write_general_size(Editor_Lines& out, const Block& b, bool column_header) {
  if (column_header) {
    out.line("! Generalised size parameters (quadratic form): ");
    out.line("!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    out.line("! Generalised size parameters (quadratic form):");
  }
  gpair(out, b, run(51, 6), 13, 5, 2);
}

// Str selects the kind of strain block, and the strain model selects the axis, the extra
// parameters or the Laue class within it. The quadratic size lines are written from here too,
// ahead of the strain coefficients, since it is Str that mostly calls for them.
void write_strain(Editor_Lines& out, const Block& b) {
  auto& ph = Phase_Tables;
  const int str = ph.Str(b.ph), model = ph.Strain_Model(b.ph);
  if (str == 0) {
    if (model == 7)
      out.line(fs(out, {ph.Strain_Axis(1, b.ph), ph.Strain_Axis(2, b.ph), ph.Strain_Axis(3, b.ph)}, 8, 4) +
               std::string(12, ' ') + " Axial vector for microstrains");
    if (model >= 9) {
      out.line("! 5 additional strain parameters (IstrainModel>8)");
      // Slots 21 to 25, so Str1 to Str3 in 18 to 20 stay in use on the profile line.
      pair(out, b, run(21, 5), 14, 5, 2);
    }
  }
  if (str == 2 || ph.Size_Model(b.ph) == 30) write_general_size(out, b, true);
  if (std::abs(str) == 1 || str == 4) {
    if (model == 0) {
      out.line("! 12 General strain parameters:");
      // The twelve parameters are two rows of six, slots 21 to 26 and 27 to 32, each row with its
      // own code line.
      gpair(out, b, run(21, 6), 13, 5, 2);
      gpair(out, b, run(27, 6), 13, 5, 2);
    } else {
      if (str == -1) write_general_size(out, b, false);
      const auto t = str == 4 ? pcr_rules::Laue_Term_Tables.Strain_Harmonic_Terms(model)
                              : pcr_rules::Laue_Term_Tables.Strain_Quartic_Terms(model);
      // The model serves as the class key for the terms, quartic or harmonic, and together with
      // Str it fixes how they are split into groups. Terms and groups must come from the same pair
      // of values, as write_groups walks them side by side.
      write_groups(out, b, t, 0, pcr_rules::Strain_Groups(model, str), 0);
    }
  }
  if (str == 3) {
    write_general_size(out, b, false);
    out.line("! 12 Additional strain parameters:");
    gpair(out, b, run(21, 6), 13, 5, 2);
    gpair(out, b, run(27, 6), 13, 5, 2);
  }
}

void write_tls(Editor_Lines& out, const Block& b) {
  out.line("! TLS parameters: ");
  // One line per parameter, with label, value and code. Parameter m is in slot 97 + m, so they
  // start at 98, after the phase shifts.
  for (int m = 1; m <= Phase_Tables.Furth(b.ph); ++m)
    out.line(std::string(Phase_Tables.Phase_Param_Label(b.ph, m).view()) + F(out, b.v(97 + m), 14, 6) +
             F(out, b.c(97 + m), 14, 6));
}

// Each reflection owns five consecutive slots in an area shared by the phases of a pattern, so its
// position depends on the counts of the phases before it. Changing such a count moves the slots of
// the later phases.
void write_special_reflections(Editor_Lines& out, const Block& b) {
  const int count = Phase_Pattern_Tables.Nsp_Ref(b.ph, b.n);
  if (count <= 0) return;
  out.line("! Special reflections: ");
  out.line("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
  const int base = Phase_Tables.Spec_Slot_Base(b.ph);
  int before = 0;
  // A negative count is taken as zero, so it cannot pull the slots of this phase backwards.
  for (int p = 1; p < b.ph; ++p) before += std::max(Phase_Pattern_Tables.Nsp_Ref(p, b.n), 0);
  auto& idx = editor_model::Spec_Ref_Hkl;
  // Time of flight: the first value in fixed point, as its reader's field.
  const bool tof = Pattern_Tables.Uni(b.n) == 1;
  for (int k = 1; k <= count; ++k) {
    // s is one below the first slot of the reflection. With two reflections in earlier phases and
    // k = 1 it is base + 5 * 3 - 5 = base + 10, and the five values are in base + 11 to base + 15.
    const int s = base + 5 * (before + k) - 5;
    std::string line;
    // Indices are written as zeros while the index table does not exist, which keeps the columns
    // in place.
    for (int item = 1; item <= 4; ++item) line += I(out, idx.exists() ? idx(item, k, b.ph, b.n) : 0, item < 4 ? 4 : 5);
    line += tof ? F(out, b.v(s + 1), 12, 3) : G(out, b.v(s + 1), 13, 5);
    line += F(out, b.c(s + 1), 12, 3);
    for (int q = 2; q <= 5; ++q) line += F(out, b.v(s + q), 12, 5) + F(out, b.c(s + q), 12, 3);
    out.line(line);
  }
}

void write_vectors(Editor_Lines& out, int i) {
  auto& ph = Phase_Tables;
  if (ph.Nvk(i) != 0) {
    out.line("! Propagation vectors: ");
    // A -k phase holds its vectors followed by their negatives: the file
    // gets the first half (all of an odd count, as the phase line says).
    const int m = ph.Nvk_Negative(i).trimmed() == "Y" && ph.Nvk(i) % 2 == 0 ? ph.Nvk(i) / 2 : ph.Nvk(i);
    // With the flag at Y, four held vectors give two in the file, while three are all written.
    for (int k = 1; k <= m; ++k) {
      out.line(fs(out, {ph.Prop_Vector(k, 1, i), ph.Prop_Vector(k, 2, i), ph.Prop_Vector(k, 3, i)}, 12, 7) +
               std::string(10, ' ') + "Propagation Vector " + I(out, k, 2));
      out.line(fs(out, {ph.Prop_Vector_Code(k, 1, i), ph.Prop_Vector_Code(k, 2, i), ph.Prop_Vector_Code(k, 3, i)}, 12, 6));
    }
  }
  // The chiral fraction in its own slot, which no other line shares.
  if (ph.Kvec_Chiral(i))
    for (int n = 1; n <= editor_model::Run_Dimensions.NPATT; ++n) {
      // This loop runs over all the patterns, including those with no contribution from the phase,
      // which the pattern loop of write_phase_pattern_lines skips.
      out.line("! Chiral fraction + code");
      out.line(F(out, Phase_Pattern_Tables.Phase_Param_Value(i, editor_model::Chiral_Fraction_Slot, n), 14, 5) +
               F(out, Phase_Pattern_Tables.Phase_Param_Code(i, editor_model::Chiral_Fraction_Slot, n), 14, 5));
    }
}

}  // namespace

// Writes the blocks of phase i pattern by pattern in a fixed order, since the reader identifies
// lines by position. Whether an optional block appears is mostly decided by the shared rules in
// pcr_rules, and the writers themselves assume that their block is due.
void write_phase_pattern_lines(Editor_Lines& out, int i) {
  auto& pp = Phase_Pattern_Tables;
  auto& ph = Phase_Tables;
  for (int n = 1; n <= editor_model::Run_Dimensions.NPATT; ++n) {
    // A pattern without contribution gets no lines at all, not even its heading.
    if (pp.Contribution(i, n) == 0) continue;
    const Block b{i, n};
    const int npr = pp.Npr(i, n);
    // Decided once and used twice, because the scale block and the x-Lambda/2 line belong
    // together: the integrated layout takes slots that the orientation line would read as
    // something else.
    const bool integrated = pcr_rules::Integrated_Case(pp.Irf(i, n), editor_model::Job_Controls.Cry);
    if (integrated)
      write_integrated_scales(out, b);
    else
      write_profile_scale(out, b);
    if (pcr_rules::Second_Profile_Line(pp.Irf(i, n), npr, Pattern_Tables.Uni(n))) write_second_profile(out, b);
    write_cell(out, b);
    if (integrated)
      write_x_lambda(out, b);
    else
      write_orientation(out, b);
    write_additional(out, b);
    if (pcr_rules::Shift_Lines(ph.Sol(i))) write_shifts(out, b);
    if (pcr_rules::Size_Lines(ph.Str(i))) write_size(out, b);
    write_strain(out, b);
    if (pcr_rules::Lorentzian_Strain_Line(ph.Strain_Model(i), npr)) {
      out.line("!  Lorentzian strain coeff.+ code ");
      // Value and code of slot 33 share a single line and format.
      out.line(fs(out, {b.v(33), b.c(33)}, 14, 5));
    }
    if (pcr_rules::TLS_Lines(ph.Furth(i), ph.Jbt(i))) write_tls(out, b);
    write_special_reflections(out, b);
  }
  // Outside the pattern loop because the propagation vectors belong to the phase and are written
  // once, however many patterns it contributes to.
  write_vectors(out, i);
}

}  // namespace qv::editor_writer::detail
