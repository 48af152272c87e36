#include "refinement/control_file/refinement_codes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/pcr_rules/codewords.h"
#include "library/text/findfmt.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using tables::Atom_Tables;
using tables::Global_Parameters;
using tables::Job_Controls;
using tables::Magnetic_Domain_Sets;
using tables::Phase_Line_Tables;
using tables::Phase_Parameters;
using tables::Phase_Tables;

using pcr_rules::Code_Parts;
using pcr_rules::Make_Codeword;
using pcr_rules::Split_Codeword;

namespace {

int patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
int phases() { return std::clamp(Job_Controls.Nph, 0, tables::Max_Phases); }
int atoms_of(int u) { return std::max(Phase_Tables(u).Nat, 0); }
int vectors_of(int u) { return std::clamp(Phase_Tables(u).Nvk, 0, tables::Max_Vectors_Per_Phase); }

// The atoms of phase u are first+1 .. first+count, cut at the table's end.
struct Atom_Range {
  int first = 0, count = 0;
};
Atom_Range atom_range(int u) {
  int first = 0;
  for (int v = 1; v < u; ++v) first += atoms_of(v);
  first = std::min(first, tables::Max_Atoms);
  return {first, std::min(atoms_of(u), tables::Max_Atoms - first)};
}

// The atoms of a phase whose |Jbt| is 2 or 3 (profile matching, integrated
// intensities) are not refined: their codewords are never split, so they
// are left out of numbering and rebuilding alike.
bool atoms_split(int u) {
  const int j = std::abs(Phase_Tables(u).Jbt);
  return j != 2 && j != 3;
}

tables::Magnetic_Domain_Set_Type* domain_set(int u) {
  const int d = Phase_Tables(u).Domain_Set_Index;
  if (d < 1 || d > tables::N_Domain_Sets) return nullptr;
  return &Magnetic_Domain_Sets[static_cast<std::size_t>(d)];
}
int domains_of(const tables::Magnetic_Domain_Set_Type& s) { return std::clamp(s.nd, 0, tables::Max_Domains); }

float* phase_slots(std::vector<float>& v, int u, int n) { return v.data() + Phase_Parameters.at(u, 1, n); }
int* phase_numbers(int u, int n) { return Phase_Parameters.number_.data() + Phase_Parameters.at(u, 1, n); }
float* global_slots(std::vector<float>& v, int n) { return v.data() + Global_Parameters.at(1, n); }
int* global_numbers(int n) { return Global_Parameters.number_.data() + Global_Parameters.at(1, n); }

// Every numbered slot of the job in the order of automatic numbering: the
// global slots of every pattern, then per phase its phase slots pattern by
// pattern, its propagation-vector components, both populations of every
// domain and the 64 slots of its atoms. f(value, multiplier, number).
template <class F>
void for_each_slot(F&& f) {
  const int npatt = patterns(), nph = phases();
  for (int n = 1; n <= npatt; ++n) {
    float* v = global_slots(Global_Parameters.value_, n);
    float* c = global_slots(Global_Parameters.code_, n);
    int* k = global_numbers(n);
    for (int s = 0; s < tables::N_Global_Slots; ++s) f(v[s], c[s], k[s]);
  }
  for (int u = 1; u <= nph; ++u) {
    for (int n = 1; n <= npatt; ++n) {
      float* v = phase_slots(Phase_Parameters.value_, u, n);
      float* c = phase_slots(Phase_Parameters.code_, u, n);
      int* k = phase_numbers(u, n);
      for (int s = 0; s < tables::N_Phase_Slots; ++s) f(v[s], c[s], k[s]);
    }
    auto& pl = Phase_Line_Tables(u);
    for (int r = 1; r <= vectors_of(u); ++r)
      for (int x = 0; x < 3; ++x)
        f(pl.Vk[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)],
          pl.Vk_Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)],
          pl.Vk_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]);
    if (auto* set = domain_set(u))
      for (int d = 1; d <= domains_of(*set); ++d)
        for (std::size_t p = 0; p < 2; ++p)
          f(set->Population[static_cast<std::size_t>(d)][p], set->Population_Code[static_cast<std::size_t>(d)][p],
            set->Population_Number[static_cast<std::size_t>(d)][p]);
    if (!atoms_split(u)) continue;
    const Atom_Range r = atom_range(u);
    for (int j = r.first + 1; j <= r.first + r.count; ++j) {
      auto& a = Atom_Tables(j);
      for (std::size_t s = 1; s <= tables::N_Atom_Slots; ++s) f(a.Value[s], a.Code[s], a.Number[s]);
    }
  }
}

void store_code_error(float code, int max_param) {
  const std::string l1 = detail::format_line("(a,f12.2)", {"                        Error in a code: ", code});
  const std::string l2 =
      detail::format_line("(a,i4)", {"    The maximum number of parameters is: ", max_param});
  detail::store_error({l1, l2}, 100);
}

// The split of the scan, with the highest number met and the VALX rule.
class Splitter {
 public:
  Splitter() : max_param_(tables::Run_Dimensions.MaxPARAM) {
    auto& valx = dimensions::Refinement_Arrays.VALX;
    if (valx.allocated() && valx.lower() == 0) {
      valx_ = valx.data();
      valx_top_ = std::min(valx.extent(1) - 1, max_param_);
      std::fill(valx_, valx_ + valx.extent(1), 0.0f);
    }
  }
  // False (the error stored) when the number exceeds MaxPARAM.
  bool split(float value, float& code, int& number) {
    const Code_Parts p = Split_Codeword(code);
    if (p.n > max_param_) {
      store_code_error(code, max_param_);
      return false;
    }
    highest = std::max(highest, p.n);
    number = p.n;
    code = p.m;
    if (p.m > 0.0f && p.n <= valx_top_ && valx_ && std::fabs(valx_[p.n]) <= 1.0e-6f) valx_[p.n] = value;
    return true;
  }
  void set_valx(int n, float value) {
    if (valx_ && n >= 0 && n <= valx_top_) valx_[n] = value;
  }
  int max_param() const { return max_param_; }

  int highest = 0;

 private:
  int max_param_;
  float* valx_ = nullptr;
  int valx_top_ = -1;
};

void warn_moment_rule(int atom) {
  const auto& a = Atom_Tables(atom);
  run_services::Write_Message(" => WARNING: the moment rule of Hel = 1 cannot be applied to atom " +
                              std::string(a.Label.trimmed()) + ": its moments are left unchanged");
}

// Hel = 1: the imaginary moment made perpendicular to the real one, in the
// cell metric (Jbt 1, Cartesian components on the cell axes) or in
// spherical components (Jbt -1).
void apply_moment_rule(int u, int atom, int jbt, float ca, float cb, float cg) {
  auto& a = Atom_Tables(atom);
  auto cleared = [&](int slot) {
    if (a.Number[static_cast<std::size_t>(slot)] > 0)
      Job_Controls.Cleared_Atom_Codes.push_back({a.Number[static_cast<std::size_t>(slot)], u, atom, slot, false});
  };
  auto& v = a.Value;
  if (jbt == 1 && a.Number[8] != 0) {
    const float den = v[8] + v[6] * cb + v[7] * ca;
    const float num = v[6] * v[9] + v[7] * v[10] + (v[6] * v[10] + v[7] * v[9]) * cg + v[8] * (v[9] * cb + v[10] * ca);
    if (std::fabs(den) < 1.0e-5f || !std::isfinite(num / den)) {
      warn_moment_rule(atom);
    } else {
      v[11] = -num / den;
    }
    cleared(11);
    a.Number[11] = 0;
    a.Code[11] = 0.0f;
  } else if (jbt == -1 && a.Number[7] != 0) {
    const float rphi = v[7], rth = v[8], ith = v[11];
    if (std::fabs(rth - ith) > 90.0f) {
      v[11] = rth + 90.0f;
      v[10] = rphi;
    } else {
      const float x = -(1.0f / math::Tan_Degrees(rth)) * (1.0f / math::Tan_Degrees(ith));
      if (!std::isfinite(x) || x < -1.0f || x > 1.0f)
        warn_moment_rule(atom);
      else
        v[10] = rphi + math::Acos_Degrees(x);
    }
    cleared(10);
    a.Number[10] = 0;
    a.Code[10] = 0.0f;
  }
}

// The atom slots of phase u split in the scan: false when an atom slot failed (the rest
// of the phase's atoms is then skipped).
void split_atoms(int u, Splitter& sp) {
  auto& ph = Phase_Tables(u);
  const int jbt = ph.Jbt;
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  if (ph.Hel == 1) {
    // The cell angles of pattern 1 as constrained on reading: slots 9 to 11
    // hold the metric coefficients D, E, F by then, not the angles.
    const auto& cell = Phase_Line_Tables(u, 1).Pattern_Cell;
    ca = math::Cos_Degrees(cell[3]);
    cb = math::Cos_Degrees(cell[4]);
    cg = math::Cos_Degrees(cell[5]);
  }
  int level = 0;
  const Atom_Range r = atom_range(u);
  for (int j = r.first + 1; j <= r.first + r.count; ++j) {
    auto& a = Atom_Tables(j);
    if (a.N_t == 2 || a.N_t == 3) level = std::max(level, 1);
    if (a.N_t == 4 || a.N_t == 5) level = 3;
    bool failed = false;
    for (std::size_t k = 1; k <= tables::N_Atom_Slots; ++k) {
      if (ph.Phase_Excluded) {
        if (const int n = Split_Codeword(a.Code[k]).n; n > 0)
          Job_Controls.Cleared_Atom_Codes.push_back({n, u, j, static_cast<int>(k), true});
        a.Code[k] = 0.0f;
      }
      if (!sp.split(a.Value[k], a.Code[k], a.Number[k])) {
        failed = true;
        break;
      }
      if (k >= 9 && k <= 11 && std::fabs(a.Value[k]) >= 1.0e-9f && jbt != 4) level = std::max(level, 2);
    }
    if (failed) break;
    if (ph.Hel == 1) apply_moment_rule(u, j, jbt, ca, cb, cg);
  }
  if (std::abs(jbt) == 4) level = std::max(level, 1);
  ph.Atom_Term_Level = level;
}

bool split_vectors(int u, Splitter& sp) {
  auto& pl = Phase_Line_Tables(u);
  const bool clear = Phase_Tables(u).Phase_Excluded;
  for (int r = 1; r <= vectors_of(u); ++r)
    for (std::size_t x = 0; x < 3; ++x) {
      auto& c = pl.Vk_Code[static_cast<std::size_t>(r)][x];
      if (clear) c = 0.0f;
      if (!sp.split(pl.Vk[static_cast<std::size_t>(r)][x], c, pl.Vk_Number[static_cast<std::size_t>(r)][x]))
        return false;
    }
  return true;
}

// The population of the last domain is never refined: with chirality the
// second population of domain nd is fixed, without it the second population
// of every domain and the first of domain nd.
bool split_domains(int u, Splitter& sp) {
  auto* set = domain_set(u);
  if (!set) return true;
  const int nd = domains_of(*set);
  if (nd < 1) return true;
  auto& code = set->Population_Code;
  auto& num = set->Population_Number;
  const auto D = static_cast<std::size_t>(nd);
  if (set->Chirality) {
    code[D][1] = 0.0f;
  } else {
    for (int d = 1; d <= nd; ++d) {
      code[static_cast<std::size_t>(d)][1] = 0.0f;
      num[static_cast<std::size_t>(d)][1] = 0;
    }
    code[D][0] = 0.0f;
  }
  const std::size_t pops = set->Chirality ? 2 : 1;
  for (int d = 1; d <= nd; ++d)
    for (std::size_t p = 0; p < pops; ++p)
      if (!sp.split(set->Population[static_cast<std::size_t>(d)][p], code[static_cast<std::size_t>(d)][p],
                    num[static_cast<std::size_t>(d)][p]))
        return false;
  return true;
}

bool split_pattern(int n, Splitter& sp) {
  const bool clear = tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(n)] == 0;
  for (int u = 1; u <= phases(); ++u) {
    float* v = phase_slots(Phase_Parameters.value_, u, n);
    float* c = phase_slots(Phase_Parameters.code_, u, n);
    int* k = phase_numbers(u, n);
    for (int s = 0; s < tables::N_Phase_Slots; ++s) {
      if (clear) c[s] = 0.0f;
      if (!sp.split(v[s], c[s], k[s])) return false;
    }
  }
  float* v = global_slots(Global_Parameters.value_, n);
  float* c = global_slots(Global_Parameters.code_, n);
  int* k = global_numbers(n);
  for (int s = 0; s < tables::N_Global_Slots; ++s) {
    if (clear) c[s] = 0.0f;
    if (!sp.split(v[s], c[s], k[s])) return false;
  }
  return true;
}

// How many slots use each parameter number from 1 to `highest`.
std::vector<int> number_uses(int highest) {
  std::vector<int> uses(static_cast<std::size_t>(highest) + 1, 0);
  for_each_slot([&](float, float, int k) {
    if (k >= 1 && k <= highest) ++uses[static_cast<std::size_t>(k)];
  });
  return uses;
}

// Numbers the unnumbered parameters and closes the gaps. False when a new
// number would exceed MaxPARAM (the error stored).
bool number_automatically(Splitter& sp) {
  const int highest = sp.highest;
  // Uses of every number, in one pass.
  std::vector<int> uses = number_uses(highest);
  std::vector<int> free_list;
  int used = 0;
  for (int t = 1; t <= highest; ++t) {
    if (uses[static_cast<std::size_t>(t)] == 0)
      free_list.push_back(t);
    else
      ++used;
  }
  // New numbers: from the free list while it lasts, then above the top.
  std::size_t next_free = 0;
  int top = highest, added = 0;
  bool overflow = false;
  for_each_slot([&](float value, float& m, int& k) {
    if (overflow || k != 0 || !(std::fabs(m) > 0.001f)) return;
    int number;
    if (next_free < free_list.size()) {
      number = free_list[next_free++];
      ++uses[static_cast<std::size_t>(number)];
    } else if (top + 1 > sp.max_param()) {
      store_code_error(m, sp.max_param());
      overflow = true;
      return;
    } else {
      number = ++top;
    }
    if (std::fabs(m) > 1.001f) m = (m < 0.0f ? -1.0f : 1.0f) * (std::fabs(m) - 1.0f);
    k = number;
    sp.set_valx(number, value);
    ++added;
  });
  if (overflow) return false;

  if (next_free >= free_list.size()) {
    Job_Controls.Number_Of_Refined_Parameters = top;
    return true;
  }
  const int count = used + added;
  Job_Controls.Number_Of_Refined_Parameters = count;
  if (highest <= count) return true;
  // Compaction: from the highest number down, each number in use takes the
  // smallest free number left.
  std::vector<int> remap(static_cast<std::size_t>(highest) + 1, 0);
  bool any = false;
  for (int t = highest, steps = 0; t >= 1 && steps < highest - count && next_free < free_list.size(); --t, ++steps) {
    if (uses[static_cast<std::size_t>(t)] == 0) continue;
    if (free_list[next_free] >= t) break;
    remap[static_cast<std::size_t>(t)] = free_list[next_free++];
    any = true;
  }
  if (!any) return true;
  for_each_slot([&](float value, float m, int& k) {
    if (k < 1 || k > highest) return;
    const int to = remap[static_cast<std::size_t>(k)];
    if (to == 0) return;
    k = to;
    if (m > 0.0f) sp.set_valx(to, value);
  });
  return true;
}

// The numbers that codes cleared by the set-up left unused closed up: every
// number above one of them moves down by one, so a job numbered by hand keeps
// its order and has no hole (a cleared number may also have been the top
// one); the count of refined parameters follows.
void close_up_cleared_numbers(Splitter& sp, const std::vector<int>& cleared) {
  int top = sp.highest;
  for (int t : cleared)
    if (t <= sp.max_param()) top = std::max(top, t);
  const std::vector<int> uses = number_uses(top);
  std::vector<int> shift(static_cast<std::size_t>(top) + 1, 0);
  int freed = 0, freed_counted = 0;
  for (int t : cleared)
    if (t >= 1 && t <= top && uses[static_cast<std::size_t>(t)] == 0 && shift[static_cast<std::size_t>(t)] == 0) {
      shift[static_cast<std::size_t>(t)] = 1;
      ++freed;
      if (t <= Job_Controls.Number_Of_Refined_Parameters) ++freed_counted;
    }
  if (freed == 0) return;
  // shift[t]: how many freed numbers lie below t.
  for (int t = 1, below = 0; t <= top; ++t) {
    const int here = shift[static_cast<std::size_t>(t)];
    shift[static_cast<std::size_t>(t)] = below;
    below += here;
  }
  int highest = 0;
  for_each_slot([&](float value, float m, int& k) {
    if (k < 1 || k > top) return;
    k -= shift[static_cast<std::size_t>(k)];
    highest = std::max(highest, k);
    if (m > 0.0f) sp.set_valx(k, value);
  });
  sp.highest = highest;
  Job_Controls.Number_Of_Refined_Parameters -= freed_counted;
  // The cleared atom codes keep naming the numbers as they now stand.
  for (auto& c : Job_Controls.Cleared_Atom_Codes)
    if (c.number >= 1 && c.number <= top) c.number -= shift[static_cast<std::size_t>(c.number)];
}

}  // namespace

void Assign_Refinement_Codes() {
  auto& jc = Job_Controls;
  const auto& use = tables::Control_File_Head.Pattern_Use_Flags;
  const int npatt = patterns(), nph = phases();

  const bool keep = !jc.Aut_Switch && jc.Number_Of_Refined_Parameters == 0;
  int used_patterns = 0;
  for (int n = 1; n <= npatt; ++n) used_patterns += use[static_cast<std::size_t>(n)];
  if (used_patterns < npatt) {
    jc.Aut_Switch = true;
    jc.Aut = 1;
  }
  for (int u = 1; u <= nph; ++u) {
    bool contributes = false;
    for (int n = 1; n <= npatt && !contributes; ++n)
      contributes = use[static_cast<std::size_t>(n)] + tables::Phase_Pattern_Tables(u, n).Contribution == 2;
    Phase_Tables(u).Phase_Excluded = !contributes;
  }

  Splitter sp;
  bool ok = true;
  for (int u = 1; u <= nph && ok; ++u) {
    if (atoms_split(u)) split_atoms(u, sp);
    ok = split_vectors(u, sp) && split_domains(u, sp);
  }
  for (int n = 1; n <= npatt && ok; ++n) ok = split_pattern(n, sp);

  jc.Codes_Split = true;
  if (text::FindFMT_Error_Code != 0) return;
  if (jc.Aut_Switch && !number_automatically(sp)) return;
  if (!jc.Aut_Switch) close_up_cleared_numbers(sp, jc.Numbers_Cleared_By_Symmetry);
  jc.Maximum_Lcode = sp.highest;
  if (keep) {
    jc.Number_Of_Refined_Parameters = 0;
    jc.Aut_Switch = false;
    jc.Aut = 0;
  }
}

void Make_Atom_Codewords() {
  const bool aut = Job_Controls.Aut_Switch;
  for_each_slot([aut](float, float& m, int k) { m = (k == 0 && !aut) ? 0.0f : Make_Codeword(k, m); });
  Job_Controls.Codes_Split = false;
}

void Flag_Fixed_Structures() {
  for (int u = 1; u <= phases(); ++u) {
    auto& ph = Phase_Tables(u);
    bool refined = false;
    const Atom_Range r = atom_range(u);
    for (int j = r.first + 1; j <= r.first + r.count && !refined; ++j) {
      const auto& a = Atom_Tables(j);
      for (std::size_t k = 1; k <= tables::N_Atom_Slots && !refined; ++k) refined = a.Number[k] != 0;
    }
    const int jbt = std::abs(ph.Jbt);
    if ((jbt == 4 || jbt == 6) && !refined) {
      const int last = std::min(tables::Further_Slot_Base + ph.Furth, tables::N_Phase_Slots);
      for (int s = tables::Further_Slot_Base + 1; s <= last && !refined; ++s)
        refined = Phase_Parameters.Number(u, s, 1) != 0;
    }
    if (!refined) ph.Fixed_Structure = true;
  }
}

}  // namespace qv::control_file
