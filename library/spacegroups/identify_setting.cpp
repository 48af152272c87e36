#include "library/spacegroups/identify_setting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"

namespace qv::symmetry {
namespace {

using M3i = math3d::Matrix3<int>;

// The rotations of Hall's notation that a generator may have, with the axis
// symbol this notation gives each; a diagonal two-fold carries the prime
// mark and the letter of the axis its diagonal is perpendicular to.
struct Hall_Rotation {
  int order;
  char axis;
  char direction;
  M3i m;
};

constexpr M3i rows(const int (&r)[3][3]) { return M3i::from_rows(r); }

const std::array<Hall_Rotation, 19> hall_rotations{{
    {2, 'x', ' ', rows({{1, 0, 0}, {0, -1, 0}, {0, 0, -1}})},    // x,-y,-z
    {2, 'y', ' ', rows({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}})},    // -x,y,-z
    {2, 'z', ' ', rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}})},    // -x,-y,z
    {3, 'x', ' ', rows({{1, 0, 0}, {0, 0, -1}, {0, 1, -1}})},    // x,-z,y-z
    {3, 'y', ' ', rows({{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}})},    // -x+z,y,-x
    {3, 'z', ' ', rows({{0, -1, 0}, {1, -1, 0}, {0, 0, 1}})},    // -y,x-y,z
    {4, 'x', ' ', rows({{1, 0, 0}, {0, 0, -1}, {0, 1, 0}})},     // x,-z,y
    {4, 'y', ' ', rows({{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}})},     // z,y,-x
    {4, 'z', ' ', rows({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}})},     // -y,x,z
    {6, 'x', ' ', rows({{1, 0, 0}, {0, 1, -1}, {0, 1, 0}})},     // x,y-z,y
    {6, 'y', ' ', rows({{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}})},     // z,y,-x+z
    {6, 'z', ' ', rows({{1, -1, 0}, {1, 0, 0}, {0, 0, 1}})},     // x-y,x,z
    {2, '\'', 'x', rows({{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}})},  // -x,-z,-y
    {2, '\'', 'y', rows({{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}})},  // -z,-y,-x
    {2, '\'', 'z', rows({{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}})},  // -y,-x,-z
    {2, '"', 'x', rows({{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}})},     // -x,z,y
    {2, '"', 'y', rows({{0, 0, 1}, {0, -1, 0}, {1, 0, 0}})},     // z,-y,x
    {2, '"', 'z', rows({{0, 1, 0}, {1, 0, 0}, {0, 0, -1}})},     // y,x,-z
    {3, '*', ' ', rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}})},      // z,x,y
}};

// Translation letters in the order they are tried, vectors in twelfths.
struct Translation_Letter {
  char letter;
  std::array<int, 3> v;
};
constexpr std::array<Translation_Letter, 8> translation_letters{{
    {'n', {6, 6, 6}}, {'a', {6, 0, 0}}, {'b', {0, 6, 0}}, {'c', {0, 0, 6}},
    {'d', {3, 3, 3}}, {'u', {3, 0, 0}}, {'v', {0, 3, 0}}, {'w', {0, 0, 3}},
}};

struct Hall_Generator {
  int Order = 0;            // signed rotation order (Rotation_Order_Code)
  char Axis = ' ';          // x, y, z, *, ' or ", blank when none
  char Axis_Direction = ' ';  // the letter after a prime mark
  std::string Shift_Symbols;  // up to three letters, or one screw digit
};

bool equal_signed(const M3i& a, const M3i& b, int sign) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (a.e[j][i] != sign * b.e[j][i]) return false;
  return true;
}

// Up to three letters of translation_letters taken from t in turn: each
// round the first whose vector nowhere exceeds what is left; what remains
// after three rounds is dropped.
std::string translation_symbols(std::array<int, 3>& t) {
  std::string out;
  for (int round = 0; round < 3; ++round) {
    if (t[0] == 0 && t[1] == 0 && t[2] == 0) break;
    for (const Translation_Letter& l : translation_letters) {
      if (l.v[0] <= t[0] && l.v[1] <= t[1] && l.v[2] <= t[2]) {
        out += l.letter;
        for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] -= l.v[static_cast<std::size_t>(i)];
        break;
      }
    }
  }
  return out;
}

// nint(scale * v), halves away from zero, as an int; values beyond any
// translation of a cell are cut to +-2^20 rather than overflowing.
int nint_scaled(float v, float scale) {
  const double x = static_cast<double>(v) * scale;
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::round(std::fmax(std::fmin(x, 1048576.0), -1048576.0)));
}

int twelfths_mod12(float v) { return ((nint_scaled(v, 12.0f) % 12) + 12) % 12; }

// The number of reduced operators the rows of a block of the table have;
// 0 where it is not checked.
int reduced_ops_of_row(int row) {
  if (row <= 14) return 1;
  if (row <= 162) return 2;
  if (row <= 426) return 4;
  if (row <= 494) return 8;
  if (row <= 502) return 3;
  return 0;
}

void identify(SpaceGroup_Type& group, runtime::Text_Ref* calculated) {
  const int n = group.Num_Reduced_Ops;
  if (n > static_cast<int>(group.Ops.size())) {
    lib::Set_Error(Symmetry_Error_State, " More reduced operators than the group holds");
    return;
  }
  std::vector<Symmetry_Operator_Type> ops(group.Ops.begin(), group.Ops.begin() + std::max(n, 0));

  // The lattice part: "-P" for a centre at the origin, else "P".
  const std::string_view letter = group.Bravais_Letter.trimmed();
  std::string symbol(group.Centrosymmetry == 2 ? "-" : "");
  symbol.append(letter.data(), letter.size());

  std::vector<Hall_Generator> gens;
  // An inversion centre away from the origin: the generator -1 with the
  // letters of twice the centre (in twelfths, not reduced).
  if (group.Centrosymmetry == 0) {
    std::array<int, 3> t;
    for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] = nint_scaled(group.Centre_Coord[static_cast<std::size_t>(i)], 24.0f);
    gens.push_back({-1, 'z', ' ', translation_symbols(t)});
  }

  // Only rotations of Hall's table (or their negatives) take part.
  for (Symmetry_Operator_Type& op : ops) {
    bool usable = false;
    for (const Hall_Rotation& h : hall_rotations)
      if (equal_signed(op.Rotation, h.m, 1) || equal_signed(op.Rotation, h.m, -1)) usable = true;
    if (!usable) op.Rotation = M3i{};
  }

  // Usable operators sorted by decreasing order, each order in list order.
  auto abs_order = [](const M3i& r) { return std::abs(Rotation_Order_Code(r)); };
  int f = 0;
  for (int k = 6; k >= 1; --k)
    for (int i = 0; i < n; ++i) {
      const M3i& r = ops[static_cast<std::size_t>(i)].Rotation;
      if (r != M3i{} && abs_order(r) == k && i >= f) {
        std::swap(ops[static_cast<std::size_t>(i)], ops[static_cast<std::size_t>(f)]);
        ++f;
      }
    }
  if (f == 0) gens.push_back({1, 'z', ' ', ""});
  std::array<int, 7> count{};
  for (int i = 0; i < f; ++i) ++count[static_cast<std::size_t>(abs_order(ops[static_cast<std::size_t>(i)].Rotation))];
  if (count[6] > 0) count[3] = 0;

  auto append = [&](const Hall_Generator& g) {
    if (gens.size() >= 4) {
      lib::Set_Error(Symmetry_Error_State, " Error in generators");
      return false;
    }
    gens.push_back(g);
    return true;
  };

  // Generator candidates: the axis, the screw digit or translation letters,
  // and whether the operator is a generator of the symbol (its order and
  // axis decide, never its translation).
  for (int i = 0; i < f; ++i) {
    const Symmetry_Operator_Type& op = ops[static_cast<std::size_t>(i)];
    const int code = Rotation_Order_Code(op.Rotation);
    const int m = std::abs(code);
    if (count[static_cast<std::size_t>(m)] == 0) continue;
    Hall_Generator g;
    g.Order = code;
    for (const Hall_Rotation& h : hall_rotations)
      if (h.order == m && equal_signed(op.Rotation, h.m, code > 0 ? 1 : -1)) {
        g.Axis = h.axis;
        g.Axis_Direction = h.direction;
        break;
      }
    std::array<int, 3> t;
    for (int c = 0; c < 3; ++c) t[static_cast<std::size_t>(c)] = twelfths_mod12(op.Translation[static_cast<std::size_t>(c)]);
    // Screw digits for 3- and 6-folds along x, y or z with no translation
    // across the axis; 4-folds and 2-folds are written with letters.
    const int along = g.Axis == 'x' ? 0 : g.Axis == 'y' ? 1 : g.Axis == 'z' ? 2 : -1;
    if ((m == 3 || m == 6) && along >= 0 && t[static_cast<std::size_t>((along + 1) % 3)] == 0 &&
        t[static_cast<std::size_t>((along + 2) % 3)] == 0) {
      const int s = t[static_cast<std::size_t>(along)];
      char digit = ' ';
      if (m == 3) digit = s == 4 ? '1' : (s == 8 ? '2' : ' ');
      if (m == 6) digit = s == 2 ? '1' : s == 4 ? '2' : s == 8 ? '4' : s == 10 ? '5' : ' ';
      if (digit != ' ') {
        g.Shift_Symbols = std::string(1, digit);
        t[static_cast<std::size_t>(along)] = 0;
      }
    }
    g.Shift_Symbols += translation_symbols(t);

    bool take = false;
    const bool prime = g.Axis == '\'' || g.Axis == '"';
    if (f == 1) {
      take = true;
    } else if (count[6] > 0) {
      take = (m == 6 && g.Axis == 'z') || (m == 2 && prime && g.Axis_Direction == 'z');
    } else if (count[4] > 0) {
      take = (m == 4 && g.Axis == 'z') || (m == 3 && g.Axis == '*') || (m == 2 && g.Axis == 'x');
    } else if (count[3] > 0) {
      take = (m == 3 && (g.Axis == 'z' || g.Axis == '*')) ||
             (m == 2 && (g.Axis == 'z' || g.Axis == 'x' || prime));
    } else {
      take = m == 2 && (g.Axis == 'z' || g.Axis == 'x');
    }
    if (take && !append(g)) return;
  }

  // Two kinds of diagonal two-fold: one of them goes.
  if (gens.size() >= 2) {
    int apostrophe = -1, quote = -1;
    for (int i = 0; i < static_cast<int>(gens.size()); ++i) {
      if (gens[static_cast<std::size_t>(i)].Axis == '\'') apostrophe = i;
      if (gens[static_cast<std::size_t>(i)].Axis == '"') quote = i;
    }
    if (apostrophe >= 0 && quote >= 0)
      gens.erase(gens.begin() + (gens[static_cast<std::size_t>(apostrophe)].Axis_Direction == 'z' ? quote : apostrophe));
  }

  // Main rotation first, the body-diagonal 3-fold third, -1 last.
  auto order_of = [&](std::size_t i) { return std::abs(gens[i].Order); };
  auto exchange_first_two = [&] {
    if (order_of(0) < order_of(1) || (order_of(0) == order_of(1) && gens[1].Axis == 'z')) std::swap(gens[0], gens[1]);
  };
  if (gens.size() == 2) {
    exchange_first_two();
  } else if (gens.size() == 3) {
    for (std::size_t i = 0; i < 2; ++i)
      if (order_of(i) == 1 || order_of(i) == 3) std::swap(gens[i], gens[i + 1]);
    exchange_first_two();
  } else if (gens.size() == 4) {
    for (std::size_t i = 0; i < 3; ++i)
      if (order_of(i) == 1) std::swap(gens[i], gens[i + 1]);
    for (std::size_t i = 0; i < 2; ++i)
      if (order_of(i) == 3) std::swap(gens[i], gens[i + 1]);
    exchange_first_two();
  }

  // The generators as text.
  for (std::size_t k = 0; k < gens.size(); ++k) {
    const Hall_Generator& g = gens[k];
    const int a = std::abs(g.Order);
    bool axis = false;
    if (k == 0) {
      axis = g.Axis != 'z';
    } else if (k == 1) {
      const int a1 = order_of(0);
      if (a == 2) axis = (a1 == 2 || a1 == 4) ? g.Axis != 'x' : (a1 == 3 || a1 == 6) ? g.Axis != '\'' : false;
      else axis = a != 1;
    } else if (k == 2) {
      axis = a != 1 && a != 3;
    }
    symbol += ' ';
    symbol += std::to_string(g.Order);
    if (axis && g.Axis != ' ') symbol += g.Axis;
    symbol += g.Shift_Symbols;
  }

  // With the inversion at the origin an improper generator reads as the
  // proper one: the last minus sign goes.
  if (!symbol.empty() && symbol[0] == '-') {
    const auto last = symbol.rfind('-');
    if (last > 0) symbol.erase(last, 1);
  }

  // Look-up among the table's Hall symbols, checked against the number of
  // reduced operators of the row's block.
  int row = 0;
  if (symbol.size() <= 16) row = sg_tables::find_setting_by_stored_hall(symbol);
  if (row > 0 && reduced_ops_of_row(row) != 0 && reduced_ops_of_row(row) != n) row = 0;

  // Lattice letters line up with those of centric symbols.
  if (symbol.empty() || symbol[0] != '-') symbol.insert(0, 1, ' ');

  if (const sg_tables::Spg_Setting_Type* r = row > 0 ? sg_tables::setting_row(row) : nullptr) {
    take_setting_row(*r, group);
    group.Setting_Type.assign("Tabulated Setting");
  } else {
    group.HM_Symbol.assign("Unknown");
    group.Setting_Choice.assign("Gen. ");
    group.Setting_Type.assign("Non-standard Setting");
  }
  if (calculated) calculated->assign(symbol);
}

}  // namespace

void take_setting_row(const sg_tables::Spg_Setting_Type& row, SpaceGroup_Type& group) {
  group.Number = row.Spg_Number;
  group.HM_Symbol.assign(row.Spg_Symbol.view());
  group.Hall_Symbol.assign(row.Hall_Symbol.view());
  Get_Laue_Class_Name(row.Laue_Index, group.Laue_Class);
  Get_Point_Group_Name(row.Point_Group_Index, group.Point_Group);
  group.Setting_Choice.assign(row.Setting_Code.view());
  for (int i = 0; i < 3; ++i) {
    group.Asym_Unit[0][i] = static_cast<float>(row.Asu_Limits[static_cast<std::size_t>(i)]) / 24.0f;
    group.Asym_Unit[1][i] = static_cast<float>(row.Asu_Limits[static_cast<std::size_t>(i + 3)]) / 24.0f;
  }
}

void Identify_Tabulated_Setting(SpaceGroup_Type& group) { identify(group, nullptr); }

void Identify_Tabulated_Setting(SpaceGroup_Type& group, runtime::Text_Ref calculated) {
  identify(group, &calculated);
}

}  // namespace symmetry
