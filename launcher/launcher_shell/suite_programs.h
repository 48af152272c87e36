// The suite's programs started on the current job from the Programs menu
// and the toolbar: their launch names, whether they run in a console
// window, which file of the job each is given, and whether the File menu's
// type items are refreshed after the start.
// Uses: the settings, the current file, the program starts, the file types,
// the message windows.
#pragma once
#include <vector>

namespace qv::launcher_shell {

struct Suite_Program_Row {
  int command;
  const char* name;          // launch name
  const char* windows_name;  // launch name on Windows, nullptr: the same
  bool console;              // console program (Prefix, installation directory)
  bool windows_console;      // the same on Windows
  std::vector<const char*> files;  // the job's file passed: the first that exists
  bool refresh;
  bool code_only = false;  // the job's code passed in place of that file
};

// The programs of rules A (with the job's file) and those that take none.
const std::vector<Suite_Program_Row>& Suite_Programs();
const Suite_Program_Row* find_suite_program(int command);

// Carries out one of the commands of the table, 40119 (rule C, the newer
// editor when installed), 40107, 40111 and 40108 (rule B, the viewers;
// rule D, the older plotter only on Windows). False for another command.
bool Run_Suite_Command(int command);

}  // namespace qv::launcher_shell
