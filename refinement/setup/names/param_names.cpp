// The naming scheme of the refined parameters and the driver that fills
// NAMPAR.
#include "refinement/setup/names/param_names.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/names/param_numbers.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::names {
namespace {

using runtime::Text_Ref;
using tables::Atom_Tables;
using tables::Phase_Tables;

// Turns slots of the run tables into parameter names, and fills NAMPAR with one name for each
// refined parameter number. The driver walks atoms, vectors and domain populations phase by phase,
// then the phase and global slots pattern by pattern, and hands the first slot that carries a
// number to the namer of its family. The namers blank their target before writing, so a slot
// without a name stays blank. Most texts end in place_marked, which shows a cut by this marker; a
// few are joined and cut without one. The parser of names relies on these spellings and slot
// offsets.
constexpr std::string_view Marker = " ..?";

// One or two digits by size: I1 up to 9, else I2 (100 and above: "**").
const char* width_1_2(int n) { return n <= 9 ? "i1" : "i2"; }

// The formatted text into the name: cut and marked when it does not fit.
void place_marked(Text_Ref name, const std::string& text) {
  // Blanking first clears what an earlier, longer name left in the buffer.
  name.blank();
  const int cap = name.capacity();
  const std::string_view t = runtime::Trim_Right(text);
  if (static_cast<int>(t.size()) <= cap) {
    name.assign(t);
    return;
  }
  // With a capacity of 30, a text of 33 characters keeps its first 26, less trailing blanks, and
  // the 4 of the marker. The lower bound 0 covers a target shorter than the marker, which is then
  // itself cut below.
  const int keep = std::max(0, cap - static_cast<int>(Marker.size()));
  std::string head(runtime::Trim_Right(t.substr(0, static_cast<std::size_t>(keep))));
  head += Marker;
  name.assign(std::string_view(head).substr(0, static_cast<std::size_t>(cap)));
}

// A joined text: cut to the capacity, no marker.
void place_joined(Text_Ref name, const std::string& text) {
  name.blank();
  name.assign(std::string_view(text).substr(0, std::min(text.size(), static_cast<std::size_t>(name.capacity()))));
}

void put(Text_Ref name, const std::string& fmt, std::initializer_list<runtime::Out_Item> items) {
  place_marked(name, runtime::Format_Text(fmt, items));
}

std::string label_of(int atom) { return std::string(Atom_Tables(atom).Label.trimmed()); }

// The prefix of atom slots 1..18 by the phase's description.
const char* atom_prefix(int atom, int slot, const tables::Phase_Entry& ph) {
  // Entry 0 is a filler so that slots 1 to 5 index directly. The caller must have limited the slot
  // to 1 to 18, as nothing is checked here.
  static const char* const fixed_head[] = {"", "X_", "Y_", "Z_", "Biso_", "Occ_"};
  static const char* const fixed_tail[] = {"bet12_", "bet13_", "bet23_"};
  if (slot <= 5) return fixed_head[slot];
  if (slot >= 16) return fixed_tail[slot - 16];
  const int jbt = ph.Jbt, ajbt = std::abs(jbt);
  // Slot 12 is settled before the Isy test, which is why the C names run C1_ to C6_ in slots 6 to
  // 11 and go on with C7_ in slot 13.
  if (slot == 12) return (ajbt == 1 || ajbt == 10) ? "Mphas_" : "X_RGB_";
  if (slot >= 13) {
    static const char* const c[] = {"C7_", "C8_", "C9_"};
    static const char* const rgb[] = {"Y_RGB_", "Z_RGB_", "ChRGB_"};
    static const char* const bet[] = {"bet11_", "bet22_", "bet33_"};
    const int k = slot - 13;
    // Isy -2 takes precedence over Jbt here, as it does for slots 6 to 11.
    if (ph.Isy == -2) return c[k];
    return ajbt == 4 ? rgb[k] : bet[k];
  }
  // Slots 6 to 11.
  const int k = slot - 6;
  static const char* const c[] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
  static const char* const hel[] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_"};
  if (ph.Isy == -2) return c[k];
  // The Hel names cover slots 6 to 10 only; slot 11 of such a phase falls through to the tables by
  // Jbt.
  if (ph.Hel == 2 && slot <= 10) return hel[k];
  static const char* const j1[] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  static const char* const jm1[] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
  // Here Mphas_ stands in slot 8, not in slot 12 as for Jbt 1 and 10. Parse_Param_Name has a
  // special case for this.
  static const char* const j5[] = {"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
  static const char* const jm6_big[] = {"Rmom_", "RPhi_", "RThet_", "Dm_In_", "TheIn_", "PhiIn_"};
  static const char* const jm6_small[] = {"Rx_", "Ry_", "Rz_", "Dm_In_", "TheIn_", "PhiIn_"};
  static const char* const other[] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
  // The sign of Jbt matters from here on: 1 and 10 give Rx_, Ry_, Rz_ where -1 and -10 give Rmom_,
  // RPhi_, RThet_.
  if (jbt == 1 || jbt == 10) return j1[k];
  if (jbt == -1 || jbt == -10) return jm1[k];
  if (jbt == 5) return j5[k];
  // For Jbt -6 the choice is made per atom, by its Value[12], so two atoms of one phase can have
  // different names for the same slot.
  if (jbt == -6) return Atom_Tables(atom).Value[12] > 1.0f ? jm6_big[k] : jm6_small[k];
  return other[k];
}

}  // namespace

// Slots 1 to 18 take a prefix that depends on the phase, higher ones a running FF number. Slot 30
// of atom Fe1 in phase 2 has ff 12 and becomes "FF12_Fe1_ph2". A slot out of range leaves the name
// blank.
void Atom_Param_Name(int atom, int slot, int phase, Text_Ref name) {
  name.blank();
  if (slot < 1 || slot > tables::N_Atom_Slots) return;
  const std::string label = label_of(atom);
  const std::string wp = width_1_2(phase);
  if (slot <= 18) {
    put(name, "(a,a,a," + wp + ")", {atom_prefix(atom, slot, Phase_Tables(phase)), label, "_ph", phase});
    return;
  }
  // Two steps: the text up to "_ph" in 20 characters, then the phase number.
  const int ff = slot - 18;
  // When the head exceeds 20 characters, it is cut and marked before the phase number is added, so
  // the number still ends the name.
  runtime::Fixed_Text<20> head;
  place_marked(head, runtime::Format_Text(std::string("(a,") + width_1_2(ff) + ",a,a,a)", {"FF", ff, "_", label, "_ph"}));
  put(name, "(a," + wp + ")", {head.trimmed(), phase});
}

// Component 1 of vector 2 in phase 1 gives "Kx_2_ph1", the form the parser splits at its
// underscores.
void Pvk_Param_Name(int phase, int vector, int component, Text_Ref name) {
  name.blank();
  static const char* const k[] = {"Kx_", "Ky_", "Kz_"};
  if (component < 1 || component > 3) {
    place_marked(name, "PVK_unknown");
    return;
  }
  put(name, std::string("(a,") + width_1_2(vector) + ",a," + width_1_2(phase) + ")",
      {k[component - 1], vector, "_ph", phase});
}

// The domain number comes before the phase: which 2, domain 3, phase 1 gives
// "Pop_Chir_MagD_3_ph1".
void Domain_Param_Name(int phase, int which, int domain, Text_Ref name) {
  name.blank();
  if (which != 1 && which != 2) {
    place_marked(name, "PMagD_unknown");
    return;
  }
  put(name, std::string("(a,") + width_1_2(domain) + ",a," + width_1_2(phase) + ")",
      {which == 1 ? "Pop_MagD_" : "Pop_Chir_MagD_", domain, "_ph", phase});
}

void Profile_Param_Name(int phase, int slot, int pattern, Text_Ref name) {
  name.blank();
  // The i0 fields take as many digits as the number needs, so unlike the one- or two-digit widths
  // elsewhere they do not turn to asterisks.
  const std::string S = runtime::Format_Text("(a,i0,a,i0)", {"_ph", phase, "_pat", pattern});
  if (slot <= 0) {
    place_marked(name, "PAR_unknown" + S);
    return;
  }
  const auto& ph = Phase_Tables(phase);
  const auto& pp = tables::Phase_Pattern_Tables(phase, pattern);
  const int uni = tables::Pattern_Tables(pattern).Uni;
  // Energy-dispersive widths take the names of the Gaussian variance terms
  // (Sig-2, Sig-1, Sig-0) and eta its EtaPV, names the reader knows: left
  // unnamed, they would be refined and listed without a name. Slots 15 and
  // 16 have no name of their own for these patterns and stay unnamed.
  const bool irf4 = pp.Irf == 4, dom = ph.N_Domains != 0, tof = uni == 1, energy = uni == 2;
  // This covers Uni 1 as well, so a branch must test tof before it wherever such patterns have a
  // name of their own.
  const bool other_uni = uni != 0 && !energy;
  const int npr = pp.Npr;
  auto named = [&](const std::string& base) { place_marked(name, base + S); };
  auto numbered = [&](const char* base, int k) { named(base + std::to_string(k)); };
  // Slots 3 to 5 share one rule, as do 15 and 16.
  auto uvw = [&](int k) {
    static const char* const sig[] = {"Sig-2", "Sig-1", "Sig-0"};
    static const char* const left[] = {"U-left", "V-left", "W-left"};
    static const char* const cagl[] = {"U-Cagl", "V-Cagl", "W-Cagl"};
    // Slots 3 to 5 have k 0 to 2 and give Dom_x2 to Dom_x4 or Scale3 to Scale5. The irf4 test
    // comes first because it overrides the pattern's kind.
    if (irf4) return dom ? numbered("Dom_x", k + 2) : numbered("Scale", k + 3);
    if (tof || energy) return named(sig[k]);
    if (other_uni) return;
    named(npr == 11 ? left[k] : cagl[k]);
  };
  if (slot >= 3 && slot <= 5) return uvw(slot - 3);
  if (slot >= 6 && slot <= 11) return named(std::string("Cell_") + static_cast<char>('A' + slot - 6));
  if (slot >= 20 && slot <= 32) {
    // Slot 20 is Dom_x6 or Scale7 when Irf is 4 and Strain3 otherwise; Strain1 and Strain2 are
    // slots 18 and 19 in the switch.
    if (irf4) return dom ? numbered("Dom_x", slot - 14) : numbered("Scale", slot - 13);
    return numbered("Strain", slot - 17);
  }
  // Numbering starts at Size2 because slot 51, the place of Size1, is written as L-Size or Z0.
  if (slot >= 52 && slot <= 59) return numbered("Size", slot - 50);
  if (slot >= 64 && slot <= 84) {
    const int n = slot - 63;
    const int mods = std::abs(tables::Phase_Line_Tables(phase).ModS);
    // The size of ModS, whatever its sign, picks the family: slot 70 has n 7 and is Shf7 below
    // 100, D4_Shf1 from 100 on.
    if (mods < 100) return numbered("Shf", n);
    return n >= 7 ? numbered("D4_Shf", n - 6) : numbered("D2_Shf", n);
  }
  if (slot >= 85 && slot <= 94) {
    const int k = slot - 84;
    // Odd and even k alternate between the two families: slot 87 has k 3 and gives PO_MDol_2, slot
    // 88 has k 4 and gives PO_Frac_2.
    return k % 2 == 1 ? numbered("PO_MDol_", (k + 1) / 2) : numbered("PO_Frac_", k / 2);
  }
  if (slot >= 95 && slot <= 97) {
    static const char* const z[] = {"phZero", "phSyCos", "phSySin"};
    return place_joined(name, z[slot - 95] + S);
  }
  // The chiral fraction keeps the last slot, whatever the phase's blocks.
  if (slot == tables::Chiral_Fraction_Slot) return named("Chir_frac");
  const int further_end = ph.Special_Reflection_Base;
  // Special_Reflection_Base is the last further slot, and the reflections follow it in groups of
  // five. Each path in this block returns, so the switch below sees only slots under 98.
  if (slot >= 98) {
    if (slot <= further_end) {
      if (ph.Furth < 1) return;
      const std::string further(tables::Further_Parameter_Name(phase, slot - tables::Further_Slot_Base).trimmed());
      return place_joined(name, further + S);
    }
    if (pp.Nsp_Ref < 1) return;
    static const char* const refl[] = {"DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
    // DYG2_ref is the fifth of a group but stands first in the array, since m % 5 is 0 for it. m 5
    // gives DYG2_ref1 and m 7 gives DHLo_ref2; the m - 1 keeps the fifth in its own group.
    const int m = slot - further_end;
    return numbered(refl[m % 5], (m - 1) / 5 + 1);
  }
  switch (slot) {
    // With domains slot 1 stays plain Scale and slot 2 starts Dom_x1, so through all cases a Dom_x
    // number is one less than the Scale number of the same slot.
    case 1: return named(irf4 && !dom ? "Scale1" : "Scale");
    case 2: return named(irf4 ? (dom ? "Dom_x1" : "Scale2") : "Bover");
    case 12: return named(irf4 ? (dom ? "Dom_x5" : "Scale6") : "Or1");
    case 13: return named(irf4 ? "Ext1" : "Or2");
    case 14: return named(irf4 ? "Ext2" : tof ? "Alpha0" : "Asym1");
    case 15:
    case 16: {
      const int k = slot - 15;
      if (irf4) return numbered("Ext", 3 + k);
      if (tof) return named(k == 0 ? "XTOF" : "YTOF");
      // The tof case has already returned, so this leaves blank the energy patterns and those with
      // any other nonzero Uni.
      if (other_uni || energy) return;
      return named(npr == 11 ? (k == 0 ? "X-left" : "Y-left") : (k == 0 ? "X-tan" : "Y-cos"));
    }
    case 17:
      if (irf4) return named("Ext5");
      if (tof) return named("ExtTOF");
      if (other_uni) return;
      // Energy patterns are not stopped by the test above and get their eta name here; an Npr
      // other than 5, 6 or 12 leaves the slot blank.
      if (npr == 5 || npr == 12) return named("EtaPV");
      if (npr == 6) return named("MPears");
      return;
    case 18: return named(irf4 ? "Ext6" : "Strain1");
    case 19: return named(irf4 ? "Ext7" : "Strain2");
    case 33: return named(irf4 ? (dom ? "Dom_x19" : "Scale20") : "LorStr");
    case 34: return named(irf4 ? (dom ? "Dom_x20" : "Scale21") : tof ? "Z1" : "G-Size");
    // Here tof is tested before irf4, the reverse of the neighbouring slots, so a pattern with
    // both gets Beta0.
    case 35: return named(tof ? "Beta0" : irf4 ? "x-Lamb1_2" : "Asym2");
    case 36: return named(irf4 ? (dom ? "Dom_x21" : "Scale22") : tof ? "Alpha1" : "Asym3");
    case 37: return named(irf4 ? (dom ? "Dom_x22" : "Scale23") : tof ? "Beta1" : "Asym4");
    case 38: return named(irf4 ? (dom ? "Dom_x23" : "Scale24") : "Shift1");
    case 39:
      if (irf4) return;
      return named("Shift2");
    case 40:
      if (irf4) return;
      return named("Shift3");
    case 41: return named(tof ? "TOF_Abs1" : (npr == 7 || npr == 12) ? "SL_asym" : "Shp1");
    case 42: return named(tof ? "TOF_Abs2" : (npr == 7 || npr == 12) ? "DL_asym" : "Shp2");
    case 43: return named("U-Lam2");
    case 44: return named("V-Lam2");
    case 45: return named("W-Lam2");
    case 46: return named(tof ? "Gam-2" : "U-Rght");
    case 47: return named(tof ? "Gam-1" : "V-Rght");
    case 48: return named(tof ? "Gam-0" : "W-Rght");
    case 49: return named(tof ? "LStr" : "EtaRght0");
    case 50: return named(tof ? "LSiz" : "X-Rght");
    case 51: return named(tof ? "Z0" : "L-Size");
    case 60: return named("Alph0t");
    case 61: return named("Beta0t");
    case 62: return named("Alph1t");
    case 63: return named("Beta1t");
    default: return;
  }
}

// Builds the format for a text, a number, a text and a number, each field just wide enough: 12 and
// 1 give "(a,i2,a,i1)". A negative first number leaves the format as it was, so the caller must
// pass 0 or more.
void Pair_Index_Format(int first, int second, Text_Ref format) {
  if (first < 0) return;
  const int n = first <= 9 ? 1 : first <= 99 ? 2 : 3;
  const int m = second <= 9 ? 1 : 2;
  format.blank();
  format.assign("(a,i" + std::to_string(n) + ",a,i" + std::to_string(m) + ")");
}

void Global_Param_Name(int slot, int pattern, Text_Ref name) {
  name.blank();
  runtime::Fixed_Text<12> fmt;
  auto pair = [&](const char* base, int k) {
    Pair_Index_Format(k, pattern, fmt);
    put(name, std::string(fmt.trimmed()), {base, k, "_pat", pattern});
  };
  // Uni 10 has a slot layout of its own, in which the fixed names and Bck_ do not occur. Slot 12
  // is Laue_Abs_0 and slot 40 is Laue_flux_0.
  if (tables::Pattern_Tables(pattern).Uni == 10) {
    if (slot <= 0) return;
    if (slot <= 11) return pair("Laue_DEff_", slot);
    if (slot <= 39) return pair("Laue_Abs_", slot - 12);
    return pair("Laue_flux_", slot - 40);
  }
  const std::string wq = width_1_2(pattern);
  if (slot <= 0) return put(name, "(a," + wq + ")", {"GLB_unknown_pat", pattern});
  // Taking slots from 14 on here, after those up to 0, leaves 1 to 13 for the index into the list
  // below.
  if (slot >= 14) return pair("Bck_", slot - 14);
  const bool other_uni = tables::Pattern_Tables(pattern).Uni != 0;
  static const char* const list[] = {"",       "Zero",    "SyCos",   "SySin",    "Ztherm",    "Dtt1t",     "Dtt2t",
                                     "Xcross", "Wcross",  "Lambda",  "P0_mabs",  "Cp_mabs",   "Tau_mabs",  "Lambda_rat"};
  const char* base = list[slot];
  // The base name is swapped, not the slot: slot 2 is SyCos for Uni 0 and Dtt1 for other values,
  // and the parser maps both to 2.
  if (other_uni && slot == 2) base = "Dtt1";
  if (other_uni && slot == 3) base = "Dtt2";
  if (other_uni && slot == 9) base = "TOF_2Theta";
  put(name, "(a,a," + wq + ")", {base, "_pat", pattern});
}

// Drops the phase mark and all that follows it, then shifts a short head to the right: "X_Fe1_ph1"
// becomes "   X_Fe1" in 8 columns. A head of 8 or more characters without trailing blanks keeps
// its place. A name without the mark is left as it is.
void Cut_Search_Name(Text_Ref name) {
  const std::string_view v = name.view();
  const auto at = v.rfind("_ph1");
  if (at == std::string_view::npos) return;
  std::string t(v.substr(0, at));
  // The padding to full capacity makes sure there are 8 columns to justify in, if the name has
  // that room.
  t.resize(static_cast<std::size_t>(name.capacity()), ' ');
  // Right-justify the 8-character head: its trailing blanks move to the front.
  const std::size_t head = std::min<std::size_t>(8, t.size());
  const std::string h = std::string(runtime::Trim_Right(std::string_view(t).substr(0, head)));
  std::string out(head - h.size(), ' ');
  out += h;
  out += t.substr(head);
  name.assign(out);
}

// Numbers run from 1 to npar. One that no slot carries leaves its NAMPAR entry untouched, and npar
// of 0 or less does nothing.
void Build_Param_Names(int npar) {
  if (npar <= 0) return;
  auto& nampar = dimensions::Refinement_Arrays.NAMPAR;
  // The extra element lets the parameter number index directly; entry 0 is unused.
  std::vector<char> done(static_cast<std::size_t>(npar) + 1, 0);
  const bool split = tables::Job_Controls.Codes_Split;
  // True when n is a number still to be named: then it is marked.
  auto take = [&](int n) {
    // Several slots may share one number, and the first met gives the name. The range test also
    // guards the index into done and NAMPAR, and drops the 0 of a slot that is not refined.
    if (n < 1 || n > npar || done[static_cast<std::size_t>(n)]) return false;
    // The number is marked before the namer runs, so if that slot has no name the entry stays
    // blank and a later slot does not fill it.
    done[static_cast<std::size_t>(n)] = 1;
    return true;
  };
  // With Codes_Split the number stands in the integer table; otherwise it is derived from the
  // codeword, and the integer entry is ignored.
  auto number = [&](int integer_entry, float codeword) { return split ? integer_entry : Codeword_Number(codeword); };
  const int nph = std::min(tables::Job_Controls.Nph, tables::Max_Phases);
  const int npatt = std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns);
  int first_atom = 0;
  for (int p = 1; p <= nph; ++p) {
    const auto& ph = Phase_Tables(p);
    // Atoms come before profile and global slots, so a number shared by an atom and a phase
    // parameter is listed under the atom's name.
    for (int a = first_atom + 1; a <= std::min(first_atom + ph.Nat, tables::Max_Atoms); ++a) {
      const auto& at = Atom_Tables(a);
      for (int s = 1; s <= tables::N_Atom_Slots; ++s) {
        const auto k = static_cast<std::size_t>(s);
        const int n = number(at.Number[k], at.Code[k]);
        if (take(n)) Atom_Param_Name(a, s, p, nampar(n));
      }
    }
    first_atom += ph.Nat;
    for (int v = 1; v <= std::min(ph.Nvk, tables::Max_Vectors_Per_Phase); ++v)
      for (int c = 1; c <= 3; ++c) {
        const int n = Vector_Number(p, v, c);
        if (take(n)) Pvk_Param_Name(p, v, c, nampar(n));
      }
    // The index is tested because a phase need not have a domain set; outside the range there is
    // nothing to name.
    if (ph.Domain_Set_Index >= 1 && ph.Domain_Set_Index <= tables::N_Domain_Sets) {
      const auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
      for (int d = 1; d <= std::min(set.nd, tables::Max_Domains); ++d)
        for (int which = 1; which <= 2; ++which) {
          // Domains index from 1, but the two populations are stored from 0, hence the w of which
          // - 1.
          const auto dd = static_cast<std::size_t>(d), w = static_cast<std::size_t>(which - 1);
          const int n = number(set.Population_Number[dd][w], set.Population_Code[dd][w]);
          if (take(n)) Domain_Param_Name(p, which, d, nampar(n));
        }
    }
  }
  auto& pp = tables::Phase_Parameters;
  auto& gp = tables::Global_Parameters;
  for (int q = 1; q <= npatt; ++q) {
    for (int p = 1; p <= nph; ++p)
      for (int s = 1; s <= tables::N_Phase_Slots; ++s) {
        const int n = number(pp.Number(p, s, q), pp.Code(p, s, q));
        if (take(n)) Profile_Param_Name(p, s, q, nampar(n));
      }
    // Within a pattern the globals come last, so a number shared with one of its phase slots keeps
    // the phase name.
    for (int s = 1; s <= tables::N_Global_Slots; ++s) {
      const int n = number(gp.Number(s, q), gp.Code(s, q));
      if (take(n)) Global_Param_Name(s, q, nampar(n));
    }
  }
}

}  // namespace qv::names
