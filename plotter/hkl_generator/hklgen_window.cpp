#include "plotter/hkl_generator/hklgen_window.h"

namespace qv::hkl_generator {

void HKLGen_Change(bool& error, std::string& message) {
  error = true;
  message = "HKLGen_Change is not built yet";
}
void HKLGen_Init_Window() {}
void HKLGen_Show_Setup() {}
void HKLGen_Put_Cell() {}
void HKLGen_Window_Handler() {}

}  // namespace qv::hkl_generator
