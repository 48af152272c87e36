// The list of all parameter names and the parser of a name.
#include "refinement/setup/names/all_param_names.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/setup/names/param_names.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::names {
namespace {

using tables::Phase_Tables;

// Lists the names a job's parameters can take and turns a written name back into slot, atom, phase
// and pattern numbers. The listing walks the run tables in order and lets the family namers write
// each text, so a slot they leave blank still takes a place. Reading back does not consult that
// list: it splits the name at its "_PH" and "_PAT" marks, range-checks the numbers behind them,
// then looks the head up in upper-case tables, the phase's further names or its atom labels. Those
// tables mirror the namers' texts and slot offsets, so both must change together.
int job_phases() { return std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases); }
int job_patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }

// The background coefficients a pattern's signed Nba names.
int background_count(const tables::Pattern_Entry& p) {
  // With Background_Sign -1 an Nba of 3 becomes -3 and means 12 coefficients, while with +1 it
  // means exactly 3.
  const int nba = p.Nba * p.Background_Sign;
  if (nba >= 2) return nba;
  switch (nba) {
    // The count is added to the 13 fixed global slots: 0 gives 6 more, slots 14 to 19, named Bck_0
    // to Bck_5 unless Uni is 10.
    case 0: return 6;
    case -1: return 18;
    case -3: return 12;
    case -4: return 18;
    default: return 0;
  }
}

// The slots named for an atom, by N_t; -1 for a code with no rule.
int atom_slot_count(int n_t, int jbt) {
  switch (n_t) {
    // Five slots end at Occ_; for Jbt 4 or -4 the count runs to 15 to take in slots 12 to 15.
    case 0: return std::abs(jbt) == 4 ? 15 : 5;
    case 1: return 12;
    case 2:
    case 3: return 18;
    case 4:
    // 32 is the 18 prefixed slots plus FF1 to FF14.
    case 5: return 32;
    default: return -1;
  }
}

std::string upper(std::string_view s) {
  std::string u(s);
  // The cast keeps a negative char out of toupper, whose behaviour is undefined for it.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A free-format integer in `t`; false for a blank or unreadable text.
bool read_number(std::string_view t, int& v) {
  // A mark with nothing behind it, as in "ZERO_PAT", fails here before the list read sees a blank
  // text.
  if (runtime::Trim_Right(t).empty()) return false;
  return runtime::List_Read_Text(t, {v}) == runtime::Io_Ok;
}

// The digits after `prefix` when `head` is `prefix` followed by digits only.
bool running_number(std::string_view head, std::string_view prefix, int& n) {
  // A bare prefix does not count as numbered, so "SCALE" is left to the fixed list.
  if (head.size() <= prefix.size() || head.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = head.substr(prefix.size());
  // Four digits at most keep atoi, and the offsets the callers add to n, far from integer
  // overflow.
  if (digits.size() > 4) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  n = std::atoi(std::string(digits).c_str());
  return true;
}

struct Fixed_Entry {
  const char* name;  // upper case
  // Slots count from 1, which leaves 0 free to mean "no match" in the lookups.
  int slot;
};

// Global names; Bck_ and the Laue families are numbered.
constexpr Fixed_Entry Global_List[] = {
    {"ZERO", 1},    {"SYCOS", 2},   {"DTT1", 2},       {"SYSIN", 3},      {"DTT2", 3},     {"ZTHERM", 4},
    {"DTT1T", 5},   {"DTT2T", 6},   {"XCROSS", 7},     {"WCROSS", 8},     {"LAMBDA", 9},   {"TOF_2THETA", 9},
    {"P0_MABS", 10}, {"CP_MABS", 11}, {"TAU_MABS", 12}, {"LAMBDA_RAT", 13}};

// The offsets mirror Global_Param_Name: Bck_ counts from 0 at slot 14, so BCK_5 gives 19. For Bck_
// and Laue_flux_ the upper end is left to the caller's test against N_Global_Slots.
int global_slot(std::string_view head) {
  for (const auto& e : Global_List)
    if (head == e.name) return e.slot;
  int n = 0;
  if (running_number(head, "BCK_", n)) return n + 14;
  // The first Laue family counts from 1, the other two from 0. LAUE_DEFF_11 is slot 11, LAUE_ABS_0
  // to LAUE_ABS_27 are 12 to 39 and LAUE_FLUX_0 is 40, so the ranges meet without overlap.
  if (running_number(head, "LAUE_DEFF_", n)) return n >= 1 && n <= 11 ? n : 0;
  if (running_number(head, "LAUE_ABS_", n)) return n <= 27 ? n + 12 : 0;
  if (running_number(head, "LAUE_FLUX_", n)) return n + 40;
  return 0;
}

// Atom prefixes; FF is numbered.
constexpr Fixed_Entry Atom_List[] = {
    {"X_", 1},      {"Y_", 2},      {"Z_", 3},      {"BISO_", 4},   {"OCC_", 5},    {"C1_", 6},     {"RX_", 6},
    {"RMOM_", 6},   {"MR_", 6},     {"C2_", 7},     {"RY_", 7},     {"RPHI_", 7},   {"THRGB_", 7},  {"MI_", 7},
    {"C3_", 8},     {"RZ_", 8},     {"RTHET_", 8},  {"PHRGB_", 8},  {"HCHI_", 8},   {"C4_", 9},     {"IX_", 9},
    {"IMON_", 9},   {"DM_IN_", 9},  {"HPHI_", 9},   {"C5_", 10},    {"IY_", 10},    {"IPHI_", 10},  {"THEIN_", 10},
    {"HTHET_", 10}, {"C6_", 11},    {"IZ_", 11},    {"ITHET_", 11}, {"PHIIN_", 11}, {"MPHAS_", 12}, {"X_RGB_", 12},
    {"C7_", 13},    {"BET11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},    {"BET22_", 14}, {"Z_RGB_", 14}, {"C9_", 15},
    {"BET33_", 15}, {"CHRGB_", 15}, {"BET12_", 16}, {"BET13_", 17}, {"BET23_", 18},
    // Only in phases of Jbt 5: their names share the table.
    {"PHCON_", 9},  {"THCON_", 10}};

// Phase-parameter names without a running number.
constexpr Fixed_Entry Phase_List[] = {
    {"SCALE", 1},     {"BOVER", 2},     {"SIG-2", 3},     {"U-LEFT", 3},    {"U-CAGL", 3},    {"SIG-1", 4},
    {"V-LEFT", 4},    {"V-CAGL", 4},    {"SIG-0", 5},     {"W-LEFT", 5},    {"W-CAGL", 5},    {"CELL_A", 6},
    {"CELL_B", 7},    {"CELL_C", 8},    {"CELL_D", 9},    {"CELL_E", 10},   {"CELL_F", 11},   {"OR1", 12},
    {"OR2", 13},      {"ALPHA0", 14},   {"ASYM1", 14},    {"XTOF", 15},     {"X-LEFT", 15},   {"X-TAN", 15},
    {"YTOF", 16},     {"Y-LEFT", 16},   {"Y-COS", 16},    {"EXTTOF", 17},   {"ETAPV", 17},    {"MPEARS", 17},
    {"LORSTR", 33},   {"Z1", 34},       {"G-SIZE", 34},   {"BETA0", 35},    {"ASYM2", 35},    {"X-LAMB1_2", 35},
    {"ALPHA1", 36},   {"ASYM3", 36},    {"BETA1", 37},    {"ASYM4", 37},    {"CHIR_FRAC", tables::Chiral_Fraction_Slot}, {"TOF_ABS1", 41},
    {"SL_ASYM", 41},  {"SHP1", 41},     {"TOF_ABS2", 42}, {"DL_ASYM", 42},  {"SHP2", 42},     {"U-LAM2", 43},
    {"V-LAM2", 44},   {"W-LAM2", 45},   {"GAM-2", 46},    {"U-RGHT", 46},   {"GAM-1", 47},    {"V-RGHT", 47},
    {"GAM-0", 48},    {"W-RGHT", 48},   {"LSTR", 49},     {"ETARGHT0", 49}, {"LSIZ", 50},     {"X-RGHT", 50},
    {"Z0", 51},       {"L-SIZE", 51},   {"ALPH0T", 60},   {"BETA0T", 61},   {"ALPH1T", 62},   {"BETA1T", 63},
    {"PHZERO", 95},   {"PHSYCOS", 96},  {"PHSYSIN", 97}};

// The slot of a numbered phase-parameter name, 0 when the number is not one
// the family uses.
int numbered_phase_slot(std::string_view head) {
  int n = 0;
  if (running_number(head, "SCALE", n)) {
    // The Scale numbers fill the slots around those that keep other names. SCALE21 is slot 34 and
    // SCALE22 is 36, because slot 35 is x-Lamb1_2 in such phases.
    if (n >= 1 && n <= 5) return n;
    if (n == 6) return 12;
    if (n >= 7 && n <= 19) return n + 13;
    if (n == 20 || n == 21) return n + 13;
    if (n >= 22 && n <= 24) return n + 14;
    return 0;
  }
  if (running_number(head, "DOM_X", n)) {
    // Dom_x runs one number behind Scale, as slot 1 stays plain Scale when there are domains:
    // DOM_X5 and SCALE6 both give slot 12.
    if (n == 1) return 2;
    if (n >= 2 && n <= 4) return n + 1;
    if (n == 5) return 12;
    if (n >= 6 && n <= 18) return n + 14;
    if (n == 19 || n == 20) return n + 14;
    if (n >= 21 && n <= 23) return n + 15;
    return 0;
  }
  if (running_number(head, "EXT", n)) return n >= 1 && n <= 7 ? n + 12 : 0;
  if (running_number(head, "STRAIN", n)) return n >= 1 && n <= 15 ? n + 17 : 0;
  if (running_number(head, "SIZE", n)) return n >= 1 && n <= 9 ? n + 50 : 0;
  if (running_number(head, "SHIFT", n)) return n >= 1 && n <= 3 ? n + 37 : 0;
  if (running_number(head, "SHF", n)) return n >= 1 && n <= 21 ? n + 63 : 0;
  // D2_Shf and D4_Shf divide the 21 Shf slots: D2_SHF6 is 69 and D4_SHF1 is 70, the same slot as
  // SHF7.
  if (running_number(head, "D2_SHF", n)) return n >= 1 && n <= 6 ? n + 63 : 0;
  if (running_number(head, "D4_SHF", n)) return n >= 1 && n <= 15 ? n + 69 : 0;
  // The two PO families alternate: PO_MDOL_2 is slot 87 and PO_FRAC_2 is 88.
  if (running_number(head, "PO_MDOL_", n)) return n >= 1 && n <= 5 ? 83 + 2 * n : 0;
  if (running_number(head, "PO_FRAC_", n)) return n >= 1 && n <= 5 ? 84 + 2 * n : 0;
  return 0;
}

// The five parameters of special reflection r follow the further slots.
int reflection_slot(std::string_view head, int phase) {
  // The array order is the slot order within a group of five, because k enters the sum. With a
  // base of 98, DHLO_REF2 gives 98 + 5 + 1 + 1 = 105.
  static const char* const refl[] = {"DHG2_REF", "DHLO_REF", "SHFT_REF", "DUS1_REF", "DYG2_REF"};
  for (int k = 0; k < 5; ++k) {
    int r = 0;
    // No upper limit is set on r here; a slot beyond the table fails the final range test in
    // parse.
    if (running_number(head, refl[k], r) && r >= 1)
      return Phase_Tables(phase).Special_Reflection_Base + 5 * (r - 1) + k + 1;
  }
  return 0;
}

// These names come from the phase's own table, so blanks are dropped and case is levelled before
// comparing with the upper-case head.
int further_slot(std::string_view head, int phase) {
  const auto& ph = Phase_Tables(phase);
  for (int t = 1; t <= ph.Furth; ++t) {
    std::string f;
    const auto name = tables::Further_Parameter_Name(phase, t);
    for (char c : name.view())
      if (c != ' ') f += c;
    // Without the empty test a nameless entry would match an empty head, as in "_PH1_PAT1".
    if (!f.empty() && upper(f) == head) return tables::Further_Slot_Base + t;
  }
  return 0;
}

// The first atom of `phase` whose label is `label` (upper case), 0 when none.
int atom_of_phase(int phase, std::string_view label) {
  // Atoms of all phases stand in one table, phase after phase, so a phase's atoms begin after the
  // Nat of those before it.
  int first = 0;
  for (int q = 1; q < phase; ++q) first += Phase_Tables(q).Nat;
  const int last = std::min(first + Phase_Tables(phase).Nat, tables::Max_Atoms);
  for (int a = first + 1; a <= last; ++a)
    if (upper(tables::Atom_Tables(a).Label.trimmed()) == label) return a;
  return 0;
}

// The marks decide the kind: both give 3, "_PAT" alone 1, "_PH" alone 4 or 2. On failure r may be
// left partly filled, and the caller must clear it.
bool parse(std::string_view name, Param_Name_Record& r) {
  std::string kept(name);
  // For an all-blank name the search yields npos; the minimum turns that into the full size, and
  // everything is erased.
  kept.erase(0, std::min(kept.find_first_not_of(' '), kept.size()));
  kept.resize(static_cast<std::size_t>(runtime::Trimmed_Length(kept)));
  // Upper-casing keeps the length, so positions found in w also hold in kept.
  const std::string w = upper(kept);
  const auto npos = std::string::npos;
  const auto at_pat = w.rfind("_PAT");
  const auto at_ph = w.find("_PH");
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  if (at_pat != npos && at_ph != npos) {
    r.kind = 3;
    // With "_PAT" at position 0 there is no room for a phase mark, and at_pat - 1 would wrap
    // around.
    const auto ph = at_pat == 0 ? npos : w.rfind("_PH", at_pat - 1);
    if (ph == npos) return false;
    if (!read_number(std::string_view(w).substr(ph + 3, at_pat - ph - 3), r.phase) ||
        !read_number(std::string_view(w).substr(at_pat + 4), r.pattern))
      return false;
    // This must precede the lookups, since further_slot and reflection_slot index the phase table
    // with r.phase.
    if (!in(r.phase, 1, tables::Max_Phases) || !in(r.pattern, 1, tables::Max_Patterns)) return false;
    const std::string_view head = std::string_view(w).substr(0, ph);
    for (const auto& e : Phase_List)
      if (head == e.name) r.slot = e.slot;
    // Each lookup runs only while the slot is still 0, so a built-in name wins over a further
    // parameter of the same name. SCALE10 misses the fixed list and becomes slot 23 here.
    if (r.slot == 0) r.slot = numbered_phase_slot(head);
    if (r.slot == 0) r.slot = further_slot(head, r.phase);
    if (r.slot == 0) r.slot = reflection_slot(head, r.phase);
    // A head that no lookup knew still has slot 0 and fails here.
    return in(r.slot, 1, tables::N_Phase_Slots);
  }
  if (at_pat != npos) {
    r.kind = 1;
    if (!read_number(std::string_view(w).substr(at_pat + 4), r.pattern) || !in(r.pattern, 1, tables::Max_Patterns))
      return false;
    r.slot = global_slot(std::string_view(w).substr(0, at_pat));
    return in(r.slot, 1, tables::N_Global_Slots);
  }
  const auto ph = w.rfind("_PH");
  if (ph == npos) return false;
  if (!read_number(std::string_view(w).substr(ph + 3), r.phase) || !in(r.phase, 1, tables::Max_Phases)) return false;
  if (kept.size() >= 2 && kept[0] == 'K' && (kept[1] == 'x' || kept[1] == 'y' || kept[1] == 'z')) {
    r.kind = 4;
    r.slot = kept[1] - 'x' + 1;
    // In "Kx_2_ph1" the first underscore is at 2 and the phase mark at 4, so "2" is the vector. In
    // "Kx_ph1" both are the same underscore, and the name is refused.
    const auto us = w.find('_');
    if (us >= ph || !read_number(std::string_view(w).substr(us + 1, ph - us - 1), r.vector)) return false;
    return in(r.vector, 1, tables::Max_Vectors_Per_Phase);
  }
  r.kind = 2;
  const std::string_view head = std::string_view(w).substr(0, ph);
  // Every prefix that starts the name, longest first; the first whose
  // remaining label is an atom of the phase gives the slot.
  struct Candidate {
    std::size_t length;
    int slot;
  };
  std::vector<Candidate> found;
  for (const auto& e : Atom_List) {
    const std::string_view p = e.name;
    // The strict size test demands at least one character of label behind the prefix.
    if (head.size() > p.size() && head.substr(0, p.size()) == p) found.push_back({p.size(), e.slot});
  }
  if (head.size() > 3 && head.substr(0, 2) == "FF") {
    const auto us = head.find('_');
    // For "FF12_FE1" the number is 12, the slot 30 and the prefix length 5.
    int n = 0;
    if (us != std::string_view::npos && running_number(head.substr(0, us), "FF", n) && n >= 1 && n <= 46)
      found.push_back({us + 1, n + 18});
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.length > b.length; });
  // Trying shorter prefixes after a miss keeps odd labels readable: "X_RGB_A" is first X_RGB_ of
  // atom A, and if the phase has no such atom, X_ of atom RGB_A.
  for (const auto& c : found) {
    const int atom = atom_of_phase(r.phase, head.substr(c.length));
    if (atom > 0) {
      // Mphas_ is slot 8 in the phases of Jbt 5, whose slot 12 is X_RGB_.
      r.slot = c.slot == 12 && head.substr(0, 6) == "MPHAS_" && Phase_Tables(r.phase).Jbt == 5 ? 8 : c.slot;
      r.atom = atom;
      return true;
    }
  }
  return false;
}

}  // namespace

void Build_All_Param_Names(int& count) {
  const auto& jc = tables::Job_Controls;
  const bool lsq = jc.Cry <= 0;
  All_Param_Names.clear();
  All_Param_Names.shrink_to_fit();
  count = 0;
  // One buffer serves all names; the list stores a copy of it at each add.
  runtime::Fixed_Text<30> name;
  auto add = [&] {
    All_Param_Names.push_back(name);
    ++count;
  };
  const int nph = job_phases(), npatt = job_patterns();
  if (lsq)
    for (int n = 1; n <= npatt; ++n)
      for (int s = 1; s <= 13 + background_count(tables::Pattern_Tables(n)); ++s) {
        Global_Param_Name(s, n, name);
        add();
      }
  // m lives across atoms and phases: an atom whose N_t has no rule takes the count of the last
  // atom that had one. Atoms before the first such count are skipped.
  int first_atom = 0, m = -1;
  for (int p = 1; p <= nph; ++p) {
    const auto& ph = Phase_Tables(p);
    for (int a = first_atom + 1; a <= std::min(first_atom + ph.Nat, tables::Max_Atoms); ++a) {
      const int k = atom_slot_count(tables::Atom_Tables(a).N_t, ph.Jbt);
      if (k >= 0) m = k;
      if (m < 0) continue;
      for (int s = 1; s <= m; ++s) {
        Atom_Param_Name(a, s, p, name);
        add();
      }
    }
    // The offset moves on by the full Nat, also when nothing was listed, to stay in step with the
    // atom table.
    first_atom += ph.Nat;
    if (lsq)
      for (int v = 1; v <= std::min(ph.Nvk, tables::Max_Vectors_Per_Phase); ++v)
        for (int c = 1; c <= 3; ++c) {
          Pvk_Param_Name(p, v, c, name);
          add();
        }
  }
  if (lsq) {
    for (int n = 1; n <= npatt; ++n)
      for (int p = 1; p <= nph; ++p)
        for (int s = 1; s <= tables::N_Phase_Slots; ++s) {
          Profile_Param_Name(p, s, n, name);
          add();
        }
  } else if (npatt >= 1) {
    // Search runs name pattern 1 only, hence the test that there is a pattern at all.
    for (int p = 1; p <= nph; ++p)
      for (int s = 1; s <= 20; ++s) {
        Profile_Param_Name(p, s, 1, name);
        add();
      }
  }
}

void Parse_Param_Name(std::string_view name, Param_Name_Record& record, int& status) {
  // The reset comes first because parse takes a slot of 0 to mean "not found yet".
  record = Param_Name_Record{};
  if (parse(name, record)) {
    status = 0;
    return;
  }
  record = Param_Name_Record{};
  status = 1;
}

}  // namespace qv::names
