/*
 * Builds space groups from the user's answers and either lists their tabulated classes beside the
 * computed ones or compares two groups by their operators. The two helpers group_from_generators
 * and group_from_settings fill a group and return a Step, which tells Compare_Two_Space_Groups
 * whether to go on, start the pass again or leave. The library reports failures through shared
 * error states, so their flags are read right after the calls that can set them. Both screens loop
 * until an answer leaves them, and the groups are declared inside the loop so that each pass
 * starts with fresh ones.
 */
#include "calculators/crystal_calculator/group_comparison.h"

#include <optional>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/core/views.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/laue_point_group.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/tables_error_state.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::crystal_calculator {

namespace {

constexpr int max_generators = 10;

constexpr std::string_view table_head[] = {
    "             Table                       Calculated",
    "    Laue Group   Point Group       Laue Group   Point Group",
    "   =========================================================",
};

// The pause keeps the message on view, since the next pass begins by clearing the screen.
void show_error(std::string_view message) {
  Write_Line(runtime::Trim_Right(message));
  Pause();
}

// Built means the group is filled and may be compared; Again means it must not be used and the
// whole pass restarts; Leave ends the option.
enum class Step { Built, Again, Leave };

// Steps G1 to G4: a group from the table's generators or typed ones.
Step group_from_generators(int set, symmetry::SpaceGroup_Type& group) {
  const std::string n_text = std::to_string(set);
  Write_Free_Line("");
  runtime::Fixed_Text<1> from_tables = Ask_Text(" Generators from International Tables SET" + n_text + " ?(Y/[N]): ", 1);
  text::Upper_Case_In_Place(from_tables.ref());
  std::vector<runtime::Fixed_Text<30>> generators(max_generators);
  runtime::Fixed_Text<20> symbol;  // blank for typed generators
  int n = 0;
  if (from_tables == "Y") {
    symbol = Ask_Text(" Give the space group symbol (SET" + n_text + ")  : ", 20);
    // The end of the input is tested before the symbol is used, so a missing answer is not looked
    // up in the tables.
    if (Calculator.input_ended) return Step::Leave;
    runtime::Fixed_Text<140> table_text;
    sg_tables::Get_IT_Generators(symbol.view(), table_text.ref());
    if (sg_tables::Tables_Error_State.flag) {
      Write_Line(" => " + sg_tables::Tables_Error_State.message.str());
      Write_Free_Line("");
      Pause();
      return Step::Again;
    }
    std::string rest(table_text.view());
    // Cuts the text at its semicolons: "-x,-y,z; -x,y,-z" gives two generators, the second with
    // its leading blank. The piece after the last semicolon counts only if it is not blank, so a
    // closing semicolon adds nothing. The bound on n keeps the writes inside the ten elements of
    // the vector.
    while (n < max_generators) {
      const auto semicolon = rest.find(';');
      if (semicolon == std::string::npos) {
        if (runtime::Trimmed_Length(rest) > 0) generators[n++] = rest;
        break;
      }
      generators[n++] = rest.substr(0, semicolon);
      rest.erase(0, semicolon + 1);
    }
    for (int i = 1; i <= n; ++i)
      Write_Line(runtime::Format_Text("(A,I3,A,A)", {"  => Generator #", i, ": ", generators[i - 1]}));
  } else {
    if (Calculator.input_ended) return Step::Leave;
    Write_Free_Line("");
    // An unanswered question, 0 or a negative number leaves the option, while 14 is cut to 10 and
    // ten generators are asked for.
    if (!Ask_Integer(" Give the number of generators SET " + n_text + " (max 10): ", n)) return Step::Leave;
    if (n <= 0) return Step::Leave;
    if (n > max_generators) n = max_generators;
    for (int i = 1; i <= n; ++i) {
      generators[i - 1] = Ask_Text(" -> Give the generator number " + std::to_string(i) + ": ", 30);
      if (Calculator.input_ended) return Step::Leave;
    }
  }
  // The array has ten elements whatever was entered; n tells how many of them, from the first, are
  // generators of this group.
  symmetry::Set_SpaceGroup(symbol.view(), group, text::Const_Text_Array(generators), n, "gen");
  if (symmetry::Symmetry_Error_State.flag) {
    show_error(symmetry::Symmetry_Error_State.message.view());
    return Step::Again;
  }
  return Step::Built;
}

// Steps S1 to S4: the second group of mode [2] from the settings table.
Step group_from_settings(symmetry::SpaceGroup_Type& group) {
  Write_Free_Line("");
  const std::string answer = Ask_Text(" Space Group SET2 (HM/Hall/Num): ", 80);
  if (runtime::Trimmed_Length(answer) == 0) return Step::Leave;
  // The settings table has to be filled before the searches below look for a row in it.
  sg_tables::Fill_Setting_Table();
  float values[2] = {0, 0};
  int ivalues[2] = {0, 0};
  int count = 0;
  text::GETNUM(answer, lib::Vector_View<float>(values), lib::Vector_View<int>(ivalues), count);
  // The answer is taken as a group number only when it holds exactly one number and raised no text
  // error, as "62" would; anything else is searched as a symbol.
  const bool one_number = count == 1 && !text::Text_Error_State.flag;
  std::string symbol;
  std::string mode;
  if (one_number) {
    const int row = sg_tables::find_setting_by_number(ivalues[0]);
    if (row > 0) {
      symbol = sg_tables::setting_row(row)->Spg_Symbol.str();
      mode = "HMS";
    }
  } else {
    const std::string upper = text::Upper_Case(answer);
    // The Hermann-Mauguin symbols are tried first, with the first 12 characters in upper case; the
    // Hall symbols, with the first 16, only when that search finds no row.
    int row = sg_tables::find_setting_by_hm(upper.substr(0, 12));
    if (row > 0) {
      const sg_tables::Spg_Setting_Type* s = sg_tables::setting_row(row);
      // A colon in the tabulated symbol marks a setting choice. Such a row is built from its Hall
      // symbol in mode "hall", a row without a colon from the symbol itself in mode "HMS", so
      // symbol and mode have to be changed together.
      const bool has_choice = s->Spg_Symbol.view().find(':') != std::string_view::npos;
      symbol = has_choice ? s->Hall_Symbol.str() : s->Spg_Symbol.str();
      mode = has_choice ? "hall" : "HMS";
    } else if ((row = sg_tables::find_setting_by_hall(upper.substr(0, 16))) > 0) {
      symbol = sg_tables::setting_row(row)->Hall_Symbol.str();
      mode = "hall";
    }
  }
  // A blank symbol here means that no search found a row, so there is nothing to build and the
  // pass starts again.
  if (runtime::Trimmed_Length(symbol) == 0) return Step::Again;
  symmetry::Set_SpaceGroup(symbol, group, std::nullopt, std::nullopt, mode);
  if (symmetry::Symmetry_Error_State.flag) {
    show_error(symmetry::Symmetry_Error_State.message.view());
    return Step::Again;
  }
  return Step::Built;
}

}  // namespace

void Show_Laue_Point_Group() {
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("     GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     Determination of the Laue class and Point Group ");
    Write_Line(" =======================================================");
    Write_Log_Line(" ");
    Write_Log_Line("     Determination of the Laue class and Point Group ");
    Write_Log_Line(" =======================================================");
    Write_Line(" ");
    Write_Line(" ");
    symmetry::SpaceGroup_Type group;
    const Group_Answer answer = Ask_Space_Group(group);
    if (answer == Group_Answer::Leave) return;
    if (answer == Group_Answer::Refused) continue;
    runtime::Fixed_Text<5> laue, point_group;
    symmetry::Get_Laue_And_Point_Group(group, laue.ref(), point_group.ref());
    // Clears whatever error the class calculation may have left, so that it is not taken for a
    // failure of the next group.
    symmetry::Reset_Symmetry_Error();
    // The first pair comes from the group as built, the second from the calculation. The widths
    // put the fields in columns 7 to 11, 22 to 26, 40 to 44 and 55 to 59, each under its heading
    // in table_head; a change to one needs a change to the other.
    const std::string result = runtime::Format_Text(
        "(6X,A5,10X,A5,13X,A5,10X,A5)", {group.Laue_Class, group.Point_Group, laue, point_group});
    Write_Line(" ");
    Write_Line(" ");
    for (const std::string_view line : table_head) Write_Line(line);
    Write_Line(result);
    Write_Log_Line(" ");
    Write_Log_Line(" ");
    Write_Log_Line(" ");
    for (const std::string_view line : table_head) Write_Log_Line(line);
    Write_Log_Line(result);
    Write_Log_Line(" ");
    Pause();
  }
}

void Compare_Two_Space_Groups() {
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("     GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("       Comparison of Two Space Groups");
    Write_Line("   ======================================");
    Write_Line(" ");
    Write_Line(" ");
    Write_Line(" [1] Generators <-> Generators");
    Write_Line(" [2] Generators <-> International Tables");
    Write_Line(" ");
    const std::string mode = Ask_Text(" OPTION: ", 1);
    if (runtime::Trimmed_Length(mode) == 0) return;
    if (mode != "1" && mode != "2") {
      Write_Free_Line("Wrong Option");
      continue;
    }
    symmetry::SpaceGroup_Type first, second;
    Step step = group_from_generators(1, first);
    if (step == Step::Leave) return;
    // The second group is asked for only once the first is built, and a failure in either restarts
    // from the mode question, with both groups entered anew.
    if (step == Step::Again) continue;
    step = mode == "1" ? group_from_generators(2, second) : group_from_settings(second);
    if (step == Step::Leave) return;
    if (step == Step::Again) continue;
    Write_Free_Line("");
    Write_Free_Line(symmetry::Compare_SpaceGroup_Ops(first, second) ? " These Space Groups are EQUAL"
                                                                     : " These Space Groups are NOT EQUAL");
    Write_Free_Line("");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
