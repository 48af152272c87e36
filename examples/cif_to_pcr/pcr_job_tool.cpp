// The example's copy of a control file with another job: the file read by
// the editor's reader, Job and Hkl of pattern 1 set, and the model written
// by the editor's writer under the new name.
//   pcr_job_tool <in.pcr> <out.pcr> <Job> <Hkl>
// Exit status: 0 written, 2 a file that cannot be read or written, 3 usage.
#include <cstdlib>
#include <iostream>
#include <string>

#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_writer/write_control_file.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

int main(int argc, char** argv) {
  using namespace qv;
  if (argc != 5) {
    std::cerr << "usage: pcr_job_tool in.pcr out.pcr Job Hkl\n";
    return 3;
  }
  const std::string in = argv[1], out = argv[2];
  const auto code = [](const std::string& f) { return f.size() > 4 ? f.substr(0, f.size() - 4) : f; };
  editor_model::Job_Controls.File_Code = code(in);
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, in, opt) != runtime::Io_Ok) {
    std::cerr << "pcr_job_tool: cannot open " << in << "\n";
    return 2;
  }
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (text::FindFMT_Error_Code != 0 || editor_model::Editor_Error_State.Flag) {
    std::cerr << "pcr_job_tool: " << in << " does not read: "
              << (text::FindFMT_Message_Lines.count > 0 ? text::FindFMT_Message_Lines.line(1).trimmed() : "") << "\n";
    return 2;
  }
  editor_model::Pattern_Tables.Job(1) = std::atoi(argv[3]);
  editor_model::Pattern_Tables.Hkl(1) = std::atoi(argv[4]);
  editor_model::Job_Controls.File_Code = code(out);
  std::string why;
  if (!editor_writer::Editor_Write_Control_File(out, why)) {
    std::cerr << "pcr_job_tool: " << why << "\n";
    return 2;
  }
  return 0;
}
