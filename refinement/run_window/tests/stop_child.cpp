// The child program of test_window_sink.cpp: writes records to a file unit,
// then shows the stop box with the stop flag set, through the window sink of a
// headless kit without a script (the box is answered OK at once).
//   stop_child <text file> <stop flag>
#include <cstdlib>
#include <string>

#include "platform/guikit/windows.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_window/window_sink.h"

int main(int argc, char** argv) {
  using namespace qv;
  if (argc < 3) return 2;
  runtime::Open_Options text;
  text.status = runtime::File_Status::Replace;
  text.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(7, argv[1], text) != runtime::Io_Ok) return 3;
  for (int k = 1; k <= 20000; ++k) {
    if (runtime::Write_Record(7, "record " + std::to_string(k)) != runtime::Io_Ok) return 4;
  }
  guikit::open_main_window("Quorvane Program", 800, 600);
  run_window::Install_Window_Sink(0, 0);
  run_services::Stop_Warning_Box(" => Error opening file: job.pcr Unit: 1", std::atoi(argv[2]));
  return 0;  // the stop box returned
}
