#include "editor/editor_codes/phase_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/codeword_parts.h"
#include "editor/editor_codes/moment_constraints.h"
#include "editor/editor_codes/numbering.h"
#include "editor/editor_codes/phase_commands.h"
#include "editor/editor_model/editor_model.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/site_constraints.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/orbits.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_codes {

namespace em = editor_model;
using em::Atom_Tables;
using em::Job_Controls;
using em::Phase_Tables;

namespace {

constexpr int Debug_Unit = 98;
// Numbers this large are refused by the numbering (MaxPARAM); the cap only
// keeps the count of numbers handed out from overflowing.
constexpr int Number_Cap = 100000000;

int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int phases() { return std::clamp(Job_Controls.Nph, 0, em::Max_Phases); }
int number_of(float c) { return std::min(Split_Code(c).n, Number_Cap); }
int& lcode() { return Editor_Code_State.Maximum_Lcode; }
// A new parameter: 10 L + 1 with L the next number.
float new_code() {
  lcode() = std::min(lcode() + 1, Number_Cap);
  return 10.0f * static_cast<float>(lcode()) + 1.0f;
}

void line(int unit, const std::string& s) { runtime::Write_Record(unit, runtime::Trim_Right(s)); }

Atom_Range atom_range(int u) { return Phase_Atom_Range(u); }

void join_opposite_vectors(int u) {
  if (Phase_Tables.Nvk_Negative(u).trimmed() != "Y") return;
  const int nvk = std::clamp(Phase_Tables.Nvk(u), 0, em::Max_Operators / 2);
  auto& v = Phase_Tables.Prop_Vector;
  auto& c = Phase_Tables.Prop_Vector_Code;
  for (int j = 1; j <= nvk; ++j)
    for (int x = 1; x <= 3; ++x) {
      v(nvk + j, x, u) = -v(j, x, u);
      float& code = c(j, x, u);
      if (number_of(code) == 0 && std::fabs(code) > 0.0001f && Job_Controls.Aut) {
        lcode() = std::min(lcode() + 1, Number_Cap);
        code = (code < 0.0f ? -1.0f : 1.0f) * (std::fabs(code) + 10.0f * static_cast<float>(lcode()));
      }
      c(nvk + j, x, u) = -code;
    }
  Phase_Tables.Nvk(u) = 2 * nvk;
}

void free_codes(float* c, int n, float value) {
  for (int k = 0; k < n; ++k)
    if (std::fabs(c[k]) < 0.001f) c[k] = value;
}

bool has_betas(int nt) { return nt == 2 || nt == 5; }

// A SAME pair of the phase's commands: the species it names (its first four
// characters) and the Biso its value gives, read once for all the atoms of
// the phase. Only a negative finite value gives one; a value that cannot be
// read still shares the parameter.
struct Same_Pair {
  runtime::Fixed_Text<4> species;
  std::optional<float> value;
};

std::vector<Same_Pair> same_pairs(const Phase_Command_State& cmd) {
  std::vector<Same_Pair> out;
  for (std::size_t p = 0; p + 1 < cmd.Same_Words.size() && p / 2 < cmd.Same_Numbers.size(); p += 2) {
    Same_Pair pair{runtime::Fixed_Text<4>(cmd.Same_Words[p].view().substr(0, 4)), std::nullopt};
    float value = 0.0f;
    bool given = false;
    const std::string word(cmd.Same_Words[p + 1].trimmed());
    const runtime::Record_Source source = [&](std::string& record) {
      if (given) return runtime::Io_End_Of_File;
      given = true;
      record = word;
      return runtime::Io_Ok;
    };
    const runtime::In_Item item[1] = {value};
    if (runtime::List_Read(source, item) == runtime::Io_Ok && std::isfinite(value) && value < 0.0f)
      pair.value = std::fabs(value);
    out.push_back(pair);
  }
  return out;
}

// The position codes of a site whose stabilizer is the identity alone, as
// the site constraints make them there: nothing tied or fixed, a new number
// above lcode for each coordinate that asks for one (in the order x, y, z),
// codeword 0 where the multiplier is below 0.001. Most atoms sit on such a
// site, and the constraints would build and test the relations of the
// identity for each. False, with nothing done, for any other site and for
// the inputs the constraints refuse, which are left to them.
bool general_position_codes(const pcr_rules::Site_Stabilizer& stab, const std::array<float, 3>& x,
                            std::array<float, 3>& codes, int& lcode) {
  if (stab.order != 1) return false;
  for (float v : x)
    if (!std::isfinite(v)) return false;
  for (float c : codes)
    if (!std::isfinite(c) || std::fabs(c) >= 2.0e10f) return false;
  for (float& c : codes) {
    const pcr_rules::Code_Parts p = Split_Code(c);
    int n = p.n;
    if (n < 1 && std::fabs(p.m) > 0.001f) n = ++lcode;
    c = std::fabs(p.m) < 0.001f ? 0.0f : Make_Code(n, p.m);
  }
  return true;
}

// An atom of the phase met so far: its position and N_t as the later atoms
// of the phase compare them (neither changes once the atom is done).
struct Seen_Site {
  std::array<float, 3> x;
  int nt;
};

// The sites of the atoms of a phase met so far, in order.
class Seen_Sites {
 public:
  void clear() { list_.clear(); }
  void add(const Seen_Site& e) { list_.push_back(e); }
  // The last atom before with the same N_t whose coordinates are each within
  // tol of x (the differences as floats), or -1.
  int find(const std::array<float, 3>& x, int nt, float tol) const {
    for (std::size_t q = list_.size(); q-- > 0;) {
      const Seen_Site& e = list_[q];
      if (e.nt == nt && std::fabs(x[0] - e.x[0]) <= tol && std::fabs(x[1] - e.x[1]) <= tol &&
          std::fabs(x[2] - e.x[2]) <= tol)
        return static_cast<int>(q);
    }
    return -1;
  }
  const Seen_Site& operator[](int q) const { return list_[static_cast<std::size_t>(q)]; }

 private:
  std::vector<Seen_Site> list_;
};

// One atom, slots 1-3 x y z, 4 Biso, 6-8 the moment, 13-18 the betas; seen
// holds the atoms of the phase before it, in order, and gets this one.
void constrain_atom(int u, int j, const Atom_Range& r, const Phase_Command_State& cmd,
                    const std::vector<Same_Pair>& same, Seen_Sites& seen, int unit) {
  float* v = &Atom_Tables.Atom_Param_Value(1, j) - 1;  // v[1..64]
  float* c = &Atom_Tables.Atom_Param_Code(1, j) - 1;
  int& nt = Atom_Tables.N_type(j);
  const std::string_view label = Atom_Tables.Atom_Label(j).view();
  if (nt == -2 || nt == -5) {
    std::array<float, 6> betas{}, codes{};
    em::Editor_Biso_To_Betas(u, v[4], c[4], betas, codes);
    std::copy(betas.begin(), betas.end(), v + 13);
    std::copy(codes.begin(), codes.end(), c + 13);
    nt = -nt;
    v[4] = c[4] = 0.0f;
  }
  if (cmd.Vary_b || cmd.in_vary(List_b, label)) {
    if (has_betas(nt)) {
      for (int k = 13; k <= 18; ++k)
        if (std::fabs(c[k]) < 0.001f) c[k] = new_code();
    } else if (std::fabs(c[4]) < 0.001f) {
      c[4] = new_code();
    }
  }
  // The site of an earlier atom of the phase with the same N_t (each
  // coordinate within the math tolerance, the nearest such atom first): its
  // position and displacement codes, and nothing else.
  const float tol = math::Math_Tolerance;
  if (const int q = seen.find({v[1], v[2], v[3]}, nt, tol); q >= 0) {
    const Seen_Site& e = seen[q];
    const int p = r.first + 1 + q;
    const float* pv = &Atom_Tables.Atom_Param_Value(1, p) - 1;
    const float* pc = &Atom_Tables.Atom_Param_Code(1, p) - 1;
    for (int k = 1; k <= 3; ++k) {
      v[k] = pv[k];
      c[k] = pc[k];
    }
    if (e.nt != 0)
      std::copy(pc + 13, pc + 19, c + 13);
    else
      c[4] = pc[4];
    seen.add({{v[1], v[2], v[3]}, nt});
    return;
  }
  seen.add({{v[1], v[2], v[3]}, nt});
  const std::array<float, 3> x{v[1], v[2], v[3]};
  float xr[3];
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(xr, 3));
  const auto& spg = em::Phase_Space_Group(u);
  // One per thread, its lists kept from atom to atom.
  static thread_local pcr_rules::Site_Stabilizer stab;
  symmetry::Find_Site_Stabilizer({xr[0], xr[1], xr[2]}, spg, stab.order, stab.ops, stab.translations);

  if (cmd.in_vary(List_xyz, label)) free_codes(c + 1, 3, 1.0f);
  if (cmd.in_vary(List_x, label)) free_codes(c + 1, 1, 1.0f);
  if (cmd.in_vary(List_y, label)) free_codes(c + 2, 1, 1.0f);
  if (cmd.in_vary(List_z, label)) free_codes(c + 3, 1, 1.0f);
  if (cmd.Vary_xyz) free_codes(c + 1, 3, cmd.Xyz_Multiplier);
  if (cmd.Vary_mxmymz && (nt == 1 || nt == 3)) free_codes(c + 6, 3, cmd.Moment_Multiplier);

  const runtime::Fixed_Text<4>& species = Atom_Tables.Typ(j);
  if (std::find(cmd.Fix_Species.begin(), cmd.Fix_Species.end(), species) != cmd.Fix_Species.end())
    std::fill(c + 1, c + 65, 0.0f);
  for (std::size_t p = 0; p < same.size(); ++p) {
    if (!(same[p].species == species)) continue;
    if (same[p].value) v[4] = *same[p].value;
    c[4] = 10.0f * static_cast<float>(cmd.Same_Numbers[p]) + 1.0f;
  }

  if (cmd.in_fix(List_xyz, label)) std::fill(c + 1, c + 4, 0.0f);
  if (cmd.in_fix(List_x, label)) c[1] = 0.0f;
  if (cmd.in_fix(List_y, label)) c[2] = 0.0f;
  if (cmd.in_fix(List_z, label)) c[3] = 0.0f;
  if (cmd.in_fix(List_b, label)) {
    if (has_betas(nt))
      std::fill(c + 13, c + 19, 0.0f);
    else
      c[4] = 0.0f;
  }
  if (cmd.Fix_xyz) std::fill(c + 1, c + 4, 0.0f);
  if (cmd.Fix_mxmymz) std::fill(c + 6, c + 9, 0.0f);
  if (cmd.Fix_b) {
    c[4] = 0.0f;
    if (has_betas(nt)) std::fill(c + 13, c + 19, 0.0f);
  }

  std::array<float, 3> pos{c[1], c[2], c[3]};
  if (unit != 0 || !general_position_codes(stab, x, pos, lcode()))
    em::Editor_Get_Atompos_Ctr(x, spg, lcode(), pos, &stab, unit);
  std::copy(pos.begin(), pos.end(), c + 1);
  if (has_betas(nt)) {
    std::array<float, 6> betas, codes;
    std::copy(v + 13, v + 19, betas.begin());
    std::copy(c + 13, c + 19, codes.begin());
    em::Editor_Get_Atombet_Ctr(x, betas, spg, lcode(), codes, &stab, unit);
    std::copy(betas.begin(), betas.end(), v + 13);
    std::copy(codes.begin(), codes.end(), c + 13);
  }
  if ((nt == 1 || nt == 3) && Phase_Tables.Isy(u) == 2 && std::abs(Phase_Tables.Jbt(u)) == 10) {
    std::array<float, 3> moment{v[6], v[7], v[8]}, codes{c[6], c[7], c[8]};
    Editor_Get_Moment_Constraints(x, moment, em::Phase_Magnetic_Group(u), lcode(), codes, &stab, unit);
    std::copy(moment.begin(), moment.end(), v + 6);
    std::copy(codes.begin(), codes.end(), c + 6);
  }
}

bool atoms_have_sites(int jbt) { return jbt == 0 || jbt == 6 || jbt == -6 || jbt == 10 || jbt == -10; }

void debug_head(int u, int unit) {
  const auto& g = em::Phase_Space_Group(u);
  line(unit, "");
  line(unit, "");
  line(unit, runtime::Format_Text("(a,i4,a,a)", {"    Space Group        of phase: ", u, "    ", g.HM_Symbol.view()}));
  line(unit, runtime::Format_Text("(a,i4,a,i3)", {"    Space Group number of phase: ", u, " -> ", g.Number}));
  line(unit, runtime::Format_Text("(a,a)", {"    Hall Symbol of Space Group : ", g.Hall_Symbol.view()}));
  line(unit, runtime::Format_Text("(a,i4)", {"    Maximum_Lcode before CELL_const: ", lcode()}));
}

}  // namespace

void Editor_Apply_Cell_Code_Constraints(int u, int n, int* count) {
  float* c = &em::Phase_Pattern_Tables.Phase_Param_Code(u, 6, n);
  // Slots 6 to 11 of one phase and pattern lie one phase row apart.
  auto code = [c](int k) -> float& { return c[static_cast<std::size_t>(k) * em::Max_Phases]; };
  const int laue = Phase_Tables.Laue(u);
  auto number_unnumbered = [count](float& cw) {
    if (count && number_of(cw) == 0 && std::fabs(cw) >= 0.01f) {
      *count = std::min(*count + 1, Number_Cap);
      cw = 10.0f * static_cast<float>(*count) + 1.0f;
    }
  };
  number_unnumbered(code(0));
  const float a = code(0);
  switch (laue) {
    case 2: {
      const char axis = pcr_rules::Unique_Axis(em::Phase_Space_Group(u).Setting_Choice.view());
      if (axis == 'b') {
        code(3) = code(5) = 0.0f;
      } else if (axis == 'c') {
        code(3) = code(4) = 0.0f;
      } else if (axis == 'a') {
        code(4) = code(5) = 0.0f;
      }
      break;
    }
    case 3:
      code(3) = code(4) = code(5) = 0.0f;
      break;
    case 4:
    case 5:
      code(1) = a;
      code(3) = code(4) = code(5) = 0.0f;
      break;
    case 6:
    case 7:
      number_unnumbered(code(3));
      code(1) = code(2) = a;
      code(4) = code(5) = code(3);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      code(1) = code(5) = a;
      code(3) = code(4) = 0.0f;
      break;
    case 13:
    case 14:
      code(1) = code(2) = a;
      code(3) = code(4) = code(5) = 0.0f;
      break;
    default:
      break;
  }
}

void Editor_Set_Phase_Symmetry(int debug) {
  if (Editor_Code_State.Codes_Split) Editor_Make_Atom_Codewords();
  int top = 0;
  Editor_Highest_Code_Number(top);
  // A codeword too large for an int (an infinite one among them) gives the
  // largest int: new numbers above it would overflow.
  lcode() = std::min(top, Number_Cap);
  math::Set_Math_Tolerance(0.001f);
  int unit = 0;
  if (debug & 1) {
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Unknown;
    opt.action = runtime::File_Action::Write;
    const std::string name = std::string(Job_Controls.File_Code.trimmed()) + "_debug.inf";
    // Without the file the constraints are set all the same.
    if (runtime::Open_Unit(Debug_Unit, name, opt) == runtime::Io_Ok) {
      unit = Debug_Unit;
      const std::string dashes = "    -----------------------------------------------------------------";
      line(unit, dashes);
      line(unit, "    Debug symmetry constraints on PCR-file: " + std::string(Job_Controls.File_Code.trimmed()) + ".pcr");
      line(unit, dashes);
    }
  }
  for (int u = 1; u <= phases(); ++u) {
    join_opposite_vectors(u);
    if (unit) debug_head(u, unit);
    Editor_Apply_Dlim_Words(u, runtime::Trim_Right(Phase_Tables.Phase_Name(u).view()));
    if (!Job_Controls.Aut || Job_Controls.Cry == 3) continue;
    const Phase_Command_State cmd = Editor_Interpret_Phase_Commands(u);
    if (unit) {
      if (cmd.Vary_xyz) line(unit, runtime::Format_Text("(a,f8.4)", {"    Multiplier for    xyz: ", cmd.Xyz_Multiplier}));
      if (cmd.Vary_b) line(unit, runtime::Format_Text("(a,f8.4)", {"    Multiplier for      b: ", cmd.B_Multiplier}));
      if (cmd.Vary_mxmymz)
        line(unit, runtime::Format_Text("(a,f8.4)", {"    Multiplier for mxmymz: ", cmd.Moment_Multiplier}));
    }
    for (int n = 1; n <= patterns(); ++n) {
      float* c = &em::Phase_Pattern_Tables.Phase_Param_Code(u, 6, n);
      auto code = [c](int k) -> float& { return c[static_cast<std::size_t>(k) * em::Max_Phases]; };
      if (cmd.Vary_cell)
        for (int k = 0; k < 6; ++k)
          if (std::fabs(code(k)) < 0.001f) code(k) = 1.0f;
      if (cmd.Fix_cell)
        for (int k = 0; k < 6; ++k) code(k) = 0.0f;
      Editor_Apply_Cell_Code_Constraints(u, n, &lcode());
    }
    if (unit) line(unit, runtime::Format_Text("(a,i4)", {"    Maximum_Lcode  after CELL_const: ", lcode()}));
    if (!atoms_have_sites(Phase_Tables.Jbt(u))) continue;
    symmetry::Make_Centring_Vectors(em::Phase_Space_Group(u).Bravais_Letter.view());
    const Atom_Range r = atom_range(u);
    const std::vector<Same_Pair> same = same_pairs(cmd);
    thread_local Seen_Sites seen;
    seen.clear();
    for (int j = r.first + 1; j <= r.first + r.count; ++j) constrain_atom(u, j, r, cmd, same, seen, unit);
    if (unit)
      line(unit, runtime::Format_Text("(a,i4)", {"    Maximum_Lcode after Get_atompos_ctr/get_atombet_ctr: ", lcode()}));
  }
  math::Reset_Math_Tolerance();
  if (unit) runtime::Close_Unit(unit);
}

}  // namespace qv::editor_codes
