// The editor and the refinement program read the head of one control file
// alike: every control file of the refinement's test data, the example job
// and the editor's own fixtures, read by both readers (head only), agree on
// every key both dumps hold, apart from the keys of the committed list of
// differences; a file that one refuses in its head the other refuses too.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <set>

#include "editor/editor_reader/tests/two_dumps.h"
#include "editor/editor_reader/tests/reader_support.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/tests/table_dump.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;

namespace {

struct Reading {
  bool ok = false;
  int line = 0;
  std::string message;
};

Reading read_with_refinement(const fs::path& pcr, qv::control_file::testing::Table_Dump& out, bool head_only = true) {
  using namespace qv;
  tables::Run_File_Names.File_Code() = pcr.stem().string();
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = head_only;
  control_file::Set_IRF_Reader([](int) {});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  runtime::Open_Unit(1, pcr.string(), opt);
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  control_file::Set_IRF_Reader({});
  Reading r;
  r.ok = text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag;
  r.line = text::FindFMT_Line_Number;
  if (text::FindFMT_Message_Lines.count > 0) r.message = std::string(text::FindFMT_Message_Lines.line(1).trimmed());
  if (r.ok) out = control_file::testing::dump_tables();
  return r;
}

// With `head_only` false the file is read as far as the editor reads it:
// the dump then holds the phases whose headers were read.
Reading read_with_editor(const fs::path& pcr, editor_reader_test::Dump& out, bool head_only = true) {
  using namespace qv;
  editor_model::Job_Controls.File_Code = pcr.stem().string();
  editor_reader::Read_Head_Only = head_only;
  // The editor's own resolution-file reader; for a whole file the phase
  // symmetry set-up is left out, as the refinement's reading leaves it out.
  editor_reader::Reader_Services services;
  if (!head_only) services.Set_Phase_Symmetry = [](bool) {};
  editor_reader::Install_Reader_Services(services);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  runtime::Open_Unit(1, pcr.string(), opt);
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  editor_reader::Install_Reader_Services({});
  Reading r;
  r.ok = text::FindFMT_Error_Code == 0 && !editor_model::Editor_Error_State.Flag;
  r.line = editor_reader::Head_End_Line;
  if (text::FindFMT_Message_Lines.count > 0) r.message = std::string(text::FindFMT_Message_Lines.line(1).trimmed());
  if (r.ok || !head_only) out = editor_reader_test::dump_model();
  return r;
}

std::set<std::string> allowed_keys() { return editor_reader_test::allowed_keys(QV_SOURCE_DIR); }
using editor_reader_test::generic;
using editor_reader_test::ulps;

std::vector<fs::path> control_files() {
  std::vector<fs::path> files;
  const fs::path src(QV_SOURCE_DIR);
  for (const fs::path& dir : {src / "refinement/control_file/tests/data", src / "editor/editor_reader/tests/data"})
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".pcr") files.push_back(e.path());
  files.push_back(src / "examples/rutile/rutile.pcr");
  // A Jbt -6 phase in its magnetic space group, with magnetic modes.
  files.push_back(src / "examples/mnf2/data/mnf2_modes.pcr");
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TwoReaders, TheHeadIsReadAlike) {
  const auto allowed = allowed_keys();
  int compared = 0;
  for (const fs::path& pcr : control_files()) {
    SCOPED_TRACE(pcr.string());
    // A scratch copy of the file's directory: a listing or a refusal
    // touches nothing in the source tree.
    editor_reader_test::Reader_Fixture scratch;
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), scratch.dir() / e.path().filename());
    const fs::path copy = scratch.dir() / pcr.filename();
    qv::control_file::testing::Table_Dump ref;
    editor_reader_test::Dump ed;
    const Reading r = read_with_refinement(copy, ref);
    const Reading e = read_with_editor(copy, ed);
    // The editor's own fixtures are read whole by both.
    if (pcr.string().find("editor_reader") != std::string::npos) {
      EXPECT_TRUE(e.ok) << e.message;
      EXPECT_TRUE(r.ok) << r.message;
    }
    if (!e.ok) {
      // What the editor refuses in the head, the refinement refuses too.
      EXPECT_FALSE(r.ok) << "the editor refuses: " << e.message;
      continue;
    }
    if (!r.ok) {
      // A refusal of the refinement past the head (pattern blocks) is not
      // the editor's concern here.
      EXPECT_GT(r.line, e.line) << "the refinement refuses in the head: " << r.message;
      continue;
    }
    ++compared;
    for (const auto& [key, value] : ed) {
      if (key.find("editor.") != std::string::npos || allowed.count(generic(key))) continue;
      // A phase's setting matrix and origin are read with its atoms, not in
      // the head: each reader leaves what its reset or an earlier reading
      // put there.
      if (const std::string g = generic(key);
          (g.size() == 9 && g.rfind("phase.M", 0) == 0 && std::isdigit(static_cast<unsigned char>(g[7])) &&
           std::isdigit(static_cast<unsigned char>(g[8]))) ||
          (g.size() == 13 && g.rfind("phase.origin", 0) == 0))
        continue;
      const auto it = ref.find(key);
      if (it == ref.end()) continue;
      if (const double* x = std::get_if<double>(&value)) {
        const double* y = std::get_if<double>(&it->second);
        ASSERT_NE(y, nullptr) << key;
        const bool derived = generic(key) == "pattern.W_PAT";
        EXPECT_LE(ulps(*x, *y), derived ? 2 : 0) << key << ": editor " << *x << ", refinement " << *y;
      } else {
        EXPECT_EQ(value, it->second) << key;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// The phases: every file read whole by the refinement program and as far
// as the editor reads it (the atom lines and the blocks after them are not
// read by the editor yet); the phases whose headers the editor read agree
// on every key both dumps hold.
TEST(TwoReaders, ThePhaseHeadersAreReadAlike) {
  const auto allowed = allowed_keys();
  int phases = 0;
  for (const fs::path& pcr : control_files()) {
    SCOPED_TRACE(pcr.string());
    editor_reader_test::Reader_Fixture scratch;
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), scratch.dir() / e.path().filename());
    const fs::path copy = scratch.dir() / pcr.filename();
    qv::control_file::testing::Table_Dump ref;
    editor_reader_test::Dump ed;
    qv::control_file::Skip_Phase_Symmetry = true;
    const Reading r = read_with_refinement(copy, ref, false);
    qv::control_file::Skip_Phase_Symmetry = false;
    read_with_editor(copy, ed, false);
    const int read = qv::editor_reader::Phase_Headers_Read;
    if (!r.ok || read == 0) continue;
    phases += read;
    for (const auto& [key, value] : ed) {
      if (key.rfind("phase", 0) != 0 || allowed.count(generic(key))) continue;
      const auto it = ref.find(key);
      if (it == ref.end()) continue;
      // The refinement program rewrites the factor of a SAME command when it
      // numbers the codes; the editor keeps the command as written.
      if (const auto* t = std::get_if<std::string>(&value); t && t->rfind("SAME", 0) == 0) continue;
      EXPECT_TRUE(editor_reader_test::same_value(key, value, it->second, ed, 0))
          << key << ": editor " << editor_reader_test::json_of({{key, value}}) << ", refinement "
          << editor_reader_test::json_of({{key, it->second}});
    }
  }
  EXPECT_GT(phases, 0);
}

}  // namespace

namespace {

// Whole files: every phase that the editor reads through its phase block
// (atoms, profile, cell, shift, size, strain, special reflections,
// propagation vectors) agrees with the refinement's reading on every key
// both dumps hold. A file the refinement reads whole the editor reads
// whole too, but for the blocks it does not read yet (named in its
// refusal).
TEST(TwoReaders, WholeFilesAreReadAlike) {
  const auto allowed = allowed_keys();
  int phases = 0;
  for (const fs::path& pcr : control_files()) {
    SCOPED_TRACE(pcr.string());
    editor_reader_test::Reader_Fixture scratch;
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), scratch.dir() / e.path().filename());
    const fs::path copy = scratch.dir() / pcr.filename();
    qv::control_file::testing::Table_Dump ref;
    editor_reader_test::Dump ed;
    qv::control_file::Skip_Phase_Symmetry = true;
    const Reading r = read_with_refinement(copy, ref, false);
    qv::control_file::Skip_Phase_Symmetry = false;
    const Reading e = read_with_editor(copy, ed, false);
    const int nph = qv::editor_model::Job_Controls.Nph;
    const int read = qv::editor_reader::Phase_Blocks_Read;
    // A refusal in a phase header is the header test's concern.
    if (r.ok && read < nph && qv::editor_reader::Phase_Headers_Read > read) {
      EXPECT_NE(e.message.find("does not read"), std::string::npos)
          << "the editor refuses phase " << read + 1 << ": " << e.message;
    }
    // A file the refinement reads whole the editor reads whole too.
    if (r.ok) {
      EXPECT_TRUE(e.ok) << "the editor refuses: " << e.message;
    }
    // The editor's own fixtures with phases are read whole by both, alike.
    if (pcr.parent_path().filename() == "phases" && pcr.string().find("editor_reader") != std::string::npos) {
      EXPECT_TRUE(e.ok) << e.message;
      EXPECT_TRUE(r.ok) << r.message;
      EXPECT_EQ(read, nph);
    }
    if (!r.ok || read == 0) continue;
    phases += read;
    for (const auto& [key, value] : ed) {
      if (key.rfind("phase", 0) != 0 && key.rfind("sash", 0) != 0) continue;
      if (allowed.count(generic(key))) continue;
      if (key.rfind("phase", 0) == 0 && std::atoi(key.c_str() + 5) > read) continue;
      const auto it = ref.find(key);
      if (it == ref.end()) continue;
      if (const auto* t = std::get_if<std::string>(&value); t && t->rfind("SAME", 0) == 0) continue;
      EXPECT_TRUE(editor_reader_test::same_value(key, value, it->second, ed, 0))
          << key << ": editor " << editor_reader_test::json_of({{key, value}}) << ", refinement "
          << editor_reader_test::json_of({{key, it->second}});
    }
  }
  EXPECT_GT(phases, 0);
}

}  // namespace

namespace {

// The layered phase of the fixture: the editor holds the coordinate along
// the layer axis (c, 14 A) as a fraction with the phase's flag set, the
// refinement's reading holds the angstrom of the file; the other phase and
// the other axes are as read.
TEST(TwoReaders, TheLayerCoordinateIsHeldAsAFraction) {
  const fs::path pcr = fs::path(QV_SOURCE_DIR) / "editor/editor_reader/tests/data/phases/atoms_sash_layers.pcr";
  editor_reader_test::Reader_Fixture scratch;
  for (const auto& e : fs::directory_iterator(pcr.parent_path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), scratch.dir() / e.path().filename());
  qv::control_file::testing::Table_Dump ref;
  editor_reader_test::Dump ed;
  qv::control_file::Skip_Phase_Symmetry = true;
  ASSERT_TRUE(read_with_refinement(scratch.dir() / pcr.filename(), ref, false).ok);
  qv::control_file::Skip_Phase_Symmetry = false;
  ASSERT_TRUE(read_with_editor(scratch.dir() / pcr.filename(), ed, false).ok);
  const auto value = [](const auto& d, const std::string& k) { return std::get<double>(d.at(k)); };
  EXPECT_EQ(ed.at("editor.phase1.Layer_Coordinates_Fractional"), editor_reader_test::Value(1L));
  EXPECT_EQ(ed.at("editor.phase2.Layer_Coordinates_Fractional"), editor_reader_test::Value(0L));
  EXPECT_FLOAT_EQ(value(ed, "phase1.atom1.v3"), 0.25f);
  EXPECT_FLOAT_EQ(value(ed, "phase1.atom2.v3"), 0.5f);
  EXPECT_FLOAT_EQ(value(ref, "phase1.atom1.v3"), 3.5f);
  EXPECT_FLOAT_EQ(value(ed, "phase1.atom1.v1"), 0.1f);
  EXPECT_FLOAT_EQ(value(ed, "phase2.atom1.v3"), value(ref, "phase2.atom1.v3"));
}

}  // namespace

namespace {

// An operator line of the symmetry block: the two readers take the same
// keywords (SYMM and GEN, either case) and refuse any other, naming the line,
// so that the lines the editor saves and counts are those the refinement
// reads back.
TEST(TwoReaders, OperatorLineKeywordsAreTakenAlike) {
  const fs::path src = fs::path(QV_SOURCE_DIR) / "refinement/control_file/tests/data/phases/phase_operator_twice.pcr";
  std::ifstream in(src);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string line = "SYMM x+1/2,y+1/2,z+1/2";
  ASSERT_NE(text.find(line), std::string::npos);
  const struct {
    const char* replacement;
    bool accepted;
  } cases[] = {
      {"SYMM x+1/2,y+1/2,z+1/2", true}, {"  symm x+1/2,y+1/2,z+1/2", true}, {"XSYMM x+1/2,y+1/2,z+1/2", false},
      {"SYM  x+1/2,y+1/2,z+1/2", false}, {"OPER x+1/2,y+1/2,z+1/2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replacement);
    std::string pcr = text;
    pcr.replace(pcr.find(line), line.size(), c.replacement);
    editor_reader_test::Reader_Fixture scratch;
    scratch.file("job.pcr", pcr);
    scratch.file("job.dat");
    qv::control_file::testing::Table_Dump ref;
    editor_reader_test::Dump ed;
    const Reading r = read_with_refinement(scratch.dir() / "job.pcr", ref, false);
    const Reading e = read_with_editor(scratch.dir() / "job.pcr", ed, false);
    EXPECT_EQ(r.ok, c.accepted) << r.message;
    EXPECT_EQ(e.ok, c.accepted) << e.message;
    if (c.accepted) continue;
    for (const Reading* x : {&r, &e}) {
      EXPECT_NE(x->message.find("its keyword is not SYMM or GEN"), std::string::npos) << x->message;
      EXPECT_NE(x->message.find(c.replacement), std::string::npos) << x->message;
    }
  }
}

}  // namespace
