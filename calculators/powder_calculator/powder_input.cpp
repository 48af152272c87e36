#include "calculators/powder_calculator/powder_input.h"

#include <fstream>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <cstdlib>

#include "library/messages/message_windows.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "library/text/written_back.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::powder_calculator {

namespace {

// A job is saved only as a .cfl file: a CIF it was read from is never
// replaced by a job.
constexpr std::string_view Save_Filter = "Powder Pattern Calculation File|*.cfl|";
constexpr std::string_view Save_Title = "Powder Pattern Calculation";

void refuse(std::string_view message) {
  messages::Show_Error(message);
  Powder_Job.Stop_Flag = 1;
}

std::string adjust_left(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return std::string(s.substr(k));
}

// Columns from..to (1-based, inclusive) of a line, shorter when the line is.
std::string columns(std::string_view line, int from, int to) {
  const auto f = static_cast<std::size_t>(from - 1);
  if (f >= line.size()) return {};
  return std::string(line.substr(f, static_cast<std::size_t>(to - from + 1)));
}

// Reads exactly the given reals from the text, free-format; false when any
// does not read (or is not finite).
bool read_reals(const std::string& text, std::initializer_list<float*> out) {
  std::vector<float> v(out.size(), 0.0f);
  std::vector<runtime::In_Item> items;
  for (float& x : v) items.emplace_back(x);
  std::size_t pos = 0;
  const int status = runtime::List_Read(
      [&](std::string& record) {
        if (pos > 0) return runtime::Io_End_Of_File;
        record = text;
        ++pos;
        return runtime::Io_Ok;
      },
      items);
  if (status != runtime::Io_Ok) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  std::size_t i = 0;
  for (float* p : out) *p = v[i++];
  return true;
}

std::string base_name(std::string_view path, char sep) {
  const auto k = path.find_last_of(sep);
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

std::string fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(f, items);
}

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// A number in the edit format, without its leading blanks.
std::string number(float v, std::string_view format) { return trim(runtime::Adjust_Left(fmt(format, {v}))); }

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += '\n';
  }
  return text;
}

void take_own_file(const std::string& name, std::string text) {
  Powder_Job.Own_File = os::absolute_name(name);
  Powder_Job.Own_File_Text = std::move(text);
}

// Whether Save may write `name` (of the current directory) without asking:
// there is no such file, which it would replace, or it is the job's own
// file and holds what Grelland read or wrote there.
bool writes_in_place(const std::string& name) {
  const auto& job = Powder_Job;
  std::string now;
  return !os::read_whole_file(name, now) || (os::absolute_name(name) == job.Own_File && now == job.Own_File_Text);
}

}  // namespace

std::string Choose_Cfl_File(std::string_view filter, std::string_view title, const std::string& offered,
                            std::string_view refused) {
  auto& job = Powder_Job;
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, guikit::Chooser_Change_Directory, filter, title, offered, path))
    return {};
  std::string name = base_name(path, job.Dir_Separator);
  if (name.size() < path.size() && os::absolute_name(name) != os::absolute_name(path)) {
    refuse(std::string(refused) + ": the folder of " + path + " cannot be entered");
    return {};
  }
  const auto dot = name.rfind('.');
  if (!name.empty() && dot == std::string::npos) {
    // The chooser saw the name without ".cfl": the file of that name is
    // asked about here.
    name += ".cfl";
    if (runtime::File_Exists(name)) {
      if (!guikit::ask_replace_file(name, title)) return {};
    }
  } else if (!name.empty() && text::Lower_Case(name.substr(dot)) != ".cfl") {
    refuse(std::string(refused) + ": " + name +
           " is not a .cfl file. Grelland writes a job only as a .cfl file, so that no CIF or other file is "
           "replaced by it");
    return {};
  }
  if (name.empty() || name.size() > 80) {
    refuse("The job file name must hold 1 to 80 characters: " + name);
    return {};
  }
  return name;
}

namespace {

// The atom's label for a note.
std::string label_of(const atoms::Atom_Site_Type& a) {
  const std::string label = trim(a.Label.view());
  return label.empty() ? trim(a.Chem_Symbol.view()) : label;
}

}  // namespace

std::vector<std::string> Take_Isotropic_Displacements(atoms::Atom_Site_List_Type& list, const cell::Cell_Type& cell) {
  std::vector<std::string> notes;
  const int n = std::min<int>(list.N_Atoms, static_cast<int>(list.Atoms.size()));
  for (int i = 0; i < n; ++i) {
    auto& a = list.Atoms[static_cast<std::size_t>(i)];
    if (std::string(a.Thermal_Type.trimmed()) == "aniso") {
      // The readers leave the six values as beta (or as read when their
      // kind is unknown); the isotropic value the file gives with them
      // comes first.
      std::string how;
      if (a.U_Equiv > 0.0f) {
        a.Biso = cell::Eight_Pi2 * a.U_Equiv;
        how = "Biso " + number(a.Biso, "(F12.4)") + " = 8 pi^2 x U_iso_or_equiv " + number(a.U_Equiv, "(F12.4)");
      } else if (a.Biso > 0.0f) {
        how = "the Biso " + number(a.Biso, "(F12.4)") + " of its atom line";
      } else {
        const std::string kind(a.U_Type.trimmed());
        const cell::Tensor6 u = kind == "beta"   ? cell::Change_Beta_To_U(a.U, cell)
                                : kind == "b_ij" ? cell::Change_B_To_U(a.U)
                                                 : a.U;
        const float ueq = cell::Calc_Ueq(u, cell);
        a.Biso = cell::Eight_Pi2 * ueq;
        how = "Biso " + number(a.Biso, "(F12.4)") + " = 8 pi^2 x Ueq " + number(ueq, "(F12.5)") +
              ", a third of the trace of U";
      }
      a.Thermal_Type = "isotr";
      notes.push_back(label_of(a) + " anisotropic: " + how + " (isotropic in the calculation)");
    } else if (a.Biso == 0.0f) {
      notes.push_back(label_of(a) + ": no displacement parameter, Biso 0 (its peaks do not fall off with angle)");
    }
  }
  return notes;
}

std::string Powder_Line_Key(std::string_view line) {
  std::string up = text::Upper_Case(line);
  up = adjust_left(up);
  return trim(up.substr(0, std::min<std::size_t>(7, up.size())));
}

void Apply_Powder_Keywords(const structure_files::File_Lines_Type& lines) {
  auto& job = Powder_Job;
  auto& c = Powder_Conditions;
  const int n = structure_files::usable_lines(lines);
  for (int i = 0; i < n; ++i) {
    const std::string line = adjust_left(lines.Lines[static_cast<std::size_t>(i)].view());
    const std::string key = Powder_Line_Key(line);
    if (key.rfind("ATOM", 0) == 0) break;
    if (key == "TITLE") {
      c.Title = adjust_left(columns(line, 6, 256));
    } else if (key == "SUPCEL") {
      std::array<int, 3> s{};
      std::string flag;
      const int status = runtime::List_Read_Text(columns(line, 7, 80), {s[0], s[1], s[2], flag});
      if (status == runtime::Io_Ok && s[0] >= 1 && s[1] >= 1 && s[2] >= 1) {
        job.Supercell_Size = s;
        job.Supercell_On = true;
        job.Save_Atoms = !flag.empty() && flag[0] == 'Y';
      }
    } else if (key == "UVWX") {
      if (!read_reals(columns(line, 7, 80), {&c.U, &c.V, &c.W, &c.X})) {
        c.U = 0.02f, c.V = -0.02f, c.W = 0.12f, c.X = 0.0015f;
      }
    } else if (key == "REFLIST") {
      job.Save_Reflections = true;
    } else if (key == "RANDOMB") {
      if (!read_reals(columns(line, 8, 80), {&job.Random_Box})) job.Random_Box = 0.5f;
    } else if (key == "LAMBDA") {
      if (!read_reals(columns(line, 7, 80), {&c.Lambda})) c.Lambda = 1.56f;
    } else if (key == "BACKGD") {
      if (!read_reals(columns(line, 7, 80), {&c.Bkg})) c.Bkg = 20.0f;
    } else if (key == "JOBTYPE") {
      const std::string v = adjust_left(columns(line, 8, 256));
      c.Job = (!v.empty() && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
    } else if (key == "PATTERN") {
      if (!read_reals(columns(line, 8, 80), {&c.Thmin, &c.Step, &c.Thmax})) {
        c.Thmin = 1.0f, c.Step = 0.05f, c.Thmax = 140.0f;
      }
    } else if (key == "SIZE_LG") {
      if (!read_reals(columns(line, 8, 80), {&c.Size_L, &c.Size_G})) c.Size_L = c.Size_G = 4900.0f;
    } else if (key == "POWFILE") {
      const std::string v = trim(adjust_left(columns(line, 8, 256)));
      if (v.empty())
        job.Pattern_File = trim(job.File_Code.view()) + "_velnar.dat";
      else
        job.Pattern_File = v;
    }
  }
}

// Whether a file of the kind (CFL or CIF) holds a line of a structure: a
// cell, a space group or an atom; a file of another kind (a pattern, a
// control file) named like one holds none.
bool Holds_Structure_Lines(const std::string& name, const std::string& kind) {
  std::ifstream in(name);
  int looked = 0;
  for (std::string line; looked < 20000 && std::getline(in, line); ++looked) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    std::string word = line.substr(at, line.find_first_of(" \t\r", at) - at);
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (kind == "CIF") {
      if (word.rfind("_cell_length", 0) == 0 || word.rfind("_symmetry_space_group", 0) == 0 ||
          word.rfind("_space_group", 0) == 0 || word.rfind("_atom_site", 0) == 0)
        return true;
    } else if (word == "cell" || word == "spgr" || word == "spaceg" || word == "atom" || word == "hall") {
      return true;
    }
  }
  return false;
}

bool Powder_Job_File_Kept(std::string_view text, const std::vector<std::string>& written) {
  return text::Written_Back_Whole(text, written);
}

void Read_Powder_Input() {
  auto& job = Powder_Job;
  job.Stop_Flag = 0;
  std::string name = trim(job.Input_File.view());
  if (name.empty()) return refuse("No input file was given");
  std::string kind;
  const auto dot = name.rfind('.');
  const auto sep = name.rfind(job.Dir_Separator);
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    std::string ext = name.substr(dot + 1, 3);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == "cif" && name.size() - dot - 1 == 3) kind = "CIF";
    else if (ext == "cfl" && name.size() - dot - 1 == 3) kind = "CFL";
  } else if (runtime::File_Exists(name + ".cif")) {
    kind = "CIF";
    name += ".cif";
  } else if (runtime::File_Exists(name + ".cfl")) {
    kind = "CFL";
    name += ".cfl";
  }
  if (kind.empty()) return refuse("Extention file unknown!");
  if (name.size() > 80) return refuse("The input file name is longer than 80 characters: " + name);

  if (runtime::File_Exists(name) && !Holds_Structure_Lines(name, kind))
    return refuse("The file " + name + " is not a " + kind +
                  " file of a structure: it holds no cell, space group or atom line");

  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atom_list;
  structure_files::File_Lines_Type lines;
  structure_files::Read_Structure_File(name, cell, group, atom_list, kind, std::nullopt, nullptr,
                                       kind == "CFL" ? &lines : nullptr);
  if (structure_files::Structure_Files_Error_State.flag)
    return refuse(name + ": " + trim(structure_files::Structure_Files_Error_State.message.view()));
  if (group.Multiplicity < 1) return refuse(name + ": no space group was read");
  // A new job: nothing of the one before stays (its title, its conditions,
  // the name of its pattern file, its supercell and listing switches); the
  // keywords of a CFL file then set what they name.
  const float scale = Powder_Conditions.Scale;
  Powder_Conditions = Powder_Conditions_Type{};
  Powder_Conditions.Scale = scale;
  if (kind == "CIF") Powder_Conditions.Title = "Powder pattern calculation from " + name;
  job.Supercell_On = false;
  job.Supercell_Size = {0, 0, 0};
  job.Random_Box = 0.0f;
  job.Save_Atoms = false;
  job.Save_Reflections = false;
  job.Pattern_File = trim(job.File_Code.view()) + "_velnar.dat";
  job.Input_File = name;
  job.Input_Format = kind;
  job.Crystal_Cell = cell;
  job.Space_Group = std::move(group);
  job.Atom_List = std::move(atom_list);
  job.Cfl_Lines = std::move(lines);
  // One isotropic B per atom (the dialog's atom table has no other), and
  // what was taken where the file gives another or none.
  job.Atom_Notes.clear();
  for (const std::string& note : Take_Isotropic_Displacements(job.Atom_List, job.Crystal_Cell))
    job.Atom_Notes.push_back(name + ": " + note);
  if (kind == "CFL") Apply_Powder_Keywords(job.Cfl_Lines);
  Powder_Conditions.Stl_Max = Powder_Stl_Max(Powder_Conditions);
  // The job's own file: one that Grelland wrote in this run and nobody
  // changed since, or a .cfl file that Save writes back whole. A CIF, or a
  // .cfl file with lines of other programs, has none: Save asks for a name.
  std::string text;
  const bool readable = os::read_whole_file(name, text);
  if (readable && os::absolute_name(name) == job.Own_File && text == job.Own_File_Text) return;
  if (readable && kind == "CFL" && Powder_Job_File_Kept(text, Powder_Input_Lines())) {
    take_own_file(name, std::move(text));
  } else {
    job.Own_File.clear();
    job.Own_File_Text.clear();
  }
}

std::vector<std::string> Powder_Input_Lines() {
  const auto& job = Powder_Job;
  const auto& c = Powder_Conditions;
  const auto& cell = job.Crystal_Cell;
  std::vector<std::string> out;
  out.push_back("Title  " + trim(c.Title.view()));
  out.push_back(fmt("(A,3F10.4,3F10.2)", {"Cell ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                                         cell.Angles[1], cell.Angles[2]}));
  out.push_back("Spgr " + trim(job.Space_Group.HM_Symbol.view()));
  out.push_back(c.Job == 0 ? "Jobtype   X-rays" : "Jobtype   Neutrons");
  out.push_back(fmt("(A,F12.5)", {"Lambda ", c.Lambda}));
  out.push_back(fmt("(A,4F15.5)", {"UVWX ", c.U, c.V, c.W, c.X}));
  out.push_back(fmt("(A,3F12.4)", {"Pattern ", c.Thmin, c.Step, c.Thmax}));
  out.push_back(fmt("(A,F12.3)", {"Backgd ", c.Bkg}));
  out.push_back(fmt("(A,2F10.2)", {"Size_LG ", c.Size_L, c.Size_G}));
  if (job.Save_Reflections) out.emplace_back("Reflist ");
  if (job.Supercell_On) {
    out.push_back(fmt("(A,3I4,A)", {"SupCel ", job.Supercell_Size[0], job.Supercell_Size[1], job.Supercell_Size[2],
                                    job.Save_Atoms ? "    Y" : "    N"}));
    out.push_back(fmt("(A,F12.3)", {"RandomB ", job.Random_Box}));
  }
  // The occupancy with seven decimals: a CIF's occupancies are kept as the
  // site's share of the general positions (1/48 for a full site of
  // multiplicity 1 in P m -3 m), which four decimals would change by up to
  // a few tenths of a percent.
  for (int i = 0; i < job.Atom_List.N_Atoms; ++i) {
    const auto& a = job.Atom_List.Atoms[static_cast<std::size_t>(i)];
    std::string label = trim(a.Label.view());
    if (label.size() < 8) label.resize(8, ' ');
    out.push_back(fmt("(A,A,A4,3F14.4,F12.4,F14.7)",
                      {"Atom ", label, trim(a.Chem_Symbol.view()), a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}));
  }
  return out;
}

bool Write_Text_File_Atomically(const std::string& path, const std::vector<std::string>& lines, std::string& why) {
  if (os::write_file_whole(path, joined(lines))) return true;
  why = std::strerror(errno);
  return false;
}

bool Save_Powder_Input() {
  auto& job = Powder_Job;
  std::string name;
  if (job.File_Code.is_blank()) {
    name = Choose_Cfl_File(Save_Filter, Save_Title, "", "The job is not saved");  // Save as
  } else {
    // The job's own file when it lies here (the name it was last saved
    // under), else the code's .cfl.
    const std::string own = base_name(job.Own_File, '/');
    const bool own_here = !own.empty() && os::absolute_name(own) == job.Own_File;
    const std::string target = own_here ? own : trim(job.File_Code.view()) + ".cfl";
    if (writes_in_place(target))
      name = target;
    else
      name = Choose_Cfl_File(Save_Filter, Save_Title,
                             os::current_directory() + job.Dir_Separator + trim(job.File_Code.view()) + ".cfl",
                             "The job is not saved");
  }
  if (name.empty()) return false;
  job.Input_File = name;
  const std::vector<std::string> lines = Powder_Input_Lines();
  std::string why;
  if (!Write_Text_File_Atomically(name, lines, why)) {
    refuse("The job file " + name + " could not be written: " + why);
    return false;
  }
  take_own_file(name, joined(lines));
  return true;
}

std::vector<std::string> Powder_Template_Lines() {
  const auto& c = Powder_Conditions;
  return {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
      fmt("(A,F12.5)", {"Lambda ", c.Lambda}),
      fmt("(A,4F15.5)", {"UVWX ", c.U, c.V, c.W, c.X}),
      fmt("(A,3F12.2)", {"Pattern ", c.Thmin, c.Step, c.Thmax}),
      fmt("(A,F12.3)", {"Backgd ", c.Bkg}),
      fmt("(A,2F10.2)", {"Size_LG ", c.Size_L, c.Size_G}),
      "POWfile " + trim(Powder_Job.Pattern_File.view()),
      "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
      "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
      "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000",
  };
}

bool Write_Powder_Template() {
  const std::string name = trim(Powder_Job.Input_File.view());
  const std::vector<std::string> lines = Powder_Template_Lines();
  std::string why;
  if (!Write_Text_File_Atomically(name, lines, why)) {
    refuse("The template " + name + " could not be written: " + why);
    return false;
  }
  take_own_file(name, joined(lines));
  return true;
}

}  // namespace qv::powder_calculator
