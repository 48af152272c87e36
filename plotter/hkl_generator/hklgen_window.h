// The reflection generator's settings dialog and its modeless window.
// Uses: the plotter's tables, the library's message boxes.
//
// Not built yet: HKLGen_Change reports "HKLGen_Change is not built yet" in
// its message; the window routines do nothing, since the window never opens.
#pragma once
#include <string>

namespace qv::hkl_generator {

void HKLGen_Change(bool& error, std::string& message);
void HKLGen_Init_Window();
void HKLGen_Show_Setup();
void HKLGen_Put_Cell();
// The messages of dialog 156.
void HKLGen_Window_Handler();

}  // namespace qv::hkl_generator
