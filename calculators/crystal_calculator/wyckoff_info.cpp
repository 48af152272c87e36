#include "calculators/crystal_calculator/wyckoff_info.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/math/math_core.h"
#include "library/math/small_systems.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/special_positions.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/os/files.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

namespace sym = symmetry;
using math3d::Vector3;
using V3f = Vector3<float>;
using V3i = Vector3<int>;

constexpr int Check_Unit = 73;

// Each coordinate plus 10, less the integer part of that sum: into [0, 1)
// for any coordinate above -10.
float into_cell(float x) {
  const float s = x + 10.0f;
  return s - std::trunc(s);
}

V3f into_cell(const V3f& p) { return {into_cell(p[0]), into_cell(p[1]), into_cell(p[2])}; }

// The text of a parametric point: coordinate i is point(i) +
// coefficients(i) times the variable variables(i).
std::string position_text(const V3f& point, const V3f& coefficients, const V3i& variables) {
  math3d::Matrix3<float> m{};
  for (int i = 0; i < 3; ++i)
    if (variables[static_cast<std::size_t>(i)] != 0)
      m(i + 1, variables[static_cast<std::size_t>(i)]) = coefficients[static_cast<std::size_t>(i)];
  runtime::Fixed_Text<sym::Position_Text_Length> text;
  sym::Write_Symbolic_Position(m, point, text.ref());
  return runtime::Adjust_Left(text.view());
}

struct Candidate {
  V3f point{}, coefficients{};
  V3i variables{};
};

// The normalised text of a candidate, its point reduced into the cell.
std::string normalised_text(Candidate c) {
  c.point = into_cell(c.point);
  Normalise_Free_Variables(c.point, c.coefficients, c.variables);
  return position_text(c.point, c.coefficients, c.variables);
}

// A position in its normalised form, its fixed parts in the cell.
struct Canonical {
  V3f point{}, coefficients{};
  V3i variables{};
};

Canonical canonical(Candidate c) {
  Normalise_Free_Variables(c.point, c.coefficients, c.variables);
  for (std::size_t i = 0; i < 3; ++i)
    if (c.variables[i] == 0) c.point[i] = into_cell(c.point[i]);
  return {c.point, c.coefficients, c.variables};
}

// A position text whose every coordinate holds one variable term at most,
// the only kind the reading above keeps whole ("x-y,-y,0" would be taken
// for a line).
bool one_term_a_coordinate(std::string_view text) {
  math3d::Matrix3<int> w{};
  V3f t{};
  sym::Read_SymOp_String(text, 1, w, &t, false);
  sym::Symmetry_Error_State.flag = false;
  for (int i = 1; i <= 3; ++i) {
    int terms = 0;
    for (int j = 1; j <= 3; ++j) terms += w(i, j) != 0;
    if (terms > 1) return false;
  }
  return true;
}

Canonical canonical(std::string_view text) {
  Candidate c;
  Read_Symbolic_Position(text, c.point, c.coefficients, c.variables);
  return canonical(c);
}

// The same point set modulo whole cells: the same variables and
// coefficients, and fixed parts that agree once the variables are moved by
// a step that keeps their own coordinates whole (twelfths cover every
// scale Normalise_Free_Variables makes).
bool same_set(const Canonical& a, const Canonical& b) {
  if (!math::Equal_Int_Vectors(a.variables, b.variables, 3) || !math::Equal_Real_Vectors(a.coefficients, b.coefficients, 3))
    return false;
  auto near_whole = [](float d) { return std::fabs(d - std::round(d)) <= 2 * math::Math_Tolerance; };
  // The variables in use (their own coordinates) and their steps.
  int own[2] = {-1, -1}, n_own = 0;
  for (int i = 0; i < 3 && n_own < 2; ++i)
    if (a.variables[static_cast<std::size_t>(i)] == i + 1) own[n_own++] = i;
  const int steps0 = own[0] >= 0 ? 12 : 1, steps1 = own[1] >= 0 ? 12 : 1;
  for (int m0 = 0; m0 < steps0; ++m0)
    for (int m1 = 0; m1 < steps1; ++m1) {
      float shift[3] = {0, 0, 0};  // the move of each variable, by own coordinate
      bool whole = true;
      if (own[0] >= 0) {
        shift[own[0]] = static_cast<float>(m0) / 12.0f;
        whole = near_whole(a.coefficients[static_cast<std::size_t>(own[0])] * shift[own[0]]);
      }
      if (own[1] >= 0) {
        shift[own[1]] = static_cast<float>(m1) / 12.0f;
        whole = whole && near_whole(a.coefficients[static_cast<std::size_t>(own[1])] * shift[own[1]]);
      }
      if (!whole) continue;
      bool equal = true;
      for (int i = 0; i < 3 && equal; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int var = a.variables[k];
        float d = a.point[k] - b.point[k];
        if (var != 0 && var != i + 1) d -= a.coefficients[k] * shift[var - 1];
        equal = var == i + 1 || near_whole(d);
      }
      if (equal) return true;
    }
  return false;
}

class Derivation {
 public:
  Derivation(const sym::SpaceGroup_Type& group, sym::Wyckoff_Info_Type& derived) : g_(group), d_(derived) {
    d_ = sym::Wyckoff_Info_Type{};
  }

  // The position is one of a listed orbit, as it is or moved by a
  // centring vector.
  bool listed(const Canonical& x) const {
    for (const Canonical& l : canon_) {
      if (same_set(x, l)) return true;
      for (const V3f& v : g_.Centring_Vectors) {
        Candidate s{x.point, x.coefficients, x.variables};
        for (std::size_t i = 0; i < 3; ++i) s.point[i] += v[i];
        if (same_set(canonical(s), l)) return true;
      }
    }
    return false;
  }

  // Known: the candidate or one position of its own orbit is listed.
  bool known(const Candidate& c, std::string_view text) const {
    if (listed(canonical(c))) return true;
    int count = 0;
    std::vector<sym::Position_Text> list;
    sym::Expand_Symbolic_Orbit(g_, text, count, list);
    for (int k = 0; k < count; ++k) {
      const std::string_view image = list[static_cast<std::size_t>(k)].view();
      if (one_term_a_coordinate(image) && listed(canonical(image))) return true;
    }
    return false;
  }

  // Adds the orbit of `text`; false when the record has no room for it.
  bool add_orbit(std::string_view text) {
    int count = 0;
    std::vector<sym::Position_Text> list;
    sym::Expand_Symbolic_Orbit(g_, text, count, list);
    if (d_.Num_Orbits >= sym::Max_Wyckoff_Orbits || count > sym::Max_Orbit_Positions) return false;
    auto& orbit = d_.Orbits[static_cast<std::size_t>(d_.Num_Orbits)];
    orbit.Num_Positions = count;
    for (int k = 0; k < count; ++k) {
      orbit.Positions[static_cast<std::size_t>(k)] = list[static_cast<std::size_t>(k)];
      if (one_term_a_coordinate(list[static_cast<std::size_t>(k)].view()))
        canon_.push_back(canonical(list[static_cast<std::size_t>(k)].view()));
    }
    orbit.Multiplicity = count * std::max(1, g_.Num_Lattice_Points);
    ++d_.Num_Orbits;
    return true;
  }

  bool phase_1() {
    const int n = std::min(g_.Multiplicity, static_cast<int>(g_.Ops.size()));
    for (int k = 2; k <= n; ++k) {
      const sym::Symmetry_Operator_Type& op = g_.Ops[static_cast<std::size_t>(k - 1)];
      runtime::Fixed_Text<40> symbol;
      sym::Make_SymOp_Symbol(op, symbol.ref());
      const std::string s = runtime::Adjust_Left(symbol.view());
      // Translations and glides have no fixed points, nor have screws.
      if (s.empty() || std::strchr("tabcdng", s[0]) != nullptr || s.find('(') != std::string::npos) continue;
      math3d::Matrix3<int> m = op.Rotation;
      for (int i = 1; i <= 3; ++i) m(i, i) -= 1;
      for (int l1 = 0; l1 <= 1; ++l1)
        for (int l2 = 0; l2 <= 1; ++l2)
          for (int l3 = 0; l3 <= 1; ++l3) {
            const V3f b = {-(op.Translation[0] + static_cast<float>(l1)), -(op.Translation[1] + static_cast<float>(l2)),
                           -(op.Translation[2] + static_cast<float>(l3))};
            Candidate c;
            math3d::Solve_3x3_System(m, b, c.point, c.coefficients, c.variables);
            // An operator whose translation leaves no fixed point for this
            // lattice translation: the solver's starting values are no point.
            if (math3d::Math3D_Error_State.flag) {
              math3d::Math3D_Error_State.flag = false;
              continue;
            }
            c.point = into_cell(c.point);
            bool fractional = false;
            for (float x : c.coefficients) fractional = fractional || (std::fabs(x) > 0 && std::fabs(x) < 1);
            if (fractional)
              for (float& x : c.coefficients) x *= 2;
            const std::string text = normalised_text(c);
            if (known(c, text)) continue;
            if (!add_orbit(text)) return false;
          }
    }
    return true;
  }

  bool phase_2() {
    const int n = std::min(g_.Multiplicity, static_cast<int>(g_.Ops.size()));
    const int found = d_.Num_Orbits;
    for (int o = 0; o < found; ++o) {
      const auto& orbit = d_.Orbits[static_cast<std::size_t>(o)];
      if (orbit.Multiplicity == 1 || orbit.Num_Positions < 1) continue;
      V3f t, c;
      V3i v;
      Read_Symbolic_Position(orbit.Positions[0].view(), t, c, v);
      // A line: one variable, carried by one coordinate or by several.
      int var = 0;
      bool line = true;
      for (int i = 0; i < 3; ++i) {
        const int w = v[static_cast<std::size_t>(i)];
        if (w == 0) continue;
        if (var == 0) var = w;
        line = line && w == var;
      }
      if (var == 0 || !line) continue;
      const int multiplicity = orbit.Multiplicity;
      for (int e = 0; e < 8; ++e) {
        Candidate p;
        p.point = t;
        for (std::size_t i = 0; i < 3; ++i)
          if (v[i] != 0) p.point[i] += c[i] * static_cast<float>(e) / 8.0f;
        int fixing = 0;
        for (int k = 1; k <= n; ++k) {
          // Compared modulo whole cells, so that an image at 0.9999999
          // meets a point at 0.
          const V3f image = sym::Apply_SymOp_To_Point(g_.Ops[static_cast<std::size_t>(k - 1)], p.point);
          bool same = true;
          for (std::size_t i = 0; i < 3; ++i) {
            const float d = image[i] - p.point[i];
            same = same && std::fabs(d - std::round(d)) <= math::Math_Tolerance;
          }
          if (same) ++fixing;
        }
        if (fixing == 0 || n / fixing >= multiplicity) continue;
        if (listed(canonical(p))) continue;
        if (!add_orbit(normalised_text(p))) return false;
      }
    }
    return true;
  }

 private:
  const sym::SpaceGroup_Type& g_;
  sym::Wyckoff_Info_Type& d_;
  std::vector<Canonical> canon_;  // every listed position, normalised
};

std::string group_symbol(const sym::SpaceGroup_Type& group) { return std::string(group.HM_Symbol.trimmed()); }

// Opens the temporary file of the check; false (with the reason) when it
// cannot be opened.
bool open_check_file(const std::string& temporary, std::string& why) {
  runtime::Open_Options options;
  options.status = runtime::File_Status::Replace;
  options.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(Check_Unit, temporary, options) == runtime::Io_Ok) return true;
  why = "it cannot be opened";
  return false;
}

}  // namespace

void Read_Symbolic_Position(std::string_view text, V3f& translation, V3f& coefficients, V3i& variables) {
  math3d::Matrix3<int> w{};
  translation = {0, 0, 0};
  sym::Read_SymOp_String(text, 1, w, &translation, false);
  // A special position is not an operator: the reader's complaint about it
  // is not an error here.
  sym::Symmetry_Error_State.flag = false;
  coefficients = {0, 0, 0};
  variables = {0, 0, 0};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (w(i, j) != 0) {
        variables[static_cast<std::size_t>(i - 1)] = j;
        coefficients[static_cast<std::size_t>(i - 1)] = static_cast<float>(w(i, j));
      }
}

void Normalise_Free_Variables(V3f& point, V3f& coefficients, V3i& variables) {
  // Each variable is renamed after the first coordinate that carries it;
  // that coordinate is made the variable's own (its fixed part 0) by moving
  // the variable's origin, and the variable's coefficients are scaled to the
  // smallest whole numbers with the own one positive. The point set is the
  // same: T' = (point_own + c_own T) k / c_own.
  V3i renamed = variables;
  for (int i = 0; i < 3; ++i) {
    const int var = variables[static_cast<std::size_t>(i)];
    const auto ki = static_cast<std::size_t>(i);
    if (var == 0 || coefficients[ki] == 0) continue;
    bool first = true;
    for (int j = 0; j < i; ++j) first = first && variables[static_cast<std::size_t>(j)] != var;
    if (!first) continue;
    const float p0 = point[ki], c0 = coefficients[ki];
    // The smallest k (1, 2, 3, 4 or 6) that makes every c / c0 whole.
    int scale = 1;
    for (int k : {1, 2, 3, 4, 6}) {
      bool whole = true;
      for (int j = i + 1; j < 3; ++j) {
        const auto kj = static_cast<std::size_t>(j);
        if (variables[kj] != var) continue;
        const float r = coefficients[kj] / c0 * static_cast<float>(k);
        whole = whole && std::fabs(r - std::round(r)) < 1e-4f;
      }
      if (whole) {
        scale = k;
        break;
      }
    }
    for (int j = i + 1; j < 3; ++j) {
      const auto kj = static_cast<std::size_t>(j);
      if (variables[kj] != var) continue;
      point[kj] = into_cell(point[kj] - coefficients[kj] * p0 / c0);
      coefficients[kj] = std::round(coefficients[kj] / c0 * static_cast<float>(scale));
      renamed[kj] = i + 1;
    }
    point[ki] = 0;
    coefficients[ki] = static_cast<float>(scale);
    renamed[ki] = i + 1;
  }
  variables = renamed;
}

bool Derive_Wyckoff_Positions(const sym::SpaceGroup_Type& group, sym::Wyckoff_Info_Type& derived) {
  Derivation d(group, derived);
  return d.phase_1() && d.phase_2();
}

void Write_Wyckoff_Info(const sym::SpaceGroup_Type& group) {
  const std::string final_name(Wyckoff_Check_File);
  const std::string temporary = os::make_file_beside(final_name, ".part");
  std::string why;
  bool ok = !temporary.empty() && open_check_file(temporary, why);
  if (temporary.empty()) why = "it cannot be opened";
  sym::Wyckoff_Info_Type derived;
  const bool room = Derive_Wyckoff_Positions(group, derived);
  const std::string symbol = group_symbol(group);
  if (!room) {
    const std::string line = " => Wyckoff positions of " + symbol + ": more than " +
                             std::to_string(sym::Max_Wyckoff_Orbits) + " special orbits or " +
                             std::to_string(sym::Max_Orbit_Positions) + " positions in an orbit; not compared";
    if (ok) ok = runtime::Write_Record(Check_Unit, line) == runtime::Io_Ok;
    Write_Log_Line(line);
  } else if (derived.Num_Orbits != group.Wyckoff.Num_Orbits) {
    if (ok) {
      ok = sym::Print_Wyckoff_Positions(group.Wyckoff, symbol, Check_Unit) == runtime::Io_Ok;
      ok = ok && sym::Print_Wyckoff_Positions(derived, symbol, Check_Unit) == runtime::Io_Ok;
    }
    if (Calculator.log_open) {
      if (sym::Print_Wyckoff_Positions(group.Wyckoff, symbol, Log_Unit) != runtime::Io_Ok ||
          sym::Print_Wyckoff_Positions(derived, symbol, Log_Unit) != runtime::Io_Ok)
        Log_Write_Failed();
    }
  }
  if (runtime::Unit_Is_Open(Check_Unit)) ok = runtime::Close_Unit(Check_Unit, !ok) == runtime::Io_Ok && ok;
  if (!ok) {
    if (!temporary.empty()) os::delete_file(temporary);
  } else if (!os::replace_file_with(final_name, temporary)) {
    why = std::strerror(errno);
    ok = false;
  }
  if (ok) return;
  Write_Line(" => The file " + final_name + " cannot be written" + (why.empty() ? "" : ": " + why));
}

void Show_Wyckoff_Info() {
  sg_tables::Fill_Setting_Table();
  for (;;) {
    Clear_Screen();
    for (std::string_view l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "             Wyckoff Information ",
                               "        ===========================", " ", " "})
      Write_Line(l);
    const std::string answer = Ask_Text(Space_Group_Prompt, 40);
    if (runtime::Trimmed_Length(answer) == 0) return;
    sym::SpaceGroup_Type group;
    sym::Set_SpaceGroup(runtime::Adjust_Left(answer), group);
    if (sym::Symmetry_Error_State.flag) {
      Write_Line(sym::Symmetry_Error_State.message.trimmed());
      Pause();
      continue;
    }
    Write_Wyckoff_Info(group);
    Write_Line("");
    Pause();
    return;
  }
}

void Show_Wyckoff_Info_File() {
  sg_tables::Fill_Setting_Table();
  Clear_Screen();
  for (std::string_view l : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "             Wyckoff Information ",
                             "         ===========================", " "})
    Write_Line(l);
  for (std::string_view l : {" ", "             Wyckoff Information ", "         ===========================", " "})
    Write_Log_Line(l);
  Write_Line(" ");
  // Opened for reading only: a missing file is reported, never made.
  int unit = 0;
  text::Get_Free_Unit(unit);
  runtime::Open_Options options;
  options.status = runtime::File_Status::Old;
  options.action = runtime::File_Action::Read;
  if (unit <= 0 || runtime::Open_Unit(unit, std::string(Wyckoff_Groups_File), options) != runtime::Io_Ok) {
    Write_Line(" ");
    Write_Line(" The file ITGEN.SPG is not present or some problems are present");
    Write_Line(" ");
    return;
  }
  for (std::string line; runtime::Read_Record(unit, line) == runtime::Io_Ok;) {
    if (line.size() > 40) line.resize(40);
    if (line.compare(0, 4, "SPGR") != 0) continue;
    std::string symbol = line.size() > 11 ? line.substr(11) : std::string();
    symbol.resize(29, ' ');
    Write_Line(" Grupo Espacial: " + symbol + std::string(11, ' '));
    sym::SpaceGroup_Type group;
    sym::Set_SpaceGroup(runtime::Adjust_Left(symbol), group);
    Write_Wyckoff_Info(group);
  }
  runtime::Close_Unit(unit);
  Write_Line("");
  Pause();
}

}  // namespace qv::crystal_calculator
