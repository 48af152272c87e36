// editor_writer_pcr_tool: a test program of the editor's control-file writer
// against both readers (built with the tests, never installed).
//   editor_writer_pcr_tool roundtrip f.pcr [--save] [--head-only] [--out DIR]
//       the editor reads f, writes e1, reads e1, writes e2: exit 0 when the
//       models of f and e1 agree to the decimals written and e2 is
//       byte-identical to e1; with --save each write is a save of the
//       editor shell (Nba signs given back after the load, the vector count
//       of -k phases halved before the phase symmetry doubles it again).
//   editor_writer_pcr_tool cross f.pcr [--head-only] [--out DIR]
//       the editor reads f and writes e1, the refinement reads e1: its
//       tables equal its tables of f; the refinement reads f and writes r1,
//       the editor reads r1: its model equals its model of f; e1 and r1
//       hold the same data lines, line for line, but for the lines of the
//       committed list of differences (tests/data/writer_differences.txt).
//       A file that one reader refuses the other must refuse too.
//       --allow-list FILE takes the list of differences from FILE. With
//       --load each of the editor's readings is the shell's load (the phase
//       symmetry with the reading, then the numbering and the codeword
//       rebuild), as each of the refinement's readings runs its code stage:
//       a job that numbers its codes itself (Aut 1) then holds numbered
//       codewords in both programs' models, where a plain reading keeps the
//       flags of the file.
// Like the programs, it works in f's directory (the data files are looked
// for there). The phase symmetry, which lives above the editor's writer, is
// stood in for by its part the files depend on: the -k vectors of a phase
// whose count was negative are appended and the count doubled.
// Exit status: 0 success, 1 a difference, 2 a file that cannot be read,
// 3 usage.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_codes/editor_codes.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_reader/tests/editor_dump.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/control_file/tests/table_dump.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace fs = std::filesystem;
namespace em = qv::editor_model;

namespace {

bool head_only = false;
bool load = false;

void report_stored(const fs::path& path) {
  std::cerr << path.string() << ": code " << text::FindFMT_Error_Code << "\n";
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    std::cerr << "  " << text::FindFMT_Message_Lines.line(i).trimmed() << "\n";
}

// The -k vectors of each phase whose count the file gave negative.
void append_minus_k(bool) {
  auto& ph = em::Phase_Tables;
  for (int i = 1; i <= std::min(em::Job_Controls.Nph, em::Max_Phases); ++i) {
    if (ph.Nvk_Negative(i).trimmed() != "Y") continue;
    const int n = ph.Nvk(i);
    if (2 * n > em::Max_Operators) continue;
    for (int v = 1; v <= n; ++v)
      for (int c = 1; c <= 3; ++c) {
        ph.Prop_Vector(n + v, c, i) = -ph.Prop_Vector(v, c, i);
        ph.Prop_Vector_Code(n + v, c, i) = ph.Prop_Vector_Code(v, c, i);
      }
    ph.Nvk(i) = 2 * n;
  }
}

// The job's code, as the editor keeps it from load to save.
std::string job_code;

bool editor_read(const fs::path& path) {
  em::Job_Controls.File_Code = job_code;
  editor_reader::Read_Head_Only = head_only;
  if (load)
    editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  else
    editor_reader::Install_Reader_Services({[](int) {}, append_minus_k});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, path.string(), opt) != runtime::Io_Ok) {
    std::cerr << "editor_writer_pcr_tool: cannot open " << path << "\n";
    return false;
  }
  em::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (em::Editor_Error_State.Flag) {
    std::cerr << path.string() << ": " << em::Editor_Error_State.Message.trimmed() << "\n";
    return false;
  }
  if (text::FindFMT_Error_Code != 0) {
    report_stored(path);
    return false;
  }
  if (load) {
    editor_codes::Editor_Assign_Refinement_Codes();
    if (text::FindFMT_Error_Code != 0) {
      report_stored(path);
      return false;
    }
    editor_codes::Editor_Make_Atom_Codewords();
  }
  return true;
}

// The shell's load: the model holds the file's signed Nba between saves.
void after_load() {
  for (int n = 1; n <= em::Run_Dimensions.NPATT; ++n)
    if (em::Pattern_Tables.Nba_Sign(n) == -1) em::Pattern_Tables.Nba(n) = -std::abs(em::Pattern_Tables.Nba(n));
}

bool editor_write(const fs::path& path, bool save) {
  if (save) {
    em::Job_Controls.Pcr = 1;
    for (int n = 1; n <= em::Run_Dimensions.NPATT; ++n)
      if (em::Pattern_Tables.Nba_Sign(n) == -1) em::Pattern_Tables.Nba(n) = std::abs(em::Pattern_Tables.Nba(n));
    for (int i = 1; i <= std::min(em::Job_Controls.Nph, em::Max_Phases); ++i)
      if (em::Phase_Tables.Nvk_Negative(i).trimmed() == "Y") em::Phase_Tables.Nvk(i) /= 2;
    append_minus_k(false);
  }
  editor_writer::Write_Head_Only = head_only;
  editor_writer::Editor_Lines out;
  editor_writer::Editor_Compose_Control_File(out);
  if (!out.refusal.empty()) {
    std::cerr << path.string() << ":" << out.refusal << "\n";
    return false;
  }
  for (const auto& w : out.warnings) std::cerr << w << "\n";
  const std::string failure = editor_writer::Editor_Write_Lines(out, path.string(), "cannot open " + path.string());
  if (!failure.empty()) std::cerr << "editor_writer_pcr_tool: " << failure << "\n";
  return failure.empty();
}

bool refinement_read(const fs::path& path) {
  tables::Run_File_Names.File_Code() = job_code;
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = head_only;
  control_file::Set_IRF_Reader([](int) {});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, path.string(), opt) != runtime::Io_Ok) return false;
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  if (tables::Run_Error_State.Run_Error_Flag) {
    std::cerr << path.string() << ": " << tables::Run_Error_State.Run_Error_Text.trimmed() << "\n";
    tables::Reset_Run_Error();
    return false;
  }
  if (text::FindFMT_Error_Code != 0) {
    report_stored(path);
    return false;
  }
  if (load) {
    // The code stage of a run: numbered, rebuilt (as its writer does).
    control_file::Assign_Refinement_Codes();
    if (text::FindFMT_Error_Code != 0) {
      report_stored(path);
      return false;
    }
    control_file::Make_Atom_Codewords();
  }
  return true;
}

bool refinement_write(const fs::path& path) {
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  const std::string failure = control_file::Write_Lines_To_File(out, path.string(), "cannot open " + path.string());
  if (!failure.empty()) std::cerr << "editor_writer_pcr_tool: " << failure << "\n";
  return failure.empty();
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The data lines (every line not beginning with "!"), each with the comment
// line above it.
struct Data_Line {
  std::string header, text;
  int number = 0;
};
std::vector<Data_Line> data_lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<Data_Line> v;
  std::string header, l;
  for (int n = 1; std::getline(in, l); ++n) {
    if (!l.empty() && l[0] == '!') {
      if (l.size() > 2) header = l;
      continue;
    }
    v.push_back({header, l, n});
  }
  return v;
}

struct Allowed {
  std::string header;  // the comment line above the data line begins so
  std::string pattern;  // and the editor's data line holds only these characters (when given)
  std::string reason;
};
fs::path allow_list_file = fs::path(QV_SOURCE_DIR) / "editor/editor_writer/tests/data/writer_differences.txt";

std::vector<Allowed> allow_list() {
  std::vector<Allowed> v;
  std::ifstream in(allow_list_file);
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    const std::size_t bar = l.find(" | ");
    if (bar == std::string::npos) continue;
    std::string rest = l.substr(bar + 3), pattern;
    if (rest.size() > 1 && rest[0] == '/') {
      const std::size_t end = rest.find("/ | ", 1);
      if (end == std::string::npos) continue;
      pattern = rest.substr(1, end - 1);
      rest = rest.substr(end + 4);
    }
    v.push_back({l.substr(0, bar), pattern, rest});
  }
  return v;
}

int compare_data_lines(const fs::path& e1, const fs::path& r1) {
  const auto a = data_lines(e1), b = data_lines(r1);
  const auto allowed = allow_list();
  int status = 0;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (a[k].text == b[k].text) continue;
    bool ok = false;
    for (const auto& e : allowed)
      ok = ok || (a[k].header.compare(0, e.header.size(), e.header) == 0 &&
                  (e.pattern.empty() || a[k].text.find_first_not_of(e.pattern) == std::string::npos));
    if (ok) continue;
    std::cerr << "data line " << k + 1 << " differs (editor line " << a[k].number << ", refinement line "
              << b[k].number << ", after \"" << a[k].header << "\"):\n  editor:     \"" << a[k].text
              << "\"\n  refinement: \"" << b[k].text << "\"\n";
    status = 1;
  }
  if (a.size() != b.size()) {
    std::cerr << "the editor writes " << a.size() << " data lines, the refinement " << b.size() << "\n";
    status = 1;
  }
  return status;
}

// The differences of two dumps, apart from what a save changes by design:
// the single-pattern layout flag (cleared for a title not beginning "COMM")
// and the data-file names a single-layout reading does not hold.
std::string model_differences(editor_reader_test::Dump a, editor_reader_test::Dump b) {
  for (auto* d : {&a, &b}) d->erase("editor.Single_Pattern_Layout");
  for (auto* d : {&a, &b})
    for (auto it = d->begin(); it != d->end();) {
      const std::string& k = it->first;
      const bool name = k.size() > 5 && (k.compare(k.size() - 5, 5, ".data") == 0 || k.compare(k.size() - 4, 4, ".ext") == 0);
      if (name && (a.count(k) == 0 || b.count(k) == 0))
        it = d->erase(it);
      else
        ++it;
    }
  return control_file::testing::differences(a, b);
}

int roundtrip(const fs::path& file, const fs::path& out_dir, bool save) {
  const std::string code = file.stem().string();
  if (!editor_read(file)) {
    // A file that both readers refuse is reported, and passes.
    if (refinement_read(file)) return 2;
    std::cerr << file.string() << ": refused by both readers\n";
    return 0;
  }
  if (save) {
    after_load();
    em::Job_Controls.Pcr = 1;  // a save writes over its target
  }
  const auto first = editor_reader_test::dump_model();
  const fs::path e1 = out_dir / (code + "_e1.pcr"), e2 = out_dir / (code + "_e2.pcr");
  if (!editor_write(e1, save)) return 2;
  if (!editor_read(e1)) return 2;
  if (save) after_load();
  const auto second = editor_reader_test::dump_model();
  if (!editor_write(e2, save)) return 2;
  int status = 0;
  const std::string diff = model_differences(first, second);
  if (!diff.empty()) {
    std::cerr << file.string() << ": the models read back differ (first / second):\n" << diff;
    status = 1;
  }
  if (contents(e1) != contents(e2)) {
    std::cerr << file.string() << ": " << e2.string() << " differs from " << e1.string() << "\n";
    status = 1;
  }
  return status;
}

int cross(const fs::path& file, const fs::path& out_dir) {
  const std::string code = file.stem().string();
  const bool editor_ok = editor_read(file);
  const bool refinement_ok = refinement_read(file);
  if (editor_ok != refinement_ok) {
    std::cerr << file.string() << ": " << (editor_ok ? "the refinement" : "the editor")
              << " refuses the file and the other reads it\n";
    return 1;
  }
  if (!editor_ok) {
    std::cerr << file.string() << ": refused by both readers\n";
    return 0;
  }
  const auto refinement_of_f = control_file::testing::dump_tables();
  if (!editor_read(file)) return 2;
  const auto editor_of_f = editor_reader_test::dump_model();
  const fs::path e1 = out_dir / (code + "_e1.pcr"), r1 = out_dir / (code + "_r1.pcr");
  if (!editor_write(e1, false)) return 2;
  int status = 0;
  if (!refinement_read(e1)) {
    std::cerr << e1.string() << ": the refinement cannot read the editor's file\n";
    return 1;
  }
  std::string diff = control_file::testing::differences(refinement_of_f, control_file::testing::dump_tables());
  if (!diff.empty()) {
    std::cerr << file.string() << ": the refinement's tables of f and of the editor's file differ:\n" << diff;
    status = 1;
  }
  if (!refinement_read(file) || !refinement_write(r1)) return 2;
  if (!editor_read(r1)) {
    std::cerr << r1.string() << ": the editor cannot read the refinement's file\n";
    return 1;
  }
  diff = model_differences(editor_of_f, editor_reader_test::dump_model());
  if (!diff.empty()) {
    std::cerr << file.string() << ": the editor's models of f and of the refinement's file differ:\n" << diff;
    status = 1;
  }
  if (compare_data_lines(e1, r1) != 0) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: editor_writer_pcr_tool roundtrip|cross f.pcr [--save] [--head-only] [--load] [--out DIR]\n";
    return 3;
  }
  const std::string command = argv[1];
  const fs::path file = fs::absolute(argv[2]);
  fs::path out_dir = fs::temp_directory_path();
  bool save = false;
  for (int k = 3; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--save")
      save = true;
    else if (a == "--head-only")
      head_only = true;
    else if (a == "--load")
      load = true;
    else if (a == "--out" && k + 1 < argc)
      out_dir = fs::absolute(argv[++k]);
    else if (a == "--allow-list" && k + 1 < argc)
      allow_list_file = fs::absolute(argv[++k]);
  }
  fs::create_directories(out_dir);
  fs::current_path(file.parent_path());
  job_code = file.stem().string();
  if (command == "roundtrip") return roundtrip(file, out_dir, save);
  if (command == "cross") return cross(file, out_dir);
  return 3;
}
