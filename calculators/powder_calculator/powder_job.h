// The powder-pattern calculator's job: the conditions of the calculation,
// the structure and file names, the work data of the last calculation, and
// the transfers between them and the main dialog 102.
// Uses: the cell, group, atom, reflection, file-lines and pattern records of
// the library; the GUI kit's dialog fields and grids; the message windows.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::powder_calculator {

// The conditions of one calculation, in the order the profile sum takes
// them. Widths in degrees 2theta (U, V, W in degrees squared), sizes and
// the wavelength in angstroms.
struct Powder_Conditions_Type {
  runtime::Fixed_Text<140> Title = "Default Powder Pattern (neutrons)";
  int Job = 1;  // 1 neutrons, 0 X-rays
  float Lambda = 1.56f;
  float U = 0.02f;
  float V = -0.02f;
  float W = 0.12f;
  float X = 0.0015f;
  float Size_L = 4900.0f;
  float Size_G = 4900.0f;
  float Thmin = 1.0f;
  float Thmax = 140.0f;
  float Step = 0.05f;
  float Scale = 0.0f;  // 1/V of the cell of the last calculation
  float Bkg = 20.0f;
  float Stl_Max = 0.0f;  // Powder_Stl_Max of the fields above
};

// How a job's occupancies are written (Occ of each atom, m its site
// multiplicity, M the general multiplicity of the group):
//   Shares       occupancy x m / M, the site's share of the general positions
//                (the library's convention: a CIF, a control file);
//   Occupancies  the site's occupancy, a full site 1 (the structure files of
//                the suite's examples, rocksalt.cfl);
//   Template     occupancy x m, a full site m (the template's 1, 1 and 3).
enum class Occupancy_Form { Shares, Occupancies, Template };

struct Powder_Job_Type {
  runtime::Fixed_Text<80> Input_File;
  runtime::Fixed_Text<80> File_Code;
  runtime::Fixed_Text<80> Pattern_File;
  runtime::Fixed_Text<255> Work_Dir;
  char Dir_Separator = '/';
  // 0 ok; 1 the running command failed and stops; -1 the program is to end.
  int Stop_Flag = 0;
  runtime::Fixed_Text<3> Input_Format;  // "CIF" or "CFL"
  cell::Cell_Type Crystal_Cell;
  symmetry::SpaceGroup_Type Space_Group;
  atoms::Atom_Site_List_Type Atom_List;
  structure_files::File_Lines_Type Cfl_Lines;
  bool Supercell_On = false;
  std::array<int, 3> Supercell_Size{0, 0, 0};
  float Random_Box = 0.0f;  // angstroms
  bool Save_Atoms = false;  // kept, shown and saved; no calculation reads it
  bool Save_Reflections = false;
  // The job's own file, which Save may write without asking (its absolute
  // path, "" when there is none), with its text as Grelland read or wrote
  // it: a .cfl file that Grelland writes back whole (Powder_Job_File_Kept),
  // or the one Save or Template wrote in this run.
  std::string Own_File;
  std::string Own_File_Text;
  // What the reading of the file took for the atoms' displacements, one
  // line per atom that needs one (an anisotropic atom, an atom without any).
  std::vector<std::string> Atom_Notes;
  // The form of the occupancies, of the job shown or of the last
  // calculation (Take_Occupancy_Form).
  Occupancy_Form Occ_Form = Occupancy_Form::Shares;
  // Work data of the last calculation.
  // The divisor that brings the structure factors to one cell: the general
  // multiplicity for the template's form, 1 otherwise (site occupancies are
  // turned into shares before the calculation).
  float Occupancy_Divisor = 1.0f;
  atoms::Atom_Site_List_Type Calc_Atoms;
  symmetry::SpaceGroup_Type P1_Group;
  cell::Cell_Type Super_Cell;
  reflections::Hkl_Reflection_List_Type Sim_Reflections;
  diffraction_patterns::Diffraction_Pattern_Type Sim_Pattern;
};

inline thread_local Powder_Conditions_Type Powder_Conditions;
inline thread_local Powder_Job_Type Powder_Job;

// Resources of the main window.
inline constexpr int Main_Dialog = 102;
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
enum Powder_Command : int {
  Cmd_Open = 40002, Cmd_Save = 40003, Cmd_New = 40004, Cmd_Close = 40005, Cmd_Save_As = 40006,
  Cmd_Print = 40007, Cmd_Exit = 40008, Cmd_Calculate = 40009, Cmd_Manual = 40011, Cmd_About = 40012,
  Cmd_View_Results = 40013, Cmd_Template = 40014,
};
// Fields of dialog 102.
enum Powder_Field : int {
  F_Title = 1002, F_Cell = 1004, F_Space_Group = 1013, F_Xrays = 1014, F_Neutrons = 1015, F_Lambda = 1017,
  F_UVWX = 1018, F_Range = 1019, F_Bkg = 1023, F_Supercell = 1028, F_Random_Box = 1031, F_Atom_Count = 1033,
  F_Atoms = 1034, F_Save_Atoms = 1036, F_Supercell_On = 1037, F_Size_L = 1038, F_Size_G = 1039,
  F_Work_Dir = 1042, F_Browse = 1044, F_Pattern_File = 1045, F_Save_Reflections = 1046, F_Atom_Notes = 1047,
};
inline constexpr int Max_Atom_Rows = 100;
// The atom grid's last column: the site multiplicity, shown and never read.
inline constexpr int Atom_Mult_Column = 8;

// sin(min((Thmax + 10)/2, 90 degrees)) / Lambda.
float Powder_Stl_Max(const Powder_Conditions_Type& c);

// Blank file names and work directory, no own job file, the default
// conditions.
void Set_Powder_Defaults();
// Defaults, controls enabled, the dialog emptied but for the work directory
// (the current one) and 1 in the three supercell cells.
void New_Powder_Input();
// The job into dialog 102 (the atom grid with max(n, 5) rows; a job of
// more than 100 atoms shows its first 100 and says so), with the atom
// notes of field 1047 (the form of its occupancies taken afresh).
void Show_Powder_Input();
// Dialog 102 into the job, group by group; the first group that does not
// read shows its message, sets Stop_Flag 1 and ends the read. Besides the
// reads, refused with a message naming the field: a group the library
// rejects, a cell it rejects, Step <= 0, Thmax <= Thmin, Lambda <= 0 and
// sizes <= 0.
void Get_Powder_Dialog();
// 0 greys the five job menu items and disables the job fields, 1 enables
// them; the supercell fields and the atom grid are disabled either way.
void Set_Powder_Controls_State(int state);

// The line of the atom notes that says how Occ is read, for a group of
// general multiplicity m: "Occ read as the site's occupancy: a full site is 1".
std::string Occupancy_Form_Text(Occupancy_Form form, int m);
// Field 1047 of dialog 102: the Occupancy_Form_Text of Occ_Form, then the
// Atom_Notes of the file read.
void Show_Atom_Notes();

// The Pattern_File rule: blank becomes code + "_velnar"; ".dat" is appended
// when the name holds no ".dat".
std::string Powder_Pattern_Name(std::string_view entry, std::string_view code);

}  // namespace qv::powder_calculator
