// The child program of test_stop.cpp: writes records to two file units and
// ends, so that the test can look at the files and the exit status of a real
// process end.
//   stop_child <text file> <binary file> stop <status>   ends with Program_Stop
//   stop_child <text file> <binary file> return           returns from main, units open
//   stop_child <text file> <binary file> read <input>     reads the input's records, then
//                                                          ends with Program_Stop(0)
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

using namespace qv;

int main(int argc, char** argv) {
  using namespace runtime;
  if (argc < 4) return 2;
  Open_Options text;
  text.status = File_Status::Replace;
  text.action = File_Action::Write;
  Open_Options binary = text;
  binary.form = File_Form::Unformatted;
  if (Open_Unit(10, argv[1], text) != Io_Ok || Open_Unit(11, argv[2], binary) != Io_Ok) return 3;
  // Enough records to fill the buffers several times, plus a partial buffer.
  // A failed write is not looked at here: the stop path must tell of it.
  for (int k = 1; k <= 20000; ++k) {
    const std::string rec = "record " + std::to_string(k);
    Write_Record(10, rec);
    Write_Bytes(11, &k, sizeof k);
  }
  if (std::string_view(argv[3]) == "return") return 0;
  if (std::string_view(argv[3]) == "read" && argc > 4) {
    Open_Options in;
    in.status = File_Status::Old;
    in.action = File_Action::Read;
    if (Open_Unit(12, argv[4], in) != Io_Ok) return 3;
    std::string record;
    // What a careless reader does: every status but the end taken as a line.
    for (int k = 0; Read_Record(12, record) != Io_End_Of_File && k < 100; ++k) {
    }
    Program_Stop(0);
  }
  Program_Stop(argc > 4 ? std::atoi(argv[4]) : 0, "child stops here");
}
