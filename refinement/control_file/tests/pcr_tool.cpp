// pcr_tool: a test program of the control-file reader and writer (built with
// the tests, never installed).
//   pcr_tool dump f.pcr [--head-only]
//       reads f and writes the tables as JSON on standard output;
//   pcr_tool roundtrip f.pcr [--head-only] [--out DIR]
//       reads f, writes g1, reads g1, writes g2 (in DIR, by default the
//       system's temporary directory); exit 0 when the tables from f and g1
//       agree to the decimals written and g2 is byte-identical to g1;
//   pcr_tool roundtrip f.pcr --codes [--out DIR]
//       the same with the set-up's code stage (Assign_Refinement_Codes,
//       Make_Atom_Codewords, Assign_Refinement_Codes, Flag_Fixed_Structures)
//       after each reading; the numbers and multipliers of the two readings
//       must agree as well;
//   pcr_tool codes f.pcr
//       reads f, splits its codewords and lists every slot with a number or
//       a multiplier, then Maximum_Lcode and the count of refined parameters;
//   pcr_tool setup code [--head-only]
//       reads code.pcr and runs the set-up on it (no cycles), writing
//       code.out and code.sum beside it.
// Like the program, it works in f's directory (the data files are looked for
// there). No run happens between the reads, so the chi-square of the comment
// line is passed on as the run's.
// Exit status: 0 success, 1 a difference, 2 a file that cannot be read, 3 usage.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/control_file/tests/table_dump.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/run_services/run_files.h"
#include "refinement/setup/setup_run.h"
#include "refinement/tables/run_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Reads `path` as the job `code`; false (with the stored lines on standard
// error) when the reader refuses it.
bool read_job(const fs::path& path, const std::string& code) {
  tables::Run_File_Names.File_Code() = code;
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, path.string(), opt) != runtime::Io_Ok) {
    std::cerr << "pcr_tool: cannot open " << path << "\n";
    return false;
  }
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  // A data file without an extension gets the one under which the run's
  // observed-data open finds it.
  if (text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag)
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n)
      if (tables::Run_File_Names.Data_File_Ext[n].is_blank()) {
        run_services::Open_Run_File(5, n, 0);
        runtime::Close_Unit(4);
        tables::Reset_Run_Error();
      }
  if (tables::Run_Error_State.Run_Error_Flag) {
    std::cerr << path.string() << ": " << tables::Run_Error_State.Run_Error_Text.trimmed() << "\n";
    return false;
  }
  if (text::FindFMT_Error_Code != 0) {
    std::cerr << path.string() << ": code " << text::FindFMT_Error_Code << "\n";
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::cerr << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
    return false;
  }
  return true;
}

bool write_job(const fs::path& path) {
  // The chi-square the file was written with stands for that of a run.
  tables::Job_Controls.Chi2_Current = tables::Control_File_Head.Previous_Chi2;
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  const std::string failure = control_file::Write_Lines_To_File(out, path.string(), "cannot open " + path.string());
  if (!failure.empty()) std::cerr << "pcr_tool: " << failure << "\n";
  return failure.empty();
}

// Every slot with a number or a multiplier, in the order of the tables.
std::string code_listing() {
  using runtime::Format_Text;
  std::string out;
  auto slot = [&](const std::string& where, int n, float m) {
    if (n != 0 || m != 0.0f) out += where + Format_Text("(a,i5,a,f10.5)", {"  n", n, "  m", m}) + "\n";
  };
  const auto& jc = tables::Job_Controls;
  const int npatt = tables::Run_Dimensions.NPATT;
  int atom = 0;
  for (int u = 1; u <= jc.Nph; ++u) {
    auto& ph = tables::Phase_Tables(u);
    for (int j = 1; j <= ph.Nat && atom < tables::Max_Atoms; ++j) {
      auto& a = tables::Atom_Tables(++atom);
      for (int k = 1; k <= tables::N_Atom_Slots; ++k)
        slot(Format_Text("(a,i4,1x,a6,a,i3)", {"atom", atom, a.Label.view(), " slot", k}),
             a.Number[static_cast<std::size_t>(k)], a.Code[static_cast<std::size_t>(k)]);
    }
    auto& pl = tables::Phase_Line_Tables(u);
    for (int r = 1; r <= std::min(ph.Nvk, tables::Max_Vectors_Per_Phase); ++r)
      for (int x = 0; x < 3; ++x)
        slot(Format_Text("(a,i3,a,i4,a,i2)", {"phase", u, " vector", r, " component", x + 1}),
             pl.Vk_Number[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)],
             pl.Vk_Code[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]);
    if (ph.Domain_Set_Index >= 1 && ph.Domain_Set_Index <= tables::N_Domain_Sets) {
      auto& set = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(ph.Domain_Set_Index)];
      for (int d = 1; d <= std::min(set.nd, tables::Max_Domains); ++d)
        for (int p = 0; p < 2; ++p)
          slot(Format_Text("(a,i3,a,i3,a,i2)", {"phase", u, " domain", d, " population", p + 1}),
               set.Population_Number[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)],
               set.Population_Code[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)]);
    }
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int u = 1; u <= jc.Nph; ++u)
      for (int k = 1; k <= tables::N_Phase_Slots; ++k)
        slot(Format_Text("(a,i3,a,i3,a,i5)", {"phase", u, " pattern", n, " slot", k}),
             tables::Phase_Parameters.Number(u, k, n), tables::Phase_Parameters.Code(u, k, n));
    for (int k = 1; k <= tables::N_Global_Slots; ++k)
      slot(Format_Text("(a,i3,a,i4)", {"global pattern", n, " slot", k}), tables::Global_Parameters.Number(k, n),
           tables::Global_Parameters.Code(k, n));
  }
  out += Format_Text("(a,i6)", {"Maximum_Lcode", jc.Maximum_Lcode}) + "\n";
  out += Format_Text("(a,i6)", {"Number_Of_Refined_Parameters", jc.Number_Of_Refined_Parameters}) + "\n";
  return out;
}

// The set-up's code stage; false (with the stored lines on standard error)
// when the codes are refused.
bool code_stage(const fs::path& path) {
  control_file::Assign_Refinement_Codes();
  control_file::Make_Atom_Codewords();
  control_file::Assign_Refinement_Codes();
  if (text::FindFMT_Error_Code > 0) {
    std::cerr << path.string() << ": code " << text::FindFMT_Error_Code << "\n";
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::cerr << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
    return false;
  }
  control_file::Flag_Fixed_Structures();
  return true;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pcr_tool dump|codes|roundtrip f.pcr [--head-only] [--codes] [--out DIR] | setup code [--head-only]\n";
    return 3;
  }
  const std::string command = argv[1];
  fs::path file = fs::absolute(argv[2]);
  if (command == "setup" && !file.has_extension()) file += ".pcr";
  fs::path out_dir = fs::temp_directory_path();
  bool with_codes = false;
  for (int k = 3; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--codes")
      with_codes = true;
    else if (a == "--head-only")
      control_file::Read_Head_Only = true;
    else if (a == "--out" && k + 1 < argc)
      out_dir = fs::absolute(argv[++k]);
  }
  const std::string code = file.stem().string();
  fs::current_path(file.parent_path());
  if (!read_job(file, code)) return 2;
  if (command == "dump") {
    std::cout << control_file::testing::json_of(control_file::testing::dump_tables());
    return 0;
  }
  if (command == "codes") {
    control_file::Assign_Refinement_Codes();
    std::cout << code_listing();
    if (text::FindFMT_Error_Code != 0) {
      for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
        std::cout << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "setup") {
    run_services::Open_Run_File(2, 0, 0);  // code.out on unit 7, code.sum on unit 8
    if (tables::Run_Error_State.Run_Error_Flag) {
      std::cerr << tables::Run_Error_State.Run_Error_Text.trimmed() << "\n";
      return 2;
    }
    setup::Setup_Run();
    runtime::Close_Unit(7);
    runtime::Close_Unit(8);
    if (text::FindFMT_Error_Code > 0) {
      std::cerr << " Error during treating the content of the PCR file:\n";
      for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
        std::cerr << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
      return 1;
    }
    return 0;
  }
  if (command != "roundtrip") return 3;
  if (with_codes && !code_stage(file)) return 2;
  const auto first = control_file::testing::dump_tables();
  const std::string first_codes = with_codes ? code_listing() : std::string();
  const fs::path g1 = out_dir / (code + "_g1.pcr"), g2 = out_dir / (code + "_g2.pcr");
  if (!write_job(g1)) return 2;
  if (!read_job(g1, code)) return 2;
  if (with_codes && !code_stage(g1)) return 2;
  const auto second = control_file::testing::dump_tables();
  const std::string second_codes = with_codes ? code_listing() : std::string();
  if (!write_job(g2)) return 2;
  int status = 0;
  if (first_codes != second_codes) {
    std::cerr << file.string() << ": the numbers and multipliers of the second reading differ\n";
    status = 1;
  }
  const std::string diff = control_file::testing::differences(first, second);
  if (!diff.empty()) {
    std::cerr << file.string() << ": the tables read back differ (first / second):\n" << diff;
    status = 1;
  }
  if (contents(g1) != contents(g2)) {
    std::cerr << file.string() << ": " << g2.string() << " differs from " << g1.string() << "\n";
    status = 1;
  }
  return status;
}
