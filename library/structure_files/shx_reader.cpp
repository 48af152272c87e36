#include "library/structure_files/shx_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/shx_instructions.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

void fail(const std::string& message) { lib::Set_Error(Structure_Files_Error_State, message); }

// Line i as read: its first 80 characters, a tab as a blank (files edited
// by hand separate fields with tabs), and so the CR of a CR LF line end
// when the caller kept it, without trailing blanks.
std::string shx_line(text::Line_Array lines, int i) {
  const std::string_view s = lines(i);
  std::string l(s.substr(0, std::min<std::size_t>(s.size(), SHX_Line_Length)));
  std::replace_if(l.begin(), l.end(), [](char c) { return c == '\t' || c == '\r'; }, ' ');
  return std::string(runtime::Trim_Right(l));
}

// The instructions whose text is free: never continued, nor cut at "!".
bool free_text_card(std::string_view card) { return card == "TITL" || card == "REM"; }

// The text of a line up to a "!" comment, without trailing blanks.
std::string without_comment(std::string s) {
  const std::size_t bang = s.find('!');
  if (bang != std::string::npos) s.resize(bang);
  s.resize(static_cast<std::size_t>(runtime::Trimmed_Length(s)));
  return s;
}

// True, with the "=" taken off, when an instruction text ends in the
// continuation mark ("SFAC C H N O =", "FVAR 0.5 0.6=").
bool continued_text(std::string& s) {
  if (s.empty() || s.back() != '=') return false;
  s.pop_back();
  s.resize(static_cast<std::size_t>(runtime::Trimmed_Length(s)));
  return true;
}

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t j = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > j) w.emplace_back(s.substr(j, i - j));
  }
  return w;
}

bool skipped(std::string_view line) {
  const std::string s = runtime::Adjust_Left(line);
  return runtime::Trimmed_Length(s) == 0 || s[0] == '!';
}

// The card of line i, when it is `card`: the rest of the line after the
// card word, left-adjusted, without a "!" comment, and joined with the
// lines that continue it (a line ending in "=", up to line `last`):
//   SFAC C H N O =
//        FE CL                  -> "C H N O FE CL"
// TITL and REM keep their whole line and are never continued.
bool card_of(text::Line_Array lines, int i, int last, std::string_view card, std::string& rest) {
  const std::string line = shx_line(lines, i);
  if (skipped(line)) return false;
  std::string s = runtime::Adjust_Left(line);
  const std::size_t k = s.find(' ');
  const std::string word = s.substr(0, k);
  if (word.size() < card.size() || text::Upper_Case(word.substr(0, 4)) != card) return false;
  rest = k == std::string::npos ? std::string() : runtime::Adjust_Left(s.substr(k));
  rest.resize(static_cast<std::size_t>(runtime::Trimmed_Length(rest)));
  if (free_text_card(card)) return true;
  rest = without_comment(rest);
  const int end = std::min(last, lines.size());
  for (int j = i + 1; continued_text(rest) && j <= end; ++j) {
    const std::string more = runtime::Adjust_Left(without_comment(shx_line(lines, j)));
    if (!more.empty()) rest += (rest.empty() ? "" : " ") + more;
  }
  return true;
}

// First line in first..last holding `card`; 0 when none.
int find_card(text::Line_Array lines, int first, int last, std::string_view card, std::string& rest) {
  const int end = std::min(last, lines.size());
  for (int i = std::max(first, 1); i <= end; ++i)
    if (card_of(lines, i, last, card, rest)) return i;
  rest.clear();
  return 0;
}

// The numbers of a text; false when a word is not one (those before it are kept).
bool numbers_of(std::string_view s, std::vector<float>& v) {
  v.clear();
  for (const std::string& w : words_of(s)) {
    float x[2];
    int ix[2], n = 0;
    text::GETNUM(w, lib::Vector_View<float>(x, 1), lib::Vector_View<int>(ix, 1), n);
    if (text::Text_Error_State.flag || n != 1 || !std::isfinite(x[0])) {
      text::Reset_Text_Error();
      return false;
    }
    v.push_back(x[0]);
  }
  return true;
}

bool is_number(std::string_view w) {
  std::vector<float> v;
  return numbers_of(w, v) && v.size() == 1;
}

// Cards of the numeric kind: the numbers after `card` on the first line
// holding it; `first` moves there when they read as numbers.
bool card_numbers(text::Line_Array lines, int& first, int last, std::string_view card, std::vector<float>& v) {
  std::string rest;
  const int at = find_card(lines, first, last, card, rest);
  v.clear();
  if (at == 0) return false;
  if (!numbers_of(rest, v)) return false;
  first = at;
  return true;
}

bool is_q_peak(std::string_view label) {
  return label.size() >= 2 && (label[0] == 'Q' || label[0] == 'q') &&
         std::all_of(label.begin() + 1, label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string chemical_of(std::string_view symbol) {
  std::string c(symbol.substr(0, 2));
  if (!c.empty()) c[0] = text::Upper_Case(c.substr(0, 1))[0];
  if (c.size() > 1) c[1] = text::Lower_Case(c.substr(1, 1))[0];
  return c;
}

// A parameter of an atom line as SHELX codes it, 10 m + p: m = 0 is p;
// m = 1 fixes p when positive (10.25 is 0.25, 11.0 is 1.0; a negative one is
// left as it is); m >= 2 is p times free variable m, or p times one minus it
// when negative (21.0 is fv(2), -21.0 is 1 - fv(2), 20.5 is fv(2) / 2).
// Coordinates and displacements take 10 itself as a fixed 0 (`ten_fixed`);
// an occupancy of 10 is left as it is. False, with the state set, when
// free variable m is not defined:
//   "Read_SHX_Atoms: line 4: atom C1: occupancy 31 names free variable 3, FVAR defines 2"
bool decode_parameter(float& v, std::string_view name, const std::string& word, bool ten_fixed, int line,
                      const std::string& label, int nfv, const std::vector<float>& fvar) {
  const auto refuse = [&](const std::string& why) {
    fail("Read_SHX_Atoms: line " + number(line) + ": atom " + label + ": " + std::string(name) + " " + word + why);
    return false;
  };
  // 10 m + p is taken apart in double precision from the word as written,
  // so that a fixed 10.018 gives the 0.018 it names (single precision would
  // give 0.01799965).
  double d = v;
  char* end = nullptr;
  const double written = std::strtod(word.c_str(), &end);
  if (end != word.c_str() && *end == '\0' && std::isfinite(written) && static_cast<float>(written) == v) d = written;
  const double q = std::fabs(d);
  if (q < 10.0 || (q == 10.0 && !ten_fixed)) return true;
  if (!(q / 10.0 < 2.0e9)) return refuse(" names a free variable beyond the " + number(nfv) + " FVAR defines");
  const int m = static_cast<int>(std::floor(q / 10.0));
  const double p = q - 10.0 * m;
  if (m == 1) {
    if (d > 0.0) v = static_cast<float>(p);
    return true;
  }
  if (m > nfv) return refuse(" names free variable " + number(m) + ", FVAR defines " + number(nfv));
  const double fv = fvar[static_cast<std::size_t>(m) - 1];
  v = static_cast<float>(d > 0.0 ? p * fv : p * (1.0 - fv));
  return true;
}

}  // namespace

void Parse_SHX_Cell(text::Line_Array lines, int& first, int last, std::array<float, 6>& cell,
                    std::array<float, 6>* sigmas, float* wavelength, int* z) {
  cell.fill(0.0f);
  if (sigmas) sigmas->fill(0.0f);
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  std::vector<float> v;
  if (card_numbers(lines, first, last, "CELL", v) && v.size() == 7) {
    if (wavelength) *wavelength = v[0];
    std::copy(v.begin() + 1, v.end(), cell.begin());
  }
  int at = first;
  const bool read = card_numbers(lines, at, last, "ZERR", v);
  if (read) first = at;
  if (read && v.size() == 7) {
    // Z, a count of formula units, is a whole number of an int's range
    // before it is one.
    if (!(v[0] >= 0.0f && v[0] <= 1.0e6f && v[0] == std::floor(v[0]))) {
      std::string rest;
      find_card(lines, at, at, "ZERR", rest);
      fail("Parse_SHX_Cell: line " + number(at) + ": ZERR field 1 (Z): '" + words_of(rest).front() +
           "' is not a whole number of formula units");
      return;
    }
    if (z) *z = static_cast<int>(v[0]);
    if (sigmas) std::copy(v.begin() + 1, v.end(), sigmas->begin());
  }
}

void Parse_SHX_Sfac(text::Line_Array lines, int& first, int last, int& n_symbols, std::vector<std::string>& symbols,
                    std::vector<float>* contents) {
  symbols.clear();
  if (contents) contents->clear();
  const int end = std::min(last, lines.size());
  int found = 0;
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::string rest;
    if (!card_of(lines, i, last, "SFAC", rest)) continue;
    if (found == 0) found = i;
    const std::vector<std::string> w = words_of(rest);
    if (w.size() >= 2 && !is_number(w[0]) && is_number(w[1]))
      symbols.push_back(w[0]);  // long form: one symbol and its coefficients
    else
      for (const std::string& s : w) symbols.push_back(s);
  }
  if (found) first = found;
  n_symbols = static_cast<int>(symbols.size());
  if (contents) {
    std::vector<float> v;
    int at = first;
    if (card_numbers(lines, at, last, "UNIT", v) && !v.empty()) *contents = v;
  }
}

void Parse_SHX_Fvar(text::Line_Array lines, int& first, int last, int& n_fvar, std::vector<float>& fvar) {
  fvar.clear();
  const int end = std::min(last, lines.size());
  int found = 0;
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::string rest;
    std::vector<float> v;
    if (!card_of(lines, i, last, "FVAR", rest) || !numbers_of(rest, v)) continue;
    if (found == 0) found = i;
    fvar.insert(fvar.end(), v.begin(), v.end());
  }
  if (found) first = found;
  if (fvar.empty()) fvar.push_back(1.0f);
  n_fvar = static_cast<int>(fvar.size());
}

void Parse_SHX_Latt(text::Line_Array lines, int& first, int last, int& latt) {
  std::vector<float> v;
  latt = 1;
  int at = first;
  const bool read = card_numbers(lines, at, last, "LATT", v);
  if (read) first = at;
  if (!read || v.size() != 1) return;
  // The lattice types of SHELX: 1 P, 2 I, 3 R (obverse), 4 F, 5 A, 6 B,
  // 7 C, negative for a group without a centre of symmetry.
  const float t = v[0];
  if (!(t == std::floor(t) && std::fabs(t) >= 1.0f && std::fabs(t) <= 7.0f)) {
    std::string rest;
    find_card(lines, at, at, "LATT", rest);
    fail("Parse_SHX_Latt: line " + number(at) + ": LATT field 1: '" + words_of(rest).front() +
         "' is no lattice type (1 to 7, negative without a centre of symmetry)");
    return;
  }
  latt = static_cast<int>(t);
}

void Parse_SHX_Symm(text::Line_Array lines, int& first, int last, int& n_ops, std::vector<std::string>& ops) {
  ops.clear();
  const int end = std::min(last, lines.size());
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::string rest;
    if (!card_of(lines, i, last, "SYMM", rest) || rest.empty()) continue;
    ops.push_back(rest);
    first = i + 1;
  }
  n_ops = static_cast<int>(ops.size());
}

void Parse_SHX_Title(text::Line_Array lines, int& first, int last, std::string& title) {
  const int at = find_card(lines, first, last, "TITL", title);
  if (at) first = at;
}

void Read_SHX_Atoms(text::Line_Array lines, int first, int last, int n_fvar, const std::vector<float>& fvar,
                    const std::vector<std::string>& symbols, const cell::Cell_Type& cell,
                    atoms::Atom_Site_List_Type& atoms, bool q_peaks) {
  Reset_Structure_Files_Error();
  atoms = atoms::Atom_Site_List_Type{};
  std::vector<atoms::Atom_Site_Type> found;
  const int end = std::min(last, lines.size());
  const int nfv = std::min<int>(n_fvar, static_cast<int>(fvar.size()));
  bool continued = false, past_end = false, in_fragment = false;
  for (int i = std::max(first, 1); i <= end; ++i) {
    std::vector<std::string> w = words_of(without_comment(shx_line(lines, i)));
    if (w.empty()) continue;
    const bool was_continued = continued;
    continued = w.back() == "=" || (w.back().size() > 1 && w.back().back() == '=');
    if (was_continued) continue;  // the continuation of an instruction
    if (detail::is_shx_instruction(w[0])) {
      const std::string card = text::Upper_Case(w[0].substr(0, 4));
      // The text of a REM or TITL line is free: a last "=" (base64 padding
      // in Olex2's blocks, "REM R1 =") continues nothing.
      if (free_text_card(card)) continued = false;
      if (card == "HKLF" || card == "END") {
        if (!q_peaks) break;
        past_end = true;
      }
      // FRAG .. FEND: the coordinates of a fragment in its own cell, for
      // AFIX m6/m9 groups, and no atoms of the structure.
      if (card == "FRAG") in_fragment = true;
      if (card == "FEND") in_fragment = false;
      continue;
    }
    continued = false;
    if (in_fragment) continue;
    if (!is_letter(w[0][0])) continue;
    if (is_q_peak(w[0]) && !q_peaks) continue;
    if (past_end && !is_q_peak(w[0])) continue;
    const std::size_t nw = w.size();
    if (nw < 5 || nw > 9) continue;
    std::vector<float> v;
    // Words 2..n must be numbers: 2..8 for the anisotropic shape, 2..7 when an
    // eighth word (the peak height of a .res line) follows an isotropic U.
    const std::size_t n_numeric = nw == 9 ? 8 : std::min<std::size_t>(nw, 7);
    std::vector<std::string> tail(w.begin() + 1, w.begin() + static_cast<std::ptrdiff_t>(n_numeric));
    std::string joined;
    for (const std::string& s : tail) joined += s + " ";
    if (!numbers_of(joined, v) || v.size() != tail.size()) continue;
    std::vector<float> more;
    std::string next_line;  // U33 U23 U13 U12 of an anisotropic atom
    if (nw == 9) {
      if (i + 1 > std::min(last, lines.size())) continue;
      next_line = shx_line(lines, i + 1);
      if (!numbers_of(next_line, more) || more.size() != 4) continue;
    }

    const int at = i;
    const std::string label = w[0].substr(0, 4);
    atoms::Atom_Site_Type a;
    atoms::Init_Atom_Record(a);
    a.Label = label;
    const float k = v[0];
    if (k != std::floor(k) || k < 1.0f || k > static_cast<float>(symbols.size())) {
      fail("Read_SHX_Atoms: line " + number(at) + ": atom " + label + ": SFAC number " + w[1] + " outside 1.." +
           number(static_cast<int>(symbols.size())));
      break;
    }
    a.Chem_Symbol = chemical_of(symbols[static_cast<std::size_t>(k) - 1]);
    a.X = {v[1], v[2], v[3]};
    a.U_Type = "u_ij";
    if (nw >= 6) a.Occ = v[4];
    if (nw == 7 || nw == 8) {
      a.U_Equiv = v[5];
      a.Thermal_Type = "isotr";
    } else if (nw == 9) {
      a.U = {v[5], v[6], more[0], more[3], more[2], more[1]};
      a.Thermal_Type = "aniso";
      ++i;
      continued = false;
    }

    // Decoding: coordinates, occupancy and displacements alike hold
    // 10 m + p (fixed for m = 1, free variable m beyond).
    bool decoded = true;
    for (std::size_t j = 0; j < 3 && decoded; ++j)
      decoded = decode_parameter(a.X[j], "coordinate", w[2 + j], true, at, label, nfv, fvar);
    // An occupancy m beyond an int's range ("1e30") is refused before it is one.
    if (decoded && std::fabs(a.Occ) > 10.0f && !(std::fabs(a.Occ) / 10.0f < 2.0e9f)) {
      fail("Read_SHX_Atoms: line " + number(at) + ": atom " + label + ": field 6 (occupancy) '" + w[5] +
           "' names a free variable beyond the " + number(nfv) + " FVAR defines");
      break;
    }
    if (decoded && nw >= 6) decoded = decode_parameter(a.Occ, "occupancy", w[5], false, at, label, nfv, fvar);
    if (decoded && (nw == 7 || nw == 8))
      decoded = decode_parameter(a.U_Equiv, "U", w[6], true, at, label, nfv, fvar);
    if (decoded && nw == 9) {
      // U11 U22 on the atom line, U33 U23 U13 U12 on the next.
      std::vector<std::string> next = words_of(next_line);
      next.resize(std::max<std::size_t>(next.size(), 4));
      const std::string_view names[6] = {"U11", "U22", "U33", "U12", "U13", "U23"};
      const std::string* given[6] = {&w[6], &w[7], &next[0], &next[3], &next[2], &next[1]};
      for (std::size_t j = 0; j < 6 && decoded; ++j)
        decoded = decode_parameter(a.U[j], names[j], *given[j], true, at, label, nfv, fvar);
    }
    if (!decoded) break;
    if (a.Thermal_Type == "aniso") {
      a.U_Equiv = cell::Calc_Ueq(a.U, cell);
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
    } else if (a.U_Equiv < 0.0f && -a.U_Equiv >= 0.5f && -a.U_Equiv <= 5.0f) {
      for (auto p = found.rbegin(); p != found.rend(); ++p) {
        // Hydrogen and deuterium ride; the parent is the last other atom.
        const std::string e = text::Upper_Case(p->Chem_Symbol.trimmed());
        if (e == "H" || e == "D") continue;
        const float parent = p->Thermal_Type == "aniso" ? cell::Calc_Ueq(p->U, cell) : p->U_Equiv;
        a.U_Equiv = -a.U_Equiv * parent;
        a.Biso = cell::Eight_Pi2 * a.U_Equiv;
        break;
      }
    }
    found.push_back(a);
  }
  atoms.N_Atoms = static_cast<int>(found.size());
  atoms.Atoms = std::move(found);
}

void Read_SHX_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                        atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame) {
  Reset_Structure_Files_Error();
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  const int n = std::clamp(n_lines, 0, lines.size());

  std::array<float, 6> par{}, sig{};
  int first = 1;
  Parse_SHX_Cell(lines, first, n, par, &sig);
  if (Structure_Files_Error_State.flag) return;
  std::string rest;
  const int cell_line = find_card(lines, 1, n, "CELL", rest);
  if (par[0] == 0.0f && par[1] == 0.0f && par[2] == 0.0f) {
    fail("Read_SHX_Structure: no CELL card with a wavelength and six cell parameters" +
         (cell_line ? " (line " + number(cell_line) + ": '" + rest + "')" : std::string()));
    return;
  }
  const cell::Vector3 lengths{par[0], par[1], par[2]}, angles{par[3], par[4], par[5]};
  const cell::Vector3 sl{sig[0], sig[1], sig[2]}, sa{sig[3], sig[4], sig[5]};
  cell::Set_Cell_Params(lengths, angles, cell, frame.value_or("A"), &sl, &sa);
  if (cell::Cell_Error_State.flag) {
    fail("Read_SHX_Structure: line " + number(cell_line) + ": CELL:" + std::string(cell::Cell_Error_State.message.trimmed()));
    return;
  }

  int latt = 1;
  first = 1;
  Parse_SHX_Latt(lines, first, n, latt);
  if (Structure_Files_Error_State.flag) return;

  std::vector<std::string> gens;
  int n_ops = 0;
  first = 1;
  Parse_SHX_Symm(lines, first, n, n_ops, gens);
  if (latt > 0) gens.emplace_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: gens.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      gens.emplace_back("X+2/3,Y+1/3,Z+1/3");
      gens.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      gens.emplace_back("X,Y+1/2,Z+1/2");
      gens.emplace_back("X+1/2,Y,Z+1/2");
      gens.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: gens.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: gens.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: gens.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  if (gens.size() > static_cast<std::size_t>(Max_SHX_Generators)) {
    fail("Read_SHX_Structure: " + number(static_cast<int>(gens.size())) + " SYMM cards and centring texts, at most " +
         number(Max_SHX_Generators));
    return;
  }
  std::vector<runtime::Fixed_Text<60>> table(std::max<std::size_t>(gens.size(), 1));
  for (std::size_t k = 0; k < gens.size(); ++k) table[k] = gens[k];
  if (gens.empty()) {
    // P1: no generator at all; the identity alone.
    table[0] = "X,Y,Z";
    symmetry::Set_SpaceGroup(" ", group, text::Const_Text_Array(table), 1, "gen");
  } else {
    symmetry::Set_SpaceGroup(" ", group, text::Const_Text_Array(table), static_cast<int>(gens.size()), "gen");
  }
  if (symmetry::Symmetry_Error_State.flag) {
    fail("Read_SHX_Structure: space group:" + std::string(symmetry::Symmetry_Error_State.message.trimmed()));
    return;
  }

  std::vector<std::string> symbols;
  int n_symbols = 0;
  first = 1;
  Parse_SHX_Sfac(lines, first, n, n_symbols, symbols);
  std::vector<float> fvar;
  int n_fvar = 0;
  first = 1;
  Parse_SHX_Fvar(lines, first, n, n_fvar, fvar);

  Read_SHX_Atoms(lines, 1, n, n_fvar, fvar, symbols, cell, atoms);
  if (Structure_Files_Error_State.flag) return;
  for (atoms::Atom_Site_Type& a : atoms.Atoms) {
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, group);
    if (a.Thermal_Type == "aniso") {
      a.U_Equiv = cell::Calc_Ueq(a.U, cell);
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
      a.U = cell::Change_U_To_Beta(a.U, cell);
      a.U_Type = "beta";
    } else {
      a.Biso = cell::Eight_Pi2 * a.U_Equiv;
    }
  }
}

}  // namespace qv::structure_files
