// Reading phase headers from a file that holds only phase lines: the model
// reset to one pattern of the single-pattern layout (Job 0) unless a test
// sets it otherwise, and Editor_Read_Phase_Header called for each phase.
#pragma once
#include <string>

#include "editor/editor_reader/tests/reader_support.h"
#include "library/spacegroups/settings_table.h"

namespace editor_reader_test {

class Phase_Fixture : public Reader_Fixture {
 public:
  // Writes `text` as phases.pcr, opens it on unit 1 and resets the model.
  void write_phase(const std::string& text, int npatt = 1, bool single = true) {
    namespace em = qv::editor_model;
    file("phases.pcr", text);
    qv::runtime::Close_Unit(1);
    qv::runtime::Open_Options opt;
    opt.status = qv::runtime::File_Status::Old;
    opt.action = qv::runtime::File_Action::Read;
    qv::runtime::Open_Unit(1, (dir() / "phases.pcr").string(), opt);
    em::Editor_Reset_Job_Data();
    em::Run_Dimensions.NPATT = npatt;
    em::Job_Controls.Single_Pattern_Layout = single;
    em::Job_Controls.Debug_Unit = 0;
    for (int n = 1; n <= npatt; ++n) em::Pattern_Tables.Job(n) = 0;
    qv::sg_tables::Fill_Setting_Table();
    qv::text::Reset_FindFMT();
    qv::text::FindFMT_Error_Code = 0;
  }
  // Reads the header of phase i at the file's position.
  Outcome read_next(int i) {
    int nat = -1;
    qv::editor_reader::Editor_Read_Phase_Header(i, nat);
    Outcome o;
    o.code = qv::text::FindFMT_Error_Code;
    for (int k = 1; k <= qv::text::FindFMT_Message_Lines.count; ++k)
      o.lines.emplace_back(qv::text::FindFMT_Message_Lines.line(k).trimmed());
    o.line_number = qv::text::FindFMT_Line_Number;
    nat_ = nat;
    return o;
  }
  Outcome read_phase(const std::string& text, int npatt = 1, bool single = true) {
    write_phase(text, npatt, single);
    return read_next(1);
  }
  int nat() const { return nat_; }

 private:
  int nat_ = 0;
};

}  // namespace editor_reader_test
