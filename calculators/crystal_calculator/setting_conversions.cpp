/*
 * Asks for a space group until one is built or the user leaves, lists it, then converts it into
 * four other settings in turn. Each conversion works on its own copy of the group, and the
 * library's shared error state is read right after it to choose between the message and the two
 * transformation texts.
 */
#include "calculators/crystal_calculator/setting_conversions.h"

#include <string>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "library/spacegroups/setting_options.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "platform/runtime/fixed_text.h"

namespace qv::crystal_calculator {

void Convert_Group_Settings() {
  symmetry::SpaceGroup_Type group;
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("     GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     Conversion of Symmetry Operators of Space Groups");
    Write_Line("          ONLY CALCULATIONS ON SYMMETRY OPERATORS");
    Write_Line(" ========================================================");
    Write_Line(" ");
    Write_Line(" ");
    const Group_Answer answer = Ask_Space_Group(group);
    if (answer == Group_Answer::Leave) return;
    // A refused answer matches neither test, so the loop clears the screen and asks again.
    if (answer == Group_Answer::Built) break;
  }
  symmetry::Print_SpaceGroup_Info(group, 6, false);
  Write_Free_Line("");
  Pause();
  for (const std::string_view code : {"ML", "KO", "ZA", "BC"}) {
    Write_Free_Line("");
    Write_Free_Line("IT -> " + std::string(code));
    // The conversion is handed the copy to change, so `group` keeps the setting it was built in
    // for the next code.
    symmetry::SpaceGroup_Type copy = group;
    // Texts of 35 characters are shown with their trailing blanks; a longer
    // one (the inverse of an I- or F-centred cell's change, such as
    // "-x/2+y/2+z/2,x/2-y/2+z/2,x/2+y/2-z/2") is shown whole, not cut.
    runtime::Fixed_Text<80> applied, inverse;
    symmetry::Select_Setting_Option("IT", code, copy, applied.ref(), inverse.ref());
    auto shown = [](const runtime::Fixed_Text<80>& t) {
      std::string s(t.trimmed());
      // The size test keeps resize from cutting: a text of 5 characters grows to 35, the
      // 36-character example above stays at 36.
      if (s.size() < 35) s.resize(35, ' ');
      return s;
    };
    if (symmetry::Symmetry_Error_State.flag) {
      Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
    } else {
      Write_Free_Line("           Applied Transformation: " + shown(applied));
      Write_Free_Line("Inverse of Applied Transformation: " + shown(inverse));
      symmetry::Print_SpaceGroup_Info(copy, 6, false);
    }
    Write_Free_Line("");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
