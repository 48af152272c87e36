// Writing the lines of a phase for each pattern, in the reader's order, with
// the header lines above them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/pcr_rules/line_rules.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/writer_lines.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using tables::Pattern_Tables;
using tables::Phase_Line_Tables;
using tables::Phase_Parameters;

namespace {

// One phase and one pattern, with short access to its slots. The tables are read at every call, so
// the writers see the values as they stand when each line is built.
struct Block {
  int ph, n;
  float v(int slot) const { return Phase_Parameters.Value(ph, slot, n); }
  float c(int slot) const { return Phase_Parameters.Code(ph, slot, n); }
};

// Joins the fields with no separator, so columns rest on the widths alone. A value too wide for w
// moves the rest of its line to the right.
std::string fs(Control_File_Lines& out, std::initializer_list<float> values, int w, int d) {
  std::string s;
  for (float x : values) s += F(out, x, w, d);
  return s;
}

// The values of `slots` on one line and their codewords on the next.
void pair(Control_File_Lines& out, const Block& b, const std::vector<int>& slots, int w, int dv, int dc) {
  // One loop fills both lines, so the codeword of a slot stands under its value. The width is
  // shared and only the decimals differ; a slot list in the wrong order would move values and
  // codewords together.
  std::string v, c;
  for (int s : slots) {
    v += F(out, b.v(s), w, dv);
    c += F(out, b.c(s), w, dc);
  }
  out.line(v);
  out.line(c);
}
// As pair, but with the values in G format, which keeps significant figures for very large or very
// small numbers. The codewords stay in F.
void gpair(Control_File_Lines& out, const Block& b, const std::vector<int>& slots, int w, int dv, int dc) {
  std::string v, c;
  for (int s : slots) {
    v += G(out, b.v(s), w, dv);
    c += F(out, b.c(s), w, dc);
  }
  out.line(v);
  out.line(c);
}
// Consecutive slots: run(46, 5) gives 46, 47, 48, 49, 50. A count of zero gives an empty list.
std::vector<int> run(int first, int count) {
  std::vector<int> s;
  for (int k = 0; k < count; ++k) s.push_back(first + k);
  return s;
}

// `first` is the slot of group `from`, not of group 0. The groups follow each other without gaps,
// each advancing the slot by its own count, and the first group with a count of zero ends the list
// even if later ones are filled.
void write_groups(Control_File_Lines& out, const Block& b, int first, const pcr_rules::Coefficient_Groups& g,
                  int from) {
  int slot = first;
  for (int k = from; k < 4 && g.n[static_cast<std::size_t>(k)] != 0; ++k) {
    const auto i = static_cast<std::size_t>(k);
    out.line(g.header[i]);
    pair(out, b, run(slot, g.n[i]), g.width[i], g.value_d[i], g.code_d[i]);
    slot += g.n[i];
  }
}

// ---- Scale and profile lines -------------------------------------------------------

void write_profile_scale(Control_File_Lines& out, const Block& b) {
  const auto& pat = Pattern_Tables(b.n);
  const auto& pl = Phase_Line_Tables(b.ph);
  const int str = tables::Phase_Tables(b.ph).Str;
  const int npr = tables::Phase_Pattern_Tables(b.ph, b.n).Npr;
  const auto& irf = tables::IRF_Tables(b.n);
  out.line(runtime::Format_Text("(a,i3)", {"!-------> Profile Parameters for Pattern #", b.n}));
  // Str1 to Str3 hold strain coefficients that the strain lines write.
  const bool own = str == 0 || str == 3 || (str == 1 && pl.Strain_Model == 0);
  // When the slots belong to the strain lines, zeros go out here for both value and codeword. With
  // Str 1 and Strain_Model 2, for example, write_strain writes the groups from slot 18 on, and the
  // same coefficients would otherwise appear twice.
  auto sv = [&](int s) { return own ? b.v(s) : 0.0f; };
  auto sc = [&](int s) { return own ? b.c(s) : 0.0f; };
  const bool tof = pat.Uni == 1;
  const int w = tof ? 9 : 10, d = tof ? 4 : 5, dc = tof ? 2 : 3;
  out.line(tof ? "!  Scale       Extinc      Bov     Str1" "     Str2     Str3    Strain-Model"
               : "!  Scale        Shape1      Bov      Str1" "      Str2      Str3   Strain-Model");
  // The order is that of the line, not of the slot numbers: slot 17 stands between 1 and 2. The
  // scale factor is in G format because its size varies widely.
  out.line(G(out, b.v(1), 12, 5) + fs(out, {b.v(17), b.v(2), sv(18), sv(19), sv(20)}, w, d) +
           I(out, pl.Strain_Model, 8));
  out.line(F(out, b.c(1), 12, 5) + fs(out, {b.c(17), b.c(2), sc(18), sc(19), sc(20)}, w, dc));

  const int sm = pl.Size_Model;
  // Slot 51 is also where write_size starts its conditions and harmonic coefficients. For size
  // models -2 to -9 and from 15 up, the Lorentzian size field is therefore written as zero, value
  // and codeword, while the model number still tells which lines follow.
  const bool lor_own = !(sm >= 15 || (sm <= -2 && sm >= -9));
  const float lor = lor_own ? b.v(51) : 0.0f, lor_c = lor_own ? b.c(51) : 0.0f;
  if (!tof) {
    out.line(npr == 11 ? "!       Ul        Vl         Wl          Xl  " "       Y        GauSiz    LorSiz Size-Model"
                       : "!       U         V          W           X   " "       Y        GauSiz   LorSiz Size-Model");
    out.line(fs(out, {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), lor}, 11, 6) + I(out, sm, 5));
    out.line(fs(out, {b.c(3), b.c(4), b.c(5), b.c(15), b.c(16), b.c(34), lor_c}, 11, 3));
  } else {
    out.line("!     Sig-2      Sig-1      Sig-0        Xt  " "       Yt         Z1      Z0      Size-Model");
    // With a resolution file the slots hold shifts from the instrumental values. The sums go out
    // on a "!" line for information, and the value line below keeps the bare shifts; writing the
    // sums there would add the instrumental part twice on the next run.
    if (pat.Res != 0) {
      if (irf.Irf_Has_SigGam)
        out.line("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        out.line("!" + F(out, irf.Sig2_i + b.v(3), 10, 3) + F(out, irf.Sig1_i + b.v(4), 11, 3) +
                 F(out, irf.Sig0_i + b.v(5), 11, 3) + " <- Instr. par. + shifts. Only shifts are refined");
    }
    out.line(fs(out, {b.v(3), b.v(4), b.v(5), b.v(15), b.v(16), b.v(34), lor}, 11, 3) + I(out, sm, 4));
    out.line(fs(out, {b.c(3), b.c(4), b.c(5), b.c(15), b.c(16), b.c(34), lor_c}, 11, 2));
  }
}

void write_second_profile(Control_File_Lines& out, const Block& b) {
  const auto& pat = Pattern_Tables(b.n);
  const auto& irf = tables::IRF_Tables(b.n);
  if (pat.Uni != 1) {
    out.line("!       Ur        Vr         Wr        Etar0       Xr   ");
    pair(out, b, run(46, 5), 11, 6, 2);
    return;
  }
  out.line("!    Gam-2     Gam-1     Gam-0     LStr" "       LSiz  ");
  // Only slots 46 to 48 have an instrumental part to show. Slots 49 and 50 appear on the value
  // line alone.
  if (pat.Res != 0) {
    if (irf.Irf_Has_SigGam)
      out.line("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
    else
      out.line("!" + F(out, irf.Gamma2_i + b.v(46), 9, 3) + F(out, irf.Gamma1_i + b.v(47), 10, 3) +
               F(out, irf.Gamma0_i + b.v(48), 10, 3) + " <- Instr. par. + shifts. Only shifts are refined");
  }
  pair(out, b, run(46, 5), 10, 3, 2);
}

// ---- Integrated intensities ---------------------------------------------------------

const std::vector<int>& scale_group(int g) {
  // Twenty-four slots in four lines of six. The numbering has gaps because other lines use the
  // slots between: 6 to 11 carry the cell codewords and 13 to 19 the extinction parameters.
  // write_integrated_scales uses the same groups for domain fractions, so dom_slot must agree with
  // this table.
  static const std::vector<int> groups[4] = {
      {1, 2, 3, 4, 5, 12}, {20, 21, 22, 23, 24, 25}, {26, 27, 28, 29, 30, 31}, {32, 33, 34, 36, 37, 38}};
  return groups[g];
}

// The slot of domain fraction k (1..24).
int dom_slot(int k) {
  // Follows scale_group with slot 1 left to the scale, so fraction 1 is slot 2. The jumps match
  // the gaps: 4 gives 5, 5 gives 12, 6 gives 20, 20 gives 34 and 21 gives 36.
  if (k <= 4) return k + 1;
  if (k == 5) return 12;
  if (k <= 20) return k + 14;
  return k + 15;
}

void write_integrated_scales(Control_File_Lines& out, const Block& b) {
  const auto& pl = Phase_Line_Tables(b.ph);
  const auto& ppl = Phase_Line_Tables(b.ph, b.n);
  // The limit keeps the domain loops inside `dom`, whose entries are used from 1 to nd; entry 0
  // stays unused.
  const int nd = std::min(tables::Phase_Tables(b.ph).N_Domains, tables::Max_Domains);
  out.line(runtime::Format_Text("(a,i3)", {"!-------> Scale, Extinction and  Cell Parameters for Pattern #", b.n}));
  if (nd == 0) {
    out.line("!  Scale Factors ");
    // The clamped count decides only how many groups are written. A negative or zero count gives
    // the first six scale factors and no count field.
    const int ns = std::clamp(ppl.Num_ScaleFact, 0, tables::Max_Domains);
    const auto& g1 = scale_group(0);
    std::string v, c;
    for (int s : g1) {
      v += G(out, b.v(s), 12, 4);
      c += F(out, b.c(s), 12, 2);
    }
    if (ns == 0) {
      out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    } else {
      out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
      v += I(out, ppl.Num_ScaleFact, 6);
    }
    out.line(v);
    out.line(c);
    static const char* headers[3] = {"!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ",
                                     "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ",
                                     "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  "};
    // A further group is written once the count passes the groups before it: 8 scale factors give
    // group 1, since 8 > 6, but not group 2, since 8 is not above 12. Group 1 still goes out with
    // all six slots.
    for (int g = 1; g < 4; ++g)
      if (ns > 6 * g) {
        out.line(headers[g - 1]);
        gpair(out, b, scale_group(g), 12, 4, 2);
      }
  } else {
    out.line("!  Scale Factor + Domain Fractions ");
    std::array<float, tables::Max_Domains + 1> dom{};
    float sum = 0.0f;
    for (int k = 1; k < nd; ++k) {
      dom[static_cast<std::size_t>(k)] = b.v(dom_slot(k));
      sum += dom[static_cast<std::size_t>(k)];
    }
    // The last fraction is what the others leave of 1 and is not read from a slot. With three
    // domains at 0.2 and 0.3, the third is written as 0.5.
    dom[static_cast<std::size_t>(nd)] = 1.0f - sum;
    // Group g holds domains first..last; its codewords are those of the
    // scale-factor group g, or of the first ones when the group is short.
    const int groups = (nd - 1) / 6 + 1;  // 1..6, 7..12 (as 5 + 7) ...
    for (int g = 0; g < groups; ++g) {
      // The first line shares its room with the scale, so it holds domains 1 to 5 when others
      // follow, and later full lines hold six. The last line may take one more: 12 domains give 1
      // to 5 and 6 to 12, while 13 give 1 to 5, 6 to 11 and 12 to 13.
      const int first = g == 0 ? 1 : 6 * g;
      const bool last_group = g == groups - 1;
      const int last = last_group ? nd : (g == 0 ? 5 : 6 * g + 5);
      std::string h = g == 0 ? "!    Scale   " : "!", v = " ", c = " ";
      for (int k = first; k <= last; ++k)
        h += (g == 0 ? "        Dom" + runtime::Format_Text("(i1)", {k}) : "       Dom" + runtime::Format_Text("(i2)", {k}));
      out.line(h);
      if (g == 0) v += G(out, b.v(1), 12, 4);
      for (int k = first; k <= last; ++k) v += F(out, dom[static_cast<std::size_t>(k)], 12, 6);
      out.line(v);
      const auto& slots = scale_group(g);
      // Codewords: the whole group, or, on a short last group, the slots of
      // Scale and the domains before the last (group 1) or of the domains
      // before the last (later groups).
      std::size_t nc = 6;
      // The last domain has no codeword because it is the remainder. Three domains on the first
      // line give 3 codewords, for slots 1, 2 and 3 (scale, domains 1 and 2); a second line with
      // domains 6 to 8 gives 2, for slots 20 and 21.
      if (last_group && g < 3 && last - first + (g == 0 ? 1 : 0) < 6) nc = static_cast<std::size_t>(last - first + (g == 0 ? 1 : 0));
      for (std::size_t k = 0; k < nc; ++k) c += F(out, b.c(slots[k]), 12, 2);
      out.line(c);
    }
  }
  out.line("!  Extinction Parameters ");
  out.line("! Ext1       Ext2       Ext3       Ext4" "       Ext5       Ext6       Ext7   Ext-Model");
  std::string v, c;
  for (int s = 13; s <= 19; ++s) {
    v += G(out, b.v(s), 11, 4);
    c += F(out, b.c(s), 11, 2);
  }
  out.line(v + I(out, pl.Ext_Model, 4));
  out.line(c);
}

// ---- Cell, orientation, asymmetry ----------------------------------------------------

void write_cell(Control_File_Lines& out, const Block& b) {
  // The cell values come from Pattern_Cell, and slots 6 to 11 supply only the codewords. A change
  // made to the values of those slots would not reach the file through this line.
  const auto& cell = Phase_Line_Tables(b.ph, b.n).Pattern_Cell;
  out.line("!     a          b         c        alpha" "      beta       gamma      #Cell Info");
  std::string v;
  for (float x : cell) v += F(out, x, 11, 6);
  out.line(v + "   " + std::string(Phase_Line_Tables(b.ph).Cell_Info.trimmed()));
  std::string c;
  for (int s = 6; s <= 11; ++s) c += F(out, b.c(s), 11, 5);
  out.line(c);
}

void write_orientation(Control_File_Lines& out, const Block& b) {
  const auto& pat = Pattern_Tables(b.n);
  const auto& pp = tables::Phase_Pattern_Tables(b.ph, b.n);
  const auto& irf = tables::IRF_Tables(b.n);
  if (pat.Uni != 1) {
    // Npr 7 carries slots 41 and 42 on this line. write_additional takes them for Npr 4 and for
    // Npr above 7, so the two places never write the same pair twice.
    if (pp.Npr == 7) {
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
      pair(out, b, {12, 13, 14, 35, 36, 37, 41, 42}, 9, 5, 2);
    } else {
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
      pair(out, b, {12, 13, 14, 35, 36, 37}, 9, 5, 2);
    }
  } else {
    // Npr 13 changes only the name of the last column; the slots written below are the same.
    out.line(pp.Npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                          : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (pat.Res != 0) {
      if (irf.Irf_Has_AlfBet)
        out.line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        out.line("!  Instr. par. + shifts:" +
                 fs(out, {irf.Alpha0_i + b.v(14), irf.Beta0_i + b.v(35), irf.Alpha1_i + b.v(36), irf.Beta1_i + b.v(37)},
                    12, 6) +
                 " <- Only shifts are refined");
    }
    pair(out, b, {12, 13, 14, 35, 36, 37}, 12, 6, 2);
    // Npr 10 has a second set of four coefficients in slots 60 to 63. With a resolution file it
    // gets its own information line, and again only the shifts go on the value line.
    if (pp.Npr == 10) {
      out.line("!     alph0t      beta0t      alph1t      beta1t");
      if (pat.Res != 0)
        out.line("!  Instr. par. + shifts:" +
                 fs(out, {irf.Alpha0t_i + b.v(60), irf.Beta0t_i + b.v(61), irf.Alpha1t_i + b.v(62),
                          irf.Beta1t_i + b.v(63)},
                    12, 6) +
                 " <- Only shifts are refined");
      pair(out, b, run(60, 4), 12, 6, 2);
    }
  }
  if (pp.Ph_Shift != 0) {
    out.line("!      Zero_ph      SyCos_ph      SySin_ph ");
    pair(out, b, {95, 96, 97}, 14, 6, 6);
  }
  if (pcr_rules::March_Dollase_Block(pp.Irf, tables::Job_Controls.Cry, pat.Nor)) {
    const auto& ppl = Phase_Line_Tables(b.ph, b.n);
    // Nor 2 has no integration step count, so its line holds the number of axes alone. The reader
    // must find one number or two according to Nor.
    if (pat.Nor == 2) {
      out.line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      out.line(I(out, ppl.naxes, 6));
    } else {
      out.line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
      out.line(I(out, ppl.naxes, 6) + I(out, ppl.N_Int_steps, 6));
    }
    out.line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // Each axis takes two slots from 85 on, the ratio and then the fraction: axis 1 uses 85 and
    // 86, axis 2 uses 87 and 88. Here the codeword stands beside its value, not on a line below.
    // Pref_Hkl is indexed from 1.
    for (int d = 1; d <= std::min(ppl.naxes, tables::Max_March_Dollase_Axes); ++d) {
      const auto& h = ppl.Pref_Hkl[static_cast<std::size_t>(d)];
      const int r = 85 + 2 * (d - 1), f = r + 1;
      out.line(fs(out, {h[0], h[1], h[2]}, 6, 2) + F(out, b.v(r), 12, 4) + F(out, b.c(r), 9, 3) +
               F(out, b.v(f), 12, 4) + F(out, b.c(f), 9, 3));
    }
  }
}

void write_additional(Control_File_Lines& out, const Block& b) {
  const auto& pat = Pattern_Tables(b.n);
  // These three slots exist in the file only when the wavelength ratio was given as negative,
  // which the table remembers in this flag.
  if (pat.Ratio_Was_Negative == 1) {
    out.line("!Additional U,V,W parameters for Lambda2");
    out.line(fs(out, {b.v(43), b.v(44), b.v(45)}, 11, 6) + "   <--  U2,V2,W2 for lambda(2) ");
    out.line(fs(out, {b.c(43), b.c(44), b.c(45)}, 11, 6));
  }
  const int npr = tables::Phase_Pattern_Tables(b.ph, b.n).Npr;
  if (npr == 4 || npr > 7) {
    // Job and Npr choose only the wording of the header and the trailing label. The numbers are
    // slots 41 and 42 in either case, each followed by its codeword.
    out.line(pat.Job == -1 ? "!Absorption correction parameters"
                           : (npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters"));
    out.line(F(out, b.v(41), 10, 5) + F(out, b.c(41), 8, 2) + F(out, b.v(42), 10, 5) + F(out, b.c(42), 8, 2) +
             (pat.Job == -1 ? "            ABS: ABSCOR1  ABSCOR2" : "            Shape: Shp1 CShp1 & Shp2 CShp2"));
  }
}

// ---- Shifts, size, strain ---------------------------------------------------------------

void write_shifts(Control_File_Lines& out, const Block& b) {
  const auto& pl = Phase_Line_Tables(b.ph);
  out.line("!   Shift1    Shift2    Shift3    ModS");
  out.line(fs(out, {b.v(38), b.v(39), b.v(40)}, 10, 5) + I(out, pl.ModS, 8));
  out.line(fs(out, {b.c(38), b.c(39), b.c(40)}, 10, 2));
  const int mods = pl.ModS;
  if (std::abs(mods) == 1) {
    out.line(fs(out, {pl.Shift_Axis[0], pl.Shift_Axis[1], pl.Shift_Axis[2]}, 8, 4) + std::string(12, ' ') +
             " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (pcr_rules::Laue_Shift_Model(mods)) {
    // This test comes before the one for ModS below -1, so a model that Laue_Shift_Model accepts
    // is never taken for a count of conditions. Group 0 starts at slot 64 and the later groups at
    // 70, however many coefficients group 0 has, which is why it is written apart from
    // write_groups.
    const auto g = pcr_rules::Laue_Shift_Groups(mods);
    out.line(g.header[0]);
    pair(out, b, run(64, g.n[0]), 12, 5, 2);
    write_groups(out, b, 70, g, 1);
  } else if (mods < -1) {
    out.line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // A ModS below -1 is minus the number of conditions: -3 gives three lines, with parameters in
    // slots 64, 65 and 66.
    for (int c = 1; c <= std::min(-mods, tables::Max_Shift_Conditions); ++c) {
      const auto& k = pl.Shift_Conditions[static_cast<std::size_t>(c)];
      std::string s(13, ' ');
      for (int x : k) s += I(out, x, 7);
      out.line(s + F(out, b.v(63 + c), 12, 5) + F(out, b.c(63 + c), 10, 3));
    }
  }
}

void write_size(Control_File_Lines& out, const Block& b) {
  const auto& pl = Phase_Line_Tables(b.ph);
  const int sm = pl.Size_Model;
  // Size models fall into three kinds here: a vector for 1 and -1, a list of conditions for -2 to
  // -9, and harmonic groups for 15 to 22 of either sign. Other models write no line in this
  // function.
  if (std::abs(sm) == 1) {
    out.line(fs(out, {pl.Platelet_Vector[0], pl.Platelet_Vector[1], pl.Platelet_Vector[2]}, 8, 4) +
             std::string(12, ' ') + " Platelet-Needle vector (Size)");
  } else if (sm <= -2 && sm >= -9) {
    out.line("! Selective Size-Broadening:");
    out.line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    // Minus the model is the number of conditions, and condition j has its parameter in slot 50 +
    // j: model -3 uses slots 51 to 53.
    for (int j = 1; j <= -sm; ++j) {
      const auto& e = pl.Size_Conditions[static_cast<std::size_t>(j)];
      std::string s;
      for (int x : e.n) s += I(out, x, 3);
      s += "    ";
      for (float x : e.r) s += F(out, x, 7, 2);
      out.line(s + F(out, b.v(50 + j), 12, 5) + F(out, b.c(50 + j), 10, 3));
    }
  } else if (std::abs(sm) >= 15 && std::abs(sm) <= 22) {
    write_groups(out, b, 51, pcr_rules::Size_Harmonic_Groups(sm), 0);
  }
}

// Writes slots 51 to 56, the range the other size lines also start from. The flag adds only the
// line that names the columns.
void write_general_size(Control_File_Lines& out, const Block& b, bool column_header) {
  if (column_header) {
    out.line("! Generalised size parameters (quadratic form): ");
    out.line("!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    out.line("! Generalised size parameters (quadratic form):");
  }
  gpair(out, b, run(51, 6), 13, 5, 2);
}

void write_strain(Control_File_Lines& out, const Block& b) {
  const auto& pl = Phase_Line_Tables(b.ph);
  const int str = tables::Phase_Tables(b.ph).Str, model = pl.Strain_Model;
  // The branches follow Str first and Strain_Model second. Str 0 has no general strain block, only
  // the axial vector for model 7 or the five extra slots 21 to 25 for models from 9 up.
  if (str == 0) {
    if (model == 7)
      out.line(fs(out, {pl.Axial_Strain_Vector[0], pl.Axial_Strain_Vector[1], pl.Axial_Strain_Vector[2]}, 8, 4) +
               std::string(12, ' ') + " Axial vector for microstrains");
    if (model >= 9) {
      out.line("! 5 additional strain parameters (IstrainModel>8)");
      pair(out, b, run(21, 5), 14, 5, 2);
    }
  }
  // The size form comes ahead of the strain lines of the same phase. Size_Model 30 asks for it
  // whatever Str is.
  if (str == 2 || pl.Size_Model == 30) write_general_size(out, b, true);
  if (std::abs(str) == 1 || str == 4) {
    // Model 0 means the general form: twelve coefficients, slots 21 to 32, on two pairs of lines.
    // Any other model uses groups that start at slot 18, the slots write_profile_scale fills with
    // zeros in that case.
    if (model == 0) {
      out.line("! 12 General strain parameters:");
      gpair(out, b, run(21, 6), 13, 5, 2);
      gpair(out, b, run(27, 6), 13, 5, 2);
    } else {
      if (str == -1) write_general_size(out, b, false);
      if (model == -2 || (model >= 1 && model <= 14)) write_groups(out, b, 18, pcr_rules::Strain_Groups(model, str), 0);
    }
  }
  if (str == 3) {
    write_general_size(out, b, false);
    out.line("! 12 Additional strain parameters:");
    gpair(out, b, run(21, 6), 13, 5, 2);
    gpair(out, b, run(27, 6), 13, 5, 2);
  }
}

// ---- TLS, special reflections, vectors ------------------------------------------------

void write_tls(Control_File_Lines& out, const Block& b) {
  const auto& ph = tables::Phase_Tables(b.ph);
  const auto& pl = Phase_Line_Tables(b.ph);
  out.line("! TLS parameters: ");
  for (int j = 1; j <= ph.Furth; ++j) {
    runtime::Fixed_Text<14> name;
    // Names are indexed from 1. For a j past the end of the list the name keeps its default text
    // and the row is still written, so the number of rows agrees with Furth.
    if (static_cast<std::size_t>(j) < pl.TLS_Names.size()) name = pl.TLS_Names[static_cast<std::size_t>(j)];
    out.line(std::string(name.view()) + F(out, b.v(97 + j), 14, 6) + F(out, b.c(97 + j), 14, 6));
  }
}

void write_special_reflections(Control_File_Lines& out, const Block& b) {
  const int count = tables::Phase_Pattern_Tables(b.ph, b.n).Nsp_Ref;
  if (count == 0) return;
  out.line("! Special reflections: ");
  out.line("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    Del_U/sig1      Code     Del_Y/gam2     Code");
  const int base = tables::Phase_Tables(b.ph).Special_Reflection_Base;
  int before = 0;
  // The slots of special reflections follow one another by phase within a pattern, so the start
  // depends on the counts of all lower phases. A negative count adds nothing.
  for (int p = 1; p < b.ph; ++p) before += std::max(tables::Phase_Pattern_Tables(p, b.n).Nsp_Ref, 0);
  auto& idx = tables::Special_Reflection_Indices;
  const bool tof = Pattern_Tables(b.n).Uni == 1;
  for (int i = 1; i <= count; ++i) {
    // Five slots for each reflection, numbered s + 1 to s + 5. With 2 reflections in earlier
    // phases, the third of this phase has s = base + 10 + 10 and uses base + 21 to base + 25.
    const int s = base + 5 * before + 5 * (i - 1);
    std::string line;
    // Without allocated index tables the three indices and the vector number go out as zeros, so
    // the row keeps its number of fields.
    for (int item = 1; item <= 4; ++item) line += I(out, idx.allocated() ? idx(item, i, b.ph, b.n) : 0, item < 4 ? 4 : 5);
    line += tof ? F(out, b.v(s + 1), 12, 3) : G(out, b.v(s + 1), 13, 5);
    line += F(out, b.c(s + 1), 12, 3);
    for (int k = 2; k <= 5; ++k) line += F(out, b.v(s + k), 12, 5) + F(out, b.c(s + k), 12, 3);
    out.line(line);
  }
}

// Takes the phase alone, because propagation vectors belong to the phase and not to a pattern.
void write_vectors(Control_File_Lines& out, int ph) {
  const auto& phase = tables::Phase_Tables(ph);
  const auto& pl = Phase_Line_Tables(ph);
  if (phase.Nvk != 0) {
    out.line("! Propagation vectors: ");
    // Halved only once the set-up has doubled Nvk: before that the table
    // holds the vectors of the file alone.
    const bool doubled = phase.Nvk_Opposites == "Y" && pl.Vectors_Doubled;
    // The doubled table also holds the opposite vectors, which the set-up makes again. Four stored
    // vectors are then written as two; writing all four would double them once more on the next
    // run.
    const int m = std::min(doubled ? phase.Nvk / 2 : phase.Nvk, tables::Max_Vectors_Per_Phase);
    for (int k = 1; k <= m; ++k) {
      const auto& v = pl.Vk[static_cast<std::size_t>(k)];
      const auto& c = pl.Vk_Code[static_cast<std::size_t>(k)];
      out.line(fs(out, {v[0], v[1], v[2]}, 12, 7) + std::string(10, ' ') + "Propagation Vector " + I(out, k, 2));
      out.line(fs(out, {c[0], c[1], c[2]}, 12, 6));
    }
  }
  // Only the lowest bit is tested. The lines go out for every pattern, including those where the
  // contribution of the phase is zero.
  if ((pl.Chiral_Fraction_Flag & 1) != 0)
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) {
      out.line("! Chiral fraction + code");
      out.line(F(out, Phase_Parameters.Value(ph, tables::Chiral_Fraction_Slot, n), 14, 5) +
               F(out, Phase_Parameters.Code(ph, tables::Chiral_Fraction_Slot, n), 14, 5));
    }
}

}  // namespace

// The order of the calls is the file format: most lines are recognised by their place, so a block
// moved or left out makes the reader take later numbers for the wrong parameters. The conditions
// from pcr_rules must stay the ones the reader applies.
void Write_Phase_Pattern_Lines(Control_File_Lines& out, int ph) {
  for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) {
    // A pattern to which the phase does not contribute gets no lines at all, not a block of zeros.
    if (tables::Phase_Pattern_Tables(ph, n).Contribution == 0) continue;
    const Block b{ph, n};
    const auto& pp = tables::Phase_Pattern_Tables(ph, n);
    const auto& phase = tables::Phase_Tables(ph);
    const bool integrated = pcr_rules::Integrated_Case(pp.Irf, tables::Job_Controls.Cry);
    if (integrated)
      write_integrated_scales(out, b);
    else
      write_profile_scale(out, b);
    if (pcr_rules::Second_Profile_Line(pp.Irf, pp.Npr, Pattern_Tables(n).Uni)) write_second_profile(out, b);
    write_cell(out, b);
    // Integrated intensities have no orientation and asymmetry lines; slots 35 to 39 go out in
    // their place.
    if (integrated) {
      out.line("! x-Lambda/2  +          Not yet used parameters");
      pair(out, b, run(35, 5), 12, 5, 2);
    } else {
      write_orientation(out, b);
    }
    write_additional(out, b);
    if (pcr_rules::Shift_Lines(phase.Sol)) write_shifts(out, b);
    if (pcr_rules::Size_Lines(phase.Str)) write_size(out, b);
    write_strain(out, b);
    if (pcr_rules::Lorentzian_Strain_Line(Phase_Line_Tables(ph).Strain_Model, pp.Npr)) {
      out.line("!  Lorentzian strain coeff.+ code ");
      // Value and codeword share one line here, unlike the pairs above.
      out.line(fs(out, {b.v(33), b.c(33)}, 14, 5));
    }
    if (pcr_rules::TLS_Lines(phase.Furth, phase.Jbt)) write_tls(out, b);
    write_special_reflections(out, b);
  }
  // After the loop, so that the vectors appear once, behind the blocks of all patterns.
  write_vectors(out, ph);
}

}  // namespace qv::control_file
