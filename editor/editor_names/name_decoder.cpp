/*
 * Turns a typed parameter name into its kind, slot, atom, vector, phase and pattern by taking the
 * text apart from its end. decode cuts off the _pat and _ph numbers first, checks them against the
 * model's counts, and hands the upper-cased base to the lookup for its kind: global_slot,
 * phase_slot, or the atom prefixes followed by a label search within the phase. A lookup answers 0
 * for no match, a value no valid slot or atom has, and decode refuses on it. The model's tables
 * are read at each call, so they must be filled beforehand.
 */
#include "editor/editor_names/name_decoder.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "library/pcr_rules/laue_terms.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_names {

namespace em = editor_model;

namespace {

constexpr std::size_t npos = std::string::npos;
// Further parameter m has slot 97 + m, so the first one is 98, just after PHSYSIN.
constexpr int Further_Slot_Base = 97;

std::string upper(std::string_view s) {
  std::string u(s);
  // toupper is undefined for a negative char, so each byte goes through unsigned char first.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Digits only (1 to 4 of them): their value.
bool digits_value(std::string_view t, int& v) {
  // Four digits keep the value at 9999 or less, so the slot sums made from it stay far inside an
  // int. Leading zeros count as digits: 0012 gives 12, 00012 is refused.
  if (t.empty() || t.size() > 4) return false;
  v = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = 10 * v + (c - '0');
  }
  return true;
}

// `head` is `prefix` followed by its running number.
bool running_number(std::string_view head, std::string_view prefix, int& n) {
  // The head must be longer than the prefix, so SCALE alone is not a numbered name. n may come
  // back as 0; the caller decides which numbers its family has.
  return head.size() > prefix.size() && head.substr(0, prefix.size()) == prefix &&
         digits_value(head.substr(prefix.size()), n);
}

struct Entry {
  const char* name;  // upper case
  int slot;
};

// Names may share a slot, as SYCOS and DTT1 do at 2: the name written depends on the pattern's
// Uni, while either one is accepted here.
constexpr Entry Global_List[] = {
    {"ZERO", 1},     {"SYCOS", 2},     {"DTT1", 2},        {"SYSIN", 3},       {"DTT2", 3},   {"ZTHERM", 4},
    {"DTT1T", 5},    {"DTT2T", 6},     {"XCROSS", 7},      {"WCROSS", 8},      {"LAMBDA", 9}, {"TOF_2THETA", 9},
    {"P0_MABS", 10}, {"CP_MABS", 11},  {"TAU_MABS", 12},   {"LAMBDA_RAT", 13}};

int global_slot(std::string_view head, int pattern) {
  const bool laue = em::Pattern_Tables.Uni(pattern) == 10;
  int n = 0;
  // A Uni 10 pattern has its own set of names: ZERO or BCK_1 is refused there, and the LAUE_ names
  // are refused elsewhere.
  if (laue) {
    if (running_number(head, "LAUE_DEFF_", n)) return n >= 1 && n <= 11 ? n : 0;
    // This family, the flux and the background count from 0: LAUE_ABS_0 is slot 12, LAUE_ABS_27
    // slot 39, LAUE_FLUX_0 slot 40, BCK_0 slot 14.
    if (running_number(head, "LAUE_ABS_", n)) return n <= 27 ? n + 12 : 0;
    if (running_number(head, "LAUE_FLUX_", n)) return n + 40 <= em::N_Global_Slots ? n + 40 : 0;
    return 0;
  }
  for (const auto& e : Global_List)
    if (head == e.name) return e.slot;
  if (running_number(head, "BCK_", n)) return n + 14 <= em::N_Global_Slots ? n + 14 : 0;
  return 0;
}

// Prefixes with their closing underscore. One may begin another, as X_ begins X_RGB_; decode
// settles that by length.
constexpr Entry Atom_List[] = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"BISO_", 4},   {"OCC_", 5},    {"C1_", 6},     {"RX_", 6},
    {"RMOM_", 6},   {"MR_", 6},     {"C2_", 7},     {"RY_", 7},     {"RPHI_", 7},   {"THRGB_", 7},  {"MI_", 7},
    {"C3_", 8},     {"RZ_", 8},     {"RTHET_", 8},  {"PHRGB_", 8},  {"HCHI_", 8},   {"C4_", 9},     {"IX_", 9},
    {"IMON_", 9},   {"DM_IN_", 9},  {"HPHI_", 9},   {"C5_", 10},    {"IY_", 10},    {"IPHI_", 10},  {"THEIN_", 10},
    {"HTHET_", 10}, {"C6_", 11},    {"IZ_", 11},    {"ITHET_", 11}, {"PHIIN_", 11}, {"MPHAS_", 12}, {"X_RGB_", 12},
    {"C7_", 13},    {"BET11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"BET22_", 14}, {"Z_RGB_", 14}, {"C9_", 15},
    {"BET33_", 15}, {"CHRGB_", 15}, {"BET12_", 16}, {"BET13_", 17}, {"BET23_", 18},
    // The moment names of Jbt 5 phases.
    {"PHCON_", 9},  {"THCON_", 10}};

// Whole names, compared for equality, so Z1 and ASYM2 are listed with their digit instead of being
// read as numbered families.
constexpr Entry Phase_List[] = {
    {"SCALE", 1},     {"BOVER", 2},     {"SIG-2", 3},     {"U-LEFT", 3},    {"U-CAGL", 3},   {"SIG-1", 4},
    {"V-LEFT", 4},    {"V-CAGL", 4},    {"SIG-0", 5},     {"W-LEFT", 5},    {"W-CAGL", 5},   {"CELL_A", 6},
    {"CELL_B", 7},    {"CELL_C", 8},    {"CELL_D", 9},    {"CELL_E", 10},   {"CELL_F", 11},  {"OR1", 12},
    {"OR2", 13},      {"ALPHA0", 14},   {"ASYM1", 14},    {"XTOF", 15},     {"X-LEFT", 15},  {"X-TAN", 15},
    {"YTOF", 16},     {"Y-LEFT", 16},   {"Y-COS", 16},    {"EXTTOF", 17},   {"ETAPV", 17},   {"MPEARS", 17},
    {"LORSTR", 33},   {"Z1", 34},       {"G-SIZE", 34},   {"BETA0", 35},    {"ASYM2", 35},   {"X-LAMB1_2", 35},
    {"ALPHA1", 36},   {"ASYM3", 36},    {"BETA1", 37},    {"ASYM4", 37},    {"TOF_ABS1", 41}, {"SL_ASYM", 41},
    {"SHP1", 41},     {"TOF_ABS2", 42}, {"DL_ASYM", 42},  {"SHP2", 42},     {"U-LAM2", 43},  {"V-LAM2", 44},
    {"W-LAM2", 45},   {"GAM-2", 46},    {"U-RGHT", 46},   {"GAM-1", 47},    {"V-RGHT", 47},  {"GAM-0", 48},
    {"W-RGHT", 48},   {"LSTR", 49},     {"ETARGHT0", 49}, {"LSIZ", 50},     {"X-RGHT", 50},  {"Z0", 51},
    {"L-SIZE", 51},   {"ALPH0T", 60},   {"BETA0T", 61},   {"ALPH1T", 62},   {"BETA1T", 63},  {"PHZERO", 95},
    {"PHSYCOS", 96},  {"PHSYSIN", 97}};

// The slot of a numbered phase-and-pattern base, 0 when the family has no
// such member.
int numbered_phase_slot(std::string_view head) {
  int n = 0;
  // The family has gaps: SCALE5 is slot 5, SCALE6 slot 12, SCALE7 slot 20, SCALE21 slot 34 and
  // SCALE22 slot 36, slot 35 having a name of its own. These steps must stay the inverse of
  // Editor_Profile_Param_Name.
  if (running_number(head, "SCALE", n)) {
    if (n >= 1 && n <= 5) return n;
    if (n == 6) return 12;
    if (n >= 7 && n <= 21) return n + 13;
    if (n >= 22 && n <= 24) return n + 14;
    return 0;
  }
  if (running_number(head, "DOM_X", n)) {
    if (n == 1) return 2;
    if (n >= 2 && n <= 4) return n + 1;
    if (n == 5) return 12;
    if (n >= 6 && n <= 20) return n + 14;
    if (n >= 21 && n <= 23) return n + 15;
    return 0;
  }
  if (running_number(head, "EXT", n)) return n >= 1 && n <= 7 ? n + 12 : 0;
  if (running_number(head, "STRAIN", n))
    return n >= 1 && n <= pcr_rules::Max_Strain_Terms ? pcr_rules::Strain_Terms_First + n - 1 : 0;
  if (running_number(head, "SIZE", n))
    return n >= 1 && n <= pcr_rules::Max_Size_Terms ? pcr_rules::Size_Terms_First + n - 1 : 0;
  if (running_number(head, "SHIFT", n)) return n >= 1 && n <= 3 ? n + 37 : 0;
  constexpr int shift_first = pcr_rules::Shift_Second_First, fourth_first = pcr_rules::Shift_Fourth_First;
  constexpr int second_terms = fourth_first - shift_first, shift_last = shift_first + pcr_rules::Max_Shift_Terms - 1;
  // SHF counts through the whole run of shift terms, D2_SHF and D4_SHF through its two parts, so a
  // slot answers to two names.
  if (running_number(head, "SHF", n)) return n >= 1 && n <= pcr_rules::Max_Shift_Terms ? shift_first + n - 1 : 0;
  if (running_number(head, "D2_SHF", n)) return n >= 1 && n <= second_terms ? shift_first + n - 1 : 0;
  if (running_number(head, "D4_SHF", n)) return n >= 1 && fourth_first + n - 1 <= shift_last ? fourth_first + n - 1 : 0;
  // The two families alternate: PO_MDOL_1 is slot 85 and PO_FRAC_1 slot 86, up to 93 and 94 for
  // number 5.
  if (running_number(head, "PO_MDOL_", n)) return n >= 1 && n <= 5 ? 83 + 2 * n : 0;
  if (running_number(head, "PO_FRAC_", n)) return n >= 1 && n <= 5 ? 84 + 2 * n : 0;
  return 0;
}

// The atoms of all phases form one run, phase after phase: with 3 atoms in phase 1, those of phase
// 2 start at 4. A negative count adds nothing, and the cap keeps the result within the atom table.
int atoms_before(int phase) {
  int first = 0;
  for (int q = 1; q < phase; ++q) first += std::max(em::Phase_Tables.Nat(q), 0);
  return std::min(first, em::Max_Atoms);
}

// `label` must already be in upper case. Of two equal labels in the phase the first wins; 0 means
// none.
int atom_of_phase(int phase, std::string_view label) {
  const int first = atoms_before(phase);
  const int last = std::min(first + std::max(em::Phase_Tables.Nat(phase), 0), em::Max_Atoms);
  for (int a = first + 1; a <= last; ++a)
    if (upper(em::Atom_Tables.Atom_Label(a).trimmed()) == label) return a;
  return 0;
}

std::string further_name(int phase, int m) {
  std::string f;
  std::string_view src;
  if (std::abs(em::Phase_Tables.Jbt(phase)) == 6) {
    if (m > em::Max_Mode_Amplitudes) return {};
    src = em::Phase_Tables.Mode_Amplitude_Table(m, phase).Name.view();
  } else {
    src = em::Phase_Tables.Phase_Param_Label(phase, m).view();
  }
  for (char c : src)
    if (c != ' ') f += c;
  return upper(f);
}

// The order settles clashes: a built-in name is taken before a further parameter with the same
// label, and that before a reflection name.
int phase_slot(std::string_view head, int phase, int pattern) {
  for (const auto& e : Phase_List)
    if (head == e.name) return e.slot;
  if (head == "CHIR_FRAC") return em::Phase_Tables.Kvec_Chiral(phase) ? em::Chiral_Fraction_Slot : 39;
  if (const int s = numbered_phase_slot(head)) return s;
  // The clamp keeps 97 + m within the phase slots whatever count the model holds.
  const int furth = std::clamp(em::Phase_Tables.Furth(phase), 0, em::N_Phase_Slots - Further_Slot_Base);
  for (int m = 1; m <= furth; ++m) {
    const std::string f = further_name(phase, m);
    if (!f.empty() && f == head) return Further_Slot_Base + m;
  }
  if (em::Phase_Pattern_Tables.Nsp_Ref(phase, pattern) != 0) {
    static const char* const refl[] = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF", "DYG2_REF"};
    for (int k = 0; k < 5; ++k) {
      int r = 0;
      if (running_number(head, refl[k], r) && r >= 1) {
        // Each reflection takes five slots after the base. With base 99, DHG2_REF1 is 100,
        // DYG2_REF1 is 104 and DHG2_REF2 is 99 + 5 + 0 + 1 = 105.
        const int s = em::Phase_Tables.Spec_Slot_Base(phase) + 5 * (r - 1) + k + 1;
        return s <= em::N_Phase_Slots ? s : 0;
      }
    }
  }
  return 0;
}

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// r is filled along the way, so after false it can be half written and the caller has to clear it.
bool decode(std::string_view typed, Param_Ref& r) {
  std::string kept(typed);
  kept.erase(0, std::min(kept.find_first_not_of(' '), kept.size()));
  kept.resize(static_cast<std::size_t>(runtime::Trimmed_Length(kept)));
  if (kept.empty() || kept.size() > 30) return false;
  // Upper-casing keeps the length, so a position found in kept is also right in w.
  const std::string w = upper(kept);
  const int nph = std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases);
  const int npatt = std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns);
  // As the builders write them: lower case.
  const std::size_t at_pat = kept.rfind("_pat");
  if (at_pat != npos) {
    if (!digits_value(std::string_view(kept).substr(at_pat + 4), r.pattern) || !in(r.pattern, 1, npatt)) return false;
    // With _pat at position 0, at_pat - 1 would wrap round and search the whole text. In
    // Scale_ph2_pat1 the marks are at 9 and 5, which leaves one digit for the phase.
    const std::size_t at_ph = at_pat == 0 ? npos : kept.rfind("_ph", at_pat - 1);
    if (at_ph == npos) {
      r.kind = 1;
      r.slot = global_slot(std::string_view(w).substr(0, at_pat), r.pattern);
      return in(r.slot, 1, em::N_Global_Slots);
    }
    r.kind = 3;
    if (!digits_value(std::string_view(kept).substr(at_ph + 3, at_pat - at_ph - 3), r.phase) || !in(r.phase, 1, nph))
      return false;
    r.slot = phase_slot(std::string_view(w).substr(0, at_ph), r.phase, r.pattern);
    return in(r.slot, 1, em::N_Phase_Slots);
  }
  const std::size_t at_ph = kept.rfind("_ph");
  if (at_ph == npos) return false;
  if (!digits_value(std::string_view(kept).substr(at_ph + 3), r.phase) || !in(r.phase, 1, nph)) return false;
  if (kept.size() >= 2 && kept[0] == 'K' && (kept[1] == 'x' || kept[1] == 'y' || kept[1] == 'z')) {
    r.kind = 4;
    r.slot = kept[1] - 'x' + 1;
    // The underscore has to follow the component letter directly and lie before _ph. In Kx_ph1
    // both are at 2, and the length at_ph - us - 1 would wrap.
    const std::size_t us = kept.find('_');
    if (us != 2 || us >= at_ph || !digits_value(std::string_view(kept).substr(us + 1, at_ph - us - 1), r.vector))
      return false;
    return in(r.vector, 1, std::clamp(em::Phase_Tables.Nvk(r.phase), 0, em::Max_Operators));
  }
  r.kind = 2;
  const std::string_view head = std::string_view(w).substr(0, at_ph);
  struct Candidate {
    std::size_t length;
    int slot;
  };
  // X_RGB_Fe1 starts with both X_ and X_RGB_. All matches are kept and tried from the longest, and
  // a shorter one counts only if no atom of the phase has the label left by the longer.
  std::vector<Candidate> found;
  for (const auto& e : Atom_List) {
    const std::string_view p = e.name;
    if (head.size() >= p.size() && head.substr(0, p.size()) == p) found.push_back({p.size(), e.slot});
  }
  if (head.size() > 3 && head.substr(0, 2) == "FF") {
    const std::size_t us = head.find('_');
    int n = 0;
    // FF12_C1 gives slot 12 + 18 = 30, and the label starts just after the first underscore.
    if (us != npos && running_number(head.substr(0, us), "FF", n) && n >= 1 && n <= 46) found.push_back({us + 1, n + 18});
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.length > b.length; });
  const int jbt = em::Phase_Tables.Jbt(r.phase);
  for (const auto& c : found) {
    const int atom = atom_of_phase(r.phase, head.substr(c.length));
    if (atom == 0) continue;
    // Mphas_ is slot 8 in Jbt 5 phases, whose slot 12 is X_RGB_.
    r.slot = c.slot == 12 && head.substr(0, 6) == "MPHAS_" && jbt == 5 ? 8 : c.slot;
    r.atom = atom;
    return true;
  }
  return false;
}

}  // namespace

void Editor_Constraint_Param_Name(std::string_view name, Param_Ref& ref, int& status) {
  ref = Param_Ref{};
  if (decode(name, ref)) {
    status = 0;
    return;
  }
  // A refusal can come after kind, phase or pattern was stored, so everything is cleared again.
  ref = Param_Ref{};
  status = 1;
}

}  // namespace qv::editor_names
