/*
 * Reads the job from its keyword file and writes it back, keeping track of which file on disk may
 * be replaced without asking. Loading enters the file's directory, lets the library parse the
 * structure, scans the same lines for instruction keywords and then fills the dialog. Writing
 * builds the lines from those fields and remembers the exact text together with the absolute file
 * name. A later save compares the disk with that pair and either writes in place or goes through
 * the save chooser. File names are the job code plus ".cfl" relative to the current directory, so
 * the right directory must be entered first.
 */
#include "calculators/bond_valence_job/bond_valence_job.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "calculators/bond_valence_job/bond_valence_dialog.h"
#include "library/messages/message_windows.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "library/text/written_back.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/system.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::bond_valence_job {

namespace {

constexpr std::string_view Job_Filter = "Vark_Nel Input File|*.cfl|";
constexpr std::string_view Chooser_Title = "Vark_Nel GUI-Interface";

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Drops leading blanks, so the text gets shorter; an all-blank text gives an empty one.
std::string left_adjust(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

// The text from 1-based character `from` on, left-adjusted.
std::string from_char(std::string_view s, std::size_t from) {
  // The length test covers a keyword with nothing after it, where substr could throw: "CELL" from
  // character 5 gives an empty text. "ATOM Pb1" from 5 takes " Pb1" and gives "Pb1".
  return from - 1 >= s.size() ? std::string() : left_adjust(s.substr(from - 1));
}

// A text without a blank has no argument and gives an empty string; further blanks before the
// argument are dropped too.
std::string after_first_blank(std::string_view s) {
  const auto k = s.find(' ');
  return k == std::string_view::npos ? std::string() : left_adjust(s.substr(k + 1));
}

std::string fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(f, items);
}

// Two reals read list-directed; false (values unusable) when they do not read.
bool read_two(std::string_view text, float& a, float& b) {
  return runtime::List_Read_Text(text, {a, b}) == runtime::Io_Ok;
}

// Replaces the table by n blank entries, dropping the old contents; a negative n counts as 0.
template <int N>
void remake(std::vector<Fixed_Text<N>>& table, int n) {
  table.assign(static_cast<std::size_t>(std::max(n, 0)), Fixed_Text<N>());
}

}  // namespace

// The default texts repeat the initialisers of the job type, so a change to one must be made in
// both. The library's Cell, Group and Atoms are not touched here; they are handed to the library
// at the next read.
void Reset_Bond_Valence_Job() {
  auto& j = Bond_Valence_Job;
  j.Check_Failed = false;
  j.Title.blank();
  j.Space_Group_Symbol.blank();
  j.Job_Path.blank();
  j.Job_Code.blank();
  j.Working_Dir.blank();
  j.Atom_Texts.clear();
  j.Param_Texts.clear();
  j.Command_Texts.clear();
  j.Distances = j.Restraints = j.Soft = j.Percolation = 0;
  j.N_Params = j.N_Commands = 0;
  j.Operator_List = false;
  j.Cell_Text.blank();
  j.Map_Parameters.blank();
  j.Dmax_Text = "  3.200  0.000";
  j.Restraint_Limits = "  2.500  95.00";
  j.Percolation_Energy = "  3.00";
  j.Restraints_File = "Tlvx_Restraints.tpcr";
  j.Tolerance_Text = "   30.00";
  j.File_Lines.Lines.clear();
  j.File_Lines.N_Lines = 0;
  j.N_Atoms = 0;
  j.Own_File.clear();
  j.Own_File_Text.clear();
  // Not the previous job's map choice: what the dialog shows before any job.
  j.Map_Kind = Map_None;
  j.Ascii_Map = Ascii_None;
}

// The name is made absolute now, while the file's directory is current. Called after a directory
// change, it would record a different file.
void Take_Own_File(const std::string& file, std::string text) {
  Bond_Valence_Job.Own_File = os::absolute_name(file);
  Bond_Valence_Job.Own_File_Text = std::move(text);
}

void Set_Job_Name(std::string_view chosen) {
  auto& j = Bond_Valence_Job;
  const std::string name = trim(chosen);
  const char sep = guikit::directory_separator();
  const auto s = name.rfind(sep);
  const std::size_t base = s == std::string::npos ? 0 : s + 1;
  const auto dot = name.rfind('.');
  // A dot counts only when it lies in the last part of the name. With "/" as separator, "/a.b/run"
  // has base 5 and its dot at 2, so nothing is cut and the code is "run"; "/a.b/run.cfl" has its
  // last dot at 8 and gives the path "/a.b/run".
  const std::string path = dot != std::string::npos && dot >= base ? name.substr(0, dot) : name;
  j.Job_Path = path;
  j.Job_Code = path.substr(std::min(base, path.size()));
}

bool Load_Bond_Valence_File() {
  auto& j = Bond_Valence_Job;
  // A job without a path is refused silently and the dialog is left alone.
  if (j.Job_Path.is_blank()) return false;
  const std::string path = trim(j.Job_Path.view());
  const auto s = path.rfind(guikit::directory_separator());
  if (s != std::string::npos) {
    // A separator at position 0 is the root itself and must be kept: "/run" gives "/", while
    // "/data/run" gives "/data".
    const std::string dir = s == 0 ? path.substr(0, 1) : path.substr(0, s);
    std::string why;
    if (!os::change_directory(dir, &why)) {
      messages::Show_Error("Operation Cancelled: the directory " + dir + " cannot be entered: " + why);
      return false;
    }
  }
  const std::string file = trim(j.Job_Code.view()) + ".cfl";
  if (!runtime::File_Exists(file)) {
    messages::Show_Error("Operation Cancelled: File does not exist");
    return false;
  }
  const bool read = Read_Bond_Valence_Cfl();
  // A failed read skips the scan that would set this count, so it is taken from the library here.
  // The dialog is filled in both cases and shows what the job now holds, in the directory just
  // entered.
  j.N_Atoms = j.Atoms.N_Atoms;
  Put_Bond_Valence_Dialog();
  return read;
}

// Old file lines are dropped before the library fills them again. The keyword scan must come
// before the ownership test below, since the lines compared there are built from the scanned
// fields.
bool Read_Bond_Valence_Cfl() {
  auto& j = Bond_Valence_Job;
  j.File_Lines.Lines.clear();
  j.File_Lines.N_Lines = 0;
  const std::string file = trim(j.Job_Code.view()) + ".cfl";
  structure_files::Read_Structure_File(file, j.Cell, j.Group, j.Atoms, "CFL", std::nullopt, nullptr, &j.File_Lines);
  const auto& err = structure_files::Structure_Files_Error_State;
  // A structure without atoms counts as a failed read even when the library reports no error.
  const bool read = !err.flag && j.Atoms.N_Atoms > 0;
  if (!read) {
    const std::string message = trim(err.message.view());
    messages::Show_Error(err.flag && !message.empty() ? message : "The number of atoms is zero!, Check the CIF file ");
  } else {
    Scan_Bond_Valence_Keywords();
  }
  // The job's own file: one that gvark_nel wrote in this run and nobody
  // changed since, or one that the writer gives back whole. A file with
  // lines of other programs has none: Save and Run ask for a name.
  std::string text;
  const bool readable = os::read_whole_file(file, text);
  // When name and text both match the record, the file is already the job's own and the record
  // stays. Otherwise it has to pass the comparison with the writer's lines, which makes sense only
  // after a successful read; a file that does not pass clears the record.
  if (!(readable && os::absolute_name(file) == j.Own_File && text == j.Own_File_Text)) {
    if (read && readable && Bond_Valence_File_Kept(text, Bond_Valence_Cfl_Lines())) {
      Take_Own_File(file, std::move(text));
    } else {
      j.Own_File.clear();
      j.Own_File_Text.clear();
    }
  }
  return read;
}

bool Bond_Valence_File_Kept(std::string_view text, const std::vector<std::string>& written) {
  return text::Written_Back_Whole(text, written);
}

void Scan_Bond_Valence_Keywords() {
  auto& j = Bond_Valence_Job;
  const std::string hm = trim(j.Group.HM_Symbol.view());
  // A blank or unknown symbol means there is none to write, so the group goes back to the file as
  // Symm lines instead of Spgr.
  if (left_adjust(hm).empty() || hm.find("unknown") != std::string::npos) j.Operator_List = true;
  j.N_Atoms = std::max(j.Atoms.N_Atoms, 0);
  remake(j.Atom_Texts, j.N_Atoms);
  // These counts serve as fill positions in the second pass, so they must start from 0.
  j.N_Params = j.N_Commands = 0;

  const int n = structure_files::usable_lines(j.File_Lines);
  // Returns the text before the first blank, or nothing for a comment or blank line. It relies on
  // the padding added by upper_copy: a bare "SOFTBVS" without a blank after it would give no
  // keyword.
  auto keyword_of = [](const std::string& copy) -> std::string {
    if (copy.empty() || copy[0] == '!' || copy[0] == '#') return {};
    const auto b = copy.find(' ');
    return b == std::string::npos ? std::string() : copy.substr(0, b);
  };
  auto upper_copy = [](std::string_view line) {
    std::string c(line.substr(0, std::min<std::size_t>(line.size(), 140)));
    c.resize(140, ' ');
    return text::Upper_Case(c);
  };
  // First pass: the sizes of the two tables.
  int n_params = 0, n_commands = 0;
  for (int i = 0; i < n; ++i) {
    const std::string key = keyword_of(upper_copy(left_adjust(j.File_Lines.Lines[static_cast<std::size_t>(i)].view())));
    if (key == "BVPARM") ++n_params;
    else if (key == "KVS_CMD") ++n_commands;
  }
  // Without such lines the old table is kept, but its count stays 0 and the writer takes nothing
  // from it.
  if (n_params > 0) remake(j.Param_Texts, n_params);
  if (n_commands > 0) remake(j.Command_Texts, n_commands);

  // Second pass.
  int atom = 0;
  for (int i = 0; i < n; ++i) {
    auto& held = j.File_Lines.Lines[static_cast<std::size_t>(i)];
    std::string line = left_adjust(held.view());
    held = line;
    // Arguments are taken from at most 132 characters of the line, while the held line just above
    // keeps its left-adjusted text.
    line = trim(line.substr(0, std::min<std::size_t>(line.size(), 132)));
    const std::string copy = upper_copy(line);
    const std::string key = keyword_of(copy);
    if (key.empty()) continue;
    // Arguments taken from line keep their case, as titles, symbols, labels and file names need;
    // those taken from copy are in upper case. The number given to from_char points at the blank
    // after the keyword or just past it. When a keyword is repeated, a single-valued field keeps
    // the last one.
    if (key == "TITLE") {
      j.Title = from_char(line, 6);
    } else if (key == "CELL") {
      j.Cell_Text = from_char(copy, 5);
    } else if (key == "SPGR") {
      j.Space_Group_Symbol = from_char(line, 6);
    } else if (key == "ATOM") {
      if (atom < j.N_Atoms) {
        j.Atom_Texts[static_cast<std::size_t>(atom++)] = from_char(line, 5);
      } else {
        messages::Show_Information("Some atoms have not been read correctly! ... Check the CFL file!");
      }
    } else if (key == "BVPARM") {
      // The fill position is checked against the size found in the first pass, so the table cannot
      // be overrun.
      if (j.N_Params < static_cast<int>(j.Param_Texts.size()))
        j.Param_Texts[static_cast<std::size_t>(j.N_Params++)] = after_first_blank(copy);
    } else if (key == "KVS_CMD") {
      if (j.N_Commands < static_cast<int>(j.Command_Texts.size()))
        j.Command_Texts[static_cast<std::size_t>(j.N_Commands++)] = after_first_blank(line);
    } else if (key == "DMAX") {
      float a = 0, b = 0;
      // If the pair does not read, both values are replaced, even when the first was good. The
      // text is then normalised: "3.2 0" becomes " 3.200 0.000", two fields of six characters.
      if (!read_two(from_char(copy, 5), a, b)) a = 3.2f, b = 0.0f;
      j.Dmax_Text = fmt("(2F6.3)", {a, b});
    } else if (key == "TOL") {
      float t = 0;
      // A TOL line that does not read gives 20, written as "  20.000"; a file without a TOL line
      // leaves the job's tolerance as it was.
      if (runtime::List_Read_Text(from_char(copy, 4), {t}) != runtime::Io_Ok) t = 20.0f;
      j.Tolerance_Text = fmt("(F8.3)", {t});
    } else if (key == "DIST" || key == "DISTANCE") {
      j.Distances = 1;
    } else if (key == "RESTRAINTS") {
      j.Restraints = 1;
    } else if (key == "RESTR_FILE") {
      j.Restraints_File = from_char(line, 11);
    } else if (key == "RESTDA") {
      float a = 0, b = 0;
      // The fallback pair gives "   2.500  45.000", each number in eight characters.
      if (!read_two(from_char(copy, 7), a, b)) a = 2.5f, b = 45.0f;
      j.Restraint_Limits = fmt("(2F8.3)", {a, b});
    } else if (key == "SOFTBVS") {
      j.Soft = 1;
    } else if (key == "PERCOLATION") {
      j.Percolation = 1;
      j.Percolation_Energy = from_char(line, 12);
    } else if (key == "MAP") {
      // MAP and BVEL set the same kind and parameter fields, so in a file with both the later line
      // decides.
      j.Map_Kind = Map_Bond_Valence;
      j.Map_Parameters = from_char(line, 4);
    } else if (key == "OUTMAP") {
      // VLUM may stand anywhere on the line; an OUTMAP line without it selects the column output.
      j.Ascii_Map = copy.find("VLUM") != std::string::npos ? Ascii_Vlumeria : Ascii_Columns;
    } else if (key == "BVEL") {
      j.Map_Kind = Map_Energy_Landscape;
      j.Map_Parameters = from_char(line, 6);
    }
  }
}

// Builds the file from the job without changing it. The same lines decide in Read_Bond_Valence_Cfl
// whether a file is given back whole, so adding, dropping or rewording one also changes which
// files can be saved without asking.
std::vector<std::string> Bond_Valence_Cfl_Lines() {
  const auto& j = Bond_Valence_Job;
  std::vector<std::string> out;
  out.push_back("Title " + trim(j.Title.view()));
  out.emplace_back("!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  out.push_back("Cell  " + trim(j.Cell_Text.view()));
  if (j.Operator_List) {
    out.emplace_back("!     Symmetry operators");
    // Bounded by the operator texts held, as the multiplicity alone could run past them.
    const int m = std::min(j.Group.Multiplicity, static_cast<int>(j.Group.Op_Texts.size()));
    for (int k = 0; k < m; ++k) out.push_back("Symm  " + trim(j.Group.Op_Texts[static_cast<std::size_t>(k)].view()));
  } else {
    out.emplace_back("!     Space Group");
    out.push_back("Spgr  " + trim(j.Space_Group_Symbol.view()));
  }
  // The smaller of count and table size is used, so a count that disagrees with its table cannot
  // lead to reading past the end. The parameter and command tables below are bounded in the same
  // way.
  const int n_atoms = std::min(j.N_Atoms, static_cast<int>(j.Atom_Texts.size()));
  if (j.N_Atoms >= 1) {
    out.emplace_back("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (int k = 0; k < n_atoms; ++k) out.push_back("Atom " + trim(j.Atom_Texts[static_cast<std::size_t>(k)].view()));
  }
  out.emplace_back("!   Vark_NEL instructions ");
  // The map kind decides which instructions are written. Distances and restraints belong to a job
  // without a map; with a map they are left out even when switched on, though the job keeps the
  // settings.
  if (j.Map_Kind == Map_None) {
    if (j.Distances == 1) out.emplace_back("DISTANCE ");
    if (j.Restraints == 1) {
      out.emplace_back("RESTRAINTS ");
      out.push_back("RESTR_FILE   " + trim(j.Restraints_File.view()));
      out.push_back("RESTDA   " + trim(j.Restraint_Limits.view()));
    }
  } else if (j.Map_Kind == Map_Bond_Valence) {
    // A bond-valence map gets SOFTBVS whatever the Soft switch says, while the energy landscape
    // follows the switch.
    out.emplace_back("SOFTBVS");
    out.emplace_back(
        "!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used for "
        "fractional volume estimation");
    out.push_back("MAP " + trim(j.Map_Parameters.view()));
  } else if (j.Map_Kind == Map_Energy_Landscape) {
    if (j.Soft == 1) out.emplace_back("SOFTBVS");
    out.emplace_back(
        "!   Nx, Ny, Nz, Species, Dmax, Delta(eV): Values within Emin+delta are counted for fractional volume "
        "estimation");
    out.push_back("BVEL " + trim(j.Map_Parameters.view()));
    if (j.Percolation == 1) out.push_back("PERCOLATION   " + trim(j.Percolation_Energy.view()));
  }
  if (j.Ascii_Map == Ascii_Columns) out.emplace_back("OUTMAP");
  else if (j.Ascii_Map == Ascii_Vlumeria) out.emplace_back("OUTMAP VLUM");
  const int n_params = std::min(j.N_Params, static_cast<int>(j.Param_Texts.size()));
  for (int k = 0; k < n_params; ++k) out.push_back("BVPARM " + trim(j.Param_Texts[static_cast<std::size_t>(k)].view()));
  // The distance limit and tolerance go only into jobs without a map, since the map parameter line
  // carries its own Dmax.
  if (j.Map_Kind == Map_None) {
    out.push_back("DMAX " + j.Dmax_Text.str());
    out.push_back("TOL  " + j.Tolerance_Text.str());
  }
  const int n_commands = std::min(j.N_Commands, static_cast<int>(j.Command_Texts.size()));
  for (int k = 0; k < n_commands; ++k)
    out.push_back("KVS_CMD " + trim(j.Command_Texts[static_cast<std::size_t>(k)].view()));
  return out;
}

bool Write_Text_File_Atomically(const std::string& path, const std::string& text, std::string& why) {
  if (os::write_file_whole(path, text)) return true;
  // errno must be read straight after the failed write, because another call in between could
  // replace the reason.
  why = std::strerror(errno);
  return false;
}

// Composes the whole text in memory before touching the disk. The job code names the file, so a
// blank one is refused; otherwise the file would be called just ".cfl".
bool Write_Bond_Valence_Cfl() {
  if (Bond_Valence_Job.Job_Code.is_blank()) {
    messages::Show_Error("The code of files is blank: type a code before the job is written");
    return false;
  }
  const std::string file = trim(Bond_Valence_Job.Job_Code.view()) + ".cfl";
  std::string text;
  for (const auto& l : Bond_Valence_Cfl_Lines()) {
    text += l;
    text += '\n';
  }
  std::string why;
  if (!Write_Text_File_Atomically(file, text, why)) {
    messages::Show_Error("The job file " + file + " could not be written: " + why);
    return false;
  }
  // The record gets exactly the text written, so the next save can compare the file character by
  // character.
  Take_Own_File(file, text);
  // The job is now the file just written: a reload reads it.
  std::string dir = os::current_directory();
  if (!dir.empty() && dir.back() != guikit::directory_separator()) dir += guikit::directory_separator();
  // Taking 4 off removes ".cfl": "/w/" and "run.cfl" give 3 + 7 - 4 = 6 characters, "/w/run". A
  // path beyond the 150 characters of Job_Path is not stored, and the former path stays.
  if (dir.size() + file.size() - 4 <= 150) Bond_Valence_Job.Job_Path = dir + file.substr(0, file.size() - 4);
  return true;
}

bool Save_Bond_Valence_Cfl() {
  const auto& j = Bond_Valence_Job;
  // A blank code goes straight to the writer, which refuses it with its message, so no chooser
  // opens for it.
  if (j.Job_Code.is_blank()) return Write_Bond_Valence_Cfl();
  // A new file replaces nothing; an existing one only when it is the job's
  // own and holds what gvark_nel read or wrote there.
  const std::string file = trim(j.Job_Code.view()) + ".cfl";
  std::string now;
  // Both name and text must match. A file of the same name in another folder fails on the absolute
  // name, and one edited since fails on the text; either leads to the save chooser.
  const bool in_place = !os::read_whole_file(file, now) || (os::absolute_name(file) == j.Own_File && now == j.Own_File_Text);
  return in_place ? Write_Bond_Valence_Cfl() : Save_Bond_Valence_Cfl_As();
}

bool Save_Bond_Valence_Cfl_As() {
  auto& j = Bond_Valence_Job;
  // Until the job is written it keeps its name, and the folder the chooser
  // entered is left again.
  const std::string folder = os::current_directory();
  // Returns to the starting folder and gives false, so a refusal can end with a single return. The
  // chooser may already have entered another folder by then.
  const auto unsaved = [&folder] {
    if (!folder.empty()) os::change_directory(folder);
    return false;
  };
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, guikit::Chooser_Change_Directory, Job_Filter, Chooser_Title,
                           trim(j.Job_Code.view()) + ".cfl", chosen))
    return false;  // a cancel writes nothing
  chosen = trim(chosen);
  const char sep = guikit::directory_separator();
  const auto s = chosen.rfind(sep);
  const std::string name = s == std::string::npos ? chosen : chosen.substr(s + 1);
  // The job is written under its bare name, so the current directory must be the chosen folder. If
  // the bare and the full name lead to different files, the folder was not entered and writing
  // would put the job in the wrong place.
  if (s != std::string::npos && os::absolute_name(name) != os::absolute_name(chosen)) {
    messages::Show_Error("The job is not saved: the folder of " + chosen + " cannot be entered");
    return unsaved();
  }
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) {
    // The chooser saw the name without ".cfl": the file written is asked
    // about here.
    chosen += ".cfl";
    if (runtime::File_Exists(name + ".cfl")) {
      if (!guikit::ask_replace_file(name + ".cfl", Chooser_Title)) return unsaved();
    }
  } else if (text::Lower_Case(name.substr(dot)) != ".cfl") {
    messages::Show_Error("The job is not saved: " + name +
                         " is not a .cfl file. The job is saved as a .cfl file, so that no CIF or other file is "
                         "replaced by it");
    return unsaved();
  }
  // The full name, extension included, is held to 150 characters, so the path and code cut from it
  // fit their fields.
  if (chosen.size() > 150) {
    messages::Show_Error("The job file name must hold at most 150 characters: " + chosen);
    return unsaved();
  }
  // Copies are needed because Set_Job_Name overwrites both fields before it is known whether the
  // write succeeds.
  const std::string old_path(j.Job_Path.view()), old_code(j.Job_Code.view());
  Set_Job_Name(chosen);
  const bool written = Write_Bond_Valence_Cfl();
  if (!written) {
    j.Job_Path = old_path;
    j.Job_Code = old_code;
    // Its false result is not needed here; the call is for the return to the old folder.
    unsaved();
  }
  // The dialog is filled last because it shows the current directory, which after a failed write
  // is the old folder again.
  Put_Bond_Valence_Dialog();
  return written;
}

}  // namespace qv::bond_valence_job
