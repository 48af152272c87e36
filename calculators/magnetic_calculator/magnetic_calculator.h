// Moltheo, the magnetic space-group calculator: one window showing dialog
// 102; a magnetic group of the database from its number, BNS or OG symbol in
// a setting, its general information, its operators with their symbols, its
// full database entry with Wyckoff positions, the groups of a family or of a
// crystal system and type, the orbit of an atom with its moment, and the
// metrics of a cell. Every result goes into the output box and, while box
// 1027 is ticked, into Tor_Pelu.txt of the working directory.
// Uses: the magnetic-group database and the magnetic group record with its
// orbits and moment constraints, the operator symbols and transformation
// texts of the space-group module, the text module's setting reader and
// fraction texts, the cell routines, the message boxes, the shared cell
// metrics listing and output text, the run time's units and the GUI kit.
#pragma once
#include <string>
#include <string_view>

#include "library/magnetic/magnetic.h"
#include "library/math/math3d.h"
#include "library/structure/cell.h"
#include "platform/guikit/resources.h"

namespace qv::magnetic_calculator {

// Dialog 102 and its fields.
inline constexpr int Main_Dialog = 102;
enum Field : int {
  F_Group = 1001, F_Full_Info = 1002, F_List_Groups = 1004, F_Crystal_System = 1005, F_Symbol_Operators = 1006,
  F_Family_BNS = 1008, F_Go = 1009, F_Number = 1011, F_BNS_Symbol = 1017, F_OG_Symbol = 1021,
  F_Lattice = 1024, F_Multiplicity = 1025, F_Family_OG = 1026, F_Write_File = 1027, F_Centre = 1028,
  F_Output = 1036, F_Orbit = 1040, F_Atom = 1042, F_Setting = 1043, F_Axes = 1045, F_Angles = 1048,
  F_Metrics = 1051, F_To_Standard = 1023, F_Point_Group = 1030, F_Full_Info_OG = 1054, F_Exit = 1055,
};
// Dialog 103: the crystal system and the magnetic type of List Magnetic Groups.
inline constexpr int Selection_Dialog = 103;
inline constexpr int F_First_System = 1029;
inline constexpr int F_First_Type = 1044;

// The output file of the commands, in the working directory.
inline constexpr std::string_view Output_File_Name = "Tor_Pelu.txt";
// What the output field says of a listing that it cannot hold whole.
inline constexpr std::string_view Cut_Note = "; the whole text is in Tor_Pelu.txt when written";

// ---- Module data ---------------------------------------------------------------
// The last listing, built whole (the field shows at most 65500 characters).
inline std::string Output_Text;
// The group of the last successful Go!, and the record Go! looks up into.
inline magnetic::Magnetic_Space_Group_Type Current_Group;
inline magnetic::Magnetic_Space_Group_Type Lookup_Group;
// The cell of Metrics Data.
inline cell::Cell_Type Current_Cell;
// Tor_Pelu.txt: open while Write_To_File; Header_Pending until it was opened.
inline bool Write_To_File = false;
inline bool Header_Pending = true;
inline int Output_Unit = -1;

const guikit::Resource_Set& Magnetic_Resources();

// The whole program: opens the window "Magnetic Symmetry Calculator", loads
// the database (its failure shown, then the end) and runs the message loop
// until the window is closed or Exit is pressed. Returns the exit status.
int Magnetic_Symmetry_Main();
// Acts on one push button of dialog 102. False for Exit.
bool Magnetic_Symmetry_Dialog(int button);
// The output-file switching after every message: box 1027 ticked the first
// time creates Tor_Pelu.txt (an existing file is emptied) with its header;
// the box cleared closes it for the rest of the run.
void Poll_Output_File();
// Appends the trimmed Output_Text and a line end to Tor_Pelu.txt while it is
// open.
void Append_Output_To_File();
// Closes Tor_Pelu.txt when open, and resets the module data to its start.
void Reset_Module_Data();

// ---- Settings ------------------------------------------------------------------------
enum class Setting_Kind { Standard, Other, Unreadable };
// A setting text read by the text module: Standard when its matrix is the
// identity and its origin zero (or, with `matrix_only`, the matrix alone is
// the identity); Unreadable, with Text_Error_State set, when it cannot be read.
Setting_Kind Classify_Setting(std::string_view text, math3d::Matrix3<float>& matrix,
                              math3d::Vector3<float>& origin, bool matrix_only = false);

// ---- Commands --------------------------------------------------------------------------
// Go!: the group of field 1001 in the setting of field 1043.
void Go_Command();
// The group (1..1651) of a BNS number ("195.1") or an OG number
// ("195.1.1529") in the loaded database; 0 for any other text or none found.
int Group_Of_Number_Text(std::string_view text);
// Full Info + Wyckoff for the number of field 1011.
void Full_Info_Command();
// Metrics Data from fields 1045, 1048 and 1043.
void Metrics_Command();
// List Magnetic Groups through dialog 103.
void List_Groups_Command();

// The magnetic point group of a group from its BNS symbol and magnetic type:
// the lattice letter and its subscript dropped, the glides a b c d e n g
// read as m, the screws k_l as k, primes, "-" and "/" kept ("P2_1/c'" gives
// "2/m'"); a type 4 group has the grey point group of its family, the symbol
// followed by "1'" ("P_a2_1" gives "21'"). Blank for a blank symbol.
std::string Magnetic_Point_Group(std::string_view bns_symbol, int group_type);

// Fills the general-information fields and Output_Text from Current_Group.
void Show_General_Information();
// The BNS (og false) or OG family of `symbol`: a family number, or the
// symbol of its first group in that notation (case significant).
void List_Magnetic_Family(std::string_view symbol, bool og);
// The groups of crystal system `system` (1-7) and type place `type` (1 all,
// 2-5 the types 1-4).
void List_Magnetic_Groups_By_Type(int system, int type);
// The operators of Current_Group with their time inversion and symbols.
void List_Symmetry_Operators();
// The title of group `number` and the lines of the scratch file `unit`.
void Show_Full_Information(int number, int unit);
// The orbit of the atom of field 1042 under Current_Group. False (with the
// message shown) when the field does not hold six numbers.
bool List_Atom_Orbit();

// Six finite reals (the atom field) read list-directed from `text`; false
// otherwise. The cell fields are read by cell_metrics_listing's
// Read_Cell_Fields.
bool Read_Six_Reals(std::string_view text, float (&values)[6]);

}  // namespace qv::magnetic_calculator
