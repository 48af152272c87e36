#include "library/structure_files/cif_structure.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cfl_items.h"
#include "library/structure_files/control_phase.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

void fail(std::string_view message) { lib::Set_Error(Structure_Files_Error_State, message); }

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

// The column of `tag` when it sits beside `x` (the same loop, or single
// items both); empty otherwise.
cif::Column beside(const cif::Block& block, std::string_view tag, const cif::Column& x) {
  const cif::Column c = cif::find_column(block, tag);
  if (!c) return c;
  if (x.loop ? c.loop == x.loop : c.pair != nullptr) return c;
  return {};
}

enum class Read { Absent, Value, Bad };

// A number of column `c` in `row`: Absent for no column or a null value.
Read number_at(const cif::Column& c, int row, float& value, float& sigma) {
  if (!c || c[row].is_null()) return Read::Absent;
  return detail::one_value(c[row], value, sigma) ? Read::Value : Read::Bad;
}

void not_a_number(const cif::Column& c, int row) {
  const cif::Value& v = c[row];
  fail(" Error reading atoms: line " + number(v.line) + ": " + std::string(c.tag()) + ": '" + std::string(v.text) +
       "' is not a number");
}

// A text whose values may be lost or misplaced (a text field not closed, a
// loop row cut short) is refused, named by its first such problem.
bool refuse_broken_text(const std::vector<cif::Problem>& problems) {
  const cif::Problem* p = cif::First_Fatal(problems);
  if (!p) return false;
  fail(" => Line " + number(p->line) + ": " + p->message);
  return true;
}

// Chemical symbol from a type symbol or label: "FE3+" -> "Fe", "O1" -> "O ".
runtime::Fixed_Text<2> chemical_symbol(std::string_view word) {
  std::string s(2, ' ');
  if (!word.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return runtime::Fixed_Text<2>(s);
}

// The column of `tag` in the loop of `x` (which need not be the first loop
// holding `tag`), else as `beside`.
cif::Column sibling(const cif::Block& block, std::string_view tag, const cif::Column& x) {
  if (!x.loop) return beside(block, tag, x);
  const std::vector<std::string>& keys = x.loop->keys;
  const auto it = std::find(keys.begin(), keys.end(), cif::Canonical_Name(tag));
  if (it == keys.end()) return {};
  cif::Column c;
  c.loop = x.loop;
  c.column = static_cast<int>(it - keys.begin());
  c.line = x.loop->tag_lines[static_cast<std::size_t>(c.column)];
  return c;
}

// The anisotropic columns a block's atoms take: the six U_ij of one loop
// with its label column (U type "u_ij"), else the six B_ij (ICSD writes
// these; "b_ij"). With both sets, U is taken (the form the CIF core
// prefers) and `other` holds the first B column, which is not read.
struct Aniso_Columns {
  cif::Column label;
  cif::Column c[6];
  std::string_view u_type;  // empty: no complete set
  cif::Column other;
};

constexpr const char* Aniso_U_Tags[6] = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
                                         "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
constexpr const char* Aniso_B_Tags[6] = {"_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33",
                                         "_atom_site_aniso_B_12", "_atom_site_aniso_B_13", "_atom_site_aniso_B_23"};

Aniso_Columns aniso_columns(const cif::Block& block) {
  // The label beside the first column and the other five beside it, so a U
  // loop and a B loop each keep their own labels.
  const auto complete = [&](const char* const (&tags)[6], Aniso_Columns& set) {
    const cif::Column first = cif::find_column(block, tags[0]);
    if (!first) return false;
    set.label = sibling(block, "_atom_site_aniso_label", first);
    if (!set.label) return false;
    for (int k = 0; k < 6; ++k)
      if (!(set.c[k] = sibling(block, tags[k], set.label))) return false;
    return true;
  };
  Aniso_Columns u, b;
  const bool have_u = complete(Aniso_U_Tags, u), have_b = complete(Aniso_B_Tags, b);
  if (have_u) {
    u.u_type = "u_ij";
    if (have_b) u.other = b.c[0];
    return u;
  }
  if (have_b) {
    b.u_type = "b_ij";
    return b;
  }
  return {};
}

// The atoms of one block into `out`; false with the state set on failure.
// `end_line` receives the last line of the atom-site values; what is taken
// in place of what the file gives is told in `notes`, when given.
bool read_block_atoms(const cif::Block& block, std::vector<atoms::Atom_Site_Type>& out, int& end_line,
                      std::vector<std::string>* notes = nullptr) {
  out.clear();
  const cif::Column x = cif::find_column(block, "_atom_site_fract_x");
  const cif::Column y = cif::find_column(block, "_atom_site_fract_y");
  const cif::Column z = cif::find_column(block, "_atom_site_fract_z");
  if (!x || !y || !z) {
    fail(" Error reading atoms");
    return false;
  }
  if (x.loop != y.loop || x.loop != z.loop || (!x.loop && (!y.pair || !z.pair))) {
    fail(" Error reading atoms: line " + number(x.line) + ": x, y and z are not in one loop");
    return false;
  }
  if (x.size() > Max_CIF_Atoms) {
    fail(" Error reading atoms: line " + number(x.line) + ": " + std::string(x.tag()) + " gives " + number(x.size()) +
         " atom sites, more than the " + number(Max_CIF_Atoms) + " a structure is read with");
    return false;
  }
  const cif::Column label = beside(block, "_atom_site_label", x);
  const cif::Column type = beside(block, "_atom_site_type_symbol", x);
  const cif::Column occ = beside(block, "_atom_site_occupancy", x);
  const cif::Column u = beside(block, "_atom_site_U_iso_or_equiv", x);
  const cif::Column b = beside(block, "_atom_site_B_iso_or_equiv", x);
  // Charges: the oxidation number of the atom's type in the _atom_type
  // loop, else the charge its type symbol carries ("Fe3+").
  const cif::Column type_symbols = cif::find_column(block, "_atom_type_symbol");
  const cif::Column oxidation = beside(block, "_atom_type_oxidation_number", type_symbols);
  const auto charge_of = [&](const std::string& species) {
    for (int t = 0; oxidation && t < type_symbols.size(); ++t) {
      float q = 0, sq = 0;
      if (type_symbols[t].text == species && number_at(oxidation, t, q, sq) == Read::Value) return q;
    }
    return Species_Charge(species);
  };
  end_line = x.line;
  std::vector<std::string> labels;
  const cif::Column* xyz[3] = {&x, &y, &z};
  for (int r = 0; r < x.size(); ++r) {
    atoms::Atom_Site_Type a;
    atoms::Init_Atom_Record(a);
    end_line = std::max(end_line, x[r].line);
    labels.push_back(label ? std::string(label[r].text) : std::string());
    a.Label = labels.back();
    // A type of '?' or '.' (unknown, not applicable) counts as absent.
    if (type && !type[r].is_null()) {
      a.Species = type[r].text;
      a.Chem_Symbol = chemical_symbol(type[r].text);
      a.Charge = charge_of(std::string(type[r].text));
    } else {
      a.Chem_Symbol = chemical_symbol(labels.back());
      a.Species = a.Chem_Symbol.view();
    }
    for (int k = 0; k < 3; ++k) {
      float v = 0, s = 0;
      if (number_at(*xyz[k], r, v, s) != Read::Value) {
        not_a_number(*xyz[k], r);
        return false;
      }
      a.X[static_cast<std::size_t>(k)] = v;
      a.X_Sigma[static_cast<std::size_t>(k)] = s;
    }
    float v = 0, s = 0;
    switch (number_at(occ, r, v, s)) {
      case Read::Bad: not_a_number(occ, r); return false;
      case Read::Value: a.Occ = v; a.Occ_Sigma = s; break;
      case Read::Absent: a.Occ = 1.0f; a.Occ_Sigma = 0.0f; break;
    }
    Read ur = number_at(u, r, v, s);
    if (ur == Read::Bad) {
      not_a_number(u, r);
      return false;
    }
    if (ur == Read::Value) {
      a.U_Equiv = v;
      a.Biso = cell::Eight_Pi2 * v;
      a.Biso_Sigma = cell::Eight_Pi2 * s;
    } else {
      const Read br = number_at(b, r, v, s);
      if (br == Read::Bad) {
        not_a_number(b, r);
        return false;
      }
      if (br == Read::Value) {
        a.Biso = v;
        a.Biso_Sigma = s;
        a.U_Equiv = v / cell::Eight_Pi2;
      }
    }
    a.U_Type = "u_ij";
    out.push_back(a);
  }

  // The anisotropic records, each given to the atom of the same whole label.
  if (out.empty()) return true;
  const Aniso_Columns aniso = aniso_columns(block);
  if (aniso.u_type.empty()) return true;
  if (aniso.other && notes)
    notes->push_back("Line " + number(aniso.c[0].line) + ": " + std::string(aniso.c[0].tag()) + " and line " +
                     number(aniso.other.line) + ": " + std::string(aniso.other.tag()) +
                     " both give anisotropic parameters: the U values taken, the B values not read");
  const cif::Column& alabel = aniso.label;
  const cif::Column* uc = aniso.c;
  for (int r = 0; r < alabel.size(); ++r) {
    const auto it = std::find(labels.begin(), labels.end(), alabel[r].text);
    if (it == labels.end()) continue;
    atoms::Tensor6 uij{}, sij{};
    bool complete = true;
    for (int k = 0; k < 6; ++k) {
      float v = 0, s = 0;
      const Read got = number_at(uc[k], r, v, s);
      if (got == Read::Bad) {
        not_a_number(uc[k], r);
        return false;
      }
      complete = complete && got == Read::Value;
      uij[static_cast<std::size_t>(k)] = v;
      sij[static_cast<std::size_t>(k)] = s;
    }
    if (!complete) continue;
    atoms::Atom_Site_Type& a = out[static_cast<std::size_t>(it - labels.begin())];
    a.U = uij;
    a.U_Sigma = sij;
    a.U_Type = aniso.u_type;
    a.Thermal_Type = "aniso";
    a.Biso = 0.0f;
    a.Biso_Sigma = 0.0f;
  }
  return true;
}

void store_atoms(const std::vector<atoms::Atom_Site_Type>& read, atoms::Atom_Site_List_Type& list) {
  list = atoms::Atom_Site_List_Type{};
  if (read.empty()) return;
  atoms::Allocate_Atom_List(static_cast<int>(read.size()), list);
  std::copy(read.begin(), read.end(), list.Atoms.begin());
}

// Half a unit of the last decimal written in `text` ("7.00" 0.005, "25."
// and "7" 0.5); 0 when it is no number.
float half_unit(const cif::Value& v, float& value) {
  float sigma = 0;
  if (!detail::one_value(v, value, sigma)) return 0;
  const int decimals = cif::Decimals_Written(v.text);
  float unit = 0.5f;
  for (int k = 0; k < decimals; ++k) unit /= 10;
  return unit;
}

// Whether the three values of `tags` are equal within the rounding of the
// coarsest of them; `value` the first.
bool equal_as_written(const detail::CIF_Scope& scope, const char* const tags[3], float& value) {
  float v[3] = {}, tolerance = 0;
  for (int k = 0; k < 3; ++k) {
    const cif::Column c = scope.find(tags[k]);
    if (!c) return false;
    const float unit = half_unit(c[0], v[k]);
    if (unit <= 0) return false;
    tolerance = std::max(tolerance, unit);
  }
  value = v[0];
  const float spread = std::max({v[0], v[1], v[2]}) - std::min({v[0], v[1], v[2]});
  return spread <= tolerance * 1.0001f;
}

// A rhombohedral cell as the block writes it: a = b = c and the three
// angles equal and not 90 degrees, each within the rounding of its values.
bool rhombohedral_cell(const detail::CIF_Scope& scope) {
  static constexpr const char* lengths[3] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
  static constexpr const char* angles[3] = {"_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  float a = 0, alpha = 0;
  if (!equal_as_written(scope, lengths, a) || !equal_as_written(scope, angles, alpha)) return false;
  const cif::Column c = scope.find(angles[0]);
  float ignored = 0;
  return std::abs(alpha - 90.0f) > half_unit(c[0], ignored) * 1.0001f;
}

// The symbol's spelling made the symbol parser's: the e glides of the
// newer tables by their older names (C m c e is C m c a, C m m e C m m a,
// A e m 2 A b m 2, A e a 2 A b a 2, C c c e C c c a), and the subscript
// marks of screw axes dropped (P2_1/c is P21/c, P6_3/mmc P63/mmc). A setting
// suffix after ':' is kept.
std::string hm_spelling(const std::string& symbol) {
  const std::size_t colon = symbol.find(':');
  std::string body = symbol.substr(0, colon);
  const std::string tail = colon == std::string::npos ? std::string() : symbol.substr(colon);
  std::string out;
  for (std::size_t k = 0; k < body.size(); ++k) {
    const bool screw = body[k] == '_' && k > 0 && k + 1 < body.size() &&
                       std::isdigit(static_cast<unsigned char>(body[k - 1])) &&
                       std::isdigit(static_cast<unsigned char>(body[k + 1]));
    if (!screw) out += body[k];
  }
  std::string compact;
  for (char ch : out)
    if (ch != ' ') compact += ch;
  static constexpr struct {
    std::string_view e_name, old_name;
  } glides[] = {{"Cmce", "C m c a"}, {"Cmme", "C m m a"}, {"Aem2", "A b m 2"}, {"Aea2", "A b a 2"}, {"Ccce", "C c c a"}};
  for (const auto& g : glides)
    if (compact == g.e_name) out = std::string(g.old_name) + (tail.empty() ? "" : " ");
  return out + tail;
}

// Whether a name's value says nothing: absent, blank, '?' or '.'.
bool hm_absent(const cif::Column& c) {
  if (!c) return true;
  const std::string s = trimmed(c[0].text);
  return c[0].is_null() || s.empty() || s == "?" || s == ".";
}

std::string read_hm(const detail::CIF_Scope& scope, int* line) {
  cif::Column c = scope.find("_symmetry_space_group_name_H-M");
  if (hm_absent(c)) {
    const cif::Column alt = scope.find("_space_group_name_H-M_alt");
    if (!hm_absent(alt) || !c) c = alt;
  }
  if (!c) return {};
  if (line) *line = c.line;
  const cif::Value& v = c[0];
  const std::string s = trimmed(v.text);
  if (v.is_null() || v.quote == ';' || s == "#" || s == "?" || s == ".") return {};
  std::string symbol = detail::hm_suffix(s);
  // An R symbol without a suffix is on rhombohedral axes when the cell is
  // rhombohedral, on hexagonal ones otherwise.
  const bool plain_r = !symbol.empty() && symbol == std::string(runtime::Trim_Right(s)) && symbol.find(':') == std::string::npos &&
                       std::toupper(static_cast<unsigned char>(symbol[0])) == 'R';
  if (plain_r && rhombohedral_cell(scope)) symbol += " :R";
  return hm_spelling(symbol);
}

// The blocks of lines already read, by the rule of Read_CIF_Structure.
void list_cif_blocks(text::Line_Array lines, std::string_view file, int& n_blocks, text::Text_Array names,
                     lib::Matrix_View<int> ranges) {
  const cif::Document doc = cif::Parse_CIF(lines, 1, lines.size());
  const std::vector<const cif::Block*> blocks = cif::data_blocks(doc);
  n_blocks = static_cast<int>(blocks.size());
  const int room = std::min(names.size(), ranges.cols());
  for (int k = 1; k <= std::min(n_blocks, room); ++k) {
    names(k).assign(trimmed(blocks[static_cast<std::size_t>(k - 1)]->name));
    ranges(1, k) = blocks[static_cast<std::size_t>(k - 1)]->line;
    ranges(2, k) = blocks[static_cast<std::size_t>(k - 1)]->last_line;
  }
  if (n_blocks > room)
    fail("List_CIF_Blocks: " + number(n_blocks) + " data blocks, room for " + number(room) + ": " +
         std::string(runtime::Trim_Right(file)));
}

// The operator texts as operators; empty when one of them does not read
// (Set_SpaceGroup then names it).
std::vector<symmetry::Symmetry_Operator_Type> read_operators(const std::vector<std::string>& texts) {
  std::vector<symmetry::Symmetry_Operator_Type> ops(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    symmetry::Read_SymOp_String(texts[k], 1, ops[k].Rotation, &ops[k].Translation);
    if (symmetry::Symmetry_Error_State.flag) {
      lib::Clear_Error(symmetry::Symmetry_Error_State);
      return {};
    }
  }
  return ops;
}

// Set_SpaceGroup from `texts` taken as generators (mode GEN); false with its
// message in Symmetry_Error_State.
bool group_from_texts(const std::vector<const std::string*>& texts, symmetry::SpaceGroup_Type& group) {
  std::size_t width = 1;
  for (const std::string* op : texts) width = std::max(width, op->size());
  std::vector<char> buffer(width * texts.size(), ' ');
  for (std::size_t k = 0; k < texts.size(); ++k)
    std::copy(texts[k]->begin(), texts[k]->end(), buffer.begin() + static_cast<std::ptrdiff_t>(k * width));
  symmetry::Set_SpaceGroup("  ", group,
                           text::Const_Text_Array(buffer.data(), static_cast<int>(texts.size()), static_cast<int>(width)),
                           static_cast<int>(texts.size()), "GEN");
  return !symmetry::Symmetry_Error_State.flag && group.Multiplicity >= 1;
}

// The group of the operators listed, in the order given; when that fails
// (the generator reduction takes an improper operator met before -x,-y,-z
// for a generator of its own, and the 48 rotations of m-3m overflow its
// table), with the proper rotations first, then -x,-y,-z and the other
// improper ones, each part in the order given. False with the first
// failure's message in Symmetry_Error_State.
bool group_from_operators(const std::vector<std::string>& texts,
                          const std::vector<symmetry::Symmetry_Operator_Type>& ops, symmetry::SpaceGroup_Type& group) {
  std::vector<const std::string*> order;
  for (const std::string& t : texts) order.push_back(&t);
  if (group_from_texts(order, group)) return true;
  if (ops.size() != texts.size()) return false;
  const lib::Module_Error_State first = symmetry::Symmetry_Error_State;
  order.clear();
  const auto kind = [&](std::size_t k) {
    const math3d::Matrix3<int>& r = ops[k].Rotation;
    if (math3d::Determinant_3x3_Int(r) > 0) return 0;
    math3d::Matrix3<int> minus_one;
    for (int i = 0; i < 3; ++i) minus_one.e[i][i] = -1;
    return r == minus_one ? 1 : 2;
  };
  for (int part = 0; part < 3; ++part)
    for (std::size_t k = 0; k < texts.size(); ++k)
      if (kind(k) == part) order.push_back(&texts[k]);
  symmetry::SpaceGroup_Type reordered;
  if (group_from_texts(order, reordered)) {
    group = std::move(reordered);
    return true;
  }
  symmetry::Symmetry_Error_State = first;
  return false;
}

// Whether `group` holds exactly the operators `ops` (modulo whole cell
// translations; an operator listed twice counts once).
bool holds_exactly(const symmetry::SpaceGroup_Type& group, const std::vector<symmetry::Symmetry_Operator_Type>& ops) {
  const int n = group.Multiplicity;
  if (n < 1 || static_cast<int>(group.Ops.size()) < n || ops.empty()) return false;
  std::vector<bool> met(static_cast<std::size_t>(n), false);
  for (const symmetry::Symmetry_Operator_Type& op : ops) {
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      if (Same_Operator(op, group.Ops[static_cast<std::size_t>(j)])) found = met[static_cast<std::size_t>(j)] = true;
    if (!found) return false;
  }
  return std::all_of(met.begin(), met.end(), [](bool m) { return m; });
}

// The group of the block's Hermann-Mauguin symbol, else of its Hall symbol,
// when it is the group of the operators: the same operators as `listed`
// (the group the operators built, when they built one), else exactly the
// operators `ops`.
bool symbol_group(const detail::CIF_Group_Names& names, const std::vector<symmetry::Symmetry_Operator_Type>& ops,
                  const symmetry::SpaceGroup_Type* listed, symmetry::SpaceGroup_Type& named) {
  const struct {
    const std::string& text;
    std::optional<std::string_view> mode;
  } symbols[] = {{names.hm, std::nullopt}, {names.hall, std::string_view("HAL")}};
  const lib::Module_Error_State kept = symmetry::Symmetry_Error_State;
  for (const auto& s : symbols) {
    if (s.text.empty()) continue;
    symmetry::SpaceGroup_Type g;
    lib::Clear_Error(symmetry::Symmetry_Error_State);
    symmetry::Set_SpaceGroup(s.text, g, std::nullopt, std::nullopt, s.mode);
    const bool ok = !symmetry::Symmetry_Error_State.flag && g.Multiplicity >= 1 &&
                    (listed ? Same_Operators(g, *listed) : holds_exactly(g, ops));
    if (ok) {
      named = std::move(g);
      return true;
    }
  }
  symmetry::Symmetry_Error_State = kept;
  return false;
}

}  // namespace

namespace detail {

std::string hm_suffix(std::string_view symbol) {
  std::string s = trimmed(symbol);
  const std::size_t n = s.size();
  if (n < 2) return s;
  const char l = static_cast<char>(std::toupper(static_cast<unsigned char>(s[n - 1])));
  const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(s[n - 2])));
  std::string out = s;
  //   L      P          becomes
  //   1      S, Z       first n-2 + ":1"        P n n n S1 -> P n n n :1
  //   1      other      unchanged               P 21 21 21, P n n n:1
  //   2      any        unchanged               P n n n:2 (Set_SpaceGroup reads it)
  //   S, Z   H          first n-2
  //   S, Z   R          first n-2 + ":R"
  //   S      other      first n-1 + ":1"        F d -3 m S -> F d -3 m :1 (ICSD)
  //   Z      other      first n-1 + ":2"        F d -3 m Z -> F d -3 m :2
  //   R      H          first n-2
  //   R      :          unchanged               R -3 :R (already Set_SpaceGroup's)
  //   R      other      first n-1 + ":R"        R -3 R -> R -3 :R
  //   H      :          first n-2               R -3 c :H -> R -3 c
  //   H      other      first n-1               R -3 c H -> R -3 c
  if (l == '1') {
    if (p == 'S' || p == 'Z') out = s.substr(0, n - 2) + ":1";
  } else if (l == 'S' || l == 'Z') {
    if (p == 'H')
      out = s.substr(0, n - 2);
    else if (p == 'R')
      out = s.substr(0, n - 2) + ":R";
    else
      out = s.substr(0, n - 1) + (l == 'S' ? ":1" : ":2");
  } else if (l == 'R') {
    if (p == 'H')
      out = s.substr(0, n - 2);
    else if (p != ':')
      out = s.substr(0, n - 1) + ":R";
  } else if (l == 'H') {
    out = s.substr(0, p == ':' ? n - 2 : n - 1);
  }
  return std::string(runtime::Trim_Right(out));
}

CIF_Group_Names read_cif_group_names(const CIF_Scope& scope) {
  CIF_Group_Names g;
  g.hm = read_hm(scope, &g.hm_line);
  g.hall = read_cif_hall(scope, &g.hall_line);
  const cif::Column ops = read_cif_symops(scope, g.operators, Max_CIF_Operators);
  g.operators_line = ops.line;
  g.operators_given = ops ? ops.size() : 0;
  for (const char* tag : {"_space_group_IT_number", "_symmetry_Int_Tables_number"}) {
    const cif::Column c = scope.find(tag);
    if (!c || c[0].is_null()) continue;
    g.number_line = c.line;
    g.number_text = trimmed(c[0].text);
    break;
  }
  return g;
}

namespace {

// The centrosymmetric groups that International Tables give in two origin
// choices.
bool has_two_origins(int number) {
  static constexpr int two[] = {48,  50,  59,  68,  70,  85,  86,  88,  125, 126, 129, 130,
                                133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};
  return std::find(std::begin(two), std::end(two), number) != std::end(two);
}

}  // namespace

Group_Built build_cif_group(const CIF_Scope& scope, symmetry::SpaceGroup_Type& group, std::vector<std::string>* notes) {
  const CIF_Group_Names names = read_cif_group_names(scope);
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  if (names.operators_given > Max_CIF_Operators) {
    fail(" => The operator loop of line " + number(names.operators_line) + " holds " + number(names.operators_given) +
         " operators, more than the " + number(Max_CIF_Operators) + " a space group can have");
    return Group_Built::Failed;
  }
  std::string what;
  if (!names.operators.empty()) {
    what = "the operators of line " + number(names.operators_line);
    const std::vector<symmetry::Symmetry_Operator_Type> given = read_operators(names.operators);
    const bool built = group_from_operators(names.operators, given, group);
    // The group as the block's symbol builds it, where that symbol names
    // the very operators listed (a symbol of another setting is not taken:
    // it would move the atoms).
    const symmetry::SpaceGroup_Type* listed = built ? &group : nullptr;
    symmetry::SpaceGroup_Type named;
    if (symbol_group(names, given, listed, named)) {
      group = std::move(named);
      lib::Clear_Error(symmetry::Symmetry_Error_State);
      return Group_Built::Yes;
    }
    if (!built) {
      const std::string why(symmetry::Symmetry_Error_State.message.trimmed());
      fail(" => No space group from " + what + (why.empty() ? std::string() : ":" + why));
      group = symmetry::SpaceGroup_Type{};
      return Group_Built::Failed;
    }
    return Group_Built::Yes;
  }

  // Without operators: the symbol, else the Hall symbol, else the number;
  // one that builds no group gives way to the next given, with a note.
  struct Source {
    bool given;
    std::string what;  // as the messages name it
  };
  const Source sources[] = {
      {!names.hm.empty(), "the symbol '" + names.hm + "' of line " + number(names.hm_line)},
      {!names.hall.empty(), "the Hall symbol '" + names.hall + "' of line " + number(names.hall_line)},
      {!names.number_text.empty(), "the space-group number " + names.number_text + " of line " + number(names.number_line)}};
  if (std::none_of(std::begin(sources), std::end(sources), [](const Source& x) { return x.given; })) {
    fail(" => No Space Group/No Symmetry information in this file ");
    return Group_Built::No_Information;
  }
  std::string first_failure, refused;
  for (int k = 0; k < 3; ++k) {
    if (!sources[k].given) continue;
    lib::Clear_Error(symmetry::Symmetry_Error_State);
    group = symmetry::SpaceGroup_Type{};
    std::string failure;
    if (k == 0) {
      symmetry::Set_SpaceGroup(names.hm, group);
    } else if (k == 1) {
      symmetry::Set_SpaceGroup(names.hall, group, std::nullopt, std::nullopt, "HAL");
    } else {
      int it = 0;
      if (runtime::List_Read_Text(names.number_text, {it}) != runtime::Io_Ok || it < 1 || it > 230)
        failure = " => Line " + number(names.number_line) + ": the space-group number '" + names.number_text +
                  "' is not a number from 1 to 230";
      else
        symmetry::Set_SpaceGroup(number(it), group);
    }
    if (failure.empty() && (symmetry::Symmetry_Error_State.flag || group.Multiplicity < 1)) {
      const std::string why(symmetry::Symmetry_Error_State.message.trimmed());
      failure = " => No space group from " + sources[k].what + (why.empty() ? std::string() : ":" + why);
    }
    if (failure.empty()) {
      if (notes && !refused.empty())
        notes->push_back(refused + " builds no space group: " + sources[k].what + " taken");
      if (notes && k == 0 && names.hm.find(':') == std::string::npos && has_two_origins(group.Number)) {
        // Without operators, a symbol of a group of two origins leaves the
        // origin of the atoms open: say which was taken.
        std::string what = sources[0].what;
        what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
        const bool at_origin = group.Centrosymmetry == 2;
        notes->push_back(what + " names no origin choice: origin choice " + (at_origin ? "2" : "1") + " taken (" +
                         (at_origin ? "the centre of symmetry at the origin" : "the origin off the centre") +
                         "); a file of the other gives its operators or the symbol with \":" + (at_origin ? "1" : "2") +
                         "\"");
      }
      return Group_Built::Yes;
    }
    if (first_failure.empty()) {
      first_failure = failure;
      refused = sources[k].what;
      refused[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(refused[0])));
    }
  }
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  fail(first_failure);
  group = symmetry::SpaceGroup_Type{};
  return Group_Built::Failed;
}

}  // namespace detail

namespace {

// The data block read when none is asked for: the first that holds a cell
// and atom sites (a GSAS-II project puts its publication block first), else
// block 1; `taken` its number.
const cif::Block* default_block(const cif::Document& doc, int& taken) {
  const std::vector<const cif::Block*> blocks = cif::data_blocks(doc);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const detail::CIF_Scope scope{nullptr, blocks[k]};
    if (scope.find("_cell_length_a") && scope.find("_atom_site_fract_x")) {
      taken = static_cast<int>(k) + 1;
      return blocks[k];
    }
  }
  taken = 1;
  return cif::data_block(doc, 1);
}

// Block `block`, else the default block.
const cif::Block* chosen_block(const cif::Document& doc, std::optional<int> block) {
  int taken = 0;
  return block ? cif::data_block(doc, *block) : default_block(doc, taken);
}

}  // namespace

void Read_CIF_Atoms(text::Line_Array lines, int& position, int last, int& n_atoms, atoms::Atom_Site_List_Type& atoms) {
  atoms = atoms::Atom_Site_List_Type{};
  n_atoms = 0;
  std::vector<cif::Problem> problems;
  const cif::Document doc = cif::Parse_CIF(lines, position, last, &problems);
  if (refuse_broken_text(problems)) return;
  const cif::Block* use = &doc.preamble;
  if (!cif::find_column(doc.preamble, "_atom_site_fract_x"))
    for (const cif::Block* b : cif::data_blocks(doc))
      if (cif::find_column(*b, "_atom_site_fract_x")) {
        use = b;
        break;
      }
  std::vector<atoms::Atom_Site_Type> read;
  int end = 0;
  if (!read_block_atoms(*use, read, end)) return;
  store_atoms(read, atoms);
  n_atoms = static_cast<int>(read.size());
  position = end + 1;
}

void Parse_CIF_HM(text::Line_Array lines, int& position, int last, std::string& symbol) {
  const cif::Document doc = cif::Parse_CIF(lines, position, last);
  int line = 0;
  symbol = read_hm({&doc, nullptr}, &line);
  if (line > 0) position = line;
}

void Read_CIF_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame,
                        std::optional<int> block) {
  std::vector<cif::Problem> problems;
  const cif::Document doc = cif::Parse_CIF(lines, 1, std::clamp(n_lines, 0, lines.size()), &problems);
  Read_CIF_Structure(doc, problems, cell, group, atoms, frame, block);
}

void Read_CIF_Structure(const cif::Document& doc, const std::vector<cif::Problem>& problems, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame, std::optional<int> block) {
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  CIF_Structure_Notes.clear();
  const int n = doc.store ? std::max(doc.store->last, 0) : 0;
  if (refuse_broken_text(problems)) return;
  const std::vector<const cif::Block*> blocks = cif::data_blocks(doc);
  Block_Start_Table.fill(n);
  Block_Start_Table[0] = 1;
  if (static_cast<int>(blocks.size()) > Max_CIF_Blocks) {
    fail(" => Too many phases in this file ");
    return;
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) Block_Start_Table[k] = blocks[k]->line;
  int taken = 1;
  const cif::Block* data = block ? cif::data_block(doc, *block) : default_block(doc, taken);
  if (!data) {
    fail(" Error reading atoms");
    return;
  }
  if (taken != 1)
    CIF_Structure_Notes.push_back("Line " + number(data->line) + ": block " + number(taken) + ", data_" +
                                  trimmed(data->name) + ", is read: the first that holds a cell and atom sites");
  const detail::CIF_Scope scope{nullptr, data};
  if (const std::vector<cif::Alias_Clash> clashes = cif::Alias_Clashes(*data); !clashes.empty()) {
    fail(" => " + clashes.front().text());
    return;
  }

  // A cell that is not there, or not read, is refused: the structure is
  // never built on the defaults.
  float c[6] = {1, 1, 1, 90, 90, 90}, s[6] = {};
  std::string why;
  if (!detail::read_cif_cell_checked(scope, c, s, why, &CIF_Structure_Notes)) {
    fail(" => " + why);
    return;
  }
  const cell::Vector3 lengths{c[0], c[1], c[2]}, angles{c[3], c[4], c[5]};
  const cell::Vector3 lstd{s[0], s[1], s[2]}, astd{s[3], s[4], s[5]};
  cell::Set_Cell_Params(lengths, angles, cell, frame.value_or("A"), &lstd, &astd);
  if (cell::Cell_Error_State.flag) {
    // Angles of which one is at least the sum of the other two, or whose
    // sum is 360 or more, span no volume; so do lengths whose product
    // overflows.
    std::string given;
    for (const char* tag : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                            "_cell_angle_beta", "_cell_angle_gamma"}) {
      const cif::Column col = cif::find_column(*data, tag);
      given += (given.empty() ? "" : " ") + (col ? std::string(col[0].text.substr(0, 12)) : std::string("90"));
    }
    fail(" => Line " + number(cif::find_column(*data, "_cell_length_a").line) + ": the cell " + given +
         " (a b c alpha beta gamma) spans no volume");
    return;
  }

  std::vector<atoms::Atom_Site_Type> read;
  int end = 0;
  if (!read_block_atoms(*data, read, end, &CIF_Structure_Notes)) return;

  switch (detail::build_cif_group(scope, group, &CIF_Structure_Notes)) {
    case detail::Group_Built::Yes: break;
    case detail::Group_Built::No_Information: store_atoms(read, atoms); return;
    case detail::Group_Built::Failed: return;
  }
  const float big_m = static_cast<float>(std::max(group.Multiplicity, 1));
  for (atoms::Atom_Site_Type& a : read) {
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, group);
    // The deviations go into the units of their values (the writers take
    // them back with the inverse factors: M/m, Change_Beta_To_U); both
    // conversions are linear with positive factors.
    const float site = static_cast<float>(a.Mult) / big_m;
    a.Occ = a.Occ * site;
    a.Occ_Sigma = a.Occ_Sigma * site;
    if (a.Thermal_Type == "isotr") {
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
    } else if (a.Thermal_Type == "aniso") {
      if (a.U_Type == "u_ij") {
        a.U = cell::Change_U_To_Beta(a.U, cell);
        a.U_Sigma = cell::Change_U_To_Beta(a.U_Sigma, cell);
      } else if (a.U_Type == "b_ij") {
        a.U = cell::Change_B_To_Beta(a.U, cell);
        a.U_Sigma = cell::Change_B_To_Beta(a.U_Sigma, cell);
      }
      a.U_Type = "beta";
    } else {
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
      a.Thermal_Type = "isotr";
    }
  }
  store_atoms(read, atoms);
}

void List_CIF_Blocks(std::string_view file, int& n_blocks, text::Text_Array names, lib::Matrix_View<int> ranges) {
  Reset_Structure_Files_Error();
  n_blocks = 0;
  for (int k = 1; k <= names.size(); ++k) names(k).assign("");
  for (int j = 1; j <= ranges.cols(); ++j)
    for (int i = 1; i <= ranges.rows(); ++i) ranges(i, j) = 0;
  const std::string name(runtime::Trim_Right(file));
  int count = 0;
  text::Count_File_Lines(name, count);
  if (count <= 0) {
    fail("No lines were readen for " + name + " !!");
    return;
  }
  std::vector<std::string> lines;
  text::Read_File_Lines(name, count, lines);
  if (text::Text_Error_State.flag) {
    fail(text::Text_Error_State.message.trimmed());
    return;
  }
  list_cif_blocks(lines, name, n_blocks, text::Text_Array(names.data(), names.size(), names.length()), ranges);
}

namespace {

// The names the structure and radiation readers take, underscore spelling.
bool read_name(const std::string& key) {
  static constexpr std::string_view names[] = {
      "_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta",
      "_cell_angle_gamma", "_symmetry_space_group_name_h-m", "_space_group_name_h-m_alt",
      "_symmetry_space_group_name_hall", "_space_group_name_hall", "_space_group_it_number",
      "_symmetry_int_tables_number", "_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz",
      "_symmetry_equiv_pos_site_id", "_space_group_symop_id", "_atom_site_label", "_atom_site_type_symbol",
      "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_occupancy",
      "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv", "_atom_type_symbol", "_atom_type_oxidation_number",
      "_atom_site_aniso_label", "_atom_site_aniso_u_11", "_atom_site_aniso_u_22", "_atom_site_aniso_u_33",
      "_atom_site_aniso_u_12", "_atom_site_aniso_u_13", "_atom_site_aniso_u_23", "_diffrn_radiation_wavelength",
      "_diffrn_radiation_wavelength_wt", "_diffrn_radiation_wavelength_id", "_diffrn_radiation_type",
      "_diffrn_radiation_probe"};
  return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

// A group a symbol, Hall symbol or number of the block builds.
bool group_of(const std::string& text, std::optional<std::string_view> mode, symmetry::SpaceGroup_Type& g) {
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  symmetry::Set_SpaceGroup(text, g, std::nullopt, std::nullopt, mode);
  const bool ok = !symmetry::Symmetry_Error_State.flag && g.Multiplicity > 0;
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  return ok;
}

}  // namespace

std::vector<std::string> CIF_Group_Symbols(text::Line_Array lines, int n_lines, std::optional<int> block) {
  return CIF_Group_Symbols(cif::Parse_CIF(lines, 1, std::clamp(n_lines, 0, lines.size())), block);
}

std::vector<std::string> CIF_Group_Symbols(const cif::Document& doc, std::optional<int> block) {
  const cif::Block* data = chosen_block(doc, block);
  if (!data) return {};
  const detail::CIF_Group_Names names = detail::read_cif_group_names({nullptr, data});
  std::vector<std::string> out;
  for (const std::string& s : {names.hm, names.hall})
    if (!s.empty()) out.push_back(s);
  return out;
}

std::vector<std::string> CIF_Unused_Items(text::Line_Array lines, int n_lines, std::optional<int> block) {
  return CIF_Unused_Items(cif::Parse_CIF(lines, 1, std::clamp(n_lines, 0, lines.size())), block);
}

std::vector<std::string> CIF_Unused_Items(const cif::Document& doc, std::optional<int> block) {
  std::vector<std::pair<int, std::string>> items;
  const cif::Block* data = chosen_block(doc, block);
  if (!data) return {};
  const auto line_text = [](int line) { return "line " + number(line) + ": "; };
  // The B_ij columns are read only when no complete U_ij set is given.
  const bool b_read = aniso_columns(*data).u_type == "b_ij";
  const auto read_key = [b_read](const std::string& key) {
    return read_name(key) || (b_read && std::any_of(std::begin(Aniso_B_Tags), std::end(Aniso_B_Tags),
                                                    [&](const char* t) { return key == cif::Canonical_Name(t); }));
  };
  for (const cif::Pair& p : data->pairs)
    if (!read_key(p.key)) items.push_back({p.line, line_text(p.line) + p.tag});
  for (const cif::Loop& l : data->loops) {
    const bool any = std::any_of(l.keys.begin(), l.keys.end(), read_key);
    if (!any) {
      std::string t = line_text(l.tag_lines.front()) + "the loop of " + l.tags.front();
      if (l.tags.size() > 1) t += " and " + number(static_cast<int>(l.tags.size()) - 1) + " more names";
      items.push_back({l.tag_lines.front(), t + " (" + number(l.rows()) + " rows)"});
      continue;
    }
    for (std::size_t c = 0; c < l.keys.size(); ++c)
      if (!read_key(l.keys[c]))
        items.push_back({l.tag_lines[c], line_text(l.tag_lines[c]) + l.tags[c] + ", a column of the loop of line " +
                                             number(l.line)});
  }

  // Anisotropic records that name no atom site.
  const cif::Column labels = cif::find_column(*data, "_atom_site_label");
  const cif::Column alabel = cif::find_column(*data, "_atom_site_aniso_label");
  for (int r = 0; alabel && r < alabel.size(); ++r) {
    bool found = false;
    for (int k = 0; labels && k < labels.size() && !found; ++k) found = labels[k].text == alabel[r].text;
    if (!found)
      items.push_back({alabel[r].line, line_text(alabel[r].line) + "the anisotropic record of '" + std::string(alabel[r].text) +
                                           "' names no atom site"});
  }

  // Symbols and numbers that name another group than the one taken.
  const detail::CIF_Scope scope{nullptr, data};
  const detail::CIF_Group_Names names = detail::read_cif_group_names(scope);
  symmetry::SpaceGroup_Type taken;
  const lib::Module_Error_State kept = Structure_Files_Error_State;
  const bool built = detail::build_cif_group(scope, taken) == detail::Group_Built::Yes;
  Structure_Files_Error_State = kept;
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  if (built) {
    const std::string source = !names.operators.empty() ? "the operators of line " + number(names.operators_line)
                               : !names.hm.empty()      ? "the symbol of line " + number(names.hm_line)
                               : !names.hall.empty()    ? "the Hall symbol of line " + number(names.hall_line)
                                                        : std::string();
    const struct {
      const std::string& text;
      int line;
      std::optional<std::string_view> mode;
      const char* what;
    } others[] = {{names.hm, names.hm_line, std::nullopt, "the symbol"},
                  {names.hall, names.hall_line, std::string_view("HAL"), "the Hall symbol"},
                  {names.number_text, names.number_line, std::nullopt, "the space-group number"}};
    for (const auto& o : others) {
      if (o.text.empty() || source.empty() || source.find("line " + number(o.line)) != std::string::npos) continue;
      symmetry::SpaceGroup_Type g;
      // A number names a group type, not a setting: only its number counts.
      bool same = group_of(o.text, o.mode, g);
      if (same) same = o.what == std::string_view("the space-group number") ? g.Number == taken.Number
                                                                            : Same_Operators(g, taken);
      if (!same)
        items.push_back({o.line, line_text(o.line) + o.what + " '" + o.text + "' names another group than " + source +
                                     ", which is taken"});
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(std::move(i.second));
  return out;
}

}  // namespace qv::structure_files
