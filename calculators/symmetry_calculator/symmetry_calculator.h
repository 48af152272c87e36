// Orlenza, the space-group symmetry calculator: one window showing dialog
// 102, the group built from a symbol, a number or generators in an optional
// setting, its general information and operator table, and the listings
// (operator symbols, Wyckoff positions, reflection conditions, the orbit of
// a position, the metrics of a cell).
// Uses: the space-group builder and its setting change, the text module's
// setting reader and fraction texts, the cell routines, the message boxes,
// the shared cell metrics listing and the GUI kit.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/nonconv_setting.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "platform/guikit/resources.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry_calculator {

// Dialog 102 and its fields.
inline constexpr int Main_Dialog = 102;
enum Field : int {
  F_Wyckoff = 1002, F_From_Generators = 1004, F_Crystal_System = 1005, F_Symbol_Operators = 1006,
  F_Symbol = 1008, F_Go = 1009, F_Number = 1023, F_Reduced_Ops = 1024, F_Multiplicity = 1025, F_HM = 1026,
  F_Hall = 1027, F_Centre = 1028, F_Laue = 1029, F_Point_Group = 1030, F_Lattice = 1031, F_Full_List = 1032,
  F_Operators = 1034, F_Info = 1036, F_Generators = 1037, F_Extinctions = 1039, F_Orbit = 1040,
  F_Coordinates = 1042, F_Setting = 1043, F_General_Symbol = 1044, F_Axes = 1045, F_Reduced_Set = 1046,
  F_No_Centring = 1047, F_Angles = 1048, F_Metrics = 1051,
};

inline constexpr int Max_Generators = 10;

// ---- Module data ---------------------------------------------------------------
// The group the dialog shows; empty until the first group is built.
inline symmetry::SpaceGroup_Type Shown_Group;
// The group of the last setting change, and whether that change succeeded.
inline symmetry::NonConv_SpaceGroup_Type Setting_Group;
inline bool Setting_Done = false;
// The setting of the last setting step: rows are the new axes in a, b, c.
inline math3d::Matrix3<float> Setting_Matrix = math3d::Matrix3<float>::identity();
inline math3d::Vector3<float> Setting_Origin{};
inline bool Generators_Failed = false;
// The first position of each special orbit that the last setting change
// could not transform; the Wyckoff listing names them.
inline std::vector<std::string> Untransformed_Orbits;
// What field 1036 shows, built whole by every listing.
inline std::string Info_Text;
// The cell of Metrics Data, and the cell of its setting step.
inline cell::Cell_Type Metrics_Cell;
inline cell::Cell_Type Setting_Cell;

const guikit::Resource_Set& Symmetry_Resources();

// The whole program: opens the window "Symmetry Calculator" and runs the
// event loop until the window is closed. Returns the exit status.
int Symmetry_Calculator_Main();
// Acts on one push button of dialog 102.
void Symmetry_Calculator_Dialog(int button);

// ---- Group set-up ------------------------------------------------------------------
// Go!: the group of field 1008 (Hermann-Mauguin, Hall or IT number) in the
// setting of field 1043, shown.
void Go_From_Symbol();
// The generators of field 1037, split at ";" (at most 10), into Shown_Group;
// Generators_Failed tells whether the build failed.
void Group_From_Generators();
// The setting step: reads field 1043 (a blank field becomes "a,b,c;0,0,0").
// A setting whose matrix is the identity and whose origin is zero leaves
// Setting_Done false; otherwise Setting_Group is Shown_Group in the setting.
void Apply_Group_Setting();
// Shown_Group takes Setting_Group, its rotations rounded, and its Wyckoff
// positions transformed into the new setting.
void Adopt_Setting_Group();
// Fills the general-information fields, the operator grid and Info_Text.
void Show_Group_Information();

// How many operators the radio group 1032/1046/1047 selects of `group`.
int Selected_Operator_Count(const symmetry::SpaceGroup_Type& group);

// The setting text `text` (blanks removed) read as a matrix and an origin;
// false, with Text_Error_State set, when it cannot be read.
bool Read_Setting_Text(std::string_view text, math3d::Matrix3<float>& matrix, math3d::Vector3<float>& origin);
// The setting text of field 1043, which a blank field has filled with
// "a,b,c;0,0,0".
std::string Setting_Field_Text();

// A representative position such as "x,1/4,z" in the setting (rows of
// `matrix` the new axes, `origin` the new origin): x' = P^-1 (x - o), P the
// matrix whose columns are the new axes, written as a coordinate text with
// fractions, constants reduced into [0, 1). False when the text cannot be
// read.
bool Transform_Position_Text(std::string_view text, const math3d::Matrix3<float>& matrix,
                             const math3d::Vector3<float>& origin, std::string& out);

// The generator text split at ";": at most Max_Generators, a trailing ";"
// ending the list, text beyond the tenth ";" ignored. Returns the count.
using Generator_List = std::array<runtime::Fixed_Text<60>, Max_Generators>;
int Split_Generators(std::string_view text, Generator_List& generators);


// ---- Listings ----------------------------------------------------------------------
void List_Operator_Symbols();
void List_Wyckoff_Positions();
void List_Extinction_Conditions();
void List_Position_Orbit();
// Metrics Data: the cell of fields 1045 and 1048 in the setting of field
// 1043 (its matrix alone), listed by the shared cell metrics listing.
void Metrics_Data();
// The setting step of the cell: Metrics_Cell becomes Setting_Cell when the
// matrix of field 1043 is not the identity and both the reading and the
// change succeed.
void Apply_Cell_Setting();

}  // namespace qv::symmetry_calculator
