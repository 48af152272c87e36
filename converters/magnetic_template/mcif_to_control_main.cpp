// Tarmelo's command line and per-file conversion.
#include "converters/magnetic_template/mcif_to_control_main.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "converters/magnetic_template/instrument_file.h"
#include "converters/magnetic_template/write_template.h"
#include "converters/structure_to_control/converter_files.h"
#include "editor/editor_model/model_limits.h"
#include "library/magnetic/magnetic_listing.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::magnetic_template {

namespace {

// Converts one magnetic CIF, or each entry of a buffer list, into a control-file template and
// turns the outcome into an exit status. The steps pass their data through Tarmelo_State:
// set_names must fill the names before Convert_Mcif_File loads, checks and writes. A failed file
// is recorded by count_bad, and a list run goes on to the next entry. Messages go to the console
// unit, failures of a file mostly to unit 0 as well.
constexpr int Console_Out = 6;
constexpr int Template_Unit = 31;

void console(std::string_view text) { runtime::Write_Record(Console_Out, text); }

std::string rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

Closing_Pause closing_pause = nullptr;

// An installed pause is called first; the two lines below are reached only without one, or when it
// returns.
int finish(int status) {
  if (closing_pause != nullptr) closing_pause(status);
  console("");
  console(" => Press <enter> to finish ");
  return status;
}

// The names of one conversion from an argument or buffer entry.
void set_names(const std::string& given) {
  auto& s = Tarmelo_State;
  const std::string name = rtrim(given);
  // "runs/fe.mcif" gives the stem "runs/fe", reads the name as given and writes "runs/fe.pcr".
  // "runs/fe" gives the same stem and output, with ".mcif" added for reading.
  if (structure_to_control::Find_Name_Extension(name, ".mcif") != std::string::npos) {
    s.Current_Name = os::name_stem(name, ".mcif");
    s.Input_Name = name;
  } else {
    s.Current_Name = name;
    s.Input_Name = name + ".mcif";
  }
  s.Control_File_Name = s.Current_Name + ".pcr";
}

// The count and the list grow together, because the closing summary indexes Bad_List by Bad_Count.
// Input_Name must already be that of the failing file, and a file is to be counted once.
void count_bad() {
  ++Tarmelo_State.Bad_Count;
  Tarmelo_State.Bad_List.push_back(Tarmelo_State.Input_Name);
}

// A file that is not converted: why, on the console and on standard error,
// where a failure is looked for, and the file counted as bad.
void refuse_file(const std::string& why) {
  const auto& s = Tarmelo_State;
  console(" => Error found in treating the input mCIF file: " + s.Input_Name);
  console(" => " + why);
  // Leading spaces of the reason are dropped. For a blank reason find_first_not_of gives npos, and
  // substr would throw on it, so min brings it down to the length and the result is empty.
  runtime::Write_Record(0, " => " + s.Input_Name + ": " + why.substr(std::min(why.find_first_not_of(' '), why.size())));
  runtime::Flush_Unit(0);
  console(" => Warning! Input mCIF file: " + s.Input_Name + " has not been treated properly!");
  console("    No PCR file has been generated!");
  count_bad();
}

// The template through a replacing unit: written under a name of its own
// beside the target, which it replaces only when whole. "" on success, else
// why not; standard error then names the file.
std::string write_template_file(const std::string& title_name) {
  const auto& s = Tarmelo_State;
  // Reports the reason on unit 0 and hands it back, so that the caller can repeat it on the
  // console and count the file.
  const auto unwritten = [&](const std::string& why) {
    runtime::Write_Record(0, " => Error writing file " + s.Control_File_Name + ": " + why);
    runtime::Flush_Unit(0);
    return why;
  };
  const int opened = runtime::Open_Replacing_Unit(Template_Unit, s.Control_File_Name);
  if (opened == runtime::Io_Read_Only_File) return unwritten("the file is read-only, it is left as it was");
  if (opened != runtime::Io_Ok) return unwritten("it cannot be created");
  int status = Write_Magnetic_Template(title_name, Template_Unit, s.Cell, s.Group, s.Atoms);
  // The flush brings out a write error before the close. Close_Unit is called on either path, with
  // true when something has failed, and its own result is checked too, since the last step can
  // still fail.
  if (status == runtime::Io_Ok) status = runtime::Flush_Unit(Template_Unit);
  const int closed = runtime::Close_Unit(Template_Unit, status != runtime::Io_Ok);
  if (status != runtime::Io_Ok || closed != runtime::Io_Ok)
    return unwritten("it could not be written whole, an earlier file of that name is kept");
  return {};
}

}  // namespace

void Install_Closing_Pause(Closing_Pause pause) { closing_pause = pause; }

bool Convert_Mcif_File() {
  auto& s = Tarmelo_State;
  // The error flag outlives a conversion and is the sign of a failed load below; left set, it
  // would refuse the next file as well.
  magnetic::Reset_Magnetic_Error();
  // Nothing of the previous file may reach this one's template.
  s.Cell = cell::Cell_Type{};
  s.Group = magnetic::Magnetic_Space_Group_Type{};
  s.Atoms = atoms::Magnetic_Atom_List_Type{};
  console(" => Reading Input mCIF file: " + s.Input_Name);
  magnetic_structures::Load_Magnetic_CIF(s.Input_Name, s.Cell, s.Group, s.Atoms);
  if (magnetic::Magnetic_Error_State.flag) {
    refuse_file(rtrim(magnetic::Magnetic_Error_State.message));
    return false;
  }
  // A phase of the refinement program holds at most Max_Atoms atoms.
  if (s.Atoms.N_Atoms > editor_model::Max_Atoms) {
    refuse_file("The file holds " + std::to_string(s.Atoms.N_Atoms) + " atoms: a phase of the refinement program holds " +
                std::to_string(editor_model::Max_Atoms) + " at most");
    return false;
  }
  // A moment row the atoms do not take as written: one whose label names no
  // atom would be lost, and of two rows for one atom that differ the reader
  // keeps the second; neither is a template of the file's structure. A row
  // repeated with the same components is only said.
  for (const auto& note : magnetic_structures::Magnetic_CIF_Moment_Notes) {
    const std::string at = "Line " + std::to_string(note.line) + ": ";
    // An earlier of 0 means that no atom matched; otherwise it is the line of the first row for
    // that atom. This test comes first, as the messages further down quote that line.
    if (note.earlier == 0) {
      refuse_file(at + "the moment of " + note.label + " names no atom of the atom-site loop: it would be lost");
      return false;
    }
    if (!note.same) {
      refuse_file(at + "a second moment for " + note.label + " (the first on line " + std::to_string(note.earlier) +
                  ") gives other components: which one is meant cannot be told");
      return false;
    }
    const std::string said = " => Warning: " + at + "the moment of " + note.label + " repeats that of line " +
                             std::to_string(note.earlier);
    console(said);
    runtime::Write_Record(0, " => " + s.Input_Name + ": " + said.substr(4));
    runtime::Flush_Unit(0);
  }
  console(" => Input mCIF file: " + s.Input_Name + " treated correctly!");
  magnetic::Print_Magnetic_SpaceGroup_Info(s.Group, Console_Out, true);

  // Never over a file this run reads.
  std::vector<std::pair<std::string, std::string>> inputs{{s.Input_Name, "the mCIF file " + s.Input_Name + " read"},
                                                         {Instrument_File_Name, "the instrument file " +
                                                                                    std::string(Instrument_File_Name)}};
  // Read_Files is empty for a single file. In a list run it also holds this entry's own input,
  // which the first pair already covers.
  inputs.insert(inputs.end(), s.Read_Files.begin(), s.Read_Files.end());
  for (const auto& [name, what] : inputs) {
    if (!structure_to_control::Same_File(s.Control_File_Name, name)) continue;
    const std::string why = " => ERROR: the control file " + s.Control_File_Name + " is " + what +
                            ", which this run reads: it is not written over it";
    console(why);
    runtime::Write_Record(0, why);
    runtime::Flush_Unit(0);
    count_bad();
    return false;
  }

  std::string title_name = s.Current_Name;
  // Both separators count: "runs/fe" gives the title "fe", and a name without a separator stays
  // whole.
  if (const std::size_t sep = title_name.find_last_of("/\\"); sep != std::string::npos)
    title_name = title_name.substr(sep + 1);
  // This must be asked before the write, since afterwards the control file exists in either case.
  const bool replacing = runtime::File_Exists(s.Control_File_Name);
  if (const std::string why = write_template_file(title_name); !why.empty()) {
    console(" => ERROR: the control file " + s.Control_File_Name + " is not written: " + why);
    count_bad();
    return false;
  }
  if (replacing) console(" => Control file replaced: " + s.Control_File_Name);
  return true;
}

int Magnetic_Cif_To_Control_Main() {
  auto& s = Tarmelo_State;
  // Tarmelo_State outlives a call, so counts and names of an earlier run are cleared before any
  // early return.
  s.Bad_Count = 0;
  s.Bad_List.clear();
  s.Read_Files.clear();
  if (runtime::Command_Argument_Count() < 1) {
    console(" => The program should be invoked with the name of an mCIF file or a buffer file!");
    return finish(2);
  }
  const std::string arg1 = rtrim(runtime::Command_Argument(1));
  if (arg1.size() > static_cast<std::size_t>(Name_Width)) {
    console(" => The file name " + arg1 + " is longer than " + std::to_string(Name_Width) + " characters");
    return finish(2);
  }

  if (structure_to_control::Find_Name_Extension(arg1, ".buf") == std::string::npos) {
    set_names(arg1);
    // The added ".mcif" can push a name past the limit that the first check let through: 128
    // characters pass there, but become 133, over 132.
    if (s.Input_Name.size() > static_cast<std::size_t>(Name_Width)) {
      console(" => The file name " + s.Input_Name + " is longer than " + std::to_string(Name_Width) + " characters");
      return finish(2);
    }
    return finish(Convert_Mcif_File() ? 0 : 1);
  }

  const auto list = structure_to_control::Read_Buffer_File(arg1, Max_Buffer_Entries, Name_Width);
  if (!list.opened) {
    console(" => " + list.message);
    return finish(2);
  }
  if (list.lines_left_out > 0)
    console(" => WARNING: a buffer file lists at most " + std::to_string(Max_Buffer_Entries) + " files: " +
            std::to_string(list.lines_left_out) + " more line(s) of " + arg1 + " are left out");
  if (!list.message.empty()) console(" => WARNING: " + list.message);
  // What the run reads besides each entry's own file: the buffer file and
  // the files of the other entries.
  s.Read_Files.emplace_back(arg1, "the buffer file " + arg1);
  // The inputs of the whole list are gathered before the first conversion. Gathered along the way,
  // the template of entry 1 could overwrite the input of entry 3 before it is read.
  for (const auto& e : list.entries) {
    set_names(e.name);
    s.Read_Files.emplace_back(s.Input_Name, "the mCIF file " + s.Input_Name + " of line " + std::to_string(e.line) +
                                                " of " + arg1);
  }
  for (const auto& e : list.entries) {
    // The names are set again because the loop above left those of the last entry. They come
    // before the refusal test, as count_bad records Input_Name.
    set_names(e.name);
    console(" => Treating file: " + s.Input_Name);
    std::string refusal = e.refusal;
    // A refusal given by the list reader takes precedence; the length is tested only without one,
    // on the name after any ".mcif" was added.
    if (refusal.empty() && s.Input_Name.size() > static_cast<std::size_t>(Name_Width))
      refusal = "The name on line " + std::to_string(e.line) + " of " + arg1 + " gives the file name " +
                s.Input_Name + ", longer than " + std::to_string(Name_Width) + " characters";
    if (!refusal.empty()) {
      console(" => ERROR: " + refusal);
      count_bad();
      continue;
    }
    // The result can be dropped here, as each failing path has already called count_bad, and
    // Bad_Count decides the exit status.
    Convert_Mcif_File();
  }
  // Refused entries are part of this total, lines left out of the list are not. The i4 field holds
  // four digits, enough for the limit of 600 entries.
  const int total = static_cast<int>(list.entries.size());
  console(runtime::Format_Text("(a,i4)", {" => The total number of treated files is: ", total}));
  if (s.Bad_Count > 0) {
    console(runtime::Format_Text("(a,i4)", {" => The number of bad files is: ", s.Bad_Count}));
    for (int k = 1; k <= s.Bad_Count; ++k)
      console(runtime::Format_Text("(i4,a)", {k, "   "}) + s.Bad_List[static_cast<std::size_t>(k - 1)]);
  }
  return finish(s.Bad_Count > 0 ? 1 : 0);
}

}  // namespace qv::magnetic_template
