#include "library/structure_files/cif_structure.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cfl_items.h"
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
  fail(" Error reading atoms: line " + number(v.line) + ": " + std::string(c.tag()) + ": '" + v.text +
       "' is not a number");
}

// Chemical symbol from a type symbol or label: "FE3+" -> "Fe", "O1" -> "O ".
runtime::Fixed_Text<2> chemical_symbol(std::string_view word) {
  std::string s(2, ' ');
  if (!word.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return runtime::Fixed_Text<2>(s);
}

// The atoms of one block into `out`; false with the state set on failure.
// `end_line` receives the last line of the atom-site values.
bool read_block_atoms(const cif::Block& block, std::vector<atoms::Atom_Site_Type>& out, int& end_line) {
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
    labels.push_back(label ? label[r].text : std::string());
    a.Label = labels.back();
    if (type) {
      a.Species = type[r].text;
      a.Chem_Symbol = chemical_symbol(type[r].text);
      a.Charge = charge_of(type[r].text);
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
  static constexpr const char* u_tags[6] = {"_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                                            "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
                                            "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"};
  const cif::Column alabel = cif::find_column(block, "_atom_site_aniso_label");
  if (!alabel || out.empty()) return true;
  cif::Column uc[6];
  for (int k = 0; k < 6; ++k) {
    uc[k] = beside(block, u_tags[k], alabel);
    if (!uc[k]) return true;
  }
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

std::string read_hm(const detail::CIF_Scope& scope, int* line) {
  cif::Column c = scope.find("_symmetry_space_group_name_H-M");
  if (!c || c[0].missing || trimmed(c[0].text).empty()) {
    const cif::Column alt = scope.find("_space_group_name_H-M_alt");
    if (alt) c = alt;
  }
  if (!c) return {};
  if (line) *line = c.line;
  const cif::Value& v = c[0];
  const std::string s = trimmed(v.text);
  if (v.is_null() || v.quote == ';' || s == "#" || s == "?") return {};
  return detail::hm_suffix(s);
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
  //   S, Z   other      first n-1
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
      out = s.substr(0, n - 1);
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

}  // namespace detail

void Read_CIF_Atoms(text::Line_Array lines, int& position, int last, int& n_atoms, atoms::Atom_Site_List_Type& atoms) {
  atoms = atoms::Atom_Site_List_Type{};
  n_atoms = 0;
  const cif::Document doc = cif::Parse_CIF(lines, position, last);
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
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  const int n = std::clamp(n_lines, 0, lines.size());
  const cif::Document doc = cif::Parse_CIF(lines, 1, n);
  const std::vector<const cif::Block*> blocks = cif::data_blocks(doc);
  Block_Start_Table.fill(n);
  Block_Start_Table[0] = 1;
  if (static_cast<int>(blocks.size()) > Max_CIF_Blocks) {
    fail(" => Too many phases in this file ");
    return;
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) Block_Start_Table[k] = blocks[k]->line;
  const int b = block.value_or(1);
  const cif::Block* data = nullptr;
  if (blocks.empty() && b == 1)
    data = &doc.preamble;
  else if (b >= 1 && b <= static_cast<int>(blocks.size()))
    data = blocks[static_cast<std::size_t>(b - 1)];
  if (!data) {
    fail(" Error reading atoms");
    return;
  }
  const detail::CIF_Scope scope{nullptr, data};

  float c[6] = {1, 1, 1, 90, 90, 90}, s[6] = {};
  detail::read_cif_cell(scope, c, s);
  const cell::Vector3 lengths{c[0], c[1], c[2]}, angles{c[3], c[4], c[5]};
  const cell::Vector3 lstd{s[0], s[1], s[2]}, astd{s[3], s[4], s[5]};
  cell::Set_Cell_Params(lengths, angles, cell, frame.value_or("A"), &lstd, &astd);

  std::vector<atoms::Atom_Site_Type> read;
  int end = 0;
  if (!read_block_atoms(*data, read, end)) return;

  std::string symbol = read_hm(scope, nullptr);
  if (symbol.empty()) symbol = detail::read_cif_hall(scope);
  if (!symbol.empty()) {
    symmetry::Set_SpaceGroup(symbol, group);
  } else {
    std::vector<std::string> ops;
    detail::read_cif_symops(scope, ops, Max_CIF_Operators);
    if (ops.empty()) {
      store_atoms(read, atoms);
      fail(" => No Space Group/No Symmetry information in this file ");
      return;
    }
    std::size_t width = 1;
    for (const std::string& op : ops) width = std::max(width, op.size());
    std::vector<char> buffer(width * ops.size(), ' ');
    for (std::size_t k = 0; k < ops.size(); ++k) std::copy(ops[k].begin(), ops[k].end(), buffer.begin() + static_cast<std::ptrdiff_t>(k * width));
    symmetry::Set_SpaceGroup("  ", group,
                             text::Const_Text_Array(buffer.data(), static_cast<int>(ops.size()), static_cast<int>(width)),
                             static_cast<int>(ops.size()), "GEN");
  }
  if (symmetry::Symmetry_Error_State.flag) {
    fail(symmetry::Symmetry_Error_State.message.trimmed());
    group = symmetry::SpaceGroup_Type{};
    return;
  }

  const float big_m = static_cast<float>(std::max(group.Multiplicity, 1));
  for (atoms::Atom_Site_Type& a : read) {
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, group);
    a.Occ = a.Occ * static_cast<float>(a.Mult) / big_m;
    if (a.Thermal_Type == "isotr") {
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
    } else if (a.Thermal_Type == "aniso") {
      if (a.U_Type == "u_ij")
        a.U = cell::Change_U_To_Beta(a.U, cell);
      else if (a.U_Type == "b_ij")
        a.U = cell::Change_B_To_Beta(a.U, cell);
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

}  // namespace qv::structure_files
