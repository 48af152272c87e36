// The magnetic CIF reader: a first pass over the lines takes the single
// values and collects the rows of the known loops; the second stage builds
// the cell, the operators and the group, the representations, the
// propagation vectors and the atoms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/magnetic/magnetic_cif_group.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "library/magnetic_structures/magnetic_cif_rows.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic_structures {

namespace {

using magnetic::Magnetic_Error_State;
using detail::Row;
using V3 = math3d::Vector3<float>;
using I3 = math3d::Matrix3<int>;

constexpr std::size_t Line_Width = 132;

bool fail(std::string_view message) {
  lib::Set_Error(Magnetic_Error_State, message);
  return false;
}

bool contains(std::string_view s, std::string_view t) { return s.find(t) != std::string_view::npos; }

// Data names compare by their underscore spelling (the dotted ones of the
// dictionaries are the same names), without case.
std::string canonical(std::string_view name) { return structure_files::cif::Canonical_Name(name); }
bool same_name(const std::string& key, std::string_view name) { return key == canonical(name); }

// A header line of a loop names `name` (or a name that begins with it): its
// first word, in either spelling, holds it.
bool header_has(std::string_view line, std::string_view name) {
  std::size_t b = 0;
  while (b < line.size() && line[b] == ' ') ++b;
  std::size_t e = b;
  while (e < line.size() && line[e] != ' ') ++e;
  const std::string word = text::Lower_Case(line.substr(b, e - b));
  const std::string want = text::Lower_Case(name);
  return contains(word, want) || contains(canonical(word), want) || contains(canonical(word), canonical(want));
}

std::string_view left_view(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return runtime::Trim_Right(s.substr(k));
}

std::string left_adjusted(std::string_view s) { return std::string(left_view(s)); }

std::string_view first_word_of(std::string_view s) {
  const std::string_view l = left_view(s);
  return l.substr(0, std::min(l.find(' '), l.size()));
}

std::vector<std::string> words_of(std::string_view row) {
  std::vector<std::string_view> w;
  detail::split_words(row, w);
  return {w.begin(), w.end()};
}

// What the first pass keeps.
struct Pass {
  std::string buffer;                 // the lines back to back, TABs as blanks
  std::vector<std::string_view> raw;  // each line in the buffer
  float values[6] = {};
  float sigmas[6] = {};
  std::vector<Row> kvectors, irreps, atom_types, constraints, ops_a, ops_b, centrings, moments, sites;
  bool four_columns = false;  // the A rows came from the _magnetic_space_group_symop_id loop
  bool kxkykz = false;
  detail::Moment_Columns moment_cols;
  int irrep_cols[7] = {};      // id, dimension, small dimension, direction, action, modes, presence
  detail::Site_Columns site_cols;
};

// The length without trailing blanks, eight characters at a step (the
// lines are held blank-padded to 256).
std::size_t trimmed_length(std::string_view s) {
  constexpr std::uint64_t blanks = 0x2020202020202020ull;
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w != blanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

bool blank(std::string_view s) { return runtime::Trimmed_Length(s) == 0; }

// A line that cannot be a row of a loop: it opens the next item, loop or
// block (_cell_length_a, loop_, data_x). Loops that no blank line closes,
// as some programs write them, end there.
bool ends_rows(std::string_view line) {
  const std::string_view w = first_word_of(line);
  if (w.starts_with("_")) return true;
  const std::string lw = text::Lower_Case(w);
  return lw == "loop_" || lw.starts_with("data_") || lw.starts_with("save_") || lw == "global_" || lw == "stop_";
}

// A comment line among the rows of a loop.
bool comment_row(std::string_view line) { return left_view(line).starts_with("#"); }

// Rows from line i (0-based) to the first blank line, the next item or
// loop, or the end; comment lines are passed over. Returns the index of the
// last line taken (i - 1 when there is none), so that the pass goes on with
// the line that ended them.
std::size_t collect(const Pass& p, std::size_t i, std::vector<Row>& rows) {
  rows.clear();
  while (i < p.raw.size() && !blank(p.raw[i]) && !ends_rows(p.raw[i])) {
    if (!comment_row(p.raw[i])) {
      std::string_view r = left_view(p.raw[i]);
      if (r.size() > Line_Width) r = r.substr(0, Line_Width);
      rows.push_back({static_cast<int>(i + 1), r});
    }
    ++i;
  }
  return i - 1;
}

// A value as CIF writes it: in quotes when it holds blanks, bare otherwise
// (Pnma). Only real quotes are taken off; a value cut at 40 characters may
// have lost its closing one.
std::string text_value(std::string_view line, std::size_t j) {
  std::string v = left_adjusted(j < line.size() ? line.substr(j) : std::string_view{});
  if (v.size() > 40) v.resize(40);
  v = std::string(runtime::Trim_Right(v));
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
    const char q = v.front();
    v.erase(0, 1);
    if (!v.empty() && v.back() == q) v.pop_back();
  }
  return v;
}

bool read_sigma(std::string_view text, float& value, float& sigma) {
  float v[1] = {}, s[1] = {};
  int n = 0;
  text::Parse_Values_Sigmas(text, lib::Vector_View<float>(v), lib::Vector_View<float>(s), n);
  // A second number is no error: the first one counts.
  const bool ok = n >= 1 && (!text::Text_Error_State.flag ||
                             runtime::Trim_Right(text::Text_Error_State.message.view()).starts_with("Too many"));
  value = v[0];
  sigma = s[0];
  return ok;
}

// Header lines after the loop key at line i (0-based): `needed` lines that
// contain one of `texts`. Returns false when one is missing.
bool need(const Pass& p, std::size_t& i, int needed, std::initializer_list<std::string_view> texts) {
  for (int k = 0; k < needed; ++k) {
    ++i;
    if (i >= p.raw.size()) return false;
    bool ok = false;
    for (std::string_view t : texts) ok = ok || header_has(p.raw[i], t);
    if (!ok) return false;
  }
  return true;
}

// One optional header line: consumed when it holds one of `texts`.
bool optional(const Pass& p, std::size_t& i, std::initializer_list<std::string_view> texts) {
  if (i + 1 >= p.raw.size()) return false;
  for (std::string_view t : texts)
    if (header_has(p.raw[i + 1], t)) {
      ++i;
      return true;
    }
  return false;
}

// A loop opened at line i (the loop key's line). Returns false on an error;
// `i` ends on the last line the loop used.
bool read_loop(Pass& p, magnetic::Magnetic_Space_Group_Type& g, std::size_t& i) {
  const std::string key_line = text::Lower_Case(left_adjusted(p.raw[i]));
  // The loops of the magnetic generations by their own spellings (their
  // headers differ); the core names in either spelling.
  const std::string key = key_line.substr(0, key_line.find(' '));
  const std::string name = canonical(key);
  auto rows_after = [&](std::vector<Row>& rows) { i = collect(p, i + 1, rows); };
  if (key == "_space_group_magn_transforms.id") {
    if (!need(p, i, 2, {"_space_group_magn_transforms"})) return fail(" Error reading _space_group_magn_transforms in loop");
    if (i + 1 < p.raw.size()) {
      ++i;
      const auto w = words_of(left_view(p.raw[i]));
      if (w.size() >= 3 && w[2].starts_with("BNS")) g.Transform_To_Standard = w[1];
      if (i + 1 < p.raw.size()) ++i;  // the second row is passed over
    }
    return true;
  }
  if (key == "_irrep_id") {
    std::fill(std::begin(p.irrep_cols), std::end(p.irrep_cols), 0);
    p.irrep_cols[0] = 1;
    int col = 1;
    for (int k = 0; k < 6 && i + 1 < p.raw.size(); ++k) {
      const std::string_view l = p.raw[i + 1];
      int which = -1;
      if (header_has(l, "_small_irrep_dimension") || header_has(l, "_irrep_small_dimension")) which = 2;
      else if (header_has(l, "_irrep_dimension")) which = 1;
      else if (header_has(l, "_irrep_direction_type")) which = 3;
      else if (header_has(l, "_irrep_action")) which = 4;
      else if (header_has(l, "_irrep_modes_number")) which = 5;
      else if (header_has(l, "_irrep_presence")) which = 6;
      if (which < 0) break;
      p.irrep_cols[which] = ++col;
      ++i;
    }
    rows_after(p.irreps);
    return true;
  }
  if (key == "_magnetic_propagation_vector_seq_id") {
    p.kxkykz = false;
    for (int k = 0; k < 3; ++k) {
      if (i + 1 >= p.raw.size()) return fail(" Error reading the propagation vector loop");
      const std::string_view l = p.raw[i + 1];
      if (header_has(l, "_magnetic_propagation_vector_kxkykz")) {
        p.kxkykz = true;
        ++i;
        break;
      }
      if (!header_has(l, "_magnetic_propagation_vector")) return fail(" Error reading the propagation vector loop");
      ++i;
    }
    rows_after(p.kvectors);
    return true;
  }
  if (same_name(name, "_atom_type_symbol")) {
    // The species loop of the magnetic form factors holds three more
    // "_atom_type_symbol..." lines; an atom-type loop of other columns
    // (oxidation numbers, scattering sources, as CIF files carry them) is
    // passed over as a loop this reader does not take.
    const std::size_t at = i;
    if (!need(p, i, 3, {"_atom_type_symbol"})) {
      i = at;
      return true;
    }
    rows_after(p.atom_types);
    return true;
  }
  if (key == "_magnetic_atom_site_moment_symmetry_constraints_label") {
    if (!need(p, i, 1, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"}))
      return fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
    g.Moment_Constraints = true;
    rows_after(p.constraints);
    return true;
  }
  if (key == "_magnetic_space_group_symop_id") {
    if (!need(p, i, 3, {"_magnetic_space_group_symop_operation"}))
      return fail(" Error reading the _magnetic_space_group_symop_operation loop");
    p.four_columns = true;
    rows_after(p.ops_a);
    return true;
  }
  if (key == "_space_group_symop_magn_operation.id") {
    if (!need(p, i, 1, {"_space_group_symop_magn_operation.xyz"}))
      return fail(" Error reading the _space_group_symop_magn_operation loop");
    optional(p, i, {"_space_group_symop_magn_operation.mxmymz"});
    p.four_columns = false;
    rows_after(p.ops_a);
    return true;
  }
  if (key == "_space_group_symop.magn_id") {
    if (!need(p, i, 2, {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation"}))
      return fail(" Error reading the _space_group_symop.magn_operation loop");
    optional(p, i, {"_space_group_symop.magn_operation_mxmymz", "_space_group_symop_magn_operation_mxmymz"});
    rows_after(p.ops_b);
    return true;
  }
  if (key == "_space_group_symop_magn_id") {
    if (!need(p, i, 1, {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation"}))
      return fail(" Error reading the _space_group_symop.magn_operation loop");
    rows_after(p.ops_b);
    return true;
  }
  if (key == "_space_group_symop.magn_centering_id") {
    if (!need(p, i, 2, {"_space_group_symop.magn_centering", "_space_group_symop_magn_centering"}))
      return fail(" Error reading the _space_group_symop_magn_centering loop");
    optional(p, i, {"_space_group_symop.magn_centering_mxmymz", "_space_group_symop_magn_centering_mxmymz"});
    rows_after(p.centrings);
    return true;
  }
  if (key == "_space_group_symop_magn_centering.id") {
    if (!need(p, i, 1, {"_space_group_symop_magn_centering.xyz"}))
      return fail(" Error reading the _space_group_symop_magn_centering.xyz loop");
    optional(p, i, {"_space_group_symop_magn_centering.mxmymz"});
    rows_after(p.centrings);
    return true;
  }
  // The atom-site and moment loops by any of their header lines: each line
  // is a column, so a column the reader does not know (_atom_site_adp_type,
  // _atom_site_calc_flag) moves none of the others.
  std::vector<std::string_view> header{p.raw[i]};
  for (std::size_t k = i + 1; k < p.raw.size() && left_view(p.raw[k]).starts_with("_"); ++k) header.push_back(p.raw[k]);
  auto column_of = [&](std::initializer_list<std::string_view> names) {
    for (std::size_t h = 0; h < header.size(); ++h) {
      const std::string n = canonical(text::Lower_Case(first_word_of(header[h])));
      for (std::string_view want : names)
        if (n == canonical(want)) return static_cast<int>(h + 1);
    }
    return 0;
  };
  auto rows_after_header = [&](std::vector<Row>& rows) { i = collect(p, i + header.size(), rows); };
  if (const int label = column_of({"_magnetic_atom_site_label", "_atom_site_label"}); label > 0) {
    static constexpr std::string_view texts[] = {
        "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
        "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_B_iso_or_equiv",
        "_atom_site_occupancy", "_atom_site_symmetry_multiplicity", "_atom_site_Wyckoff_label"};
    p.site_cols = {};
    p.site_cols.label = label;
    for (std::size_t h = 0; h < header.size(); ++h) {
      if (static_cast<int>(h + 1) == label) continue;
      for (int t = 0; t < 9; ++t)
        if (header_has(header[h], texts[t])) {
          if (p.site_cols.column[t] == 0) p.site_cols.column[t] = static_cast<int>(h + 1);
          break;
        }
    }
    if (p.site_cols.column[1] == 0 || p.site_cols.column[2] == 0 || p.site_cols.column[3] == 0)
      return fail(" Error reading the asymmetric unit of magnetic atoms");
    rows_after_header(p.sites);
    return true;
  }
  if (const int label = column_of({"_magnetic_atom_site_moment_label", "_atom_site_moment_label",
                                   "_atom_site_moment.label"});
      label > 0) {
    p.moment_cols = {};
    p.moment_cols.label = label;
    p.moment_cols.count = static_cast<int>(header.size());
    // The components by their axis letter (_atom_site_moment.crystalaxis_x,
    // _magnetic_atom_site_moment_crystalaxis_mx); without the letters, the
    // three lines after the label in the order a, b, c.
    static constexpr std::string_view axes[3][2] = {{"crystalaxis_x", "crystalaxis_mx"},
                                                    {"crystalaxis_y", "crystalaxis_my"},
                                                    {"crystalaxis_z", "crystalaxis_mz"}};
    auto moment_line = [&](std::size_t h) {
      return h < header.size() &&
             (header_has(header[h], "_atom_site_moment_crystalaxis") || header_has(header[h], "_atom_site_moment.crystalaxis"));
    };
    bool named = true;
    for (int c = 0; c < 3; ++c) {
      p.moment_cols.axis[c] = 0;
      for (std::size_t h = 0; h < header.size() && p.moment_cols.axis[c] == 0; ++h)
        if (moment_line(h) && (header_has(header[h], axes[c][0]) || header_has(header[h], axes[c][1])))
          p.moment_cols.axis[c] = static_cast<int>(h + 1);
      named = named && p.moment_cols.axis[c] > 0;
    }
    for (int c = 0; c < 3 && !named; ++c) {
      const auto h = static_cast<std::size_t>(label + c);
      if (!moment_line(h)) return fail(" Error reading the magnetic_atom_site_moment loop");
      p.moment_cols.axis[c] = static_cast<int>(h + 1);
    }
    rows_after_header(p.moments);
    return true;
  }
  // A modulated structure (MAGNDATA 1.x, Jana2006): operators in x1..x4
  // and moments as Fourier terms, which this reader does not take.
  if (contains(key, "_space_group_symop_magn_ssg_operation") || contains(key, "_space_group_symop.magn_ssg_operation"))
    return fail(" The file describes a modulated magnetic structure in superspace (" + key + ", line " +
                std::to_string(i + 1) + "): superspace groups are not read");
  return true;  // an unknown loop: its lines are read as ordinary lines
}

// The single-valued keys. Returns false on an error.
bool read_key(Pass& p, magnetic::Magnetic_Space_Group_Type& g, const std::string& line, const std::string& lower,
              const std::string& key, std::size_t j, std::size_t i) {
  auto is = [&](std::initializer_list<std::string_view> spellings) {
    for (std::string_view s : spellings)
      if (same_name(key, s)) return true;
    return false;
  };
  const std::string_view rest = j < lower.size() ? std::string_view(lower).substr(j) : std::string_view{};
  if (is({"_magnetic_space_group_standard_setting", "_magnetic_space_group.standard_setting"})) {
    const std::string v = text_value(line, j);
    if (!v.empty() && (v[0] == 'y' || v[0] == 'Y')) g.Standard_Setting = true;
  } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m", "_parent_space_group.name_h-m_alt"})) {
    g.Parent_Symbol = text_value(line, j);
  } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
    int n = 0;
    if (runtime::List_Read_Text(rest, {n}) != runtime::Io_Ok)
      return fail(" Error reading the number of the parent space group");
    g.Parent_Number = n;
  } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns", "_space_group_magn.number_bns"})) {
    g.BNS_Number = text_value(line, j);
  } else if (is({"_magnetic_space_group_bns_name", "_space_group_magn.name_bns", "_space_group.magn_name_bns"})) {
    g.BNS_Symbol = text_value(line, j);
  } else if (is({"_magnetic_space_group_og_number", "_space_group_magn.number_og", "_space_group.magn_number_og"})) {
    g.OG_Number = text_value(line, j);
  } else if (is({"_magnetic_space_group_point_group", "_space_group_magn.point_group",
                 "_space_group.magn_point_group", "_space_group_magn.point_group_name"})) {
    g.Point_Group = text_value(line, j);
  } else if (is({"_magnetic_space_group_og_name", "_space_group_magn.name_og", "_space_group.magn_name_og"})) {
    g.OG_Symbol = text_value(line, j);
  } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                 "_magnetic_space_group_transform_from_parent_pp_abc", "_parent_space_group.child_transform_pp_abc"})) {
    g.Transform_From_Parent = text_value(line, j);
  } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                 "_magnetic_space_group_transform_to_standard_pp_abc", "_space_group_magn.transform_bns_pp_abc"})) {
    g.Transform_To_Standard = text_value(line, j);
  } else {
    static constexpr std::string_view names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
    static constexpr std::string_view keys[6][2] = {
        {"_magnetic_cell_length_a", "_cell_length_a"},       {"_magnetic_cell_length_b", "_cell_length_b"},
        {"_magnetic_cell_length_c", "_cell_length_c"},       {"_magnetic_cell_angle_alpha", "_cell_angle_alpha"},
        {"_magnetic_cell_angle_beta", "_cell_angle_beta"},   {"_magnetic_cell_angle_gamma", "_cell_angle_gamma"}};
    for (int k = 0; k < 6; ++k) {
      if (!same_name(key, keys[k][0]) && !same_name(key, keys[k][1])) continue;
      if (!read_sigma(rest, p.values[k], p.sigmas[k]))
        return fail(std::string(" Error reading the magnetic unit cell parameter '") + std::string(names[k]) +
                    "' -> " + std::string(text::Text_Error_State.message.trimmed()));
      // The cell takes an angle below 1e-5 degrees for one not given, 90.
      if (k >= 3 && p.values[k] < 1.0e-5f)
        return fail(std::string(" Error reading the magnetic unit cell parameter '") + std::string(names[k]) +
                    "' in line " + std::to_string(i + 1) + " -> '" + left_adjusted(rest) +
                    "' is below 1e-5 degrees, which the cell would take for 90");
      if (k == 0) g.Magnetic_Cell = true;
    }
  }
  return true;
}

// The value of a single item as the file gives it: the rest of its line,
// without quotes; a number with its uncertainty as its value ("5.4309" and
// "5.43090" say the same).
std::string item_value(std::string_view rest) {
  std::string v = left_adjusted(rest);
  if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  float value = 0, sigma = 0;
  if (!v.empty() && detail::read_value_sigma(v, value, sigma))
    return runtime::Format_Text("(es15.8,1x,es15.8)", {value, sigma});
  return v;
}

// The rows of the loop whose key is on line i (0-based): its lines after
// the header, to the first blank line.
std::vector<std::string_view> loop_rows(const Pass& p, std::size_t i) {
  std::size_t k = i + 1;
  while (k < p.raw.size() && left_view(p.raw[k]).starts_with("_")) ++k;
  std::vector<std::string_view> rows;
  for (; k < p.raw.size() && !blank(p.raw[k]) && !ends_rows(p.raw[k]); ++k)
    if (!comment_row(p.raw[k])) rows.push_back(left_view(p.raw[k]));
  return rows;
}

// Two spellings of one name (_cell_length_a and _cell.length_a, two loops
// opened by _atom_site_label and _atom_site.label) must say the same.
struct First_Spelling {
  std::string spelling;
  std::size_t line = 0;  // 0-based
};
bool same_or_fail(std::unordered_map<std::string, First_Spelling>& seen, const std::string& key,
                  const std::string& spelling, std::size_t line, const std::function<bool(std::size_t)>& agrees) {
  const auto [at, fresh] = seen.try_emplace(key, First_Spelling{spelling, line});
  if (fresh || at->second.spelling == spelling || agrees(at->second.line)) return true;
  return fail(" => " + at->second.spelling + " (line " + std::to_string(at->second.line + 1) + ") and " + spelling +
              " (line " + std::to_string(line + 1) + ") give different values");
}

bool first_pass(Pass& p, magnetic::Magnetic_Space_Group_Type& g) {
  std::unordered_map<std::string, First_Spelling> items, loops;
  for (std::size_t i = 0; i < p.raw.size(); ++i) {
    const std::string_view raw = p.raw[i];
    if (raw.empty() || raw[0] == '!' || raw[0] == '#' || blank(raw)) continue;
    std::string line = left_adjusted(raw);
    if (line.size() > Line_Width) line.resize(Line_Width);
    const std::string lower = text::Lower_Case(line);
    const std::size_t j = std::min(lower.find(' '), lower.size());
    const std::string spelling = lower.substr(0, j);
    const std::string key = canonical(spelling);
    if (key == "loop_") {
      if (i + 1 >= p.raw.size()) continue;
      ++i;
      const std::string head = text::Lower_Case(first_word_of(p.raw[i]));
      const auto rows = loop_rows(p, i);
      if (!same_or_fail(loops, canonical(head), head, i, [&](std::size_t first) { return loop_rows(p, first) == rows; }))
        return false;
      if (!read_loop(p, g, i)) return false;
      continue;
    }
    const std::string value = item_value(std::string_view(line).substr(j));
    if (!same_or_fail(items, key, spelling, i, [&](std::size_t first) {
          const std::string other = left_adjusted(p.raw[first]);
          return item_value(std::string_view(other).substr(std::min(other.find(' '), other.size()))) == value;
        }))
      return false;
    if (!read_key(p, g, line, lower, key, j, i)) return false;
  }
  return true;
}

std::string message_row(std::string_view what, const Row& r) {
  return std::string(" Error reading the ") + std::string(what) + " in line " + std::to_string(r.line) + ": " + std::string(r.text);
}

// The rest of a row after its first word, left-adjusted.
std::string after_first_word(std::string_view row) {
  const std::string r = left_adjusted(row);
  const std::size_t b = r.find(' ');
  return b == std::string::npos ? std::string{} : left_adjusted(std::string_view(r).substr(b));
}

std::string first_word(std::string_view s) {
  const std::string r = left_adjusted(s);
  return r.substr(0, r.find(' '));
}

bool read_operator(std::string_view text, I3& rotation, V3* translation) {
  symmetry::Read_SymOp_String(text, 1, rotation, translation, true);
  return !symmetry::Symmetry_Error_State.flag;
}

std::string mx_text(const I3& m) {
  runtime::Fixed_Text<80> t;
  symmetry::Write_SymOp_Triplet(m, V3{}, t);
  std::string s;
  for (char c : t.trimmed()) {
    if (c == 'x' || c == 'y' || c == 'z') s.push_back('m');
    s.push_back(c);
  }
  return s;
}

// Time inversion after the last comma of an operator token.
bool token_phase(const std::string& token, std::string& op_text, int& t) {
  const std::size_t c = token.rfind(',');
  if (c == std::string::npos) return false;
  op_text = token.substr(0, c);
  t = 0;
  return runtime::List_Read_Text(std::string_view(token).substr(c + 1), {t}) == runtime::Io_Ok;
}

// An operator as a key: its rotation, its translation reduced into [0, 1)
// to 1e-4, and its time inversion; equal keys are one operator.
std::string operator_key(const I3& r, const V3& t, int phase) {
  std::string key;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) key += std::to_string(r(a, b)) + ",";
  for (float x : t) {
    const double f = static_cast<double>(x) - std::floor(static_cast<double>(x));
    key += std::to_string(static_cast<long long>(std::llround(f * 1.0e4)) % 10000) + ",";
  }
  return key + std::to_string(phase);
}

// The rows of a loop that repeat an earlier operator: refused with both lines.
bool repeated(std::unordered_map<std::string, int>& seen, const std::string& key, const Row& r, std::string_view what) {
  const auto [at, fresh] = seen.try_emplace(key, r.line);
  if (fresh) return false;
  fail(" Error reading the " + std::string(what) + " in line " + std::to_string(r.line) + ": " + std::string(r.text) +
       ": the same operator as line " + std::to_string(at->second));
  return true;
}

bool build_operators(const Pass& p, magnetic::Magnetic_Space_Group_Type& g) {
  std::unordered_map<std::string, int> seen_ops, seen_centrings;
  const bool use_b = !p.ops_b.empty();
  const std::vector<Row>& rows = use_b ? p.ops_b : p.ops_a;
  const bool four = !use_b && p.four_columns;
  const std::size_t m = rows.size();
  const std::size_t c = p.centrings.size();
  const std::size_t total = c > 0 ? m * c : m;
  detail::allocate(g, total);
  for (std::size_t k = 0; k < m; ++k) {
    const Row& r = rows[k];
    auto& op = g.Operators[k];
    auto& mag = g.Magnetic_Operators[k];
    std::string op_text;
    int t = 0;
    std::string moment;
    if (four) {
      const auto w = words_of(after_first_word(r.text));
      if (w.size() < 3 || runtime::List_Read_Text(w[2], {t}) != runtime::Io_Ok)
        return fail(" Error reading the time inversion in line: " + std::string(r.text));
      op_text = w[0];
      moment = w[1];
    } else {
      // id, operator, moment part; either may be quoted ('x, y, z, +1').
      const auto w = words_of(r.text);
      const std::string token = w.size() >= 2 ? text::without_blanks(w[1]) : std::string{};
      if (!token_phase(token, op_text, t)) return fail(" Error reading the time inversion in line: " + std::string(r.text));
      if (w.size() >= 3) moment = text::without_blanks(w[2]);
    }
    if (t != 1 && t != -1) return fail(" Error reading the time inversion in line: " + std::string(r.text));
    mag.Phase = static_cast<float>(t);
    g.Operator_Text[k] = op_text;
    if (op_text.size() > 40 || !read_operator(op_text, op.Rotation, &op.Translation))
      return fail(message_row("symmetry operator", r));
    if (repeated(seen_ops, operator_key(op.Rotation, op.Translation, t), r, "symmetry operator")) return false;
    if (!moment.empty()) {
      g.Moment_Operator_Text[k] = moment;
      std::string s = moment;
      std::replace(s.begin(), s.end(), 'm', ' ');
      V3 ignored{};
      if (!read_operator(text::without_blanks(s), mag.Rotation, &ignored))
        return fail(message_row("moment part of the symmetry operator", r));
    } else {
      const int d = math3d::Determinant_3x3_Int(op.Rotation);
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) mag.Rotation(a, b) = t * d * op.Rotation(a, b);
      g.Moment_Operator_Text[k] = mx_text(mag.Rotation);
    }
  }
  // Centring rows: row 1 is the identity.
  for (std::size_t l = 1; l < c; ++l) {
    const Row& r = p.centrings[l];
    std::string op_text;
    int s = 0;
    if (four) {
      const auto w = words_of(after_first_word(r.text));
      if (w.size() < 3 || runtime::List_Read_Text(w[2], {s}) != runtime::Io_Ok)
        return fail(" Error reading the time inversion in line: " + std::string(r.text));
      op_text = w[0];
    } else {
      // id, then the operator, which may be quoted ('x+1/2, y+1/2, z, -1').
      const auto w = words_of(r.text);
      const std::string token = w.size() >= 2 ? text::without_blanks(w[1]) : std::string{};
      if (!token_phase(token, op_text, s))
        return fail(" Error reading the time inversion in line: " + std::string(r.text));
    }
    if (s != 1 && s != -1) return fail(" Error reading the time inversion in line: " + std::string(r.text));
    I3 rc;
    V3 tc{};
    if (!read_operator(op_text, rc, &tc)) return fail(message_row("symmetry operator", r));
    if (l == 1) {
      const I3 one = I3::identity();
      seen_centrings.emplace(operator_key(one, V3{}, 1), p.centrings[0].line);
    }
    if (repeated(seen_centrings, operator_key(rc, tc, s), r, "centring operator")) return false;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t n = l * m + k;
      auto& op = g.Operators[n];
      op.Rotation = g.Operators[k].Rotation;
      const V3& t = g.Operators[k].Translation;
      const V3 sum{t[0] + tc[0], t[1] + tc[1], t[2] + tc[2]};
      math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(sum.data(), 3),
                                  lib::Vector_View<float>(op.Translation.data(), 3));
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) g.Magnetic_Operators[n].Rotation(a, b) = s * g.Magnetic_Operators[k].Rotation(a, b);
      g.Magnetic_Operators[n].Phase = static_cast<float>(s) * g.Magnetic_Operators[k].Phase;
      runtime::Fixed_Text<80> tt;
      symmetry::Write_SymOp_Triplet(op.Rotation, op.Translation, tt);
      g.Operator_Text[n] = tt.trimmed();
      g.Moment_Operator_Text[n] = mx_text(g.Magnetic_Operators[n].Rotation);
    }
  }
  return true;
}

void read_irreps(const Pass& p, magnetic::Magnetic_Space_Group_Type& g) {
  const int n = static_cast<int>(p.irreps.size());
  g.Irrep_Count = n;
  if (n == 0) return;
  const auto un = static_cast<std::size_t>(n);
  g.Irrep_Id.assign(un, {});
  g.Irrep_Dimension.assign(un, 0);
  g.Small_Irrep_Dimension.assign(un, 0);
  g.Irrep_Modes_Number.assign(un, 0);
  g.Irrep_Direction.assign(un, {});
  g.Irrep_Action.assign(un, {});
  auto integer = [](const std::vector<std::string>& w, int col) {
    int v = 0;
    if (col < 1 || static_cast<std::size_t>(col) > w.size()) return 0;
    return runtime::List_Read_Text(w[static_cast<std::size_t>(col - 1)], {v}) == runtime::Io_Ok ? v : 0;
  };
  auto word = [](const std::vector<std::string>& w, int col) {
    return col >= 1 && static_cast<std::size_t>(col) <= w.size() ? w[static_cast<std::size_t>(col - 1)] : std::string{};
  };
  for (std::size_t k = 0; k < un; ++k) {
    const auto w = words_of(p.irreps[k].text);
    const std::string id = word(w, 1);
    g.Irrep_Id[k] = id;
    if (id == "?") {
      g.Irrep_Count = 0;
      return;
    }
    g.Irrep_Dimension[k] = integer(w, p.irrep_cols[1]);
    g.Small_Irrep_Dimension[k] = integer(w, p.irrep_cols[2]);
    g.Irrep_Modes_Number[k] = integer(w, p.irrep_cols[5]);
    if (p.irrep_cols[3] > 0) g.Irrep_Direction[k] = word(w, p.irrep_cols[3]);
    if (p.irrep_cols[4] > 0) g.Irrep_Action[k] = word(w, p.irrep_cols[4]);
  }
}

bool read_kvectors(const Pass& p, magnetic::Magnetic_Space_Group_Type& g) {
  const auto n = p.kvectors.size();
  g.Propagation_Vector_Count = static_cast<int>(n);
  g.Propagation_Vector_Label.assign(n, {});
  g.Propagation_Vectors.assign(n, V3{});
  for (std::size_t k = 0; k < n; ++k) {
    const Row& r = p.kvectors[k];
    g.Propagation_Vector_Label[k] = first_word(r.text);
    std::string rest = after_first_word(r.text);
    std::vector<std::string> parts;
    if (p.kxkykz) {
      // '[1/2,0,1/2]', [1/2,0,1/2] and '1/2,0,1/2' alike.
      if (rest.size() >= 2 && (rest.front() == '\'' || rest.front() == '"')) rest = rest.substr(1, rest.size() - 2);
      if (rest.size() >= 2 && (rest.front() == '[' || rest.front() == '(')) rest = rest.substr(1, rest.size() - 2);
      std::size_t a = 0;
      for (std::size_t b; (b = rest.find(',', a)) != std::string::npos; a = b + 1) parts.push_back(rest.substr(a, b - a));
      parts.push_back(rest.substr(a));
    } else {
      parts = words_of(rest);
    }
    if (parts.size() < 3) return fail(message_row("propagation vector", r));
    const std::string m = text::without_blanks(parts[0] + "a," + parts[1] + "b," + parts[2] + "c");
    math3d::Matrix3<float> mat;
    text::Get_Matrix_From_Text(m, mat, "abc");
    if (text::Text_Error_State.flag) return fail(message_row("propagation vector", r));
    g.Propagation_Vectors[k] = {mat(1, 1), mat(2, 2), mat(3, 3)};
  }
  return true;
}

// One copy of the file: the trimmed lines back to back, then a view of
// each (the buffer no longer grows).
void copy_lines(const structure_files::File_Lines_Type& lines, Pass& p) {
  const int n = structure_files::usable_lines(lines);
  std::vector<std::size_t> ends(static_cast<std::size_t>(n));
  std::size_t total = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) ends[i] = total += trimmed_length(lines.Lines[i].view());
  p.buffer.reserve(total);
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
    p.buffer.append(lines.Lines[i].view().substr(0, ends[i] - start));
  std::replace(p.buffer.begin(), p.buffer.end(), '\t', ' ');
  p.raw.resize(static_cast<std::size_t>(n));
  for (std::size_t i = 0, start = 0; i < ends.size(); start = ends[i++])
    p.raw[i] = std::string_view(p.buffer).substr(start, ends[i] - start);
}

// Both passes over the copied file.
void read_copied_lines(Pass& p, std::string_view file, cell::Cell_Type& cell, magnetic::Magnetic_Space_Group_Type& g,
                       atoms::Magnetic_Atom_List_Type& atoms) {
  atoms = atoms::Magnetic_Atom_List_Type{};
  g = magnetic::Magnetic_Space_Group_Type{};
  magnetic::Reset_Magnetic_Error();
  magnetic::Reset_Magnetic_Space_Group(g);
  Magnetic_CIF_Moment_Notes.clear();

  if (!first_pass(p, g)) return;

  if (g.Magnetic_Cell) {
    cell::Set_Cell_Params({p.values[0], p.values[1], p.values[2]}, {p.values[3], p.values[4], p.values[5]}, cell);
    if (cell::Cell_Error_State.flag) {
      fail(" Error in the magnetic unit cell: " + std::string(cell::Cell_Error_State.message.trimmed()));
      return;
    }
    cell.Length_Std = {p.sigmas[0], p.sigmas[1], p.sigmas[2]};
    cell.Angle_Std = {p.sigmas[3], p.sigmas[4], p.sigmas[5]};
  }
  if (p.ops_a.empty() && p.ops_b.empty()) {
    fail(" No symmetry operators have been provided in the MCIF file " + std::string(runtime::Trim_Right(file)));
    return;
  }
  if (!build_operators(p, g)) return;
  magnetic::Complete_Magnetic_CIF_Group(g);
  if (Magnetic_Error_State.flag) return;
  read_irreps(p, g);
  if (!read_kvectors(p, g)) return;
  if (p.sites.empty()) {
    atoms.N_Atoms = 0;
    return;
  }
  detail::Atom_Rows rows{p.sites, p.site_cols, p.moments, p.moment_cols, p.constraints, p.atom_types};
  detail::Read_Magnetic_CIF_Atoms(rows, g, atoms);
}

}  // namespace

void Load_Magnetic_CIF_Lines(const structure_files::File_Lines_Type& lines, std::string_view file,
                             cell::Cell_Type& cell, magnetic::Magnetic_Space_Group_Type& g,
                             atoms::Magnetic_Atom_List_Type& atoms) {
  Pass p;
  copy_lines(lines, p);
  read_copied_lines(p, file, cell, g, atoms);
}

void Load_Magnetic_CIF(std::string_view file, cell::Cell_Type& cell, magnetic::Magnetic_Space_Group_Type& group,
                       atoms::Magnetic_Atom_List_Type& atoms) {
  Pass p;
  Magnetic_CIF_Moment_Notes.clear();
  {
    structure_files::File_Lines_Type lines;
    structure_files::Load_File_Lines(file, lines);
    if (structure_files::Structure_Files_Error_State.flag) {
      atoms = atoms::Magnetic_Atom_List_Type{};
      group = magnetic::Magnetic_Space_Group_Type{};
      magnetic::Reset_Magnetic_Space_Group(group);
      lib::Set_Error(Magnetic_Error_State, structure_files::Structure_Files_Error_State.message.trimmed());
      return;
    }
    copy_lines(lines, p);
  }  // the padded lines are released before the atoms are made
  read_copied_lines(p, file, cell, group, atoms);
}

}  // namespace qv::magnetic_structures
