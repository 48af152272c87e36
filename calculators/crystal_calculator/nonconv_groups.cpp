/*
 * Builds a space group from typed generators, prints it and lists it again in a basis and origin
 * given by the user. Each pass of the loop in Build_NonConv_Space_Group cuts the input line into
 * generators, constructs and prints the group, reads the setting text and applies it; SymmOp_Line
 * lays out the resulting operators. The library steps report failure through shared error states,
 * which are tested directly after the call concerned. A failure at one of these tests abandons the
 * pass and starts again from the generator line.
 */
#include "calculators/crystal_calculator/nonconv_groups.h"

#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/nonconv_setting.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/text/fraction_text.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

constexpr int max_generators = 10;
// Compared with the typed setting after its blanks are removed, so this text must itself contain
// none.
constexpr std::string_view identity_setting = "a,b,c;0,0,0";

constexpr std::string_view title_lines[] = {
    "                Generation of Non-standard Space Groups     ",
    "     Provided generators should be in string form separated by ';' and",
    " Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3",
    " ==========================================================================",
};

void write_head() {
  Clear_Screen();
  Write_Line(" ");
  Write_Line("                  GENERAL CRYSTALLOGRAPHY CALCULATOR ");
  Write_Line(" ");
  for (const std::string_view line : title_lines) Write_Line(line);
  Write_Line(" ");
  Write_Log_Line(" ");
  for (const std::string_view line : title_lines) Write_Log_Line(line);
  Write_Log_Line(" ");
}

// The generator line cut at its semicolons, from the left: empty pieces are
// kept as blank generators, a blank rest after the last ";" ends the list,
// and what follows the tenth generator is ignored.
std::vector<runtime::Fixed_Text<60>> split_generators(const std::string& line) {
  std::vector<runtime::Fixed_Text<60>> out;
  std::string rest = line;
  // "x,y,z;;-x,-y,-z;" gives three entries, the second blank: after the last semicolon the rest is
  // empty and adds nothing. The size test stops the loop at ten entries whatever text remains.
  while (static_cast<int>(out.size()) < max_generators) {
    const auto semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      if (runtime::Trimmed_Length(rest) > 0) out.emplace_back(rest);
      break;
    }
    out.emplace_back(rest.substr(0, semicolon));
    rest.erase(0, semicolon + 1);
  }
  return out;
}

// The pause keeps the message readable, because the caller then starts a new pass whose heading
// clears the screen.
void show_error(std::string_view message) {
  Write_Line(runtime::Trim_Right(message));
  Pause();
}

}  // namespace

std::string SymmOp_Line(int number, std::string_view op_text, std::string_view symbol) {
  // The prefix takes 6 + 4 + 1 = 11 characters, and two blanks bring it to 13. A text of 7
  // characters then ends at column 20 and is padded to 61; one of 49 ends at 62, so a single blank
  // follows instead.
  std::string line = runtime::Format_Text("(A,I4,A)", {"SymmOp", number, ":"});
  line.resize(13, ' ');
  line += runtime::Trim_Right(op_text);
  if (line.size() <= 61)
    line.resize(61, ' ');
  else
    line += ' ';
  return line + "Symbol: " + std::string(runtime::Trim_Right(symbol));
}

void Build_NonConv_Space_Group() {
  for (;;) {
    write_head();
    Write_Line(" ");
    const std::string line = Ask_Text(" Give the string with generators: ", 200);
    if (runtime::Trimmed_Length(line) == 0) return;
    const std::vector<runtime::Fixed_Text<60>> generators = split_generators(line);
    symmetry::SpaceGroup_Type group;
    // The symbol is left blank and mode "gen" makes the generators define the group; their number
    // is passed separately, blank entries included.
    symmetry::Set_SpaceGroup("", group, text::Const_Text_Array(generators), static_cast<int>(generators.size()),
                             "gen");
    if (symmetry::Symmetry_Error_State.flag) {
      show_error(symmetry::Symmetry_Error_State.message.view());
      continue;
    }
    symmetry::Print_SpaceGroup_Info(group, 6, true);
    // Unit 6 above is the console. The log copy is made only while the log is open, and a failed
    // write is reported through Log_Write_Failed without stopping the option.
    if (Calculator.log_open && symmetry::Print_SpaceGroup_Info(group, Log_Unit, true) != runtime::Io_Ok)
      Log_Write_Failed();
    Pause();

    std::string setting = Ask_Text(" Give the string with setting transformation: ", 90);
    // Tested before the empty answer is interpreted, since otherwise the end of the input would be
    // taken as a request for the identity setting.
    if (Calculator.input_ended) return;
    setting = std::string(runtime::Trim_Right(text::Remove_Blanks(setting)));
    if (setting.empty()) setting = identity_setting;
    // Only the identity itself ends here: a longer text that begins like it
    // ("a,b,c;0,0,0.5") is a real change of origin and is read below.
    if (setting == identity_setting) {
      Pause();
      return;
    }
    math3d::Matrix3<float> matrix;
    text::Row3 origin{};
    text::Get_Transformation_From_Text(setting, matrix, origin);
    if (text::Text_Error_State.flag) {
      show_error(text::Text_Error_State.message.view());
      continue;
    }
    symmetry::NonConv_SpaceGroup_Type changed;
    symmetry::Setting_Change_NonConv(matrix, origin, group, changed);
    if (symmetry::Symmetry_Error_State.flag) {
      show_error(symmetry::Symmetry_Error_State.message.view());
      continue;
    }
    Write_Line_And_Log(" => Setting: " + std::string(changed.Setting_Type.trimmed()));
    // The first stored vector is passed over and the printed numbers start at 1: with four lattice
    // points, entries 2 to 4 appear as # 1 to # 3. The second condition keeps the index within the
    // stored vectors.
    for (int i = 2; i <= changed.Num_Lattice_Points && i <= static_cast<int>(changed.Centring_Vectors.size()); ++i) {
      runtime::Fixed_Text<80> vector;
      text::Compact_Fraction_Vector_Text(changed.Centring_Vectors[i - 1], vector.ref());
      Write_Line_And_Log(runtime::Format_Text("(A,I3,A)", {"   Lattice centring vector # ", i - 1, "   "}) +
                         std::string(vector.trimmed()));
    }
    for (int i = 1; i <= changed.Multiplicity && i <= static_cast<int>(changed.Op_Texts.size()); ++i) {
      const std::string_view op_text = changed.Op_Texts[i - 1].view();
      runtime::Fixed_Text<90> symbol;
      bool integral = false;
      symmetry::Get_Generic_SymOp_Symbol(op_text, integral, symbol.ref());
      // The generic symbol is formed first because that call also sets integral; only for an
      // integral operator is it replaced by the one from Make_Text_SymOp_Symbol.
      if (integral) symmetry::Make_Text_SymOp_Symbol(op_text, symbol.ref());
      // The error state is shared, so it is cleared after each operator. A symbol that could not
      // be formed neither ends the listing nor leaves a flag for a later test.
      symmetry::Reset_Symmetry_Error();
      Write_Line_And_Log(SymmOp_Line(i, op_text, symbol.view()));
    }
    Pause();
    return;
  }
}

}  // namespace qv::crystal_calculator
