/*
 * Turns one phase of a control file into a cell, a space group and an atom list, and lists the
 * phases of such a file or the blocks of a CIF file. Reader and listing find the phases through
 * the same scan, which gives the announced number and the 1-based first line of each. The reader
 * keeps these starts in Phase_Start_Table and searches for each section between two of them. The
 * space group has to be read before the atoms, whose multiplicities are counted with it. Messages
 * of the text and symmetry modules are copied into this module's error state.
 */
#include "library/structure_files/pcr_phases.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

// An atom line is tested up to index 7 of these arrays, so the size cannot go below 8.
constexpr int Max_Numbers = 30;

void fail(std::string_view message) { lib::Set_Error(Structure_Files_Error_State, message); }

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string left(std::string_view s) { return runtime::Adjust_Left(s); }

bool is_comment(std::string_view line) {
  // Adjusting left brings the text to the front, so a first character that is still blank means a
  // blank line, which counts as a comment too.
  const std::string s = left(line);
  return s.empty() || s[0] == '!' || s[0] == ' ';
}

// The same numbers as reals in v and as integers in i; only the first n entries count. A default
// object has n = 0, which callers use for a line that does not exist.
struct Numbers {
  std::array<float, Max_Numbers> v{};
  std::array<int, Max_Numbers> i{};
  int n = 0;
};

Numbers numbers_of(std::string_view s) {
  Numbers out;
  text::GETNUM(s, out.v, out.i, out.n);
  return out;
}

// The line cut before a "#" that stands after its first column.
std::string_view before_hash(std::string_view s) {
  // The result is a view into s and must not outlive it. A "#" in the first column cuts nothing.
  const std::size_t k = s.find('#');
  return k != std::string_view::npos && k > 0 ? s.substr(0, k) : s;
}

struct Phases {
  int nph = 0;
  std::vector<int> starts;  // the first line of each phase found
};

// The number of phases and their first lines; false with the state set
// when either cannot be found.
bool find_phases(text::Line_Array lines, int n, Phases& out) {
  // The blank added after trimming lets "NPATT " also match a word that ends the line.
  bool multi = false;
  for (int i = 1; i <= n && !multi; ++i)
    if (!is_comment(lines(i))) multi = (std::string(runtime::Trim_Right(left(lines(i)))) + " ").find("NPATT ") != std::string::npos;
  out.nph = 0;
  if (multi) {
    // Stops at n - 1 because line i + 1 is read. A marker followed by fewer than two numbers is
    // passed over and the search goes on.
    for (int i = 1; i < n && out.nph == 0; ++i)
      if (left(lines(i)).compare(0, 4, "!Nph") == 0) {
        const Numbers num = numbers_of(lines(i + 1));
        if (num.n >= 2) out.nph = num.i[0];
      }
  } else {
    for (int i = 2; i <= n; ++i) {
      if (is_comment(lines(i))) continue;
      const Numbers num = numbers_of(lines(i));
      if (num.n >= 4) {
        out.nph = num.i[2];
        break;
      }
    }
  }
  // A negative count becomes 0, because the listing hands nph to its caller as the number of
  // phases.
  if (out.nph <= 0) {
    out.nph = 0;
    fail(" No Phase information was found in this PCR file. Please, check it! ");
    return false;
  }
  bool in_header = false;
  for (int i = 1; i <= n && static_cast<int>(out.starts.size()) < out.nph; ++i) {
    if (!in_header) {
      in_header = lines(i).find("Data for PHASE") != std::string_view::npos;
    } else if (left(lines(i)).compare(0, 1, "!") != 0) {
      out.starts.push_back(i);
      in_header = false;
    }
  }
  // The starts found so far stay in out, so that the listing can still show them.
  if (static_cast<int>(out.starts.size()) < out.nph) {
    fail(" Locating Phases failed in this PCR. Please, check it!");
    return false;
  }
  return true;
}

// The first character in upper case, and the second in lower case only if it is a letter: "FE3+"
// gives "Fe", "O2-" gives "O" and a blank.
runtime::Fixed_Text<2> chemical_symbol(std::string_view word) {
  std::string s(2, ' ');
  if (!word.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])))
    s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return runtime::Fixed_Text<2>(s);
}

// Cuts the first word off s and returns it; s keeps the rest, or becomes empty when no blank
// follows. Only a blank ends a word.
std::string first_word(std::string& s) {
  s = left(s);
  const std::size_t k = s.find(' ');
  std::string w = s.substr(0, k);
  s = k == std::string::npos ? std::string() : s.substr(k);
  return w;
}

void list_phases(const std::vector<std::string>& lines, std::string_view file, int& n_phases,
                 const text::Text_Array& names, lib::Matrix_View<int> ranges) {
  const int n = static_cast<int>(lines.size());
  // Each column starts as the whole file, so the last phase keeps n as its end without a special
  // case.
  for (int j = 1; j <= ranges.cols(); ++j) {
    ranges(1, j) = 1;
    ranges(2, j) = n;
  }
  Phases ph;
  const bool ok = find_phases(lines, n, ph);
  n_phases = ph.nph;
  const int room = std::min(names.size(), ranges.cols());
  const int found = static_cast<int>(ph.starts.size());
  // A phase's end is known only from the next start: starts 40 and 90 in 150 lines give 40 to 89
  // and 90 to 150. After a failed search the ends stay at n.
  for (int k = 1; k <= std::min(found, room); ++k) {
    const int first = ph.starts[static_cast<std::size_t>(k - 1)];
    names(k).assign(runtime::Trim_Right(left(lines[static_cast<std::size_t>(first - 1)])));
    ranges(1, k) = first;
    if (k > 1 && ok) ranges(2, k - 1) = first - 1;
  }
  if (ok && n_phases > room)
    fail("List_PCR_Phases: " + number(n_phases) + " phases, room for " + number(room) + ": " +
         std::string(runtime::Trim_Right(file)));
}

// Counts the lines first, as the reading call needs the number. On false the message is already
// set and the caller only has to return.
bool read_file(std::string_view file, std::vector<std::string>& lines) {
  const std::string name(runtime::Trim_Right(file));
  int count = 0;
  text::Count_File_Lines(name, count);
  if (count <= 0) {
    fail("No lines were readen for " + name + " !!");
    return false;
  }
  text::Read_File_Lines(name, count, lines);
  if (text::Text_Error_State.flag) {
    fail(text::Text_Error_State.message.trimmed());
    return false;
  }
  return true;
}

// Views are passed on as new views of the same texts.
text::Text_Array same(const text::Text_Array& a) { return {a.data(), a.size(), a.length()}; }

// Runs before any step that can fail, so that a failed listing returns zeros and blank names
// rather than old values.
void clear_listing(int& n, const text::Text_Array& names, lib::Matrix_View<int> ranges) {
  Reset_Structure_Files_Error();
  n = 0;
  for (int k = 1; k <= names.size(); ++k) names(k).assign("");
  for (int j = 1; j <= ranges.cols(); ++j)
    for (int i = 1; i <= ranges.rows(); ++i) ranges(i, j) = 0;
}

}  // namespace

// Each section is searched from the first line of the phase, so their order in the file does not
// matter. What was set before a failing step stays set: a bad space group still leaves the new
// cell.
void Read_PCR_Phase(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                    atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame,
                    std::optional<int> phase) {
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  const int n = std::clamp(n_lines, 0, lines.size());
  // Filling with n gives the last phase its end. The table has one entry more than the largest
  // phase number, so entry p exists even for p = 20.
  Phase_Start_Table.fill(n);
  Phase_Start_Table[0] = 1;

  const int p = phase.value_or(1);
  if (p < 1 || p > Max_PCR_Phases) {
    fail(" Phase number " + number(p) + " is outside 1 to " + number(Max_PCR_Phases));
    return;
  }
  Phases ph;
  if (!find_phases(lines, n, ph)) return;
  // Checked before the starts are copied, since more of them would run past the table.
  if (ph.nph > Max_PCR_Phases) {
    fail(" The control file has " + number(ph.nph) + " phases, at most " + number(Max_PCR_Phases) + " can be read");
    return;
  }
  if (p > ph.nph) {
    fail(" Phase " + number(p) + " asked for, the control file has " + number(ph.nph));
    return;
  }
  for (int k = 0; k < ph.nph; ++k) Phase_Start_Table[static_cast<std::size_t>(k)] = ph.starts[static_cast<std::size_t>(k)];
  const int first = Phase_Start_Table[static_cast<std::size_t>(p - 1)];
  const int last = Phase_Start_Table[static_cast<std::size_t>(p)];

  // Cell.
  for (int i = first; i <= last; ++i) {
    const std::string_view s = lines(i);
    // Comment lines are not skipped here, because the line with the names of the cell parameters
    // may itself begin with "!".
    if (s.find("alpha") == std::string_view::npos || s.find("gamma") == std::string_view::npos) continue;
    if (i == last) break;
    int j = i + 1;
    while (j <= last && is_comment(lines(j))) ++j;
    const Numbers num = j <= last ? numbers_of(before_hash(lines(j))) : Numbers{};
    if (num.n != 6) {
      fail(" => Problems reading Cell Parameters on PCR file ");
      return;
    }
    const cell::Vector3 lengths{num.v[0], num.v[1], num.v[2]}, angles{num.v[3], num.v[4], num.v[5]};
    cell::Set_Cell_Params(lengths, angles, cell, frame.value_or(std::string_view{}));
    break;
  }

  // Space group.
  for (int i = first; i <= last; ++i) {
    if (is_comment(lines(i))) continue;
    const std::size_t k = lines(i).find("<--Space");
    if (k == std::string_view::npos) continue;
    // At most 20 characters are kept after the left adjustment. A phase without this marker keeps
    // the reset group and reading goes on.
    const std::string symbol = left(lines(i).substr(0, k)).substr(0, 20);
    if (runtime::Trim_Right(symbol).empty()) {
      fail(" => Problems reading Space group on PCR file ");
      return;
    }
    symmetry::Set_SpaceGroup(runtime::Trim_Right(symbol), group);
    if (symmetry::Symmetry_Error_State.flag) {
      fail(symmetry::Symmetry_Error_State.message.trimmed());
      group = symmetry::SpaceGroup_Type{};
      return;
    }
    break;
  }

  // Number of atoms.
  int nat = 0;
  for (int i = first; i <= last; ++i) {
    if (left(lines(i)).compare(0, 4, "!Nat") != 0) continue;
    int j = i + 1;
    while (j <= last && is_comment(lines(j))) ++j;
    if (j <= last) {
      // Only the first five characters are searched for the count, the rest of the line being
      // ignored.
      const Numbers num = numbers_of(left(lines(j)).substr(0, 5));
      if (num.n >= 1) nat = num.i[0];
    }
    break;
  }
  // A phase without atoms is no error: the list stays empty and no message is set.
  if (nat < 1) return;

  // Atom lines: an atom, its codes line, the next atom...
  int start = 0;
  for (int i = first; i <= last && start == 0; ++i) {
    const std::string s = left(lines(i));
    if (s.find("!Atom") != std::string::npos && s.find("Typ") != std::string::npos) start = i + 1;
  }
  std::vector<atoms::Atom_Site_Type> read;
  bool skip = false;
  // Lines that are not comments alternate between atom and codes. A line of six betas also takes
  // an atom's turn: two go as label and species, the four left are fewer than five, and it is
  // passed over. skip is set before that test, so the codes below the betas are passed over as
  // well.
  for (int i = start; start > 0 && i <= last && static_cast<int>(read.size()) < nat; ++i) {
    if (is_comment(lines(i))) continue;
    if (skip) {
      skip = false;
      continue;
    }
    skip = true;
    // The copy into rest is needed: before_hash returns a view into a temporary string that ends
    // with this statement.
    std::string rest(before_hash(left(lines(i))));
    const std::string label = first_word(rest);
    const std::string species = first_word(rest);
    const Numbers num = numbers_of(rest);
    if (num.n < 5) continue;
    atoms::Atom_Site_Type a;
    atoms::Init_Atom_Record(a);
    a.Label = label;
    a.Chem_Symbol = chemical_symbol(species);
    a.X = {num.v[0], num.v[1], num.v[2]};
    a.Mult = symmetry::Count_Position_Multiplicity(a.X, group);
    a.Biso = num.v[3];
    a.Occ = num.v[4];
    a.Thermal_Type = "isotr";
    a.U_Type = "beta";
    // Index 7 counts from x, as label and species are already cut off. The betas are taken from i
    // + 2 with comment lines counted, so nothing may stand between the atom, its codes and its
    // betas.
    if (num.n >= 8 && num.i[7] == 2) {
      const Numbers betas = i + 2 <= last ? numbers_of(lines(i + 2)) : Numbers{};
      if (betas.n < 6) {
        fail(" => Anisotropic parameters of atom " + label + " not found at line " + number(i + 2));
        return;
      }
      a.Thermal_Type = "aniso";
      for (std::size_t k = 0; k < 6; ++k) a.U[k] = betas.v[k];
    }
    read.push_back(a);
  }
  // The list is filled only after the loop, so a failure on the betas returns no atoms.
  if (!read.empty()) {
    atoms::Allocate_Atom_List(static_cast<int>(read.size()), atoms);
    std::copy(read.begin(), read.end(), atoms.Atoms.begin());
  }
  if (static_cast<int>(read.size()) < nat)
    fail(" => " + number(static_cast<int>(read.size())) + " atom lines found, the phase announces " + number(nat) +
         " atoms");
}

void List_PCR_Phases(std::string_view file, int& n_phases, text::Text_Array names, lib::Matrix_View<int> ranges) {
  clear_listing(n_phases, same(names), ranges);
  std::vector<std::string> lines;
  if (!read_file(file, lines)) return;
  // Cut before the search, so a marker counts only within the first 80 characters.
  for (std::string& s : lines)
    if (s.size() > 80) s.resize(80);
  list_phases(lines, file, n_phases, same(names), ranges);
}

void List_Structure_Blocks(std::string_view file, int& n_blocks, text::Text_Array names,
                           lib::Matrix_View<int> ranges) {
  clear_listing(n_blocks, same(names), ranges);
  const std::string_view name = runtime::Trim_Right(file);
  // The folder part is dropped first, so that a dot in it is not taken for an extension:
  // "run.1/data" has none.
  const std::size_t slash = name.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos) {
    fail("No extension was found in the name of the file!");
    return;
  }
  const std::string ext = text::Upper_Case(base.substr(dot + 1, 3));
  if (ext == "CIF")
    List_CIF_Blocks(file, n_blocks, same(names), ranges);
  else if (ext == "PCR")
    List_PCR_Phases(file, n_blocks, same(names), ranges);
  else
    fail("Extension for this file not valid!");
}

}  // namespace qv::structure_files
