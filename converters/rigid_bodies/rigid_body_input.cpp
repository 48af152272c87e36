// Zandilo's main program: the file names, the molecules with their frames,
// the cell, the checks, the header of the output file and the console
// summary; the files' opening and closing.
#include "converters/rigid_bodies/rigid_body_run.h"
#include "converters/rigid_bodies/run_lines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "library/molecules/molecule_readers.h"
#include "library/text/text_basics.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::rigid_bodies {
namespace {

using lines::Console_In;
using lines::Console_Out;
using lines::console;
using lines::console_list;
using lines::trimmed;

const std::string Hyphen_Line = "  " + std::string(70, '-');
const std::string Version_Line = std::string(18, ' ') + "(" + "Sevrin version: December 2004)";

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// The last path component starts after the last '/'.
std::size_t last_component(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The prompt's answer: one line, of which at most 150 characters count; a
// longer answer is refused rather than cut.
void prompt_name(std::string_view prompt, std::string& answer) {
  runtime::Write_Bytes(Console_Out, prompt.data(), prompt.size());
  runtime::Flush_Unit(Console_Out);
  std::string line;
  if (runtime::Read_Record(Console_In, line) != runtime::Io_Ok) line.clear();
  answer = trim(line);
}

// The record as this program scans it: cut to 132 characters, leading
// blanks removed; `lower` is its lower-case copy.
void scan_line(const std::string& record, std::string& line, std::string& lower) {
  line = trim(std::string_view(record).substr(0, std::min<std::size_t>(record.size(), Line_Length)));
  lower = text::Lower_Case(line);
}

bool starts_with(const std::string& s, std::string_view key) { return s.compare(0, key.size(), key) == 0; }

// n reals in free format from column `first` (1-based) of the line; every
// one must read and be finite.
bool read_reals(const std::string& line, std::size_t first, float* v, int n) {
  const std::string rest = line.size() >= first ? line.substr(first - 1) : std::string();
  for (int i = 0; i < n; ++i) v[i] = std::nanf("");
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < n; ++i) items.emplace_back(v[i]);
  bool given = false;
  runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record = rest;
    return runtime::Io_Ok;
  };
  if (runtime::List_Read(source, items) != runtime::Io_Ok) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// After a molecule's block: the first readable xyz_frame line gives its
// frame; a MOLE line is left for the next read; every other line is
// skipped.
void scan_for_frame(Rigid_Body_Run& run, int k) {
  std::string record, line, lower;
  while (runtime::Read_Record(Input_Unit, record) == runtime::Io_Ok) {
    scan_line(record, line, lower);
    if (starts_with(lower, "xyz_frame")) {
      float p[9];
      if (!read_reals(line, 10, p, 9)) continue;
      auto& f = run.Frame_Points[static_cast<std::size_t>(k - 1)];
      for (int i = 0; i < 3; ++i) f[static_cast<std::size_t>(i)] = Vector3{p[3 * i], p[3 * i + 1], p[3 * i + 2]};
      run.Frame_Given[static_cast<std::size_t>(k - 1)] = true;
      return;
    }
    if (starts_with(lower, "mole")) {
      runtime::Backspace_Unit(Input_Unit);
      return;
    }
  }
}

// The reader's messages when no further MOLE line comes, and when the file
// ends inside a molecule.
constexpr std::string_view Molecule_Not_Found = "Molecule not found in file! ";
constexpr std::string_view Lines_Ran_Out = "Error reading Molecule information! ";

// The first atom of the molecule whose line is one of the file's
// instructions, 0 when none is: a molecule whose own lines ran out takes the
// next cell, MOLE or xyz_frame line for its last atoms, and those hold a
// number where an atom line holds the atom's type ("MOLE 3 Water ...",
// "xyz_frame 0.2, 0.3 ...", "cell 6.0 7.0 ...").
int instruction_taken_for_atom(const molecules::Molecule_Record_Type& m) {
  for (int j = 1; j <= m.N_Atoms && j <= static_cast<int>(m.Atom_Type.size()); ++j) {
    std::string type = trim(m.Atom_Type[static_cast<std::size_t>(j - 1)].view());
    if (!type.empty() && type.back() == ',') type.pop_back();
    if (type.empty()) continue;
    char* end = nullptr;
    std::strtod(type.c_str(), &end);
    if (end == type.c_str() + type.size()) return j;
  }
  return 0;
}

// True when a further MOLE line follows in the input.
bool more_molecules() {
  std::string record, line, lower;
  while (runtime::Read_Record(Input_Unit, record) == runtime::Io_Ok) {
    scan_line(record, line, lower);
    if (starts_with(lower, "mole")) return true;
  }
  return false;
}

// Every "cel" line in turn: each accepted cell replaces the one before; a
// rejected one stops the scan and leaves the earlier cell in force.
void scan_for_cell(Rigid_Body_Run& run) {
  std::string record, line, lower;
  for (int n = 1; runtime::Read_Record(Input_Unit, record) == runtime::Io_Ok; ++n) {
    scan_line(record, line, lower);
    if (!starts_with(lower, "cel")) continue;
    float v[6];
    if (!read_reals(line, 5, v, 6)) continue;
    const Vector3 lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
    cell::Cell_Type trial;
    cell::Set_Cell_Params(lengths, angles, trial, "A");
    if (cell::Cell_Error_State.flag) {
      console(" => Cell rejected at line " + std::to_string(n) + " of " + trimmed(run.Input_File_Name) + ": " +
              line);
      if (run.Cell_Given) console("    the cell of an earlier line is kept");
      cell::Reset_Cell_Error();
      return;
    }
    run.Program_Cell = trial;
    run.Cell_Lengths = lengths;
    run.Cell_Angles = angles;
    run.Cell_Given = true;
  }
}

void write_header() {
  for (const std::string& s : {Hyphen_Line, std::string("  PROGRAM ZANDILO: Conversion of molecules to rigid bodies for Quorvane"),
                               Hyphen_Line, Version_Line, std::string(18, ' ')})
    runtime::Write_Record(Output_Unit, s);
  runtime::Write_Record(Output_Unit, "  Information about the unit cell and reference frames: ");
}

void write_summary(const Rigid_Body_Run& run) {
  for (const std::string& s : {Hyphen_Line, std::string("  PROGRAM ZANDILO: Conversion of molecules to rigid bodies for Quorvane"),
                               Hyphen_Line, Version_Line, std::string(18, ' ')})
    console(s);
  console(runtime::Format_Text("(a,i2)", {" => Number of molecules read: ", run.Molecule_Count}));
  for (int k = 1; k <= run.Molecule_Count; ++k) {
    const auto& m = run.Molecule_List[static_cast<std::size_t>(k - 1)];
    console(runtime::Format_Text("(a,i2,a)", {"        Name of molecule #", k, ": "}) + std::string(m.Molecule_Name.trimmed()));
    console("        Type of coordinates : " + std::string(m.Coordinates_Type.view()));
  }
}

}  // namespace

std::string Complete_Input_Name(const std::string& input) {
  const std::size_t start = last_component(input);
  if (input.find('.', start) == std::string::npos) return input + ".cfl";
  // A name with a full stop names its file (mol.txt); when no such file
  // exists but the name with ".cfl" does, it is a code like any other:
  // run.v2 is run.v2.cfl, never run.cfl.
  if (!runtime::File_Exists(input) && runtime::File_Exists(input + ".cfl")) return input + ".cfl";
  return input;
}

std::string Complete_Output_Name(const std::string& output, const std::string& input) {
  std::string out = output.empty() ? input : output;
  // Only the last extension is replaced: run.v2.cfl gives run.v2.tpcr, not
  // run.tpcr, the output of another job.
  const std::size_t start = last_component(out);
  const std::size_t dot = out.rfind('.');
  if (dot == std::string::npos || dot <= start) return out + ".tpcr";
  return out.substr(0, dot + 1) + "tpcr";
}

void Read_File_Names(Rigid_Body_Run& run) {
  run.Program_Error_Flag = false;
  run.Input_File_Name = "";
  run.Output_File_Name = "";
  std::string input, output;
  const int n = runtime::Command_Argument_Count();
  if (n == 0) {
    prompt_name(" =>  Input Data File (.cfl ): ", input);
    prompt_name(" => Output Data File (.tpcr): ", output);
  } else if (n == 1) {
    input = trim(runtime::Command_Argument(1));
  } else if (n == 2) {
    input = trim(runtime::Command_Argument(1));
    output = trim(runtime::Command_Argument(2));
  } else {
    console(" => Zandilo takes at most two arguments: the input file and the output file");
    run.Program_Error_Flag = true;
    return;
  }
  if (input.empty()) {
    run.Program_Error_Flag = true;
    return;
  }
  input = Complete_Input_Name(input);
  output = Complete_Output_Name(output, input);
  for (const std::string* name : {&input, &output}) {
    if (name->size() > static_cast<std::size_t>(Name_Length)) {
      console(" => File name longer than 150 characters: " + *name);
      run.Program_Error_Flag = true;
      return;
    }
  }
  run.Input_File_Name = input;
  run.Output_File_Name = output;
}

bool Read_Input_File(Rigid_Body_Run& run) {
  const std::string name = trimmed(run.Input_File_Name);
  runtime::Open_Options in;
  in.status = runtime::File_Status::Old;
  in.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Input_Unit, name, in) != runtime::Io_Ok) {
    console(" => Error opening the input file: " + name);
    return false;
  }
  run.Molecule_Count = 0;
  run.Input_Refusal.clear();
  for (int k = 1; k <= Max_Molecules; ++k) {
    run.Molecule_Count = k;
    const molecules::Molecule_Record_Type& m = run.Molecule_List[static_cast<std::size_t>(k - 1)];
    molecules::read_molecule(Input_Unit, run.Molecule_List[static_cast<std::size_t>(k - 1)]);
    const std::string named = "Molecule " + std::to_string(k) +
                              (m.Molecule_Name.trimmed().empty() ? "" : " (" + trim(m.Molecule_Name.view()) + ")") +
                              " of " + name;
    if (molecules::Molecules_Error_State.flag) {
      const std::string why(runtime::Trim_Right(molecules::Molecules_Error_State.message.trimmed()));
      if (k == 1) console("  Error in read_molecule: " + why);
      // No further MOLE line ends the molecules; any other failure is a
      // molecule begun that does not read whole, which is not left out.
      // The reader's lines ran out: the file ends inside the molecule.
      if (why == runtime::Trim_Right(Lines_Ran_Out))
        run.Input_Refusal = named + " is cut short: the file ends inside it";
      else if (why != runtime::Trim_Right(Molecule_Not_Found))
        run.Input_Refusal = named + " does not read: " + why;
      run.Molecule_Count = k - 1;
      break;
    }
    if (const int j = instruction_taken_for_atom(m); j > 0) {
      const std::string line = trim(m.Atom_Label[static_cast<std::size_t>(j - 1)].view()) + " " +
                               trim(m.Atom_Type[static_cast<std::size_t>(j - 1)].view()) + " ...";
      run.Input_Refusal = named + " is cut short: its atom " + std::to_string(j) + " is the line '" + line + "'";
      run.Molecule_Count = k - 1;
      break;
    }
    scan_for_frame(run, k);
  }
  if (run.Molecule_Count == Max_Molecules && more_molecules())
    console(" => Only the first 10 molecules of " + name + " are read: the others are left out");
  molecules::Reset_Molecules_Error();
  runtime::Rewind_Unit(Input_Unit);
  scan_for_cell(run);
  runtime::Close_Unit(Input_Unit);
  return true;
}

namespace {
// Standard error names an output file that could not be written.
void name_unwritten(const std::string& file, std::string_view why) {
  runtime::Write_Record(0, " => Error writing file " + file + ": " + std::string(why));
  runtime::Flush_Unit(0);
}
}  // namespace

bool Open_Output_File(Rigid_Body_Run& run) {
  const std::string target = trimmed(run.Output_File_Name);
  // Written under a name of its own beside the target, which it replaces
  // only when complete (a replacing unit).
  const int opened = runtime::Open_Replacing_Unit(Output_Unit, target);
  if (opened == runtime::Io_Ok) {
    run.Output_Open = true;
    return true;
  }
  console(" => Error opening the output file: " + target);
  name_unwritten(target, opened == runtime::Io_Read_Only_File ? "the file is read-only, it is left as it was"
                                                               : "it cannot be created");
  return false;
}

bool Close_Files(Rigid_Body_Run& run, bool keep) {
  if (runtime::Unit_Is_Open(Input_Unit)) runtime::Close_Unit(Input_Unit);
  if (!run.Output_Open) return !keep;
  run.Output_Open = false;
  const std::string target = trimmed(run.Output_File_Name);
  const bool replaced = runtime::File_Exists(target);
  const bool flushed = keep && runtime::Flush_Unit(Output_Unit) == runtime::Io_Ok;
  const bool closed = runtime::Close_Unit(Output_Unit, !flushed) == runtime::Io_Ok;
  if (!keep) return false;
  if (!flushed || !closed) {
    console(" => Error writing the output file: " + target + " (an earlier file of that name is kept)");
    name_unwritten(target, "it could not be written whole, an earlier file of that name is kept");
    return false;
  }
  if (replaced) console(" => The earlier file " + target + " has been replaced");
  return true;
}

int Molecule_To_Rigid_Body_Main() {
  auto run = std::make_unique<Rigid_Body_Run>();
  Read_File_Names(*run);
  if (!run->Program_Error_Flag && !Read_Input_File(*run)) return File_Failed_Status;
  if (!run->Input_Refusal.empty()) {
    // Converting the others would leave it out of the blocks unsaid.
    const std::string why = " => " + run->Input_Refusal + ": nothing is converted";
    console(why);
    runtime::Write_Record(0, why);
    runtime::Flush_Unit(0);
    return Interrupted_Status;
  }
  if (run->Molecule_Count == 0) {
    console_list(" => No molecule is loaded!... program interrupted!");
    return Interrupted_Status;
  }
  if (!run->Cell_Given) {
    console(" => No cell given! ... program interrupted!");
    return Interrupted_Status;
  }
  if (!Open_Output_File(*run)) return File_Failed_Status;
  write_header();
  write_summary(*run);
  Convert_Molecule(*run);
  if (!Close_Files(*run, true)) return File_Failed_Status;
  console(" => Program finished ... see output file: " + trimmed(run->Output_File_Name));
  if (run->Conversion_Failed) {
    console(" => Some molecule gave values that are not finite numbers (the errors are in the output file): "
            "no blocks for them");
    return Interrupted_Status;
  }
  return Normal_Status;
}

}  // namespace qv::rigid_bodies
