#include "library/magnetic/shubnikov_group.h"

#include "library/magnetic/magnetic_model.h"

#include <string>
#include <vector>

#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

namespace {

struct Prime {
  std::string generator;  // the text before the prime, back to a blank or a slash
  int term = 0;           // the blanks of the symbol before the prime
  bool assigned = false;
};

bool has(std::string_view symbol, std::string_view s) { return symbol.find(s) != std::string_view::npos; }

bool is_one_of(std::string_view g2, std::initializer_list<std::string_view> list) {
  for (std::string_view s : list)
    if (g2 == s) return true;
  return false;
}

// Whether the location, the last word of geometric symbol `s`, is a plane
// normal to c ("x,y,0", "x,y,1/4").
bool normal_to_c(std::string_view s) {
  const std::string_view where = s.substr(s.rfind(' ') + 1);
  return where.substr(0, 4) == "x,y," && where.find_first_of("xyz", 4) == std::string_view::npos;
}

// Whether the primed generator goes with the operator of geometric symbol
// `s`, by the rules of the crystal system `sys` (its first four letters).
// The element is looked for in the first word of the symbol ("2", "4+",
// "n"), not in the location that follows, whose fractions hold digits too
// ("n (0,1/2,1/2) 0,y,z" is no two-fold axis).
bool matches(const Prime& p, std::string_view s, std::string_view sys) {
  const std::string_view element = s.substr(0, s.find(' '));
  auto has_element = [&](std::string_view t) { return has(element, t); };
  std::string g2 = p.generator.substr(0, 2);
  g2.resize(2, ' ');
  const std::string c1 = g2.substr(0, 1);
  const int t = p.term;
  // In cubic groups -3 lies on a body diagonal, -4 on a cube axis: the axis
  // along c is taken for -4, as for the proper four-fold axes.
  if (c1 == "-")
    return has_element(g2 + "+") && (sys != "Cubi" || (g2 == "-4" ? has(s, "z") : has(s, "x,x,x")));
  const bool twofold = is_one_of(g2, {"2 ", "21"});
  const bool plane = is_one_of(g2, {"m ", "a ", "b ", "c ", "d ", "n "});
  const bool plane_h = is_one_of(g2, {"m ", "c "});
  auto term_has = [&](std::string_view a, std::string_view b, std::string_view c) {
    const std::string_view w = t == 1 ? a : t == 2 ? b : t == 3 ? c : std::string_view{};
    return !w.empty() && has(s, w);
  };
  auto term_lacks = [&](std::string_view a, std::string_view b, std::string_view c) {
    const std::string_view w = t == 1 ? a : t == 2 ? b : t == 3 ? c : std::string_view{};
    return !w.empty() && !has(s, w);
  };
  if (sys == "Mono") return has_element(c1);
  if (sys == "Orth") {
    if (twofold) return has_element(c1) && term_has("x", "y", "z");
    if (plane) return has_element(c1) && term_lacks("x", "y", "z");
    return false;
  }
  if (sys == "Tetr") {
    if (is_one_of(g2, {"4 ", "41", "42", "43"})) return has_element(c1 + "+");
    // The secondary directions are the cell axes, the tertiary ones the
    // diagonals: "x" alone would take the diagonal axis "2 x,x,0" for a
    // secondary one, and "no -x" the mirror "m 0,y,z" for a tertiary one.
    const bool diagonal = has(s, "x,x") || has(s, "x,-x");
    if (twofold) return has_element(c1) && (t == 2 ? has(s, "x") && !diagonal : term_has({}, {}, "-x"));
    if (plane) return has_element(c1) && (t == 3 ? diagonal : term_lacks("z", "x", {}));
    return false;
  }
  if (sys == "Rhom" || sys == "Hexa") {
    const bool axis = sys == "Rhom" ? is_one_of(g2, {"3 ", "31", "32"})
                                    : is_one_of(g2, {"6 ", "61", "62", "63", "64", "65"});
    if (axis) return has_element(c1 + "+");
    if (twofold) return has_element(c1) && term_has({}, "x,0", "-x");
    // Planes of the secondary directions hold c and a [120]-type line
    // ("x,2x,z", "x,-x,z"), those of the tertiary ones c and a cell axis
    // or [110] ("0,y,z", "x,x,z"); "no x" and "no -x" would take the one for
    // the other, and the plane normal to c for a tertiary one.
    const bool secondary = has(s, "2x") || has(s, "x,-x");
    if (plane_h)
      return has_element(c1) && (t == 1 ? !has(s, "z") : t == 2 ? secondary : t == 3 && has(s, "z") && !secondary);
    return false;
  }
  if (sys == "Cubi") {
    if (is_one_of(g2, {"4 ", "41", "42", "43"})) return has_element(c1 + "+") && has(s, "z");
    if (g2 == "3 ") return has_element("3+") && has(s, "x,x,x");
    if (twofold) return has_element(c1) && term_has("z", {}, "-x");
    // The plane normal to c is taken at any height: the a glides of P a -3,
    // I a -3 and I a -3 d lie at z = 1/4.
    if (plane) return has_element(c1) && (t == 1 ? normal_to_c(s) : term_has({}, {}, "x,x,z"));
    return false;
  }
  return false;
}

// The short Hermann-Mauguin symbol of a full one ("P 21/m 21/m 2/m" gives
// "P m m m", "P 42/m 21/n 2/m" gives "P 42/m n m", "F 4/m -3 2/m" gives
// "F m -3 m"), for the space-group builder, which takes short symbols; other
// texts come back as they are.
std::string short_symbol(const std::string& full) {
  std::vector<std::string> terms;
  std::size_t i = 0;
  while (i < full.size()) {
    while (i < full.size() && full[i] == ' ') ++i;
    const std::size_t e = std::min(full.find(' ', i), full.size());
    if (e > i) terms.push_back(full.substr(i, e - i));
    i = e;
  }
  if (terms.size() != 4) return full;
  const bool cubic = terms[2] == "-3" || terms[2] == "3";
  const std::string& t1 = terms[1];
  const bool principal = !cubic && (t1[0] == '3' || t1[0] == '4' || t1[0] == '6' || t1.substr(0, 2) == "-3");
  std::string out = terms[0];
  for (std::size_t t = 1; t < terms.size(); ++t) {
    std::string term = terms[t];
    const std::size_t slash = term.find('/');
    if (slash != std::string::npos && !(t == 1 && principal)) term = term.substr(slash + 1);
    out += " " + term;
  }
  return out;
}

}  // namespace

void Set_Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Type& group,
                                     Magnetic_Model_Type& model) {
  group = Shubnikov_Group_Type{};
  group.Shubnikov_Symbol = runtime::Adjust_Left(symbol);
  std::string sym = group.Shubnikov_Symbol.str();
  const int n = runtime::Trimmed_Length(sym);

  // The first three blanks; the symbol from the first on in lower case.
  int blanks[3] = {n, n, n};
  int found = 0;
  for (int i = 1; i <= n && found < 3; ++i)
    if (sym[static_cast<std::size_t>(i - 1)] == ' ') blanks[found++] = i;
  if (n > 0) {
    const auto p1 = static_cast<std::size_t>(blanks[0] - 1);
    sym = sym.substr(0, p1) + text::Lower_Case(std::string_view(sym).substr(p1));
  }
  group.Shubnikov_Symbol = sym;

  // The primes, each with its generator and term; the text without them.
  std::vector<Prime> primes;
  std::string work;
  for (int i = 1; i <= n; ++i) {
    const char c = sym[static_cast<std::size_t>(i - 1)];
    if (c != '\'') {
      work.push_back(c);
      continue;
    }
    Prime p;
    std::size_t k = work.size();
    while (k > 0 && work[k - 1] != ' ' && work[k - 1] != '/') --k;
    p.generator = work.substr(k);
    for (int b = 0; b < found; ++b)
      if (blanks[b] < i) ++p.term;
    primes.push_back(p);
  }
  // A lattice subscript (P_c) is dropped.
  const std::size_t first_blank = work.find(' ');
  if (first_blank != std::string::npos && first_blank >= 2) work = work.substr(0, 1) + work.substr(first_blank);

  symmetry::Set_SpaceGroup(work, group.Space_Group);
  if (symmetry::Symmetry_Error_State.flag) {
    const std::string short_form = short_symbol(std::string(runtime::Trim_Right(work)));
    if (short_form != std::string(runtime::Trim_Right(work))) {
      group.Space_Group = symmetry::SpaceGroup_Type{};
      symmetry::Set_SpaceGroup(short_form, group.Space_Group);
    }
  }
  const symmetry::SpaceGroup_Type& sg = group.Space_Group;
  group.Time_Inversion.fill(1);
  const int mult = std::min<int>({sg.Multiplicity, static_cast<int>(sg.Op_Texts.size()), Max_Shubnikov_Operators});

  for (Prime& p : primes) {
    if (p.generator != "-1") continue;
    const int k = sg.Num_Reduced_Ops + 1;
    if (k >= 1 && k <= mult) group.Time_Inversion[static_cast<std::size_t>(k - 1)] = -1;
    p.assigned = true;
  }
  // The rules of rhombohedral lattices serve the trigonal system, which the
  // space-group record names "Trigonal".
  std::string crystal(sg.Crystal_System.view().substr(0, 4));
  if (crystal == "Trig") crystal = "Rhom";
  if (!primes.empty()) {
    for (int i = 2; i <= mult; ++i) {
      runtime::Fixed_Text<40> s;
      symmetry::Make_Text_SymOp_Symbol(sg.Op_Texts[static_cast<std::size_t>(i - 1)].view(), s);
      bool any_left = false;
      for (Prime& p : primes) {
        if (p.assigned) continue;
        any_left = true;
        if (matches(p, s.trimmed(), crystal)) {
          group.Time_Inversion[static_cast<std::size_t>(i - 1)] = -1;
          p.assigned = true;
          break;
        }
      }
      if (!any_left) break;
    }
  }
  Reset_Magnetic_Model(model);
}

int Print_Shubnikov_Group(const Shubnikov_Group_Type& group, int unit) {
  runtime::Record_Writer out{unit};
  const symmetry::SpaceGroup_Type& sg = group.Space_Group;
  auto vector_text = [](const math3d::Vector3<float>& v) {
    runtime::Fixed_Text<40> t;
    text::Fraction_Vector_Text(v, t);
    return std::string(t.trimmed());
  };
  out.formatted("(/,/,a)", {"        Information on Space Group: "});
  out.formatted("(a,/)", {"        --------------------------- "});
  out.formatted("(a,a)", {" =>       Shubnikov Symbol: ", group.Shubnikov_Symbol.view()});
  out.formatted("(a,i3)", {" =>  Number of Space group: ", sg.Number});
  out.formatted("(a,a)", {" => Hermann-Mauguin Symbol: ", sg.HM_Symbol.view()});
  out.formatted("(a,a)", {" =>            Hall Symbol: ", sg.Hall_Symbol.view()});
  out.formatted("(a,a)", {" =>   Table Setting Choice: ", sg.Setting_Choice.view()});
  out.formatted("(a,a)", {" =>           Setting Type: ", sg.Setting_Type.view()});
  out.formatted("(a,a)", {" =>         Crystal System: ", sg.Crystal_System.view()});
  out.formatted("(a,a)", {" =>             Laue Class: ", sg.Laue_Class.view()});
  out.formatted("(a,a)", {" =>            Point Group: ", sg.Point_Group.view()});
  out.formatted("(a,a)", {" =>        Bravais Lattice: ", sg.Bravais_Letter.view()});
  out.formatted("(a,a)", {" =>         Lattice Symbol: ", sg.Lattice_Symbol.view()});
  out.formatted("(a,i3)", {" => Reduced Number of S.O.: ", sg.Num_Reduced_Ops});
  out.formatted("(a,i3)", {" =>   General multiplicity: ", sg.Multiplicity});
  out.formatted("(a,a)", {" =>         Centrosymmetry: ", sg.Centre_Text.view()});
  out.formatted("(a,i3)", {" => Generators (exc. -1&L): ", sg.Num_Generators});
  out.formatted("(a,f6.3,a,f6.3)", {" =>        Asymmetric unit: ", sg.Asym_Unit[0][0], " <= x <= ", sg.Asym_Unit[1][0]});
  out.formatted("(a,f6.3,a,f6.3)", {std::string(28, ' '), sg.Asym_Unit[0][1], " <= y <= ", sg.Asym_Unit[1][1]});
  out.formatted("(a,f6.3,a,f6.3)", {std::string(28, ' '), sg.Asym_Unit[0][2], " <= z <= ", sg.Asym_Unit[1][2]});
  if (sg.Centrosymmetry == 0)
    out.formatted("(a,a)", {" =>              Centre at: ", vector_text(sg.Centre_Coord)});
  const int nc = std::min<int>(sg.Num_Lattice_Points, static_cast<int>(sg.Centring_Vectors.size()));
  if (sg.Bravais_Letter.view() == "Z")
    out.formatted("(a,i3)", {" => Non-conventional Centring vectors:", nc});
  else
    out.formatted("(a,i3)", {" => Centring vectors:", std::max(nc, 1) - 1});
  // Two vectors to a line; the buffer grows with the vectors.
  std::vector<std::string> lines(1, std::string(100, ' '));
  for (int i = 2; i <= nc; ++i) {
    std::string piece = runtime::Format_Text(
        "(a,i2,a,a)", {" => Latt(", i - 1, "): ", vector_text(sg.Centring_Vectors[static_cast<std::size_t>(i - 1)])});
    piece.resize(50, ' ');
    lines.back().replace(i % 2 == 0 ? 0 : 50, 50, piece);
    if (i % 2 == 1) lines.emplace_back(100, ' ');
  }
  for (const std::string& l : lines) out.line(l);
  out.formatted("(/,a,/)", {" => List of all Symmetry Operators and Symmetry Symbols"});
  const int mult = std::min<int>(sg.Multiplicity, static_cast<int>(sg.Op_Texts.size()));
  for (int i = 1; i <= mult; ++i) {
    runtime::Fixed_Text<100> s;
    const auto& op = sg.Op_Texts[static_cast<std::size_t>(i - 1)];
    symmetry::Make_Text_SymOp_Symbol(op.view(), s);
    out.formatted("(a,i3,a,a,t50,a,a)", {" => SYMM(", i, "): ", op.trimmed(), "Symbol: ", s.trimmed()});
  }
  return out.status;
}

}  // namespace qv::magnetic
