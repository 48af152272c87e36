// Dialog 115, the dynamic change of the unit cell: the crystal-system rules
// on the edited cell and the states of its fields, trackbars and Fine
// boxes; the trackbar and Fine-box changes; the group and cell taken from
// the dialog with the axes of cell 1 rebuilt and turned by View_Rotation.
// Uses: the kit's dialogs, the group and cell builders, the axes of the
// geometry half, the module data.
#pragma once
#include <array>
#include <string>

namespace qv::reciprocal_shell {

constexpr int Dynamic_Dialog = 115;
// Per parameter (a, b, c, alpha, beta, gamma): its value field, trackbar,
// Fine box and its minus and plus labels.
constexpr std::array<int, 6> Dynamic_Value_Field{1051, 1052, 1053, 1054, 1055, 1056};
constexpr std::array<int, 6> Dynamic_Trackbar{1057, 1058, 1059, 1060, 1061, 1062};
constexpr std::array<int, 6> Dynamic_Fine_Box{1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Dynamic_Minus_Label{1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Dynamic_Plus_Label{1524, 1523, 1522, 1521, 1520, 1519};

// The reference value and step divisor of each parameter (Dynamic_Cell of
// the module data holds the current values).
inline thread_local std::array<float, 6> Dynamic_Reference{};
inline thread_local std::array<int, 6> Dynamic_Divisor{100, 100, 100, 100, 100, 100};

// The rule of a crystal system on the six values; false for a name outside
// the seven, which imposes nothing.
bool Apply_Crystal_System_Rule(const std::string& system, std::array<float, 6>& cell);
// The parameters (0..5) a crystal system leaves free.
std::array<bool, 6> Free_Parameters(const std::string& system);

// Writes the group's symbol into 1050, takes its crystal system, and sets
// the states of the value fields, trackbars and Fine boxes.
void Setup_Dynamic_Cell_Dialog();
// Takes the group (rebuilt when the text differs from its symbol; restored
// with the message on an error) and the six values, imposes the rule,
// rebuilds cell 1 and the axes (the arrows of cell 1 turned by
// View_Rotation) and shows the cell. status 0, message blank on return.
void Apply_Dynamic_Cell_Dialog(int& status, std::string& message);

void Dynamic_Cell_Dialog();
// A move of trackbar 1057..1062 or a change of Fine box 1507..1512.
void Dynamic_Trackbar_Moved(int trackbar);
void Dynamic_Fine_Changed(int box);
// A change of the space-group text 1050: the group typed is taken over
// first, then the controls follow its crystal system.
void Dynamic_Group_Changed();

}  // namespace qv::reciprocal_shell
