// Fuzz target: the bytes as a control file read by the editor's reader (in a
// scratch directory with an empty file for every line that could name a
// data file); when the reader accepts them, the model is written, read back
// and written again: the second reading succeeds and agrees with the first
// to the decimals written, the two files are byte-identical and hold no
// asterisks. A refusal of the writer carries its line.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cmake/fuzz_support.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_reader/tests/editor_dump.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "editor_writer_fuzz_XXXXXX").string();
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
    if (name.find_first_of("/\\ \t") != std::string::npos) continue;
    bool plain = true;
    for (char c : name) plain = plain && static_cast<unsigned char>(c) >= 32;
    if (!plain) continue;
    std::ofstream(scratch() / name);
    std::ofstream(scratch() / (name + ".dat"));
  }
}

// The part of the phase symmetry (a stage above the writer) that the files
// depend on: a -k phase holds its vectors and their negatives.
void append_minus_k(bool) {
  auto& ph = editor_model::Phase_Tables;
  for (int i = 1; i <= std::min(editor_model::Job_Controls.Nph, editor_model::Max_Phases); ++i) {
    if (ph.Nvk_Negative(i).trimmed() != "Y") continue;
    const int n = ph.Nvk(i);
    if (2 * n > editor_model::Max_Operators) continue;
    for (int v = 1; v <= n; ++v)
      for (int c = 1; c <= 3; ++c) {
        ph.Prop_Vector(n + v, c, i) = -ph.Prop_Vector(v, c, i);
        ph.Prop_Vector_Code(n + v, c, i) = ph.Prop_Vector_Code(v, c, i);
      }
    ph.Nvk(i) = 2 * n;
  }
}

bool read_unit(bool from_memory, std::string_view text) {
  editor_model::Job_Controls.File_Code = "fuzz";
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, append_minus_k});
  if (from_memory) {
    runtime::Connect_Unit_To_Memory(1, text);
  } else {
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Old;
    opt.action = runtime::File_Action::Read;
    if (runtime::Open_Unit(1, std::string(text), opt) != runtime::Io_Ok) return false;
  }
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  return text::FindFMT_Error_Code == 0 && !editor_model::Editor_Error_State.Flag;
}

// A refinement code of the dump: "code" or "Code" in the key's last part, or
// an atom's code slot ("c" and a number).
bool is_code(const std::string& key) {
  const std::string last = key.substr(key.rfind('.') + 1);
  if (last.find("code") != std::string::npos || last.find("Code") != std::string::npos) return true;
  return last.size() >= 2 && last[0] == 'c' && last.find_first_not_of("0123456789", 1) == std::string::npos;
}

// Reals to 5e-3 or 1e-5 of their size (the coarsest decimals written, two,
// as for excluded regions: mutated files put any value there), refinement
// codes to their two decimals and the float's own step (a relative slack
// would let a large code be changed unseen), everything else exactly; the
// layout flag and the data-file names of a single-layout reading aside (a
// save changes them by design).
bool agree(const editor_reader_test::Dump& a, const editor_reader_test::Dump& b) {
  for (const auto& [k, va] : a) {
    if (k == "editor.Single_Pattern_Layout") continue;
    // A value the dump leaves out is 0 (the dumps hold the values not 0).
    const auto ib = b.find(k);
    if (ib == b.end() && (k.find(".data") != std::string::npos || k.find(".ext") != std::string::npos)) continue;
    if (ib == b.end() && !std::holds_alternative<double>(va)) {
      std::fprintf(stderr, "missing after the save: %s\n", k.c_str());
      return false;
    }
    const editor_reader_test::Value vb = ib == b.end() ? editor_reader_test::Value{0.0} : ib->second;
    if (const double* x = std::get_if<double>(&va)) {
      const double* y = std::get_if<double>(&vb);
      if (y == nullptr) return false;
      const double slack = is_code(k) ? 2.4e-7 * std::fabs(*x) : 1e-5 * std::fabs(*x);
      if (!(std::fabs(*x - *y) <= std::max(5e-3, slack))) {
        std::fprintf(stderr, "differs after the save: %s %g / %g\n", k.c_str(), *x, *y);
        return false;
      }
    } else if (!(va == vb)) {
      std::fprintf(stderr, "differs after the save: %s\n", k.c_str());
      return false;
    }
  }
  // And a value the second reading has and the first not is 0.
  for (const auto& [k, vb] : b)
    if (a.count(k) == 0 && k != "editor.Single_Pattern_Layout" && k.find(".data") == std::string::npos &&
        k.find(".ext") == std::string::npos) {
      const double* y = std::get_if<double>(&vb);
      if (y == nullptr || std::fabs(*y) > 5e-3) {
        std::fprintf(stderr, "new after the save: %s\n", k.c_str());
        return false;
      }
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  make_named_files(text);
  // A job read in the single layout is saved naming its data file by the
  // job's code.
  std::ofstream(scratch() / "fuzz.dat");
  fs::current_path(scratch());
  if (!read_unit(true, text)) return 0;
  const auto first = editor_reader_test::dump_model();
  editor_writer::Editor_Lines e1;
  editor_writer::Editor_Compose_Control_File(e1);
  if (!e1.refusal.empty()) {
    fuzz::require(e1.refusal.empty() || e1.refusal.size() > 10, "a refusal names its item");
    return 0;
  }
  for (const auto& r : e1.records) fuzz::require(r.find('*') == std::string::npos, "no asterisks in a written file");
  fuzz::require(editor_writer::Editor_Write_Lines(e1, "e1.pcr", "open").empty(), "the records are written");
  const bool again = read_unit(false, "e1.pcr");
  if (!again)
    for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
      std::fprintf(stderr, "%s\n", std::string(text::FindFMT_Message_Lines.line(i).trimmed()).c_str());
  fuzz::require(again, "the written file reads back");
  fuzz::require(agree(first, editor_reader_test::dump_model()), "the model read back agrees");
  editor_writer::Editor_Lines e2;
  editor_writer::Editor_Compose_Control_File(e2);
  fuzz::require(e2.records == e1.records, "a second save writes the same file");
  return 0;
}
