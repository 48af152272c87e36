// Fuzz target: the bytes as a control file on a memory unit, read by the
// editor's reader as far as it reads (phase headers, symmetry blocks, atom
// lines and phase blocks included), in a scratch directory that holds an
// empty file for every line that could name a data, resolution or Laue file.
// Whatever the bytes: no crash, no hang; a failure carries at least one
// message line (of at most 132 characters), an error state a message.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// The scratch directory of the run, removed at its end.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "editor_reader_fuzz_XXXXXX").string();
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
// directory part), with ".dat" added too.
void make_named_files(std::string_view text) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch(), ec)) fs::remove(e.path(), ec);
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
    if (name.find_first_of("/\\ \t") != std::string::npos) {
      // The text after W_HISTOGRAM names a file as well.
      const auto k = name.find("W_HISTOGRAM");
      if (k == std::string::npos) continue;
      name = name.substr(k + 11);
      const auto b = name.find_first_not_of(' ');
      if (b == std::string::npos) continue;
      name = name.substr(b);
      if (name.empty() || name[0] == '.' || name.find_first_of("/\\ \t") != std::string::npos) continue;
    }
    for (char c : name)
      if (static_cast<unsigned char>(c) < 32) goto next;
    std::ofstream(scratch() / name);
    std::ofstream(scratch() / (name + ".dat"));
  next:;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  make_named_files(text);
  fs::current_path(scratch());
  editor_model::Job_Controls.File_Code = "fuzz";
  // The whole file, as far as the readers of this build read it: the phase
  // headers and symmetry blocks among them.
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, {}});
  runtime::Connect_Unit_To_Memory(1, text);
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  const int code = text::FindFMT_Error_Code;
  const auto& report = text::FindFMT_Message_Lines;
  if (code != 0) {
    fuzz::require(report.count >= 1, "a failed reading has a message line");
    for (int i = 1; i <= report.count; ++i)
      fuzz::require(report.line(i).trimmed_length() <= 132, "message lines of at most 132 characters");
  }
  if (editor_model::Editor_Error_State.Flag)
    fuzz::require(!editor_model::Editor_Error_State.Message.is_blank(), "an error state carries a message");
  fuzz::require(editor_model::Job_Controls.Debug_Unit == 0 && !runtime::Unit_Is_Open(111),
                "the debug listing is closed on return");
  fuzz::require(editor_model::Run_Dimensions.NPATT >= 1 && editor_model::Run_Dimensions.NPATT <= 7,
                "the pattern count stays within the model");
  return 0;
}
