// Set_Phase_Symmetry: what the reader does once every block of the control
// file is in the tables. It finds the highest parameter number in use, joins
// each propagation vector of a negative Nvk by -k, applies the DLIM words of
// the name lines, clears the moment components a phase's magnetic group
// forbids and, with automatic numbering (Aut) outside simulated annealing,
// applies the phase commands, the cell constraints of each phase's crystal
// system and the site symmetry of every atom to the codewords.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "library/magnetic/magnetic.h"
#include "library/magnetic/magnetic_orbits.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/pcr_rules/cell_rules.h"
#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/site_constraints.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/orbits.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/cell_constraints.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/phase_commands.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

using tables::Atom_Tables;
using tables::Job_Controls;
using tables::Phase_Parameters;
using tables::Phase_Tables;

namespace {

// A number this large is refused by the refinement codes (MaxPARAM); the
// cap only keeps the count of numbers handed out from overflowing.
constexpr int Number_Cap = 100000000;

int patterns() { return std::clamp(tables::Run_Dimensions.NPATT, 0, tables::Max_Patterns); }
int phases() { return std::clamp(Job_Controls.Nph, 0, tables::Max_Phases); }

int number_of(float c) { return std::min(pcr_rules::Split_Codeword(c).n, Number_Cap); }
float sign_of(float c) { return c < 0.0f ? -1.0f : 1.0f; }

// A new parameter: 10L + 1 with L the next number.
float new_code() { return 10.0f * static_cast<float>(++Job_Controls.Maximum_Lcode) + 1.0f; }

struct Atom_Range {
  int first = 0, count = 0;
};
Atom_Range atom_range(int u) {
  int first = 0;
  for (int v = 1; v < u; ++v) first += std::max(Phase_Tables(v).Nat, 0);
  first = std::min(first, tables::Max_Atoms);
  return {first, std::min(std::max(Phase_Tables(u).Nat, 0), tables::Max_Atoms - first)};
}

int highest_number() {
  int top = 0;
  auto see = [&](float c) { top = std::max(top, number_of(c)); };
  const int nph = phases(), npatt = patterns();
  for (int u = 1; u <= nph; ++u) {
    const Atom_Range r = atom_range(u);
    for (int j = r.first + 1; j <= r.first + r.count; ++j)
      for (std::size_t k = 1; k <= tables::N_Atom_Slots; ++k) see(Atom_Tables(j).Code[k]);
  }
  for (int u = 1; u <= nph; ++u) {
    const auto& pl = tables::Phase_Line_Tables(u);
    const int nvk = std::clamp(Phase_Tables(u).Nvk, 0, tables::Max_Vectors_Per_Phase);
    for (int r = 1; r <= nvk; ++r)
      for (float c : pl.Vk_Code[static_cast<std::size_t>(r)]) see(c);
  }
  for (int u = 1; u <= nph; ++u) {
    const int d = Phase_Tables(u).Domain_Set_Index;
    if (d < 1 || d > tables::N_Domain_Sets) continue;
    const auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(d)];
    for (int k = 1; k <= std::clamp(set.nd, 0, tables::Max_Domains); ++k)
      for (float c : set.Population_Code[static_cast<std::size_t>(k)]) see(c);
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int u = 1; u <= nph; ++u) {
      const float* c = Phase_Parameters.code_.data() + Phase_Parameters.at(u, 1, n);
      for (int s = 0; s < tables::N_Phase_Slots; ++s) see(c[s]);
    }
    const float* g = tables::Global_Parameters.code_.data() + tables::Global_Parameters.at(1, n);
    for (int s = 0; s < tables::N_Global_Slots; ++s) see(g[s]);
  }
  return top;
}

// Each vector k of a negative Nvk joined by -k; under Aut an unnumbered
// codeword of k first takes a new number, keeping its multiplier.
void join_opposite_vectors(int u) {
  auto& ph = Phase_Tables(u);
  if (ph.Nvk_Opposites != "Y") return;
  auto& pl = tables::Phase_Line_Tables(u);
  const int nvk = std::clamp(ph.Nvk, 0, tables::Max_Vectors_Per_Phase / 2);
  for (int i = 1; i <= nvk; ++i) {
    auto& v = pl.Vk[static_cast<std::size_t>(i)];
    auto& c = pl.Vk_Code[static_cast<std::size_t>(i)];
    auto& w = pl.Vk[static_cast<std::size_t>(nvk + i)];
    auto& d = pl.Vk_Code[static_cast<std::size_t>(nvk + i)];
    for (std::size_t x = 0; x < 3; ++x) {
      w[x] = -v[x];
      if (number_of(c[x]) == 0 && std::fabs(c[x]) > 0.0001f && Job_Controls.Aut_Switch)
        c[x] = sign_of(c[x]) * (10.0f * static_cast<float>(++Job_Controls.Maximum_Lcode) + std::fabs(c[x]));
      d[x] = -c[x];
    }
  }
  ph.Nvk = 2 * nvk;
  pl.Vectors_Doubled = true;
}

// The monoclinic unique axis: the first letter of the setting choice, or the
// second after "-" ("b1", "-c1").
char unique_axis(const symmetry::SpaceGroup_Type& g) {
  const std::string_view s = g.Setting_Choice.view();
  return s.empty() ? ' ' : (s[0] == '-' && s.size() > 1 ? s[1] : s[0]);
}

void constrain_cell_codes(int u, const Phase_Command_State& cmd) {
  const int law = tables::Phase_Symmetry_Tables(u).Laue_Class_Number;
  const char axis = unique_axis(Phase_Tables(u).Space_Group);
  auto& cell = tables::Working_Cell.Cell;  // a b c alpha beta gamma
  for (int n = 1; n <= patterns(); ++n) {
    float* c = Phase_Parameters.code_.data() + Phase_Parameters.at(u, 6, n);  // c[0..5]: a .. gamma
    if (cmd.Vary_cell)
      for (int k = 0; k < 6; ++k)
        if (std::fabs(c[k]) < 0.001f) c[k] = 1.0f;
    if (cmd.Fix_cell) std::fill(c, c + 6, 0.0f);
    auto number_unnumbered = [](float& code) {
      if (number_of(code) == 0 && std::fabs(code) >= 0.01f) code = new_code();
    };
    number_unnumbered(c[0]);
    const float K = c[0];
    switch (law) {
      case 2:
        if (axis == 'b') {
          c[3] = c[5] = 0.0f;
          cell[3] = cell[5] = 90.0f;
        } else if (axis == 'c') {
          c[3] = c[4] = 0.0f;
          cell[3] = cell[4] = 90.0f;
        } else if (axis == 'a') {
          c[4] = c[5] = 0.0f;
          cell[4] = cell[5] = 90.0f;
        }
        break;
      case 3:
        c[3] = c[4] = c[5] = 0.0f;
        cell[3] = cell[4] = cell[5] = 90.0f;
        break;
      case 4:
      case 5:
        c[1] = K;
        c[3] = c[4] = c[5] = 0.0f;
        cell[1] = cell[0];
        cell[3] = cell[4] = cell[5] = 90.0f;
        break;
      case 6:
      case 7:
        number_unnumbered(c[3]);
        c[1] = c[2] = K;
        c[4] = c[5] = c[3];
        cell[1] = cell[2] = cell[0];
        cell[4] = cell[5] = cell[3];
        break;
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
        c[1] = c[5] = K;
        c[3] = c[4] = 0.0f;
        cell[1] = cell[0];
        cell[3] = cell[4] = 90.0f;
        cell[5] = 120.0f;
        break;
      case 13:
      case 14:
        c[1] = c[2] = K;
        c[3] = c[4] = c[5] = 0.0f;
        cell[1] = cell[2] = cell[0];
        cell[3] = cell[4] = cell[5] = 90.0f;
        break;
      default:
        break;
    }
  }
}

bool has_betas(int nt) { return nt == 2 || nt == 5; }

void free_codes(float* c, int n, float value) {
  for (int k = 0; k < n; ++k)
    if (std::fabs(c[k]) < 0.001f) c[k] = value;
}

// The name of an atom slot whose code a shared site passes on.
const char* slot_name(std::size_t k) {
  static constexpr const char* Names[] = {"", "x", "y", "z", "Biso", "", "", "", "", "", "", "", "",
                                          "beta11", "beta22", "beta33", "beta12", "beta13", "beta23"};
  return k < std::size(Names) ? Names[k] : "";
}

// One line of what a shared site changed, to the message stream and kept for
// the listing.
void note_shared_site(std::string line) {
  run_services::Write_Message(line);
  Job_Controls.Shared_Site_Notes.push_back(std::move(line));
}

// Atom `a` on the site of the earlier atom `b` takes b's position codes and
// its Biso code (its six beta codes when b's N_t is not 0). A code of b that
// carries a multiplier but no number yet is numbered first, keeping its
// multiplier: shared unnumbered, the numbering would make it a parameter of
// each atom, and the site's atoms would no longer move together (and a code
// the user fixed at 0 on the second atom would be refined apart).
void share_site_codes(int u, tables::Atom_Entry& b, tables::Atom_Entry& a) {
  std::vector<std::size_t> slots{1, 2, 3};
  if (b.N_t != 0)
    for (std::size_t k = 13; k <= 18; ++k) slots.push_back(k);
  else
    slots.push_back(4);
  const std::string partner(b.Label.trimmed()), atom(a.Label.trimmed());
  for (std::size_t k : slots) {
    float& shared = b.Code[k];
    if (number_of(shared) == 0 && std::fabs(shared) >= 0.001f) {
      const float before = shared;
      shared = sign_of(shared) * (10.0f * static_cast<float>(++Job_Controls.Maximum_Lcode) + std::fabs(shared));
      note_shared_site(runtime::Format_Text(
          "(a,a,a,a,a,f8.2,a,f8.2,a,a,a,i2)",
          {" => Code of ", slot_name(k), " of ", partner, ":", before, " ->", shared, " (a parameter shared with ", atom,
           ", on its site in phase", u}) + ")");
    }
    if (a.Code[k] != shared) {
      note_shared_site(runtime::Format_Text("(a,a,a,a,a,f8.2,a,f8.2,a,a,a,i2)",
                                            {" => Code of ", slot_name(k), " of ", atom, ":", a.Code[k], " ->", shared,
                                             " (the code of ", partner, ", on the same site in phase", u}) +
                       ")");
      a.Code[k] = shared;
    }
  }
}

void constrain_atom(int u, int j, const Atom_Range& r, const Phase_Command_State& cmd) {
  auto& a = Atom_Tables(j);
  auto& v = a.Value;
  auto& c = a.Code;
  // Slots: 1-3 x y z, 4 Biso, 6-8 the moment, 13-18 the betas.
  if (a.N_t == -2 || a.N_t == -5) {
    std::array<float, 6> betas{}, codes{};
    pcr_rules::Biso_To_Betas(tables::Phase_Cell[static_cast<std::size_t>(u)], v[4], c[4], betas, codes);
    std::copy(betas.begin(), betas.end(), v.begin() + 13);
    std::copy(codes.begin(), codes.end(), c.begin() + 13);
    a.N_t = -a.N_t;
    v[4] = c[4] = 0.0f;
  }
  if (cmd.Vary_b || cmd.in_vary(List_b, a.Label)) {
    if (has_betas(a.N_t)) {
      for (std::size_t k = 13; k <= 18; ++k)
        if (std::fabs(c[k]) < 0.001f) c[k] = new_code();
    } else if (std::fabs(c[4]) < 0.001f) {
      c[4] = new_code();
    }
  }
  // A site shared with an earlier atom of the same kind: its position and
  // displacement codes, nothing else.
  for (int p = j - 1; p > r.first; --p) {
    auto& b = Atom_Tables(p);
    if (b.N_t != a.N_t ||
        !math::Equal_Real_Vectors(lib::Vector_View<const float>(&v[1], 3), lib::Vector_View<const float>(&b.Value[1], 3), 3))
      continue;
    for (std::size_t k = 1; k <= 3; ++k) v[k] = b.Value[k];
    share_site_codes(u, b, a);
    return;
  }
  const std::array<float, 3> x{v[1], v[2], v[3]};
  float xr[3];
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(xr, 3));
  const auto& spg = Phase_Tables(u).Space_Group;
  pcr_rules::Site_Stabilizer stab;
  symmetry::Find_Site_Stabilizer({xr[0], xr[1], xr[2]}, spg, stab.order, stab.ops, stab.translations);

  if (cmd.in_vary(List_xyz, a.Label)) free_codes(&c[1], 3, 1.0f);
  if (cmd.in_vary(List_x, a.Label)) free_codes(&c[1], 1, 1.0f);
  if (cmd.in_vary(List_y, a.Label)) free_codes(&c[2], 1, 1.0f);
  if (cmd.in_vary(List_z, a.Label)) free_codes(&c[3], 1, 1.0f);
  if (cmd.Vary_xyz) free_codes(&c[1], 3, cmd.Xyz_Multiplier);
  if (cmd.Vary_mxmymz && (a.N_t == 1 || a.N_t == 3)) free_codes(&c[6], 3, cmd.Moment_Multiplier);

  if (std::find(cmd.Fix_Species.begin(), cmd.Fix_Species.end(), a.Typ) != cmd.Fix_Species.end())
    std::fill(c.begin() + 1, c.end(), 0.0f);
  for (std::size_t p = 0; p + 1 < cmd.Same_Words.size() && p / 2 < cmd.Same_Numbers.size(); p += 2) {
    if (!(runtime::Fixed_Text<4>(cmd.Same_Words[p].view().substr(0, 4)) == a.Typ)) continue;
    float value = 0.0f;
    // A value that cannot be read shares the parameter and leaves Biso.
    if (detail::list_read(cmd.Same_Words[p + 1].view(), {value}) && std::isfinite(value) && value < 0.0f)
      v[4] = std::fabs(value);
    c[4] = 10.0f * static_cast<float>(cmd.Same_Numbers[p / 2]) + 1.0f;
    break;
  }

  if (cmd.in_fix(List_xyz, a.Label)) std::fill(c.begin() + 1, c.begin() + 4, 0.0f);
  if (cmd.in_fix(List_x, a.Label)) c[1] = 0.0f;
  if (cmd.in_fix(List_y, a.Label)) c[2] = 0.0f;
  if (cmd.in_fix(List_z, a.Label)) c[3] = 0.0f;
  if (cmd.in_fix(List_b, a.Label)) {
    if (a.N_t == 2 || std::abs(a.N_t) == 5)
      std::fill(c.begin() + 13, c.begin() + 19, 0.0f);
    else
      c[4] = 0.0f;
  }
  if (cmd.Fix_xyz) std::fill(c.begin() + 1, c.begin() + 4, 0.0f);
  if (cmd.Fix_mxmymz) std::fill(c.begin() + 6, c.begin() + 9, 0.0f);
  if (cmd.Fix_b) {
    c[4] = 0.0f;
    if (has_betas(a.N_t)) std::fill(c.begin() + 13, c.begin() + 19, 0.0f);
  }

  std::array<float, 3> pos_codes{c[1], c[2], c[3]};
  pcr_rules::Get_atompos_ctr(x, spg, Job_Controls.Maximum_Lcode, pos_codes, &stab);
  std::copy(pos_codes.begin(), pos_codes.end(), c.begin() + 1);
  if (has_betas(a.N_t)) {
    std::array<float, 6> betas, codes;
    std::copy(v.begin() + 13, v.begin() + 19, betas.begin());
    std::copy(c.begin() + 13, c.begin() + 19, codes.begin());
    pcr_rules::get_atombet_ctr(x, betas, spg, Job_Controls.Maximum_Lcode, codes, &stab);
    std::copy(betas.begin(), betas.end(), v.begin() + 13);
    std::copy(codes.begin(), codes.end(), c.begin() + 13);
  }
  // The moment of an atom of a Shubnikov phase, constrained by the magnetic
  // space group with the stabilizer found above (the phase's space group
  // holds the group's operators in the group's order).
  const auto& ph = Phase_Tables(u);
  const auto& mgroup = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(u)];
  if ((a.N_t == 1 || a.N_t == 3) && ph.Shubnikov_Phase && ph.Jbt != -10 && mgroup) {
    math3d::Vector3<float> moment{v[6], v[7], v[8]}, codes{c[6], c[7], c[8]};
    magnetic::Get_Moment_Constraints(x, moment, *mgroup, Job_Controls.Maximum_Lcode, codes, &stab.order, stab.ops,
                                     stab.translations);
    for (std::size_t k = 0; k < 3; ++k) {
      v[6 + k] = moment[k];
      c[6 + k] = codes[k];
    }
  }
}

bool atoms_have_sites(int jbt) { return jbt == 0 || jbt == 6 || jbt == -6 || jbt == 10 || jbt == -10; }

// The moment components that the magnetic group forbids at an atom's site
// (a zero row of the average of the moment parts of the site's magnetic
// stabilizer) are set to zero with their codes, each with one warning line.
// Done for every Shubnikov phase, whatever the numbering switches: a
// forbidden component refined makes the normal matrix singular, and one kept
// would describe a structure outside the phase's own group.
void clear_forbidden_moments(int u) {
  const auto& ph = Phase_Tables(u);
  const auto& mgroup = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(u)];
  if (!ph.Shubnikov_Phase || ph.Jbt == -10 || !mgroup || !atoms_have_sites(ph.Jbt)) return;
  const int n_ops = std::min({mgroup->Multiplicity, static_cast<int>(mgroup->Magnetic_Operators.size()),
                              static_cast<int>(mgroup->Operators.size())});
  const Atom_Range r = atom_range(u);
  for (int j = r.first + 1; j <= r.first + r.count; ++j) {
    auto& a = Atom_Tables(j);
    if (a.N_t != 1 && a.N_t != 3) continue;
    float xr[3];
    math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(&a.Value[1], 3), lib::Vector_View<float>(xr, 3));
    int order = 0;
    std::vector<int> ops;
    std::vector<math3d::Vector3<float>> translations;
    magnetic::Find_Magnetic_Site_Stabilizer({xr[0], xr[1], xr[2]}, *mgroup, order, ops, translations);
    double average[3][3] = {};
    int used = 0;
    for (int op : ops) {
      if (op < 1 || op > n_ops) continue;
      const auto& R = mgroup->Magnetic_Operators[static_cast<std::size_t>(op - 1)].Rotation;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) average[i][k] += R(i + 1, k + 1);
      ++used;
    }
    if (used == 0) continue;
    static constexpr const char* Names[3] = {"Rx", "Ry", "Rz"};
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(average[i][0]) + std::fabs(average[i][1]) + std::fabs(average[i][2]) > 1.0e-3 * used) continue;
      auto& value = a.Value[static_cast<std::size_t>(6 + i)];
      auto& code = a.Code[static_cast<std::size_t>(6 + i)];
      if (value == 0.0f && code == 0.0f) continue;
      run_services::Write_Message(runtime::Format_Text(
          "(a,a,a,a,a,i2,a,f9.4,a,f9.2,a)",
          {" => W A R N I N G: the magnetic group forbids the moment component ", Names[i], " of atom ",
           a.Label.trimmed(), " of phase", u, ": its value", value, " and code", code, " are set to 0"}));
      if (number_of(code) > 0) Job_Controls.Numbers_Cleared_By_Symmetry.push_back(number_of(code));
      value = 0.0f;
      code = 0.0f;
    }
  }
}

}  // namespace

void Set_Phase_Symmetry() {
  auto& jc = Job_Controls;
  if (jc.Phase_Symmetry_Done) {
    detail::store_error({" => Internal error: the phase symmetry set-up has already run for this reading"}, 100);
    return;
  }
  jc.Phase_Symmetry_Done = true;
  jc.Maximum_Lcode = highest_number();
  math::Set_Math_Tolerance(0.001f);
  for (int u = 1; u <= phases(); ++u) {
    auto& ph = Phase_Tables(u);
    join_opposite_vectors(u);
    Apply_Dlim_Words(u, ph.Name.view());
    clear_forbidden_moments(u);
    if (!jc.Aut_Switch || jc.Cry == 3) continue;
    const Phase_Command_State cmd = Interpret_Phase_Commands(u);
    constrain_cell_codes(u, cmd);
    if (!atoms_have_sites(ph.Jbt)) continue;
    symmetry::Make_Centring_Vectors(ph.Space_Group.Bravais_Letter.view());
    const Atom_Range r = atom_range(u);
    for (int j = r.first + 1; j <= r.first + r.count; ++j) constrain_atom(u, j, r, cmd);
  }
  math::Reset_Math_Tolerance();
}

}  // namespace qv::control_file
