// Writes the settings table as "record|number|symbol|hall" lines, the input
// of the reference script.
#include <cstdio>
#include <string>

#include "library/spacegroups/settings_table.h"
#include "platform/runtime/fixed_text.h"

int main() {
  namespace sg = qv::sg_tables;
  sg::Fill_Setting_Table();
  for (int i = 1; i <= sg::Num_Settings; ++i) {
    const auto* r = sg::setting_row(i);
    std::printf("%d|%d|%s|%s\n", i, r->Spg_Number, std::string(qv::runtime::Trim_Right(r->Spg_Symbol.view())).c_str(),
                std::string(qv::runtime::Trim_Right(r->Hall_Symbol.view())).c_str());
  }
  sg::Free_Setting_Table();
  return 0;
}
