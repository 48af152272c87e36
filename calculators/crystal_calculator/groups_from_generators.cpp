/*
 * Builds a space group from generators, taken from the tables or typed, and then either lists the
 * group or finds a Hall symbol for it. Both public functions call run_option, and the Option value
 * selects the headings, the set of stored answers and the final step. A refused symbol or group
 * pauses and starts the questions again, while a finished result ends the option. In the Hall case
 * a symbol is shown only after hall_gives_group has rebuilt the group from it and found the same
 * operators.
 */
#include "calculators/crystal_calculator/groups_from_generators.h"

#include <string>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/tables_error_state.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

constexpr int max_generators = 10;

// Which of the two screens run_option serves: the listing of the group, or its Hall symbol.
enum class Option { Group, Hall };

// "  => Generator #  1: " and the generator in 30 columns.
std::string generator_line(int i, std::string_view text) {
  return runtime::Format_Text("(A,I3,A,A)", {"  => Generator #", i, ": ", runtime::Fixed_Text<30>(text)});
}

// The table's text cut at its semicolons, each piece with its leading blank.
int split_generators(Generator_Answers& a) {
  // The cutting works on a copy, so the stored table text stays whole. "-x,-y,z; x,-y,-z" returns
  // 2, and a text that ends in a semicolon gets no extra blank generator. Elements from n on keep
  // what an earlier run left there, so readers must stop at n.
  std::string rest(a.table_text.view());
  int n = 0;
  for (;;) {
    if (n == max_generators) break;
    const auto semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      if (runtime::Trimmed_Length(rest) > 0) a.generators[n++] = rest;
      break;
    }
    a.generators[n++] = rest.substr(0, semicolon);
    rest.erase(0, semicolon + 1);
  }
  return n;
}

void write_head(Option option) {
  Clear_Screen();
  Write_Line(" ");
  Write_Line("     GENERAL CRYSTALLOGRAPHY CALCULATOR ");
  Write_Line(" ");
  if (option == Option::Hall) {
    Write_Line("     Hall Symbol from a set of Generators");
    Write_Line(" ============================================");
  } else {
    Write_Line("     Space Group from Generators (Jones Faithful representation)");
    Write_Line(" ===================================================================");
  }
  Write_Line(" ");
  Write_Line(" ");
}

// True when the Hall symbol builds exactly the operators of `group`.
bool hall_gives_group(std::string_view hall, const symmetry::SpaceGroup_Type& group) {
  symmetry::SpaceGroup_Type check;
  symmetry::Set_SpaceGroup(runtime::Adjust_Left(hall), check, std::nullopt, std::nullopt, "HAL");
  // The error flag is tested first because a symbol that failed leaves no usable group in check;
  // the multiplicities then rule out groups of different size before the operators are compared.
  const bool same = !symmetry::Symmetry_Error_State.flag && check.Multiplicity == group.Multiplicity &&
                    symmetry::Compare_SpaceGroup_Ops(check, group);
  // A symbol that fails is an ordinary "no" here. Without the reset its error would still be
  // flagged when the caller goes on to the next trial or the next group.
  symmetry::Reset_Symmetry_Error();
  return same;
}

void write_generators_to_log(const Generator_Answers& a, int n) {
  Write_Log_Line(" ");
  Write_Log_Line(" Space Group generated from the set of generators:");
  for (int i = 1; i <= n; ++i) Write_Log_Line(generator_line(i, a.generators[i - 1].view()));
}

void run_option(Option option) {
  // A reference into the calculator's state, not a copy: the answers outlive this call, and each
  // option has its own set, so one does not overwrite the other's.
  Generator_Answers& a =
      option == Option::Hall ? Calculator.hall_from_generators : Calculator.group_from_generators;
  for (;;) {
    write_head(option);
    a.from_tables = Ask_Text(" Generators from International Tables ?(Y/[N]): ", 1);
    text::Upper_Case_In_Place(a.from_tables.ref());
    int n = 0;
    std::string symbol;  // blank for typed generators
    if (a.from_tables == "Y") {
      a.symbol = Ask_Text(option == Option::Hall ? " Give the number or the space group symbol : "
                                                 : " Give the space group symbol: ",
                          30);
      // Stops before the table search when the input has ended; the loop would otherwise go on
      // asking without answers.
      if (Calculator.input_ended) return;
      sg_tables::Get_IT_Generators(a.symbol.view(), a.table_text.ref());
      if (sg_tables::Tables_Error_State.flag) {
        Write_Line(" => " + sg_tables::Tables_Error_State.message.str());
        Write_Line(" ");
        Pause();
        continue;
      }
      n = split_generators(a);
      for (int i = 1; i <= n; ++i) Write_Line(generator_line(i, a.generators[i - 1].view()));
      symbol = a.symbol.str();
    } else {
      if (Calculator.input_ended) return;
      Write_Line(" ");
      // The option also ends when no number is given or it is below 1; a number above 10 is
      // lowered to the size of the list.
      if (!Ask_Integer(" Give the number of generators (max 10): ", n)) return;
      if (n <= 0) return;
      if (n > max_generators) n = max_generators;
      for (int i = 1; i <= n; ++i) {
        a.generators[i - 1] = Ask_Text(" -> Give the generator number " + std::to_string(i) + ": ", 30);
        if (Calculator.input_ended) return;
      }
    }
    symmetry::SpaceGroup_Type group;
    // For typed generators the symbol is blank and the group rests on the first n generators
    // alone.
    symmetry::Set_SpaceGroup(symbol, group, text::Const_Text_Array(a.generators), n, "gen");
    if (symmetry::Symmetry_Error_State.flag) {
      Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
      Pause();
      continue;
    }
    if (option == Option::Hall) {
      // The stored symbol may still hold the result of an earlier run, so it is blanked before the
      // search writes to it.
      a.hall.blank();
      // Taken before the identification runs, so that it holds the symbol Set_SpaceGroup left in
      // the group, as a second candidate below.
      const runtime::Fixed_Text<16> tabulated = group.Hall_Symbol;
      symmetry::Identify_Tabulated_Setting(group, a.hall.ref());
      if (symmetry::Symmetry_Error_State.flag) {
        Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
        Pause();
        continue;
      }
      // The symbol built from the operators has no origin-shift part, so for
      // a few groups it names another group: the tabulated symbol the group
      // was identified with is shown then, and never a symbol that does not
      // give the generators' group back.
      if (!hall_gives_group(a.hall.view(), group)) {
        // The tabulated symbol has to pass the same test as the calculated one, and a blank one is
        // not tried at all.
        if (!tabulated.is_blank() && hall_gives_group(tabulated.view(), group)) {
          a.hall = tabulated.view();  // all 16 characters: no leading blank here
        } else {
          Write_Line(" => No Hall symbol found for the group of these generators");
          Pause();
          continue;
        }
      }
      Write_Line(" ");
      Write_Line("   Calculated Hall Symbol : " + a.hall.str());
      Write_Line(" ");
      // The log is written only from here on, after the symbol has passed its test, so refused
      // passes leave no entry in it.
      write_generators_to_log(a, n);
      Write_Log_Line("  Calculated Hall Symbol : " + a.hall.str());
    } else {
      symmetry::Print_SpaceGroup_Info(group, 6, true);
      write_generators_to_log(a, n);
      if (Calculator.log_open && symmetry::Print_SpaceGroup_Info(group, Log_Unit, true) != runtime::Io_Ok)
        Log_Write_Failed();
      Write_Line(" ");
    }
    Pause();
    // One result ends the option; only the refusals above go round the loop again.
    return;
  }
}

}  // namespace

void Space_Group_From_Generators() { run_option(Option::Group); }

void Hall_Symbol_From_Generators() { run_option(Option::Hall); }

}  // namespace qv::crystal_calculator
