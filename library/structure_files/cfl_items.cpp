/*
 * Reads single keyword instructions from text and turns them into charges, cells, atoms, ranges,
 * symbols and settings. Readers of one line cut the keyword off and hand the rest to the text
 * module's number parsers; readers of a window take a copy of those lines from
 * detail::item_window, search it for the keyword and let the count of numbers found decide between
 * storing, defaulting and failing. Where a count must be exact, the receiving array has one spare
 * place, so that a surplus number shows up in the count instead of being dropped silently.
 * Failures of the text and cell modules arrive through their own shared error states, which have
 * to be looked at before another call into those modules, and are restated in
 * Structure_Files_Error_State.
 */
#include "library/structure_files/cfl_items.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "library/structure_files/cfl_window.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

void fail(std::string_view message) { lib::Set_Error(Structure_Files_Error_State, message); }

// Keeps the label's full width, blanks included, so the message has a fixed layout;
// Read_CFL_Atom_Line's "field" message uses the trimmed label instead.
std::string label_20(const atoms::Atom_Site_Type& atom) { return atom.Label.str(); }

// The integer written in `digits` (free format), or nothing.
bool read_integer(std::string_view digits, int& k) {
  // The read goes into a local, so k keeps its value when the text is not an integer.
  int v = 0;
  if (runtime::List_Read_Text(digits, {v}) != runtime::Io_Ok) return false;
  k = v;
  return true;
}

// The charge a species word carries: the sign found ("+" first, else "-")
// and, by its position, the digit read beside it.
float charge_of_species(const runtime::Fixed_Text<5>& word) {
  const std::string_view w = word.view();
  std::size_t k = w.find('+');
  float sign = 1.0f;
  if (k == std::string_view::npos) {
    k = w.find('-');
    sign = -1.0f;
  }
  if (k == std::string_view::npos) return 0.0f;
  int n = 0;
  // k + 1 is the sign's column counted from 1. A sign in column 1 or 5 falls to the default and
  // gives 0, as does a sign with no readable digit beside it.
  switch (k + 1) {
    case 2:  // O-2, H+
      // With the sign in column 2 the digits can only follow it, so columns 3 to 5 are read
      // together: "O-2" gives 2, then -2 with the sign.
      if (!read_integer(w.substr(2, 3), n)) n = 0;
      break;
    case 3:  // O2-, Cl-1, Fe+3, Na+
      // Column 2 is tried before column 4. "O2-" finds its 2 at once; in "Cl-1" the letter l is no
      // integer, so the 1 after the sign is taken; in "Na+" both reads fail and the charge is 0.
      if (!read_integer(w.substr(1, 1), n) && !read_integer(w.substr(3, 1), n)) n = 0;
      break;
    case 4:  // Fe3+
      if (!read_integer(w.substr(2, 1), n)) n = 0;
      break;
    default:
      return 0.0f;
  }
  return sign * static_cast<float>(n);
}

// These two change ASCII letters only. Blanks pass through unchanged, so a species of one letter
// keeps a blank second character in its chemical symbol.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The fields an atom line's numbers give, in their order.
constexpr const char* atom_fields[] = {"x", "y", "z", "Biso", "Occ", "Moment", "Charge"};
// Also the limit of the checks in Read_CFL_Atom_Line: words beyond this many are neither tested
// nor stored.
constexpr int n_atom_fields = static_cast<int>(std::size(atom_fields));

// The words of an atom line's numbers as values_after("atm", rest) reads
// them: the rest within the 132 columns of "atm " + rest, before "!" (or,
// without one, "#"), split at blanks.
std::vector<std::string> number_words(std::string_view rest) {
  // "atm " takes 4 of the 132 columns, which leaves 128. The cut has to agree with the one in
  // values_after, or the word blamed in a message could be one the number reader did not see.
  std::string t(runtime::Trim_Right(rest).substr(0, 128));
  if (const std::size_t bang = t.find('!'); bang != std::string::npos)
    t.erase(bang);
  else if (const std::size_t hash = t.find('#'); hash != std::string::npos)
    t.erase(hash);
  std::vector<std::string> words;
  for (std::size_t at = t.find_first_not_of(' '); at != std::string::npos; at = t.find_first_not_of(' ', at)) {
    // The last word has no blank after it, so find gives npos; the minimum turns that into the end
    // of the text, and the next search then ends the loop.
    const std::size_t end = std::min(t.find(' ', at), t.size());
    words.push_back(t.substr(at, end - at));
    at = end;
  }
  return words;
}

// Whether one word reads as one number, with or without its deviation, and
// the number is finite.
bool number_word(const std::string& word) {
  // Room for one value is enough, since each call gets a single word without blanks.
  float v[1] = {}, s[1] = {};
  int n = 0;
  text::Parse_Values_Sigmas(word, v, s, n);
  const bool ok = n == 1 && !text::Text_Error_State.flag && std::isfinite(v[0]) && std::isfinite(s[0]);
  // The parser's error state is shared. Clearing it keeps a word that was only being tested from
  // looking like a failure of the text module later on.
  text::Reset_Text_Error();
  return ok;
}

// The values (with deviations) after `key` in the one-line text key + " " + rest.
void values_after(std::string_view key, std::string_view rest, lib::Vector_View<float> values,
                  lib::Vector_View<float> sigmas, int& n) {
  // The search routine works on an array of lines and needs a keyword, so the bare numbers are
  // given one and become a text of one line. This lets atom and anisotropic lines use the same
  // parser as the window searches, deviations included.
  std::string line = std::string(key) + " " + std::string(runtime::Trim_Right(rest));
  line.resize(std::min<std::size_t>(line.size(), 132));
  const std::vector<std::string> one{line};
  int first = 1;
  text::Find_Key_Values_Std(one, first, 1, key, values, sigmas, n);
}

}  // namespace

// Shorter words are padded and longer ones cut to five columns, the width the column arithmetic of
// charge_of_species relies on.
float Species_Charge(std::string_view species) {
  return charge_of_species(runtime::Fixed_Text<5>(species));
}

void Read_CFL_Cell_Line(std::string& line, Cell_Values& values) {
  Reset_Structure_Files_Error();
  runtime::Fixed_Text<4> key;
  text::Cut_First_Word(line, nullptr, key.ref());
  // The key holds four characters, so only the start of the word is compared.
  if (text::Upper_Case(key.view()) != "CELL") {
    fail(" Error reading the CELL keyword");
    return;
  }
  // Room for one number more than six, so that a seventh is seen.
  float v[7] = {};
  int iv[7] = {};
  int n = 0;
  text::GETNUM(line, v, iv, n);
  if (n != 6) {
    fail(" Error reading the Cell Parameters");
    return;
  }
  // Copied only after the count has passed, so a refused line leaves the caller's values as they
  // were.
  std::copy_n(v, 6, values.begin());
}

void Read_CFL_Atom_Line(std::string& line, atoms::Atom_Site_Type& atom) {
  Reset_Structure_Files_Error();
  atoms::Init_Atom_Record(atom);
  // Taken before any word is cut off, while the line is still whole. It comes after the reset,
  // which would otherwise wipe the comment.
  if (const std::size_t hash = line.find('#'); hash != std::string::npos) atom.Info = line.substr(hash + 1);

  runtime::Fixed_Text<4> key;
  text::Cut_First_Word(line, nullptr, key.ref());
  if (text::Upper_Case(key.view()) != "ATOM") {
    fail(" Error reading the ATOM keyword");
    return;
  }
  text::Cut_First_Word(line, nullptr, atom.Label.ref());

  runtime::Fixed_Text<5> species;
  text::Cut_First_Word(line, nullptr, species.ref());
  // The second character decides the chemical symbol: "FE3+" gives "Fe", while "O2-" has a digit
  // there and gives "O" with a blank.
  const char second = species(2);
  const bool charge_next = std::string_view("0123456789+-").find(second) != std::string_view::npos;
  const char chem[2] = {upper(species(1)), charge_next ? ' ' : lower(second)};
  atom.Chem_Symbol = std::string_view(chem, 2);
  atom.Species = species.view().substr(0, 4);

  // Ten places for seven fields: surplus numbers on the line are read without harm and ignored.
  float v[10] = {}, s[10] = {};
  int n = 0;
  values_after("atm", line, v, s, n);
  // Saved at once, because number_word clears the text module's flag.
  const bool stopped = text::Text_Error_State.flag;
  // Too few numbers is reported before bad words are looked for. A line with an unreadable y
  // therefore gets the coordinates message, without the name of the field.
  if (n <= 0) {
    fail("Error reading parameters of atom:" + label_20(atom));
    return;
  }
  if (n < 3) {
    fail("Error reading Coordinates of atom:" + label_20(atom));
    return;
  }
  // A number the reader stopped at, or one that is not finite, among the
  // fields the atom takes ("0.3048 0.3048 0.0 O.5 0.2", a letter O for a
  // zero) would leave the atom with a default B or occupancy: refused,
  // naming the field. Words after the seventh number are not used.
  if (stopped || !std::all_of(v, v + std::min(n, n_atom_fields), [](float x) { return std::isfinite(x); })) {
    // The reader says that it stopped but not where, so the line is split again and tested word by
    // word. In "0.3048 0.3048 0.0 O.5 0.2" the first bad word has index 3, and the message names
    // Biso. If the first seven words are all good, the stop came later and the atom is stored as
    // read.
    const std::vector<std::string> words = number_words(line);
    for (int k = 0; k < std::min(static_cast<int>(words.size()), n_atom_fields); ++k) {
      const std::string& w = words[static_cast<std::size_t>(k)];
      if (number_word(w)) continue;
      fail("Error reading atom " + std::string(atom.Label.trimmed()) + ": field " + atom_fields[k] + ": '" +
           w.substr(0, 20) + "' is not a number");
      return;
    }
  }
  for (int k = 0; k < 3; ++k) {
    atom.X[k] = v[k];
    atom.X_Sigma[k] = s[k];
  }
  // Each optional field is stored only if its number was given; otherwise the value set by
  // Init_Atom_Record stays.
  if (n >= 4) {
    atom.Biso = v[3];
    atom.Biso_Sigma = s[3];
  }
  if (n >= 5) {
    atom.Occ = v[4];
    atom.Occ_Sigma = s[4];
  }
  if (n >= 6) atom.Moment = v[5];
  if (n >= 7) atom.Charge = v[6];
  // Runs last, so a charge on the line wins over the species. A written 0 counts as no charge:
  // "Fe3+" with a seventh number of 0 ends with +3.
  if (std::abs(atom.Charge) < 1.0e-5f) atom.Charge = charge_of_species(species);
}

void Read_CFL_Aniso_Line(std::string_view line, atoms::Atom_Site_Type& atom, std::string_view kind) {
  Reset_Structure_Files_Error();
  // Set before the numbers are read, so it holds even when the line fails; Thermal_Type changes
  // only after six values have been stored.
  atom.U_Type = kind;
  std::string rest(line);
  text::Cut_First_Word(rest);
  float v[7] = {}, s[7] = {};
  int n = 0;
  values_after("Uval", rest, v, s, n);
  if (n != 6) {
    fail("  Error reading the anisotropic thermal parameters of atom:" + label_20(atom));
    return;
  }
  std::copy_n(v, 6, atom.U.begin());
  std::copy_n(s, 6, atom.U_Sigma.begin());
  atom.Thermal_Type = "aniso";
}

void Read_CFL_Atoms(text::Line_Array lines, int first, int last, atoms::Atom_Site_List_Type& atoms) {
  Reset_Structure_Files_Error();
  // The size of the array is the limit, brought into the range of int. The list is not resized
  // here, so the caller must have given it its room.
  const int room = lib::cut_count(INT_MAX, atoms.Atoms.size());
  atoms.N_Atoms = detail::read_atom_lines(lines, lines.size(), first, last, true, room, "atom list",
                                          [&](int k, const atoms::Atom_Site_Type& a) {
                                            // The line reader counts stored atoms from 1, the
                                            // array from 0.
                                            atoms.Atoms[static_cast<std::size_t>(k - 1)] = a;
                                          });
}

void Read_CFL_Atom_Points(text::Line_Array lines, int first, int last, Labelled_Point_List_Type& points) {
  Reset_Structure_Files_Error();
  // The shortest of the three arrays sets the limit, since one index is written to all of them.
  const int room = lib::cut_count(INT_MAX, std::min({points.Name.size(), points.Code.size(), points.X.size()}));
  points.N_Points = detail::read_atom_lines(
      lines, lines.size(), first, last, false, room, "point list", [&](int k, const atoms::Atom_Site_Type& a) {
        const auto j = static_cast<std::size_t>(k - 1);
        points.Name[j] = a.Label.view();
        points.Code[j] = 0;
        points.X[j] = a.X;
      });
}

void Read_CFL_Cell_Values(text::Line_Array lines, int first, int last, Cell_Values& values) {
  Reset_Structure_Files_Error();
  const std::vector<std::string> window = detail::item_window(lines, first, last);
  float v[7] = {};
  int iv[7] = {};
  int n = 0, at = 1;
  text::Find_Key_Values(window, at, static_cast<int>(window.size()), "cell", v, iv, n);
  if (n != 6) {
    fail(" Bad Cell Parameters...");
    return;
  }
  std::copy_n(v, 6, values.begin());
}

void Read_CFL_Cell(text::Line_Array lines, int first, int last, cell::Cell_Type& cell,
                   std::optional<std::string_view> frame, std::string_view file) {
  Reset_Structure_Files_Error();
  const std::vector<std::string> window = detail::item_window(lines, first, last);
  float v[7] = {}, s[7] = {};
  int n = 0, at = 1;
  text::Find_Key_Values_Std(window, at, static_cast<int>(window.size()), "cell", v, s, n);
  if (n != 6) {
    fail(" Bad Cell Parameters...");
    return;
  }
  const cell::Vector3 lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
  const cell::Vector3 length_std{s[0], s[1], s[2]}, angle_std{s[3], s[4], s[5]};
  cell::Set_Cell_Params(lengths, angles, cell, frame.value_or("A"), &length_std, &angle_std);
  // Set_Cell_Params has refused the cell at this point. What follows only works out the message
  // and does not touch the cell again.
  if (!cell::Cell_Error_State.flag) return;
  // Which of Set_Cell_Params' conditions failed, for the message.
  std::string why = "the cell is beyond single precision";
  double c[3];
  for (int k = 0; k < 3; ++k) c[k] = std::cos(static_cast<double>(v[3 + k]) * M_PI / 180.0);
  // The test for finite values has to come first: an infinite length would pass as above 0, and a
  // bad angle would be blamed on the metric.
  if (!std::all_of(v, v + 6, [](float x) { return std::isfinite(x); }))
    why = "a value is not a number";
  else if (!(v[0] > 0.0f && v[1] > 0.0f && v[2] > 0.0f))
    why = "a, b and c must be above 0";
  else if (!(v[3] < 180.0f && v[4] < 180.0f && v[5] < 180.0f))
    why = "an angle of 180 degrees or more";
  else if (!(1.0 - c[0] * c[0] - c[1] * c[1] - c[2] * c[2] + 2.0 * c[0] * c[1] * c[2] > 0.0))
    why = "the angles allow no metric";
  std::string_view text = window[static_cast<std::size_t>(at - 1)];
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  text = runtime::Trim_Right(text.substr(0, 60));
  const int line = std::max(first, 1) + at - 1;
  // A long path keeps its end, the file's own name, within the message.
  std::string name(runtime::Trim_Right(file));
  // Three dots and the last 47 characters keep the name at 50.
  if (name.size() > 50) name = "..." + name.substr(name.size() - 47);
  fail((name.empty() ? std::string() : name + ": ") + "line " +
       runtime::Format_Text("(i0)", {line}) + ": field cell: '" + std::string(text) + "' makes no cell: " + why);
}

void Read_CFL_Wavelength(text::Line_Array lines, int first, int last, float& lambda1, float& lambda2,
                         float& ratio) {
  Reset_Structure_Files_Error();
  constexpr float cu_ka1 = 1.54056f;
  // Set before the search, so they stand when no number or more than three are found.
  lambda1 = cu_ka1;
  ratio = 0.0f;
  const std::vector<std::string> window = detail::item_window(lines, first, last);
  float v[4] = {};
  int iv[4] = {};
  int n = 0, at = 1;
  text::Find_Key_Values(window, at, static_cast<int>(window.size()), "wave", v, iv, n);
  switch (n) {
    case 0:
      lambda2 = cu_ka1;
      break;
    case 1:
      lambda1 = lambda2 = v[0];
      break;
    case 2:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = 0.5f;
      break;
    case 3:
      lambda1 = v[0];
      lambda2 = v[1];
      ratio = v[2];
      break;
    default:  // more than three numbers
      break;
  }
}

void Read_CFL_Stl_Range(text::Line_Array lines, int first, int last, float& lower, float& upper) {
  Reset_Structure_Files_Error();
  const std::vector<std::string> window = detail::item_window(lines, first, last);
  float v[3] = {};
  // With room for three, a line with too many numbers gives n = 3, which matches none of the
  // branches below, and both limits keep their values.
  int iv[3] = {};
  int n = 0, at = 1;
  text::Find_Key_Values(window, at, static_cast<int>(window.size()), "rngsl", v, iv, n);
  if (n == 0) {
    lower = 0.0f;
    upper = 1.0f;
  } else if (n == 1) {
    lower = 0.0f;
    upper = v[0];
  } else if (n == 2) {
    lower = v[0];
    upper = v[1];
  }
}

void Read_CFL_SpaceGroup_Symbol(text::Line_Array lines, int first, int last, runtime::Text_Ref symbol,
                                std::optional<bool> subgroup) {
  Reset_Structure_Files_Error();
  const std::vector<std::string> window = detail::item_window(lines, first, last);
  const int end = static_cast<int>(window.size());
  std::string found;
  int at = 1;
  // Only the presence of `subgroup` counts: passing false also searches for "subg".
  text::Find_Key_String(window, at, end, subgroup ? "subg" : "spgr", found);
  if (runtime::Trimmed_Length(found) == 0) {
    // The first search may have moved the position, so the second starts again from the top of the
    // window.
    at = 1;
    text::Find_Key_String(window, at, end, "spaceg", found);
  }
  symbol.assign(found);
  // Tested after the assignment, on the text as cut to the caller's length. On failure the symbol
  // has therefore already been overwritten with blanks.
  if (symbol.trimmed_length() == 0) fail(" Problems reading the Space Group symbol/number");
}

void Read_CFL_Transformation(text::Line_Array lines, int first, int last, math3d::Matrix3<float>& matrix,
                             math3d::Vector3<float>& origin) {
  Reset_Structure_Files_Error();
  const std::vector<std::string> window = detail::item_window(lines, first, last, true);
  float v[13] = {};
  int iv[13] = {};
  int n = 0, at = 1;
  std::string rest;
  text::Find_Key_Values(window, at, static_cast<int>(window.size()), "trans", v, iv, n, '#', &rest);
  // Exactly twelve numbers are taken by rows: row 2, column 3 comes from v[5], and the origin from
  // v[9] to v[11]. Any other outcome treats the rest of the line as a setting text.
  if (n == 12 && !text::Text_Error_State.flag) {
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) matrix(i, j) = v[3 * (i - 1) + (j - 1)];
    origin = {v[9], v[10], v[11]};
    return;
  }
  rest = rest.substr(0, 80);
  if (runtime::Trimmed_Length(rest) == 0) {
    fail(" Bad matrix/origin setting...");
    return;
  }
  // Reports through the text module's error state, whose message is added to this module's own.
  text::Get_Transformation_From_Text(rest, matrix, origin);
  if (text::Text_Error_State.flag)
    fail(" Bad matrix/origin setting in string: " + std::string(runtime::Trim_Right(rest)) + " -> " +
         std::string(text::Text_Error_State.message.trimmed()));
}

}  // namespace qv::structure_files
