// The reflection generator: the settings dialog 157 (HKLGen_Change), the
// computation of the reflections inside the plot window (HKLGen_Generate)
// and the modeless window 156 with its cell sliders.
// Uses: the plotter's tables, the library's space groups, cells and
// reflection lists, the kit's dialogs, the plot engine's redraw and modes.
//
// Both operations set error true on entry and false on success, and leave
// the message of a refusal; they show nothing. Beyond the dialog's own
// messages HKLGen_Generate refuses:
//   "Bad wavelength"                         2theta with profile 1's wavelength <= 0
//   "Error: if dtt2=0 then dtt1 must be > 0" TOF with dtt2 = 0 and dtt1 <= 0
//   "Too many reflections in the window: narrow the window"
//                                            more than Max_HKLGen_Reflections
//                                            expected, before anything is allocated
// A refusal leaves the previous list. A group that the library builds without
// a Hermann-Mauguin symbol (a Hall symbol with a change of basis) is kept
// under the text typed. A cell field of window 156 that does
// not read as a number gives "Wrong cell parameters".
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/kit_types.h"

namespace qv::hkl_generator {

constexpr int Max_HKLGen_Reflections = 1000000;

// The rows of window 156: edit field, slider, Fine box, left and right
// labels, Fine range text and divisor.
struct HKLGen_Row {
  int edit, slider, fine, left, right;
  const char* fine_text;
  float fine_divisor;
};
inline constexpr HKLGen_Row HKLGen_Rows[6] = {
    {1423, 1426, 1507, 1513, 1524, "1%", 10000.0f}, {1425, 1428, 1508, 1514, 1523, "1%", 10000.0f},
    {1427, 1430, 1510, 1516, 1522, "1%", 10000.0f}, {1429, 1431, 1509, 1515, 1521, "5%", 2000.0f},
    {1432, 1434, 1511, 1518, 1520, "5%", 2000.0f},  {1433, 1436, 1512, 1517, 1519, "5%", 2000.0f}};
constexpr int Dialog_HKLGen_Window = 156, Dialog_HKLGen_Settings = 157;
constexpr int Text_Space_Group = 1439, Text_Crystal_System = 1440;
constexpr int Button_Change = 1441, Button_Start = 1437, Button_Stop = 1438;

// Whether row k (0 a .. 5 gamma) is free in the crystal system (a blank
// or unknown system: every row counts as free and nothing is fixed).
bool Row_Is_Free(std::string_view system, int k);
// The fixed values of the system set into cell; false for an unknown one.
bool Apply_System_Rule(std::string_view system, float cell[6]);

// The space-group step of HKLGen_Change: builds the group of `symbol`;
// true with the crystal system and symbol of the group, false with
// "Empty SPGR field" or "Bad SPGR, unknow CrystalSys".
bool HKLGen_Accept_Group(std::string_view symbol, std::string& system, std::string& hm_symbol, std::string& message);

void HKLGen_Change(bool& error, std::string& message);
void HKLGen_Generate(bool& error, std::string& message);

void HKLGen_Init_Window();
void HKLGen_Show_Setup();
void HKLGen_Put_Cell();
// One message of window 156 (the event loop's current message).
void HKLGen_Window_Handler(const guikit::Message& message);

}  // namespace qv::hkl_generator
