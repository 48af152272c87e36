// Differential fuzz target: the bytes as a whole control file on a memory
// unit, read by the editor's reader and by the refinement program's reader
// (phases, atoms, phase blocks and closing blocks; resolution files and the
// phase symmetry set-up left out of both) in a scratch directory that holds
// an empty file for every line that could name a data file.
// Checks: no crash, no hang; both readers accept the file or both refuse it,
// apart from the refusals listed below; when both accept, every key both
// dumps hold has one value, apart from the keys of the committed list of
// differences (tests/data/head_differences.txt) and the layer coordinates
// that the editor holds as fractions.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_reader/tests/two_dumps.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "editor_two_readers_fuzz_XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    if (made == nullptr) std::abort();
    dir = made;
  }
  ~Scratch() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
};

const fs::path& scratch() {
  static const Scratch s;
  return s.dir;
}

// An empty file for each of the first lines that is a plain file name (no
// directory part), with ".dat" added too, and the job's own fuzz.dat.
void make_named_files(std::string_view text) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch(), ec)) fs::remove(e.path(), ec);
  std::ofstream(scratch() / "fuzz.dat");
  int lines = 0;
  std::size_t at = 0;
  while (at < text.size() && lines++ < 60) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string name(text.substr(at, end - at));
    at = end + 1;
    const auto a = name.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    name = name.substr(a);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    if (name.empty() || name.size() > 80 || name[0] == '.' || name[0] == '!') continue;
    if (name.find_first_of("/\\ \t") != std::string::npos) continue;
    bool plain = true;
    for (char c : name) plain = plain && static_cast<unsigned char>(c) >= 32;
    if (!plain) continue;
    std::ofstream(scratch() / name);
    std::ofstream(scratch() / (name + ".dat"));
  }
}

const std::set<std::string>& allowed_keys() {
  static const std::set<std::string> keys = editor_reader_test::allowed_keys(QV_SOURCE_DIR);
  return keys;
}

std::string first_message() {
  if (text::FindFMT_Message_Lines.count < 1) return {};
  return std::string(text::FindFMT_Message_Lines.line(1).trimmed());
}

struct Reading {
  bool ok = false;
  std::string message;
};

Reading read_with_refinement(std::string_view text, control_file::testing::Table_Dump& out) {
  tables::Run_File_Names.File_Code() = "fuzz";
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = false;
  control_file::Skip_Phase_Symmetry = true;
  control_file::Set_IRF_Reader([](int) {});
  tables::Run_Error_State.Run_Error_Flag = false;
  fuzz::require(runtime::Connect_Unit_To_Memory(1, text) == runtime::Io_Ok, "memory unit connects");
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  Reading r;
  r.ok = text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag;
  r.message = tables::Run_Error_State.Run_Error_Flag ? std::string(tables::Run_Error_State.Run_Error_Text.trimmed())
                                                    : first_message();
  if (r.ok) out = control_file::testing::dump_tables();
  return r;
}

Reading read_with_editor(std::string_view text, editor_reader_test::Dump& out) {
  editor_model::Job_Controls.File_Code = "fuzz";
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, [](bool) {}});
  fuzz::require(runtime::Connect_Unit_To_Memory(1, text) == runtime::Io_Ok, "memory unit connects");
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  Reading r;
  r.ok = text::FindFMT_Error_Code == 0 && !editor_model::Editor_Error_State.Flag;
  r.message = editor_model::Editor_Error_State.Flag ? std::string(editor_model::Editor_Error_State.Message.trimmed())
                                                   : first_message();
  if (r.ok) out = editor_reader_test::dump_model();
  return r;
}

// Refusals of the editor that the refinement program does not share: bad
// counts the editor refuses before they index a table or read lines that
// are not there.
constexpr const char* Editor_Refusals[] = {
    "Negative count in the symmetry header",  // a negative Nsym, Cen, DepMat or MagMat
    "outside 1 to MaxPARAM",                  // a negative Nre
    "outside the vectors of Phase",           // an atom's Vek beyond the phase's Nvk
};

bool allowed_refusal(const Reading& editor, const Reading& refinement) {
  if (!editor.ok && refinement.ok)
    for (const char* text : Editor_Refusals)
      if (editor.message.find(text) != std::string::npos) return true;
  return false;
}

void fail(std::string_view what, const Reading& e, const Reading& r) {
  std::cerr << what << "\n  editor: " << (e.ok ? "accepts" : e.message)
            << "\n  refinement: " << (r.ok ? "accepts" : r.message) << "\n";
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  (void)allowed_keys();
  make_named_files(text);
  fs::current_path(scratch());
  control_file::testing::Table_Dump ref;
  editor_reader_test::Dump ed;
  const Reading r = read_with_refinement(text, ref);
  const Reading e = read_with_editor(text, ed);
  if (e.ok != r.ok) {
    if (!allowed_refusal(e, r)) fail("one reader accepts the file, the other refuses it", e, r);
    return 0;
  }
  if (!e.ok) return 0;
  for (const auto& [key, value] : ed) {
    if (key.find("editor.") != std::string::npos || allowed_keys().count(editor_reader_test::generic(key))) continue;
    const auto it = ref.find(key);
    if (it == ref.end()) continue;
    // The refinement program rewrites the factor of a SAME command when it
    // numbers the codes; the editor keeps the command as written.
    if (const auto* t = std::get_if<std::string>(&value); t && t->rfind("SAME", 0) == 0) continue;
    const int derived = editor_reader_test::generic(key) == "pattern.W_PAT" ? 2 : 0;
    if (!editor_reader_test::same_value(key, value, it->second, ed, derived)) {
      std::cerr << "the two readers differ on " << key << "\n";
      std::abort();
    }
  }
  return 0;
}
