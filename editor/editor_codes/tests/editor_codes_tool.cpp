// editor_codes_tool: a test program of the editor's refinement codes (built
// with the tests, never installed).
//   editor_codes_tool codes f.pcr
//       reads f in its directory with the editor's reader (which runs the
//       phase symmetry), splits and numbers its codewords and lists every
//       slot with a number or a multiplier, then Maximum_Lcode and the
//       count of refined parameters, as the refinement's pcr_tool does.
// Exit status: 0 success, 1 refused codes, 2 a file that cannot be read, 3
// usage.
#include <filesystem>
#include <iostream>
#include <string>

#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_codes/tests/code_listing.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "codes") {
    std::cerr << "usage: editor_codes_tool codes f.pcr\n";
    return 3;
  }
  const fs::path file = fs::absolute(argv[2]);
  fs::current_path(file.parent_path());
  editor_model::Job_Controls.File_Code = file.stem().string();
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, file.string(), opt) != runtime::Io_Ok) {
    std::cerr << "editor_codes_tool: cannot open " << file << "\n";
    return 2;
  }
  editor_model::Editor_Reset_Job_Data();
  editor_codes::Editor_Code_State = {};
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (editor_model::Editor_Error_State.Flag || text::FindFMT_Error_Code != 0) {
    std::cerr << file.string() << ": code " << text::FindFMT_Error_Code << " "
              << editor_model::Editor_Error_State.Message.trimmed() << "\n";
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::cerr << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
    return 2;
  }
  editor_codes::Editor_Assign_Refinement_Codes();
  std::cout << editor_codes_test::editor_code_listing();
  if (text::FindFMT_Error_Code != 0) {
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::cout << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
    return 1;
  }
  return 0;
}
