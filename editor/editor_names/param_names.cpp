/*
 * Writes the readable name of a refinable parameter from its place in the model, and fills two
 * lists with such names. Each kind of parameter has its own function, which blanks the target and
 * then joins a base, chosen by slot and by the settings of the phase or pattern, to its _ph and
 * _pat numbers. Editor_Build_Param_Names walks the number or codeword tables and names each
 * refined number after the first cell that carries it. Editor_List_All_Param_Names walks the slots
 * themselves, refined or not. The slot layout is shared with the name decoder, so bases and
 * numbering have to change in both.
 */
#include "editor/editor_names/param_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_model/editor_model.h"
#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/laue_terms.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_names {

namespace em = editor_model;
using runtime::Text_Ref;

namespace {

// Four characters that end a name cut by place_marked, so that a shortened name can be told from a
// complete one.
constexpr std::string_view Marker = " ..?";
constexpr int Further_Slot_Base = 97;

const char* width_1_2(int n) { return n <= 9 ? "i1" : "i2"; }

// The text into the name; cut and marked when it does not fit.
void place_marked(Text_Ref name, const std::string& text) {
  name.blank();
  const int cap = name.capacity();
  // Trailing blanks are dropped before measuring, so they alone do not cause a cut and a mark.
  const std::string_view t = runtime::Trim_Right(text);
  if (static_cast<int>(t.size()) <= cap) {
    name.assign(t);
    return;
  }
  // Room is kept for the mark: 25 characters into a capacity of 20 leave 16 of text and 4 of mark.
  // A capacity below 4 leaves no text at all, and the last line then cuts the mark itself.
  const int keep = std::max(0, cap - static_cast<int>(Marker.size()));
  std::string head(runtime::Trim_Right(t.substr(0, static_cast<std::size_t>(keep))));
  head += Marker;
  name.assign(std::string_view(head).substr(0, static_cast<std::size_t>(cap)));
}

// A joined text, cut to the capacity without a mark.
void place_joined(Text_Ref name, const std::string& text) {
  name.blank();
  name.assign(std::string_view(text).substr(0, std::min(text.size(), static_cast<std::size_t>(name.capacity()))));
}

void put(Text_Ref name, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  place_marked(name, runtime::Format_Text(fmt, items));
}

// The slot must be 1 to 18, since it indexes the tables without a check. Slots 1 to 5 and 16 to 18
// have fixed prefixes; between them the prefix depends on Jbt, Isy and Hel of the phase, so one
// slot can have several names.
const char* atom_prefix(int slot, int phase) {
  static const char* const head[] = {"", "X_", "Y_", "Z_", "Biso_", "Occ_"};
  static const char* const tail[] = {"bet12_", "bet13_", "bet23_"};
  if (slot <= 5) return head[slot];
  if (slot >= 16) return tail[slot - 16];
  const int jbt = em::Phase_Tables.Jbt(phase), ajbt = std::abs(jbt);
  const int isy = em::Phase_Tables.Isy(phase), hel = em::Phase_Tables.Hel(phase);
  // Slot 12 is settled before Isy is looked at, so it has no C name even when Isy is -2.
  if (slot == 12) return (ajbt == 1 || ajbt == 10) ? "Mphas_" : "X_RGB_";
  if (slot >= 13) {
    static const char* const c[] = {"C7_", "C8_", "C9_"};
    static const char* const rgb[] = {"Y_RGB_", "Z_RGB_", "ChRGB_"};
    static const char* const bet[] = {"bet11_", "bet22_", "bet33_"};
    const int k = slot - 13;
    // Isy -2 comes before Jbt, here and for slots 6 to 11: slot 13 is then C7_ even in a phase
    // with Jbt 4.
    if (isy == -2) return c[k];
    return ajbt == 4 ? rgb[k] : bet[k];
  }
  const int k = slot - 6;
  static const char* const c[] = {"C1_", "C2_", "C3_", "C4_", "C5_", "C6_"};
  static const char* const helix[] = {"Mr_", "Mi_", "HChi_", "HPhi_", "HThet_"};
  if (isy == -2) return c[k];
  // The helix table has five names, for slots 6 to 10. Slot 11 of a Hel 2 phase goes on to the
  // choice by Jbt; without the slot test it would read past the table.
  if (hel == 2 && slot <= 10) return helix[k];
  static const char* const j1[] = {"Rx_", "Ry_", "Rz_", "Ix_", "Iy_", "Iz_"};
  static const char* const jm1[] = {"Rmom_", "RPhi_", "RThet_", "Imon_", "IPhi_", "IThet_"};
  static const char* const j5[] = {"Rmom_", "RPhi_", "Mphas_", "PhCon_", "ThCon_", "PhiIn_"};
  static const char* const other[] = {"Rmom_", "ThRGB_", "PhRGB_", "Dm_In_", "TheIn_", "PhiIn_"};
  // The sign of Jbt matters from here on: slot 6 is Rx_ for Jbt 1 and Rmom_ for Jbt -1. Slot 8 is
  // Mphas_ for Jbt 5 only, which the decoder has to undo.
  if (jbt == 1 || jbt == 10) return j1[k];
  if (jbt == -1 || jbt == -10) return jm1[k];
  if (jbt == 5) return j5[k];
  return other[k];
}

// The name of further parameter m (1..Furth): the amplitude's for a |Jbt| 6
// phase, the TLS name otherwise.
std::string further_name(int phase, int m) {
  // The upper limits differ because the two kinds of label come from different tables; outside
  // them the name is empty instead of an access past the end.
  if (m < 1) return {};
  if (std::abs(em::Phase_Tables.Jbt(phase)) == 6)
    return m <= em::Max_Mode_Amplitudes ? std::string(em::Phase_Tables.Mode_Amplitude_Table(m, phase).Name.trimmed())
                                        : std::string();
  return m <= em::N_Phase_Slots ? std::string(em::Phase_Tables.Phase_Param_Label(phase, m).trimmed()) : std::string();
}

int code_number(float c) {
  const pcr_rules::Code_Parts p = pcr_rules::Split_Codeword(c);
  return p.n;
}

// The scans below call at(i) for the cells of a run that may carry a
// number, in increasing i; at(i) decides from the cell itself.

// Number cells: a number in 1..highest.
template <class At>
void scan_numbers(const int* v, std::size_t count, int highest, At&& at) {
  for (std::size_t i = 0; i < count; ++i)
    if (v[i] >= 1 && v[i] <= highest) at(i);
}

// Codeword cells: below 10 in magnitude a codeword has number 0; NaN and
// the rest go to at(i).
template <class At>
void scan_codewords(const float* v, std::size_t count, At&& at) {
  for (std::size_t i = 0; i < count; ++i)
    if (!(std::fabs(v[i]) < 10.0f)) at(i);
}

// One run of a table's cells from the first, split or not: at(i, n) for
// the cells whose number n may be taken.
template <class Numbers, class Codes, class At>
void scan_cells(bool split, const Numbers& numbers, const Codes& codes, std::size_t first, std::size_t count,
                int highest, At&& at) {
  // One offset is used for both tables, so they must have the same shape.
  static_assert(Numbers::extents == Codes::extents, "a number cell beside each codeword");
  if (split)
    scan_numbers(numbers.data() + first, count, highest, [&](std::size_t i) { at(i, numbers.data()[first + i]); });
  else
    scan_codewords(codes.data() + first, count, [&](std::size_t i) { at(i, code_number(codes.data()[first + i])); });
}

}  // namespace

// Any index out of range leaves the name blank, and this has to come before the label and the
// prefix tables are read.
void Editor_Atom_Param_Name(int atom, int slot, int phase, Text_Ref name) {
  name.blank();
  if (slot < 1 || slot > em::N_Atom_Slots || atom < 1 || atom > em::Max_Atoms || phase < 1 || phase > em::Max_Phases)
    return;
  const std::string_view label = em::Atom_Tables.Atom_Label(atom).trimmed();
  const bool one_digit = phase <= 9;
  if (slot <= 18) {
    // The formats of every atom's name, parsed once.
    static const runtime::Edit_Format one = runtime::Parsed_Format("(a,a,a,i1)"),
                                      two = runtime::Parsed_Format("(a,a,a,i2)");
    place_marked(name, runtime::Format_Text(one_digit ? one : two, {atom_prefix(slot, phase), label, "_ph", phase}));
    return;
  }
  // Slots from 19 on are the FF family: slot 19 is FF1, slot 30 is FF12.
  const int ff = slot - 18;
  // Everything before the phase number goes through a text of 20 characters. A long label is
  // therefore cut and marked there, and the phase number is added after the mark instead of being
  // cut off with the label.
  runtime::Fixed_Text<20> head;
  place_marked(head, runtime::Format_Text(ff <= 9 ? "(a,i1,a,a,a)" : "(a,i2,a,a,a)", {"FF", ff, "_", label, "_ph"}));
  put(name, one_digit ? "(a,i1)" : "(a,i2)", {head.trimmed(), phase});
}

// Phase 2, vector 1, component 3 gives Kz_1_ph2. A component outside 1 to 3 gets a visible
// PVK_unknown base instead of reading past the table.
void Editor_Pvk_Param_Name(int phase, int vector, int component, Text_Ref name) {
  name.blank();
  static const char* const k[] = {"Kx_", "Ky_", "Kz_"};
  const char* base = component >= 1 && component <= 3 ? k[component - 1] : "PVK_unknown";
  put(name, std::string("(a,") + width_1_2(vector) + ",a," + width_1_2(phase) + ")", {base, vector, "_ph", phase});
}

// `population` picks one of two families and `domain` is the running number: population 1, domain
// 3 of phase 1 is Pop_MagD_3_ph1.
void Editor_Domain_Param_Name(int phase, int population, int domain, Text_Ref name) {
  name.blank();
  const char* base = population == 1 ? "Pop_MagD_" : population == 2 ? "Pop_Chir_MagD_" : "PMagD_unknown";
  put(name, std::string("(a,") + width_1_2(domain) + ",a," + width_1_2(phase) + ")", {base, domain, "_ph", phase});
}

// The ranges with a running number are handled first and return; what is left goes to the switch.
// The name depends on the slot and on Irf, Npr, Uni, ModS and the domains, so it can change when
// these settings do. A slot with no meaning under the current settings keeps a blank name.
void Editor_Profile_Param_Name(int phase, int slot, int pattern, Text_Ref name) {
  name.blank();
  if (phase < 1 || phase > em::Max_Phases || pattern < 1 || pattern > em::Max_Patterns) return;
  // i0 writes a number without padding, so phase 2 and pattern 1 give _ph2_pat1, the form the
  // decoder searches for.
  const std::string S = runtime::Format_Text("(a,i0,a,i0)", {"_ph", phase, "_pat", pattern});
  if (slot <= 0) {
    place_marked(name, "PAR_unknown" + S);
    return;
  }
  if (slot > em::N_Phase_Slots) return;
  const auto& pp = em::Phase_Pattern_Tables;
  const int uni = em::Pattern_Tables.Uni(pattern);
  // other_uni is also true when tof is, so tof has to be tested first wherever both are used.
  const bool irf4 = pp.Irf(phase, pattern) == 4, dom = em::Phase_Tables.N_Domains(phase) != 0, tof = uni == 1,
             other_uni = uni != 0;
  const int npr = pp.Npr(phase, pattern);
  auto named = [&](const std::string& base) { place_marked(name, base + S); };
  auto numbered = [&](const char* base, int k) { named(base + std::to_string(k)); };
  auto uvw = [&](int k) {
    static const char* const sig[] = {"Sig-2", "Sig-1", "Sig-0"};
    static const char* const left[] = {"U-left", "V-left", "W-left"};
    static const char* const cagl[] = {"U-Cagl", "V-Cagl", "W-Cagl"};
    // Slot 3 is Dom_x2 with domains and Scale3 without. The Dom_x numbers run one behind the
    // scales because slot 1 stays Scale when there are domains and Dom_x1 is slot 2.
    if (irf4) return dom ? numbered("Dom_x", k + 2) : numbered("Scale", k + 3);
    if (tof) return named(sig[k]);
    if (other_uni) return;
    named(npr == 11 ? left[k] : cagl[k]);
  };
  if (slot >= 3 && slot <= 5) return uvw(slot - 3);
  if (slot >= 6 && slot <= 11) return named(std::string("Cell_") + static_cast<char>('A' + slot - 6));
  // The strain terms from their third; the first two (slots 18, 19) are
  // named below.
  constexpr int strain_first = pcr_rules::Strain_Terms_First;
  // For Irf 4 the same slots continue the scales: slot 20 is Scale7, or Dom_x6 with domains.
  if (slot >= strain_first + 2 && slot < strain_first + pcr_rules::Max_Strain_Terms) {
    if (irf4) return dom ? numbered("Dom_x", slot - 14) : numbered("Scale", slot - 13);
    return numbered("Strain", slot - strain_first + 1);
  }
  // The size terms from their second; the first (slot 51) is named below.
  if (slot > pcr_rules::Size_Terms_First && slot < pcr_rules::Size_Terms_First + pcr_rules::Max_Size_Terms)
    return numbered("Size", slot - pcr_rules::Size_Terms_First + 1);
  constexpr int shift_first = pcr_rules::Shift_Second_First, fourth_first = pcr_rules::Shift_Fourth_First;
  if (slot >= shift_first && slot < shift_first + pcr_rules::Max_Shift_Terms) {
    const int n = slot - shift_first + 1;
    // With ModS below 100 in magnitude the run is numbered straight through. Otherwise it splits
    // at fourth_first, where the D4 numbers start again from 1.
    if (std::abs(em::Phase_Tables.ModS(phase)) < 100) return numbered("Shf", n);
    return slot >= fourth_first ? numbered("D4_Shf", slot - fourth_first + 1) : numbered("D2_Shf", n);
  }
  if (slot >= 85 && slot <= 94) {
    // Odd k is the first of a pair: slot 85 has k = 1 and is PO_MDol_1, slot 86 has k = 2 and is
    // PO_Frac_1, slot 94 has k = 10 and is PO_Frac_5.
    const int k = slot - 84;
    return k % 2 == 1 ? numbered("PO_MDol_", (k + 1) / 2) : numbered("PO_Frac_", k / 2);
  }
  if (slot >= 95 && slot <= 97) {
    static const char* const z[] = {"phZero", "phSyCos", "phSySin"};
    return place_joined(name, z[slot - 95] + S);
  }
  // The chiral fraction of a chiral phase has the last slot.
  if (slot == em::Chiral_Fraction_Slot && em::Phase_Tables.Kvec_Chiral(phase)) return named("Chir_frac");
  if (slot >= 98) {
    const int base = em::Phase_Tables.Spec_Slot_Base(phase);
    // Further parameters fill the slots from 98 up to the base: with base 99, slot 98 is the first
    // and slot 99 the second. Their names come from the model, and the join cuts a long one
    // without a mark.
    if (em::Phase_Tables.Furth(phase) > 0 && slot <= base)
      return place_joined(name, further_name(phase, slot - Further_Slot_Base) + S);
    const int k = slot - base;
    if (pp.Nsp_Ref(phase, pattern) < 1 || k < 1) return;
    static const char* const refl[] = {"DYG2_ref", "DHG2_ref", "DHLo_ref", "Shft_ref", "DUS1_ref"};
    // Slots go five to a reflection. With base 99, slot 105 has k = 6, so refl[1] and 5 / 5 + 1 =
    // 2 give DHG2_ref2. The fifth slot of a group has k % 5 = 0, which is why DYG2_ref comes first
    // in the table.
    return numbered(refl[k % 5], (k - 1) / 5 + 1);
  }
  // The cases follow the layout that the decoder's name list and numbered families read back.
  switch (slot) {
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
      if (other_uni) return;
      return named(npr == 11 ? (k == 0 ? "X-left" : "Y-left") : (k == 0 ? "X-tan" : "Y-cos"));
    }
    // With Uni 0 the name depends on Npr, and a value other than 5, 6 or 12 leaves the slot blank.
    case 17:
      if (irf4) return named("Ext5");
      if (tof) return named("ExtTOF");
      if (other_uni) return;
      if (npr == 5 || npr == 12) return named("EtaPV");
      if (npr == 6) return named("MPears");
      return;
    case 18: return named(irf4 ? "Ext6" : "Strain1");
    case 19: return named(irf4 ? "Ext7" : "Strain2");
    case 33: return named(irf4 ? (dom ? "Dom_x19" : "Scale20") : "LorStr");
    case 34: return named(irf4 ? (dom ? "Dom_x20" : "Scale21") : tof ? "Z1" : "G-Size");
    // For Irf 4 this slot is no scale, so the numbering steps over it: Scale21 is slot 34 and
    // Scale22 slot 36. Here tof is tested before irf4, unlike in the neighbouring cases.
    case 35: return named(tof ? "Beta0" : irf4 ? "x-Lamb1_2" : "Asym2");
    case 36: return named(irf4 ? (dom ? "Dom_x21" : "Scale22") : tof ? "Alpha1" : "Asym3");
    case 37: return named(irf4 ? (dom ? "Dom_x22" : "Scale23") : tof ? "Beta1" : "Asym4");
    case 38: return named(irf4 ? (dom ? "Dom_x23" : "Scale24") : "Shift1");
    // This is the place of the chiral fraction for Irf 4; a phase marked chiral has the same name
    // at the last slot, and the decoder chooses between the two by that mark.
    case 39: return named(irf4 ? "Chir_frac" : "Shift2");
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

// Number 12 in pattern 3 gives (a,i2,a,i1). The result has 11 characters whatever the digits,
// which is the capacity its caller provides. A negative number leaves `format` as it was.
void Editor_Name_Number_Format(int number, int pattern, Text_Ref format) {
  if (number < 0) return;
  const int n = number <= 9 ? 1 : number <= 99 ? 2 : 3;
  const int m = pattern <= 9 ? 1 : 2;
  format.blank();
  format.assign("(a,i" + std::to_string(n) + ",a,i" + std::to_string(m) + ")");
}

void Editor_Global_Param_Name(int slot, int pattern, Text_Ref name) {
  name.blank();
  if (pattern < 1 || pattern > em::Max_Patterns) return;
  runtime::Fixed_Text<11> fmt;
  auto pair = [&](const char* base, int k) {
    Editor_Name_Number_Format(k, pattern, fmt);
    put(name, std::string(fmt.trimmed()), {base, k, "_pat", pattern});
  };
  const int uni = em::Pattern_Tables.Uni(pattern);
  // Uni 10 patterns have their own layout: slots 1 to 11 count from 1, slots 12 to 39 and those
  // from 40 on count from 0, so slot 12 is Laue_Abs_0 and slot 40 Laue_flux_0.
  if (uni == 10) {
    if (slot <= 0) return;
    if (slot <= 11) return pair("Laue_DEff_", slot);
    if (slot <= 39) return pair("Laue_Abs_", slot - 12);
    return pair("Laue_flux_", slot - 40);
  }
  const std::string wq = width_1_2(pattern);
  if (slot <= 0) return put(name, "(a," + wq + ")", {"GLB_unknown_pat", pattern});
  // The background counts from 0, so slot 14 is Bck_0. Returning here also keeps the slot within 1
  // to 13 for the table below.
  if (slot >= 14) return pair("Bck_", slot - 14);
  static const char* const list[] = {"",       "Zero",   "SyCos",  "SySin",   "Ztherm",  "Dtt1t",    "Dtt2t",
                                     "Xcross", "Wcross", "Lambda", "P0_mabs", "Cp_mabs", "Tau_mabs", "Lambda_rat"};
  const char* base = list[slot];
  // Three slots have another name when Uni is not 0; the decoder accepts both names for each of
  // them.
  if (uni != 0 && slot == 2) base = "Dtt1";
  if (uni != 0 && slot == 3) base = "Dtt2";
  if (uni != 0 && slot == 9) base = "TOF_2Theta";
  put(name, "(a,a," + wq + ")", {base, "_pat", pattern});
}

// Several cells may carry the same number, and the first one met gives it its name. The order of
// the walk is therefore part of the result: for each phase its atoms, vectors and domains, then
// for each pattern its phase slots and its global slots. Entries whose number no cell carries are
// left untouched.
void Editor_Build_Param_Names(int highest) {
  auto& nampar = em::Refinement_Arrays.NAMPAR;
  if (highest <= 0 || !nampar.allocated()) return;
  // The numbers index NAMPAR directly, so the highest is cut to the last entry the array has.
  highest = std::min(highest, nampar.lower() + nampar.extent(1) - 1);
  // Indexed by the number itself, hence one place more than `highest`.
  std::vector<char> done(static_cast<std::size_t>(std::max(highest, 0)) + 1, 0);
  const bool split = editor_codes::Editor_Code_State.Codes_Split;
  // Claims a number for the cell at hand. It refuses numbers out of range, which the codeword path
  // can deliver, and numbers already named, so a true answer means nampar(n) may be written.
  auto take = [&](int n) {
    if (n < 1 || n > highest || n < nampar.lower() || done[static_cast<std::size_t>(n)]) return false;
    done[static_cast<std::size_t>(n)] = 1;
    return true;
  };
  // The tables are only read here: through their const view, which leaves
  // their untouched-since-reset marks alone and lets a scan of a table stay
  // a plain read of it. A codeword is decoded only when the numbers are not
  // split out.
  const auto& atoms = std::as_const(em::Atom_Tables);
  const auto& phases = std::as_const(em::Phase_Tables);
  const auto& phase_patterns = std::as_const(em::Phase_Pattern_Tables);
  const auto& patterns = std::as_const(em::Pattern_Tables);
  // The runs scanned below follow the tables' storage: an atom's slots
  // first, then atoms; phases first, then slots, then patterns; slots, then
  // patterns.
  static_assert(std::remove_cvref_t<decltype(atoms.Atom_Param_Number)>::extents ==
                std::array{em::N_Atom_Slots, em::Max_Atoms});
  static_assert(std::remove_cvref_t<decltype(phase_patterns.Phase_Param_Number)>::extents ==
                std::array{em::Max_Phases, em::N_Phase_Slots, em::Max_Patterns});
  static_assert(std::remove_cvref_t<decltype(patterns.Global_Param_Number)>::extents ==
                std::array{em::N_Global_Slots, em::Max_Patterns});
  const int nph = std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases);
  const int npatt = std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns);
  int first = 0;
  for (int p = 1; p <= nph; ++p) {
    const int nat = std::max(phases.Nat(p), 0);
    // An atom's slots are stored together, the atoms of a phase one after
    // another: one run, in the order of a walk atom by atom.
    const int last = std::min(first + nat, em::Max_Atoms);
    if (last > first) {
      constexpr auto per_atom = static_cast<std::size_t>(em::N_Atom_Slots);
      // i counts cells from the first atom of the phase, so the quotient gives the atom and the
      // remainder the slot. With 64 slots to an atom, i = 130 would be atom first + 3, slot 3.
      scan_cells(split, atoms.Atom_Param_Number, atoms.Atom_Param_Code, static_cast<std::size_t>(first) * per_atom,
                 static_cast<std::size_t>(last - first) * per_atom, highest, [&](std::size_t i, int n) {
                   if (take(n))
                     Editor_Atom_Param_Name(first + 1 + static_cast<int>(i / per_atom),
                                            1 + static_cast<int>(i % per_atom), p, nampar(n));
                 });
    }
    // The full count is added even when the table ended earlier; `first` then lies at or past the
    // end and the later phases find no atoms.
    first += nat;
    for (int v = 1; v <= std::clamp(phases.Nvk(p), 0, em::Max_Operators); ++v)
      for (int c = 1; c <= 3; ++c) {
        const int n = split ? phases.Prop_Vector_Number(v, c, p) : code_number(phases.Prop_Vector_Code(v, c, p));
        if (take(n)) Editor_Pvk_Param_Name(p, v, c, nampar(n));
      }
    const int d = phases.Domain_Set_Index(p);
    // An index outside the table means there is no domain set to read for this phase.
    if (d >= 1 && d <= em::N_Domain_Sets) {
      const auto& set = std::as_const(em::Job_Tables).Magnetic_Domain_Sets(d);
      for (int k = 1; k <= std::clamp(set.N_Domains, 0, em::Max_Domains); ++k)
        for (int c = 1; c <= 2; ++c) {
          const float cell = set.Population_Extra[k - 1][c - 1];
          // The split number is kept in a float here. Converting a NaN or a value too large for an
          // int is undefined, so such a cell counts as 0, which take refuses.
          const int n = split ? (std::isfinite(cell) && std::fabs(cell) < 1.0e9f ? static_cast<int>(cell) : 0)
                              : code_number(set.Population_Code[k - 1][c - 1]);
          if (take(n)) Editor_Domain_Param_Name(p, c, k, nampar(n));
        }
    }
  }
  // The phase slots of a pattern are stored phase first: they are read in
  // that order, the numbers in range kept (few of the slots carry one), and
  // then named phase by phase, each phase's slots in increasing order, as a
  // walk of each phase's slots in turn would meet them.
  struct Candidate {
    int phase, slot, n;
  };
  // Kept from call to call so that their storage is reused; `found` is cleared and `by_phase`
  // resized for each pattern.
  static thread_local std::vector<Candidate> found, by_phase;
  for (int q = 1; q <= npatt; ++q) {
    found.clear();
    // Two places more than the phases, because the count of phase p is kept at p + 1 and index 0
    // is unused.
    std::array<int, em::Max_Phases + 2> start{};
    constexpr auto per_slot = static_cast<std::size_t>(em::Max_Phases);
    constexpr auto per_pattern = per_slot * static_cast<std::size_t>(em::N_Phase_Slots);
    scan_cells(split, phase_patterns.Phase_Param_Number, phase_patterns.Phase_Param_Code,
               static_cast<std::size_t>(q - 1) * per_pattern, per_pattern, highest, [&](std::size_t i, int n) {
                 const int p = 1 + static_cast<int>(i % per_slot);
                 // Phases beyond Nph are stored too and have to be left out. The number is not
                 // claimed yet, as that would favour the storage order over the order by phase.
                 if (p > nph || n < 1 || n > highest) return;
                 found.push_back({p, 1 + static_cast<int>(i / per_slot), n});
                 ++start[static_cast<std::size_t>(p) + 1];
               });
    // Running sums turn the counts into first positions. With 2 cells in phase 1 and 3 in phase 2,
    // start[1] is 0 and start[2] is 2.
    for (int p = 1; p <= nph; ++p) start[static_cast<std::size_t>(p) + 1] += start[static_cast<std::size_t>(p)];
    by_phase.resize(found.size());
    // Each cell goes to the next free position of its phase. `found` is in increasing slot order,
    // and this pass keeps that order within a phase.
    for (const Candidate& c : found) by_phase[static_cast<std::size_t>(start[static_cast<std::size_t>(c.phase)]++)] = c;
    for (const Candidate& c : by_phase) {
      if (take(c.n)) Editor_Profile_Param_Name(c.phase, c.slot, q, nampar(c.n));
    }
    constexpr auto per_global = static_cast<std::size_t>(em::N_Global_Slots);
    scan_cells(split, patterns.Global_Param_Number, patterns.Global_Param_Code,
               static_cast<std::size_t>(q - 1) * per_global, per_global, highest, [&](std::size_t i, int n) {
                 if (take(n)) Editor_Global_Param_Name(1 + static_cast<int>(i), q, nampar(n));
               });
  }
}

namespace {

// The background coefficients that a pattern's signed Nba names.
int background_count(int pattern) {
  // Nba_Sign below 0 turns Nba round, so Nba 3 with a negative sign is looked up as -3 and gives
  // 12.
  const int nba = em::Pattern_Tables.Nba(pattern) * (em::Pattern_Tables.Nba_Sign(pattern) < 0 ? -1 : 1);
  // Slots 1 to 13 come before the background, so the cap keeps 13 + count within the global slots.
  if (nba >= 2) return std::min(nba, em::N_Global_Slots - 13);
  switch (nba) {
    case 0: return 6;
    case -1: return 18;
    case -3: return 12;
    case -4: return 18;
    default: return 0;
  }
}

// The number of slots to list for an atom type, counted from slot 1; 32 takes in FF1 to FF14. Jbt
// matters only for type 0, and -1 tells the caller that the type is not known.
int atom_slot_count(int n_t, int jbt) {
  switch (n_t) {
    case 0: return std::abs(jbt) == 4 ? 15 : 5;
    case 1: return 12;
    case 2:
    case 3: return 18;
    case 4:
    case 5: return 32;
    default: return -1;
  }
}

}  // namespace

void Editor_List_All_Param_Names(int& count) {
  // Cry of 1 or more gives a shorter list: no global or vector names, and only the first 19 phase
  // slots, named for pattern 1.
  const bool lsq = em::Job_Controls.Cry < 1;
  All_Param_Names.clear();
  // clear keeps the storage, so this asks for the old list's memory to be given back before the
  // new one grows.
  All_Param_Names.shrink_to_fit();
  count = 0;
  runtime::Fixed_Text<30> name;
  // Every slot walked adds an entry, even one whose name stays blank, so `count` is the number of
  // slots and not of usable names.
  auto add = [&] {
    All_Param_Names.push_back(name);
    ++count;
  };
  const int nph = std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases);
  const int npatt = std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns);
  if (lsq)
    for (int n = 1; n <= npatt; ++n)
      for (int s = 1; s <= 13 + background_count(n); ++s) {
        Editor_Global_Param_Name(s, n, name);
        add();
      }
  // m lives outside the loops on purpose: an atom of unknown type takes the slot count of the atom
  // before it, even from an earlier phase. Until a known type is met it is -1 and nothing is
  // listed.
  int first = 0, m = -1;
  for (int p = 1; p <= nph; ++p) {
    const int nat = std::max(em::Phase_Tables.Nat(p), 0);
    for (int a = first + 1; a <= std::min(first + nat, em::Max_Atoms); ++a) {
      const int k = atom_slot_count(em::Atom_Tables.N_type(a), em::Phase_Tables.Jbt(p));
      if (k >= 0) m = k;
      for (int s = 1; s <= m; ++s) {
        Editor_Atom_Param_Name(a, s, p, name);
        add();
      }
    }
    first += nat;
    if (lsq)
      for (int v = 1; v <= std::clamp(em::Phase_Tables.Nvk(p), 0, em::Max_Operators); ++v)
        for (int c = 1; c <= 3; ++c) {
          Editor_Pvk_Param_Name(p, v, c, name);
          add();
        }
  }
  if (lsq) {
    for (int n = 1; n <= npatt; ++n)
      for (int p = 1; p <= nph; ++p)
        for (int s = 1; s <= em::N_Phase_Slots; ++s) {
          Editor_Profile_Param_Name(p, s, n, name);
          add();
        }
  } else {
    for (int p = 1; p <= nph; ++p)
      for (int s = 1; s <= 19; ++s) {
        Editor_Profile_Param_Name(p, s, 1, name);
        add();
      }
  }
}

}  // namespace qv::editor_names
