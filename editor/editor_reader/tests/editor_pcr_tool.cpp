// editor_pcr_tool: a test program of the editor's control-file reader (built
// with the tests, never installed).
//   editor_pcr_tool dump f.pcr [--head-only] [--partial]
//       reads f in its directory (the data files are looked for there) and
//       writes the model as JSON on standard output; with --partial also
//       after a failed reading, for what was read before it.
// Exit status: 0 success, 2 a file that cannot be read, 3 usage.
#include <filesystem>
#include <iostream>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_reader/tests/editor_dump.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "dump") {
    std::cerr << "usage: editor_pcr_tool dump f.pcr [--head-only]\n";
    return 3;
  }
  const fs::path file = fs::absolute(argv[2]);
  bool partial = false;
  for (int k = 3; k < argc; ++k) {
    if (std::string(argv[k]) == "--head-only") editor_reader::Read_Head_Only = true;
    if (std::string(argv[k]) == "--partial") partial = true;
  }
  fs::current_path(file.parent_path());
  editor_model::Job_Controls.File_Code = file.stem().string();
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, file.string(), opt) != runtime::Io_Ok) {
    std::cerr << "editor_pcr_tool: cannot open " << file << "\n";
    return 2;
  }
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (editor_model::Editor_Error_State.Flag) {
    std::cerr << file.string() << ": " << editor_model::Editor_Error_State.Message.trimmed() << "\n";
    return 2;
  }
  if (text::FindFMT_Error_Code != 0) {
    std::cerr << file.string() << ": code " << text::FindFMT_Error_Code << "\n";
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::cerr << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
    if (partial) std::cout << editor_reader_test::json_of(editor_reader_test::dump_model());
    return 2;
  }
  std::cout << editor_reader_test::json_of(editor_reader_test::dump_model());
  return 0;
}
