/*
 * Shows the data of one chemical element per question, on the screen and in the log. The menu runs
 * International_Chemical_Table, which fills the element table and then loops over answers.
 * Find_Element_Record turns an answer into a table row and tells whether a number or a symbol led
 * to it; that choice also selects the number formats and the blank lines. An answer that matches
 * no row gives only the pause, and a blank one ends the loop.
 */
#include "calculators/crystal_calculator/chemical_menu.h"

#include <array>

#include "calculators/crystal_calculator/calculator_console.h"
#include "library/structure/chem_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

constexpr std::array<std::string_view, 9> menu_head = {
    " ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ", "            Chemical Information ",
    "        ============================", " ", " ", " [0] Back...", " ",
};

constexpr std::array<Menu_Entry, 1> menu_entries = {{
    {"1", " [1] International Table", International_Chemical_Table},
}};

runtime::Fixed_Text<2> menu_answer;

}  // namespace

void Chemical_Menu() { Run_Menu(menu_head, menu_entries, menu_answer); }

int Find_Element_Record(std::string_view answer, bool& by_number) {
  by_number = false;
  // Room for two numbers, so that an answer of two or more numbers counts
  // more than one (with room for one it would count one and look like an
  // atomic number).
  std::array<float, 2> value{};
  std::array<int, 2> ivalue{};
  int count = 0;
  text::GETNUM(answer, lib::Vector_View<float>(value), lib::Vector_View<int>(ivalue), count);
  const auto& table = chem_tables::Element_Table;
  // A single number decides the matter: if no row carries it, the result is 0 and no search by
  // symbol follows. Rows count from 1, which leaves 0 free for "not found".
  if (count == 1) {
    by_number = true;
    for (int i = 1; i <= table.size(); ++i)
      if (table.row(i)->Atomic_Number == ivalue[0]) return i;
    return 0;
  }
  // Only two characters are compared, so "iron" is looked up as "IR". A one-letter answer such as
  // "c" is padded to "C " to fill the two-character key.
  std::string key = text::Upper_Case(answer.substr(0, 2));
  key.resize(2, ' ');
  for (int i = 1; i <= table.size(); ++i)
    if (table.row(i)->Symbol.view() == key) return i;
  return 0;
}

std::string Oxidation_State_Text(const int (&states)[5]) {
  std::string text;
  for (const int s : states) {
    // A zero is an unused slot and takes no column: states 2, 3, 0, 0, 0 give "  2  3".
    if (s == 0) continue;
    text += runtime::Format_Text("(I3)", {s});
  }
  // Five states fill at most 15 columns, so this pads and does not cut.
  text.resize(20, ' ');
  return text;
}

void International_Chemical_Table() {
  // The table has to be filled before Find_Element_Record searches it.
  chem_tables::Set_Element_Table();
  for (;;) {
    Clear_Screen();
    for (const std::string_view line : {" ", "     GENERAL CRYSTALLOGRAPHY CALCULATOR ", " ",
                                        "     International Chemical Table ", " ====================================",
                                        " ", " "})
      Write_Line(line);
    const std::string answer = Ask_Text(" => Enter chemical symbol or atomic number of the Element: ", 20);
    if (runtime::Trimmed_Length(answer) == 0) return;
    // These heading lines go to the log before the search, so an answer that finds nothing leaves
    // them there too.
    for (const std::string_view line : {" ", "     International Chemical Table ", " ====================================", " "})
      Write_Log_Line(line);
    bool by_number = false;
    const int record = Find_Element_Record(answer, by_number);
    if (record > 0) {
      const chem_tables::Element_Data_Type& e = *chem_tables::Element_Table.row(record);
      const std::string pad = "     ";
      int states[5];
      for (int k = 0; k < 5; ++k) states[k] = e.Oxidation_States[static_cast<std::size_t>(k)];
      // The formats depend on how the element was found: a weight of 55.845 prints as "  55.84500"
      // by number and as " 55.8450" by symbol.
      const std::array<std::string, 6> data = {
          pad + "            Name: " + std::string(e.Name.view()),
          pad + "          Symbol: " + std::string(e.Symbol.view()),
          pad + "   Atomic Number: " + runtime::Format_Text("(I3)", {e.Atomic_Number}),
          pad + "   Atomic Weight: " + runtime::Format_Text(by_number ? "(F10.5)" : "(F8.4)", {e.Atomic_Weight}),
          pad + " Covalent Radius: " + runtime::Format_Text(by_number ? "(F6.3)" : "(2X,F6.3)", {e.Covalent_Radius}),
          pad + "    Waals Radius: " + runtime::Format_Text(by_number ? "(F6.3)" : "(2X,F6.3)", {e.Waals_Radius}),
      };
      const std::string oxidation = pad + "Oxidation States: " + Oxidation_State_Text(states);
      // The branches write the same data and differ in blank lines: before the data, a number
      // gives two on the screen and one in the log, a symbol the reverse.
      if (by_number) {
        Write_Line("");
        Write_Line("");
        for (const std::string& line : data) Write_Line(line);
        Write_Log_Line("");
        for (const std::string& line : data) Write_Log_Line(line);
        Write_Line(oxidation);
        Write_Line("");
        Write_Log_Line(oxidation);
        Write_Log_Line("");
      } else {
        Write_Line("");
        for (const std::string& line : data) Write_Line(line);
        Write_Log_Line("");
        Write_Log_Line("");
        for (const std::string& line : data) Write_Log_Line(line);
        Write_Line(oxidation);
        Write_Log_Line(oxidation);
        Write_Log_Line("");
        Write_Line("");
        Write_Line("");
      }
    }
    Pause();
  }
}

}  // namespace qv::crystal_calculator
