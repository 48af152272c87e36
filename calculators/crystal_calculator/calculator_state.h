// The calculator's program-wide state: the log file, the screen-clearing
// command, the answers of the menus and the end of the console input.
// Uses: the run time's fixed-length texts.
//
// Every screen of the calculator reads and writes this one record; the
// console layer (calculator_console.h) is the only code that changes the
// input and log fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::crystal_calculator {

// The log file, in the working directory, and the unit it is open on.
inline constexpr std::string_view Log_File_Name = "LumiKarCon.log";
constexpr int Log_Unit = 71;

// The exit status of a run whose console input ended at a question.
constexpr int Input_Ended_Status = 4;

// The answers of an option that builds a group from generators, kept from
// one call of the option to the next.
struct Generator_Answers {
  runtime::Fixed_Text<1> from_tables;  // " Generators from International Tables ?(Y/[N]): "
  runtime::Fixed_Text<30> symbol;      // the group named for the table
  runtime::Fixed_Text<140> table_text; // its generators as the table gives them
  std::vector<runtime::Fixed_Text<30>> generators = std::vector<runtime::Fixed_Text<30>>(10);
  runtime::Fixed_Text<16> hall;        // the Hall symbol found (option [4])
};

struct Calculator_State {
  bool log_open = false;  // the log is open on Log_Unit
  // The file the log's entries are appended to (Write_Log_Entry); "" when
  // Log_Unit is a memory unit whose text stays there (tests, fuzz runs).
  std::string log_file;
  // The screen-clearing command of the calculator's record: "clear", set to
  // "cls" at start. It names no program here: the screen is cleared with the
  // terminal's clear sequence (instruments::Clear_Console_Screen), never by a
  // shell or a child process.
  runtime::Fixed_Text<5> clear_command{"clear"};
  runtime::Fixed_Text<2> principal_answer;    // " OPTION: " of the principal menu
  runtime::Fixed_Text<2> space_group_answer;  // " OPTION: " of the space-group menu
  Generator_Answers group_from_generators;  // option [3] of the space-group menu
  Generator_Answers hall_from_generators;   // option [4]
  Generator_Answers derivation_generators;  // option [7] (a symbol of 12 characters)
  // The console input has ended; every later question reads as a blank
  // answer, so each loop unwinds to the end of the program.
  bool input_ended = false;
  std::string ended_at;  // the prompt of the question that met the end
};

// Defined once, in calculator_state.cpp: the record holds strings and
// vectors, whose thread-local construction goes through that one definition.
extern thread_local Calculator_State Calculator;

// Everything back to its state before a run (the log unit is not touched).
void Reset_Calculator_State();

}  // namespace qv::crystal_calculator
