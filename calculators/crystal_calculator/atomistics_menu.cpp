/*
 * Runs the atomistics menu on the console and keeps the structure its options share.
 * Atomistics_Menu hands a table of answers and functions to Run_Menu. Load_Crystal_Structure fills
 * a local record, adds the charge totals and only then moves it into Crystal, from which
 * Show_Crystal_Structure prints once Structure_Loaded is set. Position_Multiplicity does not touch
 * Crystal and works on a space group asked for on the spot. The listings go to the console and,
 * while the log is open, to the log too.
 */
#include "calculators/crystal_calculator/atomistics_menu.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/ionic_polarisation.h"
#include "library/atoms/atom_listing.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/read_structure.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

// Each thread has its own structure, so one loaded in one thread is not seen in another. It starts
// with Structure_Loaded false.
thread_local Crystal_Structure Crystal;

// Assigning a default record clears the cell, group, atoms, totals and flag together, so no total
// outlives its atoms.
void Reset_Crystal_Structure() { Crystal = Crystal_Structure{}; }

namespace {

constexpr std::array<std::string_view, 9> menu_head = {
    " ",
    "     GENERAL CRYSTALLOGRAPHY CALCULATOR ",
    " ",
    "     Atomistic Calculations ",
    " ==============================",
    " ",
    " ",
    " [0] Back...",
    " ",
};

// Each row holds the answer to type, the line shown and the function to run. The array size must
// follow the number of rows: with too few rows the last entry would be empty. Option [0] appears
// only in the heading and has no row here.
constexpr std::array<Menu_Entry, 4> menu_entries = {{
    {"1", " [1] Multiplicity of an atom position", Position_Multiplicity},
    {"2", " [2] Read a CFL or CIF file to load a crystal structure", Load_Crystal_Structure},
    {"3", " [3] Show current structure information", Show_Crystal_Structure},
    {"4", " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell", Ionic_Polarisation},
}};

runtime::Fixed_Text<2> menu_answer;

constexpr std::string_view banner = "     GENERAL CRYSTALLOGRAPHY CALCULATOR ";
constexpr std::string_view atomistic_title = "     Atomistic Calculations ";
constexpr std::string_view rule_32 = " ================================";

void write_lines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) Write_Line(line);
}

void write_log_lines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) Write_Log_Line(line);
}

// The format of a structure file by the text its file name holds (not the
// folders above it), compared with case: "" when it holds neither.
std::string_view format_of(std::string_view name) {
  // Cutting the folders off first makes "old.cif/x.cfl" a CFL file. The text may stand anywhere in
  // the name, and .cif is tried first, so "x.cif.cfl" counts as CIF, while "X.CIF" gives no
  // format.
  const std::string_view file = os::file_name(name);
  if (file.find(".cif") != std::string_view::npos) return "CIF";
  if (file.find(".cfl") != std::string_view::npos) return "CFL";
  return {};
}

}  // namespace

// Weights each charge by the multiplicity of its site. Sites of multiplicity 4 with charges +1 and
// -1 give 4 and 4, since the negative total is a magnitude. Both totals are zeroed first, so an
// empty list gives 0 and 0.
void Structure_Charge_Totals(const atoms::Atom_Site_List_Type& atoms, float& positive, float& negative) {
  positive = 0.0f;
  negative = 0.0f;
  // Bounded by the count and by the vector size, so a count larger than the vector does not read
  // past its end.
  for (int i = 0; i < atoms.N_Atoms && i < static_cast<int>(atoms.Atoms.size()); ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const float mq = static_cast<float>(a.Mult) * a.Charge;
    if (a.Charge > 0.01f)
      positive += mq;
    else
      negative += std::fabs(mq);
  }
}

void Atomistics_Menu() { Run_Menu(menu_head, menu_entries, menu_answer); }

// The outer loop asks for a group and the inner one for positions in that group. A blank position
// goes back to the group question; only leaving that question ends the option.
void Position_Multiplicity() {
  for (;;) {
    Clear_Screen();
    write_lines({" ", banner, " ", "     Space Groups Information ", rule_32, " ", " "});
    symmetry::SpaceGroup_Type group;
    const Group_Answer a = Ask_Space_Group(group, Space_Group_Prompt, nullptr, 30);
    if (a == Group_Answer::Leave) return;
    if (a == Group_Answer::Refused) continue;
    for (;;) {
      Clear_Screen();
      write_lines({" ", "       GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "     Multiplicity and Occupancy of Position ",
                   "   ===========================================", " ", " "});
      const std::string answer = Ask_Text(" Position: ", 30);
      if (runtime::Trimmed_Length(answer) == 0) break;
      // Written after the test for a blank answer, so going back leaves no empty heading in the
      // log.
      write_log_lines({" ", "     Multiplicity and Occupancy of Position ", "   ===========================================",
                       " "});
      // Room for one number more than a position holds, so that a fourth
      // number is counted (and the answer asked again).
      std::array<float, 4> x{};
      std::array<int, 4> ix{};
      int count = 0;
      text::GETNUM(answer, lib::Vector_View<float>(x), lib::Vector_View<int>(ix), count);
      // Exactly three finite numbers are needed. Otherwise the screen is cleared and the question
      // comes again, without a message.
      if (count != 3 || !std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) continue;
      const int m = symmetry::Count_Position_Multiplicity(symmetry::Point{x[0], x[1], x[2]}, group);
      // The share of the group's multiplicity that the position has: m = 4 in a group of 192 gives
      // 0.0208. The lower limit of 1 keeps a group with multiplicity 0 from dividing by zero.
      const float f = static_cast<float>(m) / static_cast<float>(std::max(group.Multiplicity, 1));
      Write_Line("");
      Write_Line(runtime::Format_Text("(A,I4,A,F7.4)",
                                      {" Multiplicity: ", m, "     Occupancy(SHELX/Quorvane) proportional to: ", f}));
      Pause();
    }
  }
}

// Repeats until a file has been read or the answer is blank. Each refusal shows its reason and
// pauses, because the next round clears the screen.
void Load_Crystal_Structure() {
  for (;;) {
    Clear_Screen();
    write_lines({" ", banner, " ", atomistic_title, rule_32, " Reading a CFL or CIF file ...", " "});
    const std::string answer = Ask_Text(" => Enter the full name of the file: ", 256);
    if (runtime::Trimmed_Length(answer) == 0) return;
    write_log_lines({" ", atomistic_title, rule_32, " Reading a CFL or CIF file ...", " "});
    const std::string name(runtime::Trim_Right(answer));
    const std::string_view format = format_of(name);
    // The name is judged before the disk is looked at, so a name without a known ending is called
    // illegal even when the file exists.
    if (format.empty()) {
      Write_Line(" => Illegal File name: " + name);
      Pause();
      continue;
    }
    if (!runtime::File_Exists(name)) {
      Write_Line(" => File: " + name + "  does not exist!");
      Pause();
      continue;
    }
    // Fresh records: a read that fails leaves the loaded structure whole.
    Crystal_Structure read;
    structure_files::Read_Structure_File(name, read.Structure_Cell, read.Structure_SpaceGroup, read.Structure_Atoms,
                                         format);
    // The reader reports failure through this shared state, so it must be tested before the record
    // is used.
    if (structure_files::Structure_Files_Error_State.flag) {
      Write_Line(structure_files::Structure_Files_Error_State.message.trimmed());
      Pause();
      continue;
    }
    Write_Line(" => File: " + name + " successfully read!");
    // Flag and totals are set on the local record before the move, so Crystal never pairs new
    // atoms with the totals of an earlier file.
    read.Structure_Loaded = true;
    Structure_Charge_Totals(read.Structure_Atoms, read.Total_Positive_Charge, read.Total_Negative_Charge);
    Crystal = std::move(read);
    Pause();
    return;
  }
}

// Shows three screens, cell, group and atoms, each held by a pause before the next one clears it.
// Each listing is printed to unit 6 for the console and again to the log unit.
void Show_Crystal_Structure() {
  Clear_Screen();
  write_lines({" ", banner, " ", atomistic_title, rule_32, " Showing Cell, Space Group and Atom positions ...", " "});
  if (!Crystal.Structure_Loaded) {
    write_lines({"", " => A CIF or CFL file must read before using this option! ", ""});
    Pause();
    return;
  }
  write_log_lines({" ", atomistic_title, rule_32, " Showing Cell, Space Group and Atom positions ...", " ", "",
                   " => UNIT CELL information: ", ""});
  write_lines({"", " => UNIT CELL information: ", ""});
  cell::Print_Cell_Metrics(Crystal.Structure_Cell, 6);
  // The test for an open log comes first, so nothing is written to a closed unit. The result of
  // the log print is checked, and a failure goes to Log_Write_Failed.
  if (Calculator.log_open && cell::Print_Cell_Metrics(Crystal.Structure_Cell, Log_Unit) != runtime::Io_Ok)
    Log_Write_Failed();
  Pause();
  Clear_Screen();
  write_lines({"", " => SPACE GROUP information: ", ""});
  symmetry::Print_SpaceGroup_Info(Crystal.Structure_SpaceGroup, 6, true);
  if (Calculator.log_open && symmetry::Print_SpaceGroup_Info(Crystal.Structure_SpaceGroup, Log_Unit, true) != runtime::Io_Ok)
    Log_Write_Failed();
  Pause();
  Clear_Screen();
  write_lines({"", " => ATOMS information: ", ""});
  atoms::Print_Atom_List(Crystal.Structure_Atoms, 1, 6);
  if (Calculator.log_open && atoms::Print_Atom_List(Crystal.Structure_Atoms, 1, Log_Unit) != runtime::Io_Ok)
    Log_Write_Failed();
  const std::string positive =
      runtime::Format_Text("(A,F12.4)", {" => Total positive charge per unit cell: ", Crystal.Total_Positive_Charge});
  // The stored total is a magnitude, so the sign is put back here: 4 is shown as -4.0000.
  const std::string negative =
      runtime::Format_Text("(A,F12.4)", {" => Total negative charge per unit cell: ", -Crystal.Total_Negative_Charge});
  for (const std::string_view line : {std::string_view(""), std::string_view(positive), std::string_view(negative),
                                      std::string_view("")})
    Write_Line_And_Log(line);
  Pause();
}

}  // namespace qv::crystal_calculator
