// gvark_nel's dialog 101, the face of the job, with its small dialogs: the
// working-directory choice, the file choice of File > Open and the operator
// list of dialog 107 (read-only: it is shown, never read back).
// Uses: the GUI kit (dialogs, grids, choosers), the message windows, this
// folder's job.
#pragma once
#include <string>
#include <string_view>

namespace qv::bond_valence_job {

// Resource numbers.
constexpr int Main_Menu = 30001;
constexpr int Main_Dialog = 101;
constexpr int Running_Dialog = 105;
constexpr int Operators_Dialog = 107;

// Fields of dialog 101.
constexpr int F_Code = 1002, F_Restraints_File = 1041, F_Work_Dir = 1022, F_Browse = 1023, F_Title = 1004;
constexpr int F_Symbol = 1006, F_Operator_Switch = 1044, F_View_List = 1043, F_Cell = 1012, F_Distances = 1009;
constexpr int F_Restraints = 1011, F_Restraint_Limits = 1040, F_Atom_Count = 1020, F_Dmax = 1014;
constexpr int F_Tolerance = 1016, F_Atoms = 1013, F_Map_First = 1031, F_Map_Parameters = 1029, F_Soft = 1036;
constexpr int F_Percolation = 1047, F_Percolation_Energy = 1049, F_Ascii_First = 1037, F_Param_Count = 1025;
constexpr int F_Params = 1015, F_Command_Count = 1035, F_Commands = 1033;
constexpr int F_Help_Button = 9;
// Field 1046 of dialog 107: the operator list.
constexpr int F_Operator_Text = 1046;

// The operator line break of the system tag ("WIND": CR LF; else CR and a blank).
std::string Operator_Line_Break();

// Copies the job into dialogs 107 and 101; the working-directory field
// shows the directory that is current.
void Put_Bond_Valence_Dialog();
// Copies dialog 101 into the job, makes the working directory current and
// sets Check_Failed (with its messages) when a check fails.
void Take_Bond_Valence_Dialog();
// A field-changed message for `field`: the counts 1020, 1025 and 1035 size
// their tables and grids; any other field is ignored.
void Resize_Bond_Valence_Grids(int field);
// Browse: the directory chooser, whose folder becomes the working
// directory and field 1022; a cancel changes nothing.
void Browse_Working_Directory();
// File > Open's chooser; false (nothing changed) when cancelled.
bool Select_Bond_Valence_File();
// View List: dialog 107 shown modally.
void Show_Operator_List();

}  // namespace qv::bond_valence_job
