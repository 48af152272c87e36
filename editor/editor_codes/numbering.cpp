#include "editor/editor_codes/numbering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/codeword_parts.h"
#include "editor/editor_model/editor_model.h"
#include "library/math/math_core.h"
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_codes {

namespace em = editor_model;
using em::Atom_Tables;
using em::Job_Controls;
using em::Job_Tables;
using em::Pattern_Tables;
using em::Phase_Pattern_Tables;
using em::Phase_Tables;

namespace {

int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int phases() { return std::clamp(Job_Controls.Nph, 0, em::Max_Phases); }
int vectors_of(int u) { return std::clamp(Phase_Tables.Nvk(u), 0, em::Max_Operators); }

Atom_Range atom_range(int u) { return Phase_Atom_Range(u); }
int atoms_in_use() {
  int n = 0;
  for (int u = 1; u <= phases(); ++u) n += std::max(Phase_Tables.Nat(u), 0);
  return std::min(n, em::Max_Atoms);
}

em::Magnetic_Domain_Set_Type* domain_set(int u) {
  const int d = Phase_Tables.Domain_Set_Index(u);
  if (d < 1 || d > em::N_Domain_Sets) return nullptr;
  return &Job_Tables.Magnetic_Domain_Sets(d);
}
int domains_of(const em::Magnetic_Domain_Set_Type& s) { return std::clamp(s.N_Domains, 0, em::Max_Domains); }

// Raw views of the slot tables; a phase's slots in one pattern are strided
// by the phase count of the table.
constexpr std::size_t Phase_Stride = em::Max_Phases;
constexpr std::size_t Pattern_Block = static_cast<std::size_t>(em::Max_Phases) * em::N_Phase_Slots;
std::size_t phase_offset(int u, int n) {
  return static_cast<std::size_t>(u - 1) + Pattern_Block * static_cast<std::size_t>(n - 1);
}
std::size_t atom_offset(int j) { return static_cast<std::size_t>(j - 1) * em::N_Atom_Slots; }
std::size_t global_offset(int n) { return static_cast<std::size_t>(n - 1) * em::N_Global_Slots; }
// (vector, component, phase) with 384 vectors.
std::size_t vector_offset(int r, int x, int u) {
  return static_cast<std::size_t>(r - 1) + em::Max_Operators * (static_cast<std::size_t>(x - 1) + 3 * static_cast<std::size_t>(u - 1));
}

// The phase-and-pattern slots in the model: a phase's slots lie one phase
// row apart.
struct Phase_View {
  float *v = nullptr, *c = nullptr;
  int* n = nullptr;
  std::size_t at(int u, int q) const {
    return static_cast<std::size_t>(u - 1) + static_cast<std::size_t>(q - 1) * Pattern_Block;
  }
};
Phase_View model_phase_view() {
  auto& pp = Phase_Pattern_Tables;
  return {pp.Phase_Param_Value.data(), pp.Phase_Param_Code.data(), pp.Phase_Param_Number.data()};
}

// The work copy of the phase-and-pattern slots that the numbering works on
// and writes back once it has succeeded: the cells whose codeword is not 0,
// in the order the passes visit them (phase, pattern, slot). A cell of
// codeword 0 has number 0 and multiplier 0 after the split and is passed over
// by every step of the numbering, so it needs no place in the copy.
class Phase_Work {
 public:
  struct Cell {
    float v, c;
    int n;
    std::size_t at;  // in the model's tables
  };
  Phase_Work() {
    nph_ = phases();
    npatt_ = patterns();
    const Phase_View m = model_phase_view();
    // Counts per phase and pattern, then the cells, both in the model's order.
    start_.assign(static_cast<std::size_t>(nph_) * npatt_ + 1, 0);
    auto nonzero = [](float c) { return c != 0.0f || std::signbit(c) || std::isnan(c); };
    for (int q = 1; q <= npatt_; ++q)
      for (int s = 0; s < em::N_Phase_Slots; ++s) {
        const float* c = m.c + m.at(1, q) + static_cast<std::size_t>(s) * Phase_Stride;
        for (int u = 0; u < nph_; ++u)
          if (nonzero(c[u])) ++start_[group(u + 1, q) + 1];
      }
    for (std::size_t g = 1; g < start_.size(); ++g) start_[g] += start_[g - 1];
    cells_.resize(start_.back());
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (int q = 1; q <= npatt_; ++q)
      for (int s = 0; s < em::N_Phase_Slots; ++s) {
        const std::size_t k = m.at(1, q) + static_cast<std::size_t>(s) * Phase_Stride;
        for (int u = 0; u < nph_; ++u)
          if (nonzero(m.c[k + u])) cells_[fill[group(u + 1, q)]++] = {m.v[k + u], m.c[k + u], m.n[k + u], k + u};
      }
    active = this;
  }
  ~Phase_Work() { active = nullptr; }
  Phase_Work(const Phase_Work&) = delete;
  Phase_Work& operator=(const Phase_Work&) = delete;
  // Codes and numbers back into the model: number 0 wherever the codeword
  // was 0, the cells of the copy as the numbering left them.
  void commit() {
    const Phase_View m = model_phase_view();
    for (int q = 1; q <= npatt_; ++q)
      for (int s = 0; s < em::N_Phase_Slots; ++s) {
        int* n = m.n + m.at(1, q) + static_cast<std::size_t>(s) * Phase_Stride;
        std::fill(n, n + nph_, 0);
      }
    for (const Cell& c : cells_) {
      m.c[c.at] = c.c;
      m.n[c.at] = c.n;
    }
  }
  // The cells of phase u in pattern q.
  Cell* begin(int u, int q) { return cells_.data() + start_[group(u, q)]; }
  Cell* end(int u, int q) { return cells_.data() + start_[group(u, q) + 1]; }

  static thread_local Phase_Work* active;

 private:
  std::size_t group(int u, int q) const {
    return static_cast<std::size_t>(u - 1) * npatt_ + static_cast<std::size_t>(q - 1);
  }
  int nph_ = 0, npatt_ = 0;
  std::vector<Cell> cells_;
  std::vector<std::size_t> start_;
};
thread_local Phase_Work* Phase_Work::active = nullptr;

// f(value, code, number) for every phase-and-pattern slot of phase u in
// pattern q: the work copy's cells while one is active, else the model's.
template <class F>
void for_each_phase_cell(int u, int q, F&& f) {
  if (Phase_Work* w = Phase_Work::active) {
    for (Phase_Work::Cell* c = w->begin(u, q); c != w->end(u, q); ++c) f(c->v, c->c, c->n);
    return;
  }
  const Phase_View m = model_phase_view();
  for (std::size_t s = 0, k = m.at(u, q); s < em::N_Phase_Slots; ++s, k += Phase_Stride) f(m.v[k], m.c[k], m.n[k]);
}

struct Views {
  float *av, *ac, *pv, *pc, *gv, *gc, *vv, *vc;
  int *an, *pn, *gn, *vn;
};
Views views() {
  auto& a = Atom_Tables;
  auto& pt = Pattern_Tables;
  auto& ph = Phase_Tables;
  const Phase_View p = model_phase_view();
  return {a.Atom_Param_Value.data(), a.Atom_Param_Code.data(), p.v,
          p.c,                       pt.Global_Param_Value.data(), pt.Global_Param_Code.data(),
          ph.Prop_Vector.data(),     ph.Prop_Vector_Code.data(),  a.Atom_Param_Number.data(),
          p.n,                       pt.Global_Param_Number.data(), ph.Prop_Vector_Number.data()};
}

// f(value, code, number) for the count cells of one run of a table.
template <class F>
void for_each_cell_of_run(float* v, float* c, int* n, std::size_t count, F&& f) {
  for (std::size_t i = 0; i < count; ++i) f(v[i], c[i], n[i]);
}

// Every cell of the five sets in the order of the automatic numbering: the
// global slots of every pattern, then per phase its slots pattern by
// pattern, its vector components, both populations of every domain and the
// 64 slots of its atoms (not those of |Jbt| 2 or 3).
template <bool With_Phase_Slots = true, class F>
void for_each_cell_of(F&& f) {
  const Views w = views();
  const int npatt = patterns(), nph = phases();
  for (int n = 1; n <= npatt; ++n) {
    const std::size_t o = global_offset(n);
    for_each_cell_of_run(w.gv + o, w.gc + o, w.gn + o, em::N_Global_Slots, f);
  }
  for (int u = 1; u <= nph; ++u) {
    if constexpr (With_Phase_Slots)
      for (int n = 1; n <= npatt; ++n) for_each_phase_cell(u, n, f);
    for (int r = 1; r <= vectors_of(u); ++r)
      for (int x = 1; x <= 3; ++x) {
        const std::size_t k = vector_offset(r, x, u);
        f(w.vv[k], w.vc[k], w.vn[k]);
      }
    if (auto* set = domain_set(u))
      for (int d = 0; d < domains_of(*set); ++d)
        for (int p = 0; p < 2; ++p) {
          int number = static_cast<int>(set->Population_Extra[d][p]);
          f(set->Population[d][p], set->Population_Code[d][p], number);
          set->Population_Extra[d][p] = static_cast<float>(number);
        }
    if (!Atoms_Numbered(u)) continue;
    const Atom_Range r = atom_range(u);
    // The atoms of a phase lie one after another: one run.
    const std::size_t o = atom_offset(r.first + 1), count = static_cast<std::size_t>(r.count) * em::N_Atom_Slots;
    for_each_cell_of_run(w.av + o, w.ac + o, w.an + o, count, f);
  }
}

template <class F>
void for_each_cell(F&& f) {
  for_each_cell_of<true>(f);
}
template <class F>
void for_each_cell_but_phase_slots(F&& f) {
  for_each_cell_of<false>(f);
}

void store_code_error(float code, int max_param) {
  text::FindFMT_Error_Code = 100;
  text::FindFMT_Message_Lines.line(1) =
      runtime::Format_Text("(a,f12.2)", {"                        Error in a code: ", code});
  text::FindFMT_Message_Lines.line(2) =
      runtime::Format_Text("(a,i4)", {"    The maximum number of parameters is: ", max_param});
  text::FindFMT_Message_Lines.count = 2;
}

// VALX 0..MaxPARAM as far as the array holds it.
struct Valx_View {
  float* v = nullptr;
  int top = -1;
  Valx_View() {
    auto& valx = em::Refinement_Arrays.VALX;
    if (valx.allocated() && valx.lower() == 0 && valx.extent(1) > 0) {
      v = valx.data();
      top = std::min(valx.extent(1) - 1, std::max(em::Run_Dimensions.MaxPARAM, 0));
    }
  }
  void clear() {
    if (v) std::fill(v, v + top + 1, 0.0f);
  }
  void set(int n, float value) {
    if (v && n >= 0 && n <= top) v[n] = value;
  }
  float get(int n) const { return v && n >= 0 && n <= top ? v[n] : 0.0f; }
};

// The split of one cell with the highest number met and the VALX rule.
struct Splitter {
  int max_param = std::max(em::Run_Dimensions.MaxPARAM, 0);
  int highest = 0;
  Valx_View valx;
  // The cells that carry each number 0..MaxPARAM, counted as they are split.
  std::vector<int> uses = std::vector<int>(static_cast<std::size_t>(max_param) + 1, 0);
  bool split(float value, float& code, int& number) {
    const pcr_rules::Code_Parts p = Split_Code(code);
    if (p.n > max_param) {
      store_code_error(code, max_param);
      return false;
    }
    highest = std::max(highest, p.n);
    ++uses[static_cast<std::size_t>(p.n)];
    if (p.m > 0.0f && std::fabs(valx.get(p.n)) <= 1.0e-6f) valx.set(p.n, value);
    number = p.n;
    code = p.m;
    return true;
  }
};

// A copy of everything the numbering may change, put back after a failure
// (the phase-and-pattern slots are worked on in their own copy).
class Undo_Copy {
 public:
  Undo_Copy() {
    const std::size_t natoms = static_cast<std::size_t>(atoms_in_use()) * em::N_Atom_Slots;
    const std::size_t nglobal = static_cast<std::size_t>(patterns()) * em::N_Global_Slots;
    const std::size_t nv = static_cast<std::size_t>(em::Max_Operators) * 3 * em::Max_Phases;
    const Views w = views();
    av_.assign(w.av, w.av + natoms);
    ac_.assign(w.ac, w.ac + natoms);
    an_.assign(w.an, w.an + natoms);
    gc_.assign(w.gc, w.gc + nglobal);
    gn_.assign(w.gn, w.gn + nglobal);
    vc_.assign(w.vc, w.vc + nv);
    vn_.assign(w.vn, w.vn + nv);
    for (int d = 1; d <= em::N_Domain_Sets; ++d) sets_[d - 1] = Job_Tables.Magnetic_Domain_Sets(d);
    for (int u = 1; u <= em::Max_Phases; ++u) levels_[u - 1] = Phase_Tables.Extra_Atom_Lines(u);
    Valx_View valx;
    if (valx.v) valx_.assign(valx.v, valx.v + valx.top + 1);
    aut_ = Job_Controls.Aut;
    refined_ = Job_Controls.N_Refined_Params;
    excluded_ = Editor_Code_State.Phase_Excluded;
  }
  Undo_Copy(const Undo_Copy&) = delete;
  Undo_Copy& operator=(const Undo_Copy&) = delete;
  void restore() const {
    const Views w = views();
    std::copy(av_.begin(), av_.end(), w.av);
    std::copy(ac_.begin(), ac_.end(), w.ac);
    std::copy(an_.begin(), an_.end(), w.an);
    std::copy(gc_.begin(), gc_.end(), w.gc);
    std::copy(gn_.begin(), gn_.end(), w.gn);
    std::copy(vc_.begin(), vc_.end(), w.vc);
    std::copy(vn_.begin(), vn_.end(), w.vn);
    for (int d = 1; d <= em::N_Domain_Sets; ++d) Job_Tables.Magnetic_Domain_Sets(d) = sets_[d - 1];
    for (int u = 1; u <= em::Max_Phases; ++u) Phase_Tables.Extra_Atom_Lines(u) = levels_[u - 1];
    Valx_View valx;
    if (valx.v) std::copy(valx_.begin(), valx_.end(), valx.v);
    Job_Controls.Aut = aut_;
    Job_Controls.N_Refined_Params = refined_;
    Editor_Code_State.Phase_Excluded = excluded_;
  }

 private:
  std::vector<float> av_, ac_, gc_, vc_, valx_;
  std::vector<int> an_, gn_, vn_;
  em::Magnetic_Domain_Set_Type sets_[em::N_Domain_Sets];
  int levels_[em::Max_Phases] = {};
  bool aut_ = false;
  int refined_ = 0;
  std::array<bool, em::Max_Phases + 1> excluded_{};
};

void warn_moment_rule(int atom) {
  em::Editor_Write_Message(" => WARNING: the moment rule of Hel = 1 cannot be applied to atom " +
                           std::string(Atom_Tables.Atom_Label(atom).trimmed()) +
                           ": its moments and codes are left unchanged");
}

// Hel 1: the imaginary moment made perpendicular to the real one (Jbt 1,
// components on the cell axes; Jbt -1, spherical components in degrees).
// A rule that has no finite value leaves the values and codes as they are.
void apply_moment_rule(int atom, int jbt, float ca, float cb, float cg, std::vector<int>& uses) {
  auto v = [atom](int k) -> float& { return Atom_Tables.Atom_Param_Value(k, atom); };
  auto fix = [atom, &uses](int k) {
    int& n = Atom_Tables.Atom_Param_Number(k, atom);
    if (n >= 0 && static_cast<std::size_t>(n) < uses.size()) --uses[static_cast<std::size_t>(n)];
    n = 0;
    Atom_Tables.Atom_Param_Code(k, atom) = 0.0f;
  };
  if (jbt == 1 && Atom_Tables.Atom_Param_Number(8, atom) != 0) {
    const float den = v(6) * cb + v(8) + v(7) * ca;
    const float num = v(9) * v(6) + v(10) * v(7) + (v(10) * v(6) + v(9) * v(7)) * cg + (v(9) * cb + v(10) * ca) * v(8);
    const float iz = -num / den;
    if (!(std::fabs(den) >= 1.0e-5f) || !std::isfinite(iz)) {
      warn_moment_rule(atom);
      return;
    }
    v(11) = iz;
    fix(11);
  } else if (jbt == -1 && Atom_Tables.Atom_Param_Number(7, atom) != 0) {
    const float rphi = v(7), rth = v(8), ith = v(11);
    if (std::fabs(rth - ith) > 90.0f) {
      v(11) = rth + 90.0f;
      v(10) = rphi;
    } else {
      const float x = -(1.0f / math::Tan_Degrees(rth)) * (1.0f / math::Tan_Degrees(ith));
      if (!std::isfinite(x) || x < -1.0f || x > 1.0f) {
        warn_moment_rule(atom);
        return;
      }
      v(10) = rphi + math::Acos_Degrees(x);
    }
    fix(10);
  }
}

bool split_atoms(int u, int before, int nat, Splitter& sp, bool zero) {
  const int jbt = Phase_Tables.Jbt(u);
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  if (Phase_Tables.Hel(u) == 1) {
    ca = math::Cos_Degrees(Phase_Pattern_Tables.Cell_Params(u, 4, 1));
    cb = math::Cos_Degrees(Phase_Pattern_Tables.Cell_Params(u, 5, 1));
    cg = math::Cos_Degrees(Phase_Pattern_Tables.Cell_Params(u, 6, 1));
  }
  int level = 0;
  const Views w = views();
  const int last = std::min(before + std::max(nat, 0), em::Max_Atoms);
  for (int j = before + 1; j <= last; ++j) {
    const int nt = Atom_Tables.N_type(j);
    if (nt == 2 || nt == 3) level = std::max(level, 1);
    if (nt == 4 || nt == 5) level = std::max(level, 3);
    const std::size_t o = atom_offset(j);
    if (zero) std::fill(w.ac + o, w.ac + o + em::N_Atom_Slots, 0.0f);
    for (int k = 1; k <= em::N_Atom_Slots; ++k) {
      if (!sp.split(w.av[o + k - 1], w.ac[o + k - 1], w.an[o + k - 1])) {
        Phase_Tables.Extra_Atom_Lines(u) = level;
        return false;
      }
      // A moment in slots 9 to 11 needs the extra atom line.
      if (k >= 9 && k <= 11 && std::fabs(w.av[o + k - 1]) >= 1.0e-9f && jbt != 4) level = std::max(level, 2);
    }
    if (Phase_Tables.Hel(u) == 1) apply_moment_rule(j, jbt, ca, cb, cg, sp.uses);
  }
  if (std::abs(jbt) == 4) level = std::max(level, 1);
  Phase_Tables.Extra_Atom_Lines(u) = level;
  return true;
}

bool split_vectors(int u, Splitter& sp) {
  const Views w = views();
  const bool clear = Editor_Code_State.Phase_Excluded[static_cast<std::size_t>(u)];
  for (int r = 1; r <= vectors_of(u); ++r)
    for (int x = 1; x <= 3; ++x) {
      const std::size_t k = vector_offset(r, x, u);
      if (clear) w.vc[k] = 0.0f;
      if (!sp.split(w.vv[k], w.vc[k], w.vn[k])) return false;
    }
  return true;
}

// The last domain's population is never refined: with chirality the second
// population of domain ND, without it the first of ND and the second of
// every domain.
bool split_domains(int u, Splitter& sp) {
  auto* set = domain_set(u);
  if (!set) return true;
  const int nd = domains_of(*set);
  if (nd < 1) return true;
  if (set->Chirality) {
    set->Population_Code[nd - 1][1] = 0.0f;
  } else {
    for (int d = 0; d < nd; ++d) {
      set->Population_Code[d][1] = 0.0f;
      set->Population_Extra[d][1] = 0.0f;
    }
    set->Population_Code[nd - 1][0] = 0.0f;
  }
  const int pops = set->Chirality ? 2 : 1;
  for (int d = 0; d < nd; ++d)
    for (int p = 0; p < pops; ++p) {
      int number = 0;
      if (!sp.split(set->Population[d][p], set->Population_Code[d][p], number)) return false;
      set->Population_Extra[d][p] = static_cast<float>(number);
    }
  return true;
}

bool split_pattern(int n, Splitter& sp) {
  const Views w = views();
  const bool clear = Pattern_Tables.Pattern_Flags(n) == 0;
  bool ok = true;
  for (int u = 1; u <= phases() && ok; ++u)
    for_each_phase_cell(u, n, [&](float value, float& code, int& number) {
      if (!ok) return;
      if (clear) code = 0.0f;
      ok = sp.split(value, code, number);
    });
  if (!ok) return false;
  const std::size_t o = global_offset(n);
  for (int s = 0; s < em::N_Global_Slots; ++s) {
    if (clear) w.gc[o + s] = 0.0f;
    if (!sp.split(w.gv[o + s], w.gc[o + s], w.gn[o + s])) return false;
  }
  return true;
}

void set_excluded_flags() {
  const int npatt = patterns();
  for (int u = 1; u <= em::Max_Phases; ++u) {
    bool contributes = false;
    for (int n = 1; n <= npatt && !contributes && u <= phases(); ++n)
      contributes = Pattern_Tables.Pattern_Flags(n) + Phase_Pattern_Tables.Contribution(u, n) == 2;
    Editor_Code_State.Phase_Excluded[static_cast<std::size_t>(u)] = !contributes;
  }
}

// The split of every codeword: the atoms, vectors and domains of each
// phase, then every pattern's phase and global slots. False after a
// codeword error (the lines of the last error stored).
bool split_all(Splitter& sp) {
  set_excluded_flags();
  bool ok = true;
  for (int u = 1; u <= phases(); ++u) {
    if (Atoms_Numbered(u)) {
      const Atom_Range r = atom_range(u);
      // An atom error ends this phase's atoms only; the pass goes on.
      if (!split_atoms(u, r.first, r.count, sp, Editor_Code_State.Phase_Excluded[static_cast<std::size_t>(u)]))
        ok = false;
    }
    if (!split_vectors(u, sp) || !split_domains(u, sp)) return false;
  }
  for (int n = 1; n <= patterns(); ++n)
    if (!split_pattern(n, sp)) return false;
  return ok;
}

// The limit entries follow their parameters to their new numbers: `to`
// gives each old number its new one (0 when it is no longer in use; numbers
// beyond `to` keep theirs). The limits themselves are held by parameter
// number, the entries by position: an entry whose parameter is no longer
// refined is dropped, with a note, so that no limit falls to the parameter
// that takes its number.
void renumber_limits(const std::vector<int>& to) {
  auto& a = em::Refinement_Arrays;
  auto& j = Job_Controls;
  if (j.Nre <= 0 || !a.ILI.allocated() || !a.VLIM1.allocated() || !a.VLIM2.allocated()) return;
  const int nre = std::min(j.Nre, a.ILI.extent(1));
  const int top = std::min({a.VLIM1.extent(1), a.VLIM2.extent(1), a.NAMPAR.allocated() ? a.NAMPAR.extent(1) : 0});
  struct Entry {
    int number;
    float low, high, step, vx;
    int bound;
    em::Text<20> name;
  };
  std::vector<Entry> kept;
  auto in_range = [&](int k) { return k >= 1 && k <= top; };
  for (int l = 1; l <= nre; ++l) {
    const int k = a.ILI(l);
    Entry e{k, in_range(k) ? a.VLIM1(k) : 0.0f, in_range(k) ? a.VLIM2(k) : 0.0f, a.DVX.allocated() ? a.DVX(l) : 0.0f,
            a.VX.allocated() ? a.VX(l) : 0.0f, a.JPOUT.allocated() ? a.JPOUT(l) : 0, {}};
    if (in_range(k)) e.name = a.NAMPAR(k);
    if (k >= 1 && static_cast<std::size_t>(k) < to.size()) {
      if (to[static_cast<std::size_t>(k)] == 0) {
        Editor_Code_State.Notes.push_back(runtime::Format_Text(
            "(a,i4,a)", {" The limits of parameter", k, " (" + std::string(e.name.trimmed()) +
                                                              ") are left out: it is no longer refined"}));
        continue;
      }
      e.number = to[static_cast<std::size_t>(k)];
    }
    kept.push_back(e);
  }
  for (int l = 1; l <= nre; ++l) {
    const int k = a.ILI(l);
    if (in_range(k)) a.VLIM1(k) = a.VLIM2(k) = 0.0f;
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Entry& e = kept[i];
    const int l = static_cast<int>(i) + 1;
    a.ILI(l) = e.number;
    if (a.DVX.allocated()) a.DVX(l) = e.step;
    if (a.VX.allocated()) a.VX(l) = e.vx;
    if (a.JPOUT.allocated()) a.JPOUT(l) = e.bound;
    if (in_range(e.number)) {
      a.VLIM1(e.number) = e.low;
      a.VLIM2(e.number) = e.high;
      a.NAMPAR(e.number) = e.name;
    }
  }
  j.Nre = static_cast<int>(kept.size());
}

// `counted`: the splitter's uses hold the counts of the split just made;
// otherwise they are counted here in one pass. With `keep_order` the numbers
// are closed up in their own order (each takes its rank among the numbers in
// use) instead of the highest ones moving into the gaps.
bool renumber(int highest, Splitter& sp, bool counted, bool keep_order = false) {
  std::vector<int>& uses = sp.uses;
  if (!counted) {
    uses.assign(static_cast<std::size_t>(std::max(highest, 0)) + 1, 0);
    for_each_cell([&](float, float, int k) {
      if (k >= 1 && k <= highest) ++uses[static_cast<std::size_t>(k)];
    });
  }
  if (uses.size() < static_cast<std::size_t>(highest) + 1) uses.resize(static_cast<std::size_t>(highest) + 1, 0);
  std::vector<int> gaps;
  int used = 0;
  for (int t = 1; t <= highest; ++t) {
    if (uses[static_cast<std::size_t>(t)] == 0)
      gaps.push_back(t);
    else
      ++used;
  }
  std::size_t next_gap = 0;
  int top = highest, added = 0;
  bool overflow = false;
  for_each_cell([&](float value, float& m, int& k) {
    if (overflow || k != 0 || !(std::fabs(m) > 0.001f)) return;
    int number;
    if (next_gap < gaps.size()) {
      number = gaps[next_gap++];
      ++uses[static_cast<std::size_t>(number)];
    } else if (top + 1 > sp.max_param) {
      store_code_error(m, sp.max_param);
      overflow = true;
      return;
    } else {
      number = ++top;
    }
    if (std::fabs(m) > 1.001f) m = (m < 0.0f ? -1.0f : 1.0f) * (std::fabs(m) - 1.0f);
    k = number;
    sp.valx.set(number, value);
    ++added;
  });
  if (overflow) return false;
  const int count = used + added;
  Job_Controls.N_Refined_Params = count;
  if (keep_order) {
    // The numbers above `highest` were all given to flagged cells just now.
    std::vector<int> rank(static_cast<std::size_t>(top) + 1, 0);
    int r = 0;
    bool moved = false;
    for (int t = 1; t <= top; ++t) {
      if (t <= highest && uses[static_cast<std::size_t>(t)] == 0) continue;
      rank[static_cast<std::size_t>(t)] = ++r;
      moved = moved || r != t;
    }
    renumber_limits(rank);
    if (!moved) return true;
    // Each starting value follows its number down (a rank never exceeds its
    // number, so ascending copies read before they overwrite).
    for (int t = 1; t <= top; ++t)
      if (const int to = rank[static_cast<std::size_t>(t)]; to != 0 && to != t) sp.valx.set(to, sp.valx.get(t));
    for_each_cell([&](float, float, int& k) {
      if (k >= 1 && k <= top) k = rank[static_cast<std::size_t>(k)];
    });
    return true;
  }
  // The numbers that stay where they are, for the limit entries; those that
  // were in use before and are no longer are none.
  std::vector<int> to(static_cast<std::size_t>(top) + 1, 0);
  for (int t = 1; t <= top; ++t)
    if (t > highest || uses[static_cast<std::size_t>(t)] != 0) to[static_cast<std::size_t>(t)] = t;
  if (next_gap >= gaps.size() || highest <= count) {
    renumber_limits(to);
    return true;
  }
  // Compaction: from the highest number down, each number in use takes the
  // smallest gap left.
  std::vector<int> remap(static_cast<std::size_t>(highest) + 1, 0);
  bool any = false;
  for (int t = highest; t > count && next_gap < gaps.size(); --t) {
    if (uses[static_cast<std::size_t>(t)] == 0) continue;
    if (gaps[next_gap] >= t) break;
    remap[static_cast<std::size_t>(t)] = gaps[next_gap++];
    to[static_cast<std::size_t>(t)] = remap[static_cast<std::size_t>(t)];
    any = true;
  }
  renumber_limits(to);
  if (!any) return true;
  for_each_cell([&](float value, float m, int& k) {
    if (k < 1 || k > highest) return;
    const int to = remap[static_cast<std::size_t>(k)];
    if (to == 0) return;
    k = to;
    if (m > 0.0f) sp.valx.set(to, value);
  });
  return true;
}

}  // namespace

bool Atoms_Numbered(int phase) {
  const int j = std::abs(Phase_Tables.Jbt(phase));
  return j != 2 && j != 3;
}

bool Editor_Split_Atom_Codewords(int phase, int nat, int before, int& highest, int zero) {
  Splitter sp;
  sp.highest = highest;
  const bool ok = split_atoms(phase, before, nat, sp, zero != 0);
  highest = sp.highest;
  return ok;
}

void Editor_Split_Codewords(int& highest) {
  if (Editor_Code_State.Codes_Split) Editor_Make_Atom_Codewords();
  Undo_Copy undo;
  Phase_Work work;
  Splitter sp;
  sp.valx.clear();
  if (!split_all(sp)) {
    undo.restore();
    Editor_Code_State.Codes_Split = false;
    return;
  }
  work.commit();
  highest = sp.highest;
  Editor_Code_State.Codes_Split = true;
}

bool Editor_Renumber_Codes(int& highest) {
  Splitter sp;
  return renumber(highest, sp, false);
}

namespace {

// The cell codewords of every phase in every pattern as both programs'
// readers take them when they read the file: none in the integrated-
// intensity case, else tied by the phase's Laue class (the shared rule; the
// values are left as they are), a flag shared by tied slots kept on its
// source only. A save then writes no number that a reader takes away again,
// which would leave a hole in the numbers.
void tie_cell_codes_as_read() {
  for (int u = 1; u <= phases(); ++u) {
    const std::string_view setting = em::Phase_Space_Group(u).Setting_Choice.view();
    for (int n = 1; n <= patterns(); ++n) {
      if (pcr_rules::Integrated_Case(Phase_Pattern_Tables.Irf(u, n), Job_Controls.Cry)) {
        for (int k = 6; k <= 11; ++k) Phase_Pattern_Tables.Phase_Param_Code(u, k, n) = 0.0f;
        continue;
      }
      std::array<float, 6> cell{}, codes{};
      for (int k = 0; k < 6; ++k) {
        cell[static_cast<std::size_t>(k)] = Phase_Pattern_Tables.Cell_Params(u, k + 1, n);
        codes[static_cast<std::size_t>(k)] = Phase_Pattern_Tables.Phase_Param_Code(u, 6 + k, n);
      }
      pcr_rules::Tie_Cell_Codes_For_Save(Phase_Tables.Laue(u), setting, cell, codes);
      for (int k = 0; k < 6; ++k) Phase_Pattern_Tables.Phase_Param_Code(u, 6 + k, n) = codes[static_cast<std::size_t>(k)];
    }
  }
}

// The numbering of the whole model; `for_save` numbers every flagged value
// and closes the numbers up whatever Aut says (see numbering.h).
void assign_codes(bool for_save) {
  // Codes split by an earlier run are rebuilt first, so that every cell
  // holds its codeword when the split starts.
  if (Editor_Code_State.Codes_Split) Editor_Make_Atom_Codewords();
  Editor_Code_State.Notes.clear();
  if (for_save) tie_cell_codes_as_read();
  auto& jc = Job_Controls;
  Undo_Copy undo;
  const bool temporary = !jc.Aut && jc.N_Refined_Params == 0;
  const int npatt = patterns();
  int flags = 0;
  for (int n = 1; n <= npatt; ++n) flags += Pattern_Tables.Pattern_Flags(n);
  if (npatt >= 1 && flags < npatt) jc.Aut = true;
  // Numbers the user gave keep their order; the automatic ones are closed
  // up as the automatic numbering does it.
  const bool by_hand = for_save && !jc.Aut;

  Phase_Work work;
  Splitter sp;
  sp.valx.clear();
  const bool ok = split_all(sp) && (!(jc.Aut || by_hand) || renumber(sp.highest, sp, true, by_hand));
  if (!ok) {
    undo.restore();
    Editor_Code_State.Codes_Split = false;
    return;
  }
  work.commit();
  Editor_Code_State.Codes_Split = true;
  Editor_Code_State.Maximum_Lcode = sp.highest;
  if ((jc.Aut || by_hand) && temporary) {
    jc.Aut = false;
    jc.N_Refined_Params = 0;
  }
}

}  // namespace

void Editor_Assign_Refinement_Codes() { assign_codes(false); }

void Editor_Number_Codes_For_Save() { assign_codes(true); }

void Editor_Make_Atom_Codewords() {
  if (!Editor_Code_State.Codes_Split) return;
  const bool aut = Job_Controls.Aut;
  // Phase slots in the model's own order, one phase row at a time.
  auto rebuild = [aut](float& m, int k) { m = (k == 0 && !aut) ? 0.0f : Make_Code(k, m); };
  const Phase_View pv = model_phase_view();
  const int nph = phases();
  for (int q = 1; q <= patterns(); ++q)
    for (int s = 0; s < em::N_Phase_Slots; ++s) {
      const std::size_t k = pv.at(1, q) + static_cast<std::size_t>(s) * Phase_Stride;
      for (int u = 0; u < nph; ++u) rebuild(pv.c[k + u], pv.n[k + u]);
    }
  for_each_cell_but_phase_slots([&](float, float& m, int k) { rebuild(m, k); });
  Editor_Code_State.Codes_Split = false;
}

void Editor_Highest_Code_Number(int& highest) {
  int top = 0;
  auto see = [&top](float c) { top = std::max(top, Split_Code(c).n); };
  auto see_run = [&see](const float* c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) see(c[i]);
  };
  const Views w = views();
  see_run(w.ac, static_cast<std::size_t>(atoms_in_use()) * em::N_Atom_Slots);
  for (int u = 1; u <= phases(); ++u) {
    for (int r = 1; r <= vectors_of(u); ++r)
      for (int x = 1; x <= 3; ++x) see(w.vc[vector_offset(r, x, u)]);
    if (auto* set = domain_set(u))
      for (int d = 0; d < domains_of(*set); ++d)
        for (int p = 0; p < 2; ++p) see(set->Population_Code[d][p]);
  }
  const int nph = phases();
  for (int n = 1; n <= patterns(); ++n) {
    for (int s = 0; s < em::N_Phase_Slots; ++s) {
      const std::size_t k = phase_offset(1, n) + static_cast<std::size_t>(s) * Phase_Stride;
      for (int u = 0; u < nph; ++u) see(w.pc[k + u]);
    }
    see_run(w.gc + global_offset(n), em::N_Global_Slots);
  }
  highest = top;
}

void Editor_Flag_Fixed_Structures() {
  for (int u = 1; u <= phases(); ++u) {
    bool refined = false;
    const Atom_Range r = atom_range(u);
    for (int j = r.first + 1; j <= r.first + r.count && !refined; ++j)
      for (int k = 1; k <= em::N_Atom_Slots && !refined; ++k) refined = Atom_Tables.Atom_Param_Number(k, j) != 0;
    const int jbt = std::abs(Phase_Tables.Jbt(u));
    if ((jbt == 4 || jbt == 6) && !refined && patterns() >= 1) {
      const int last = std::min(97 + std::max(Phase_Tables.Furth(u), 0), em::N_Phase_Slots);
      for (int s = 98; s <= last && !refined; ++s) refined = Phase_Pattern_Tables.Phase_Param_Number(u, s, 1) != 0;
    }
    if (!refined) Editor_Code_State.Fixed_Structure[static_cast<std::size_t>(u)] = true;
  }
}

void Editor_Apply_Cell_Limits() {
  auto& ra = em::Refinement_Arrays;
  if (!ra.ILI.allocated() || !ra.VLIM1.allocated() || !ra.VLIM2.allocated()) return;
  const int nre = std::min(Job_Controls.Nre, ra.ILI.extent(1));
  for (int n = 1; n <= patterns(); ++n) {
    if (Pattern_Tables.Pattern_Flags(n) == 0) continue;
    for (int u = 1; u <= phases(); ++u)
      for (int i = 1; i <= nre; ++i) {
        const int number = ra.ILI(i);
        if (number < 1 || number > ra.VLIM1.extent(1) || number > ra.VLIM2.extent(1)) continue;
        for (int k = 1; k <= 6; ++k)
          if (number == Phase_Pattern_Tables.Phase_Param_Number(u, 5 + k, n)) {
            ra.VLIM1(number) = Phase_Tables.Cell_Limits(1, k, u);
            ra.VLIM2(number) = Phase_Tables.Cell_Limits(2, k, u);
          }
      }
  }
}

Atom_Range Phase_Atom_Range(int u) {
  int first = 0;
  for (int v = 1; v < u; ++v) first += std::max(Phase_Tables.Nat(v), 0);
  first = std::min(first, em::Max_Atoms);
  return {first, std::min(std::max(Phase_Tables.Nat(u), 0), em::Max_Atoms - first)};
}

}  // namespace qv::editor_codes
