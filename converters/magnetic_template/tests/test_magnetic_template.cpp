// Tarmelo: magnetic CIF files composed by tests/data/gen_mcif.py (spglib's
// operators through gemmi) converted to templates; the operator block read
// back by the library's control-file group reader against spglib, the
// atoms and moments against the files, two golden templates, the
// instrument file, the names, the buffer runs and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "converters/magnetic_template/magnetic_template.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "library/magnetic/magnetic.h"
#include "library/magnetic_structures/magnetic_cif.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace fs = std::filesystem;
namespace mt = qv::magnetic_template;
using namespace qv;

namespace {

const fs::path data_dir = fs::path(QV_SOURCE_DIR) / "converters/magnetic_template/tests/data";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Run_Result {
  int status = -1;
  std::string console;
  std::string errors;  // standard error
};

Run_Result run(std::vector<std::string> args) {
  args.insert(args.begin(), "Tarmelo");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
  Run_Result r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.status = mt::Magnetic_Cif_To_Control_Main();
  runtime::Flush_Unit(6);
  runtime::Flush_Unit(0);
  r.errors = testing::internal::GetCapturedStderr();
  r.console = testing::internal::GetCapturedStdout();
  return r;
}

// The phase-name line of a template.
std::string title_line(const std::vector<std::string>& pcr) {
  for (const auto& l : pcr)
    if (l.starts_with("Nuclear and Magnetic Structure of: ")) return l;
  return "";
}

bool has_line(const std::string& console, const std::string& line) {
  for (const auto& l : lines_of(console))
    if (l == line) return true;
  return false;
}

// The template read by the editor's reader: "" when it reads without a
// message.
std::string read_with_editor(const fs::path& pcr) {
  editor_model::Job_Controls.File_Code = pcr.stem().string();
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, pcr.string(), opt) != runtime::Io_Ok) return "cannot open";
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (text::FindFMT_Error_Code == 0 && !editor_model::Editor_Error_State.Flag) return "";
  std::string m = "line " + std::to_string(text::FindFMT_Line_Number) + ": ";
  if (text::FindFMT_Message_Lines.count > 0) m += std::string(text::FindFMT_Message_Lines.line(1).trimmed());
  return m + " / " + std::string(editor_model::Editor_Error_State.Message.trimmed());
}

// The template read by the refinement program's reader: "" when it reads
// without a message.
std::string read_with_refinement(const fs::path& pcr) {
  tables::Run_File_Names.File_Code() = pcr.stem().string();
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = false;
  control_file::Set_IRF_Reader([](int) {});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, pcr.string(), opt) != runtime::Io_Ok) return "cannot open";
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  control_file::Set_IRF_Reader({});
  if (text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag) return "";
  std::string m = "line " + std::to_string(text::FindFMT_Line_Number) + ": ";
  if (text::FindFMT_Message_Lines.count > 0) m += std::string(text::FindFMT_Message_Lines.line(1).trimmed());
  return m;
}

// What gen_mcif.py expects of one file.
struct Expected_Op {
  int r[9];
  double t[3];
  int tr;
};
struct Expected_Atom {
  std::string label, code;
  double x[3];
  bool magnetic = false;
  double m[3] = {0, 0, 0};
};
struct Expected_Group {
  std::string file, bns;
  int nops = 0, n_clat = 0, n_ant = 0;
  std::vector<Expected_Op> ops;
  std::vector<Expected_Atom> atoms;
};

std::vector<Expected_Group> expected_groups() {
  std::vector<Expected_Group> out;
  for (const auto& l : lines_of(slurp(data_dir / "mcif/expected.txt"))) {
    std::istringstream in(l);
    std::string key;
    in >> key;
    if (key == "group") {
      out.emplace_back();
      in >> out.back().file >> out.back().bns >> out.back().nops >> out.back().n_clat >> out.back().n_ant;
    } else if (key == "op") {
      Expected_Op op{};
      for (int& v : op.r) in >> v;
      for (double& v : op.t) in >> v;
      in >> op.tr;
      out.back().ops.push_back(op);
    } else if (key == "atom") {
      Expected_Atom a;
      std::string mx;
      in >> a.label >> a.code >> a.x[0] >> a.x[1] >> a.x[2] >> mx;
      if (mx != "none") {
        a.magnetic = true;
        a.m[0] = std::stod(mx);
        in >> a.m[1] >> a.m[2];
      }
      out.back().atoms.push_back(a);
    }
  }
  return out;
}

using Op_Key = std::tuple<std::vector<int>, std::vector<long>, int>;
Op_Key op_key(const int* r, const double* t, int tr) {
  std::vector<long> tt;
  for (int i = 0; i < 3; ++i) {
    double f = t[i] - std::floor(t[i]);
    long q = std::lround(f * 24.0) % 24;
    tt.push_back(q);
  }
  return {std::vector<int>(r, r + 9), tt, tr};
}

// The operators of the template's group block (read by the library's
// control-file group reader) against spglib's: "" when equal as sets
// modulo lattice translations, else the first difference.
std::string compare_group(const std::vector<std::string>& pcr, const Expected_Group& e) {
  int first = 0, last = 0;
  for (int i = 0; i < static_cast<int>(pcr.size()); ++i) {
    if (pcr[static_cast<std::size_t>(i)].find("<--Magnetic Space group symbol") != std::string::npos) first = i + 1;
    if (pcr[static_cast<std::size_t>(i)].starts_with("!Atom   Typ")) last = i - 1;
  }
  if (first == 0 || last <= first) return "no group block";
  magnetic::Magnetic_Space_Group_Type g;
  magnetic::Reset_Magnetic_Error();
  magnetic::Load_Magnetic_Space_Group(pcr, first, last, g, "pcr");
  if (magnetic::Magnetic_Error_State.flag) return "the block does not read: " + std::string(magnetic::Magnetic_Error_State.message.trimmed());
  std::set<Op_Key> got, want;
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Operators[static_cast<std::size_t>(k)];
    int r[9];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) r[(i - 1) * 3 + j - 1] = op.Rotation(i, j);
    const double t[3] = {op.Translation[0], op.Translation[1], op.Translation[2]};
    got.insert(op_key(r, t, g.Magnetic_Operators[static_cast<std::size_t>(k)].Phase < 0 ? -1 : 1));
  }
  for (const auto& op : e.ops) want.insert(op_key(op.r, op.t, op.tr));
  if (g.Multiplicity != e.nops) return "multiplicity " + std::to_string(g.Multiplicity) + " for " + std::to_string(e.nops);
  if (got != want) return "the operator sets differ";
  return "";
}

class Tarmelo : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = old_ / ("scratch_tarmelo_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& f : fs::directory_iterator(data_dir / "mcif"))
      if (f.path().extension() == ".mcif") fs::copy_file(f.path(), dir_ / f.path().filename());
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

TEST_F(Tarmelo, TemplatesGiveSpglibGroupsAtomsAndMoments) {
  for (const auto& e : expected_groups()) {
    SCOPED_TRACE(e.file);
    const Run_Result r = run({e.file});
    EXPECT_EQ(r.status, 0) << r.console;
    const std::string stem = e.file.substr(0, e.file.size() - 5);
    const auto pcr = lines_of(slurp(stem + ".pcr"));
    ASSERT_GT(pcr.size(), 60u);
    EXPECT_EQ(compare_group(pcr, e), "");
    EXPECT_EQ(read_with_editor(stem + ".pcr"), "");
    EXPECT_EQ(read_with_refinement(stem + ".pcr"), "");
    // The reference comparison fails on a perturbed reference.
    Expected_Group bad = e;
    bad.ops.back().tr = -bad.ops.back().tr;
    EXPECT_NE(compare_group(pcr, bad), "");

    int counts_at = -1;
    for (std::size_t i = 0; i < pcr.size(); ++i)
      if (pcr[i] == "! Nsym   Cen  N_Clat N_Ant") counts_at = static_cast<int>(i) + 1;
    ASSERT_GT(counts_at, 0);
    int nsym = 0, cen = 0, nclat = -1, nant = -1;
    std::istringstream(pcr[static_cast<std::size_t>(counts_at)]) >> nsym >> cen >> nclat >> nant;
    EXPECT_EQ(nclat, e.n_clat);
    EXPECT_EQ(nant, e.n_ant);

    // Atom lines, their moment lines, and the phase flag.
    std::size_t k = 0;
    while (k < pcr.size() && !pcr[k].starts_with("!      beta11")) ++k;
    ++k;
    bool all_magnetic = true;
    for (const auto& a : e.atoms) {
      ASSERT_LT(k + 1, pcr.size());
      const std::string& line = pcr[k];
      EXPECT_EQ(line.substr(0, 6), (a.label + "      ").substr(0, 6));
      EXPECT_EQ(line.substr(7, 4), (a.code + "    ").substr(0, 4));
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::stod(line.substr(24 + 10 * c, 10)), a.x[c], 1e-5);
      EXPECT_EQ(std::stoi(line.substr(74, 5)), a.magnetic ? 1 : 0);
      k += 2;
      if (a.magnetic) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::stod(pcr[k].substr(2 + 10 * c, 10)), a.m[c], 1e-5);
        EXPECT_TRUE(pcr[k].ends_with(" <-MagPar"));
        k += 2;
      }
      all_magnetic = all_magnetic && a.magnetic;
    }
    EXPECT_TRUE(pcr[k].starts_with("!-------> Profile Parameters")) << pcr[k];
    EXPECT_EQ(title_line(pcr).ends_with("   VARY mxmymz   Mag_Only"), all_magnetic);
  }
}

// Golden templates, checked by hand: written from the 62.448 file with no
// instrument file; and from the 14.84 group with no atoms, a 50-character
// stem and an instrument file with a left-padded upper-case LAMBDA and a
// two-number thrange.
TEST_F(Tarmelo, TemplatesEqualGoldenFiles) {
  const Run_Result r = run({"pnma_448.mcif"});
  ASSERT_EQ(r.status, 0);
  const std::string first = slurp("pnma_448.pcr");
  if (first != slurp(data_dir / "golden_pnma_448.pcr")) put(old_ / "golden_pnma_448.actual", first);
  EXPECT_EQ(first, slurp(data_dir / "golden_pnma_448.pcr"));

  cell::Cell_Type cell;
  magnetic::Magnetic_Space_Group_Type group;
  atoms::Magnetic_Atom_List_Type atoms;
  magnetic::Reset_Magnetic_Error();
  magnetic_structures::Load_Magnetic_CIF("p21c_84.mcif", cell, group, atoms);
  ASSERT_FALSE(magnetic::Magnetic_Error_State.flag);
  atoms = {};
  put("inst_pcr.inf", "   LAMBDA 1.2255\nthrange 5.0 0.05\n");
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Replace;
  opt.action = runtime::File_Action::Write;
  ASSERT_EQ(runtime::Open_Unit(40, "second.pcr", opt), runtime::Io_Ok);
  const std::string stem50 = "a_fifty_character_stem_of_a_magnetic_cif_file_1234";
  ASSERT_EQ(stem50.size(), 50u);
  EXPECT_EQ(mt::Write_Magnetic_Template(stem50, 40, cell, group, atoms), runtime::Io_Ok);
  runtime::Close_Unit(40);
  const std::string second = slurp("second.pcr");
  if (second != slurp(data_dir / "golden_empty_atoms.pcr")) put(old_ / "golden_empty_atoms.actual", second);
  EXPECT_EQ(second, slurp(data_dir / "golden_empty_atoms.pcr"));
}

TEST(Instrument_File, KeywordsValuesAndDefaults) {
  const mt::Instrument_Values d;
  struct Case {
    const char* text;
    float lambda, thmin, step, thmax, u;
    int instrm;
  } cases[] = {
      {"   LaMbDa 1.2255\n", 1.2255f, d.Thmin, d.Step, d.Thmax, d.U, 0},
      {"lambda 2.0\nlambda abc\n", d.Lambda, d.Thmin, d.Step, d.Thmax, d.U, 0},  // later lines override
      {"thrange 5 0.05\n", d.Lambda, d.Thmin, d.Step, d.Thmax, d.U, 0},         // a third value is missing
      {"thrange 5,0.05,110 extra\n", d.Lambda, 5.0f, 0.05f, 110.0f, d.U, 0},
      {"thrange 5 0.05 110\nthrange 1 nan 3\n", d.Lambda, d.Thmin, d.Step, d.Thmax, d.U, 0},
      {"uvwxy 1e40 0 0 0 0\n", d.Lambda, d.Thmin, d.Step, d.Thmax, d.U, 0},
      {"uvwxy 0.1 0.2 0.3 0.4 0.5\ninstrm 4\n", d.Lambda, d.Thmin, d.Step, d.Thmax, 0.1f, 4},
      {"lambda\ninstrm x\nwavelength 3.0\n", d.Lambda, d.Thmin, d.Step, d.Thmax, d.U, 0},
      {"lambda 1.5", 1.5f, d.Thmin, d.Step, d.Thmax, d.U, 0},  // no final line end
  };
  const fs::path file = fs::current_path() / "scratch_instrument.inf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    put(file, c.text);
    const auto v = mt::Read_Instrument_File(file.string());
    EXPECT_EQ(v.Lambda, c.lambda);
    EXPECT_EQ(v.Thmin, c.thmin);
    EXPECT_EQ(v.Step, c.step);
    EXPECT_EQ(v.Thmax, c.thmax);
    EXPECT_EQ(v.U, c.u);
    EXPECT_EQ(v.Instrm, c.instrm);
  }
  fs::remove(file);
  const auto none = mt::Read_Instrument_File(file.string());
  EXPECT_EQ(none.Lambda, d.Lambda);
  EXPECT_EQ(none.Thmax, d.Thmax);
}

// The stem rule, with the directory kept whole and cut off the title only.
TEST_F(Tarmelo, NamesStemsAndTitles) {
  fs::create_directories("data.mcifs");
  fs::copy_file("pnma_grey.mcif", "data.mcifs/q.mcif");
  fs::copy_file("pnma_grey.mcif", "abc.mcif");
  fs::copy_file("pnma_grey.mcif", "abc.cif.mcif");
  fs::copy_file("pnma_grey.mcif", "abc.mcif.v2.mcif");  // beside abc.mcif: a job of its own
  fs::copy_file("pnma_grey.mcif", "d\\back.mcif");
  struct Case {
    const char* arg;
    const char* pcr;
    const char* title;
  } cases[] = {
      {"abc", "abc.pcr", "abc"},
      {"abc.mcif", "abc.pcr", "abc"},
      {"abc.cif", "abc.cif.pcr", "abc.cif"},
      {"abc.mcif.v2.mcif", "abc.mcif.v2.pcr", "abc.mcif.v2"},
      {"data.mcifs/q.mcif", "data.mcifs/q.pcr", "q"},
      {"data.mcifs/q", "data.mcifs/q.pcr", "q"},
      {"d\\back.mcif", "d\\back.pcr", "back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    fs::remove(c.pcr);
    const Run_Result r = run({c.arg});
    EXPECT_EQ(r.status, 0) << r.console;
    const auto pcr = lines_of(slurp(c.pcr));
    ASSERT_GT(pcr.size(), 31u);
    EXPECT_EQ(pcr[0], "COMM PCR-template automatically generated by Tarmelo for: " + std::string(c.title));
    EXPECT_EQ(title_line(pcr), "Nuclear and Magnetic Structure of: " + std::string(c.title) + "   VARY mxmymz   ");
  }
  EXPECT_FALSE(fs::exists("data.pcr"));
}

// A 700-line buffer treats 600 and says how many lines were left out.
TEST_F(Tarmelo, LongBufferTreatsTheFirst600) {
  std::string list;
  for (int i = 0; i < 700; ++i) list += "pnma_grey\n";
  put("many.buf", list);
  const Run_Result r = run({"many.buf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(has_line(r.console, " => The total number of treated files is:  600"));
  EXPECT_TRUE(has_line(r.console, " => WARNING: a buffer file lists at most 600 files: 100 more line(s) of many.buf "
                                  "are left out"));
  int treated = 0;
  for (const auto& l : lines_of(r.console)) treated += l == " => Treating file: pnma_grey.mcif";
  EXPECT_EQ(treated, 600);
  EXPECT_FALSE(has_line(r.console, " => The number of bad files is:    0"));
}

// Failed files: counted and listed, no template written for them, an
// existing control file of that name kept as it was; the pause closes.
TEST_F(Tarmelo, FailedFilesWriteNoTemplate) {
  put("broken.mcif", "data_x\n_cell_length_a 5.0\n");
  put("broken.pcr", "the user's own control file\n");
  const std::string long_name(140, 'n');
  put("list.buf", "pnma_448.mcif\nmissing\np21c_84\nbroken.mcif\n" + long_name + "\n");
  const Run_Result r = run({"list.buf"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> tail = {
      " => The total number of treated files is:    5", " => The number of bad files is:    3",
      "   1   missing.mcif", "   2   broken.mcif", "   3   " + long_name + ".mcif", "",
      " => Press <enter> to finish "};
  auto lines = lines_of(r.console);
  ASSERT_GE(lines.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()), lines.end()), tail);
  EXPECT_TRUE(has_line(r.console, "    No PCR file has been generated!"));
  EXPECT_FALSE(has_line(r.console, "    The generated PCR file is not correct!"));
  EXPECT_TRUE(r.console.find("longer than 132 characters") != std::string::npos);
  EXPECT_FALSE(fs::exists("missing.pcr"));
  EXPECT_EQ(slurp("broken.pcr"), "the user's own control file\n");
  EXPECT_TRUE(fs::exists("pnma_448.pcr"));
  EXPECT_TRUE(fs::exists("p21c_84.pcr"));

  // One file alone: the four lines and no count.
  const Run_Result one = run({"missing.mcif"});
  EXPECT_EQ(one.status, 1);
  const std::vector<std::string> four = {" => Error found in treating the input mCIF file: missing.mcif",
                                         " => The file missing.mcif contains nothing",
                                         " => Warning! Input mCIF file: missing.mcif has not been treated properly!",
                                         "    No PCR file has been generated!"};
  lines = lines_of(one.console);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 5), four);
  EXPECT_EQ(one.console.find("bad files"), std::string::npos);
  EXPECT_EQ(one.console.find("total number"), std::string::npos);
}

// A good file after a failed one gets nothing of the failed one, and a
// file after a good one nothing of the good one: each template equals
// that file's template written alone.
TEST_F(Tarmelo, RecordsDoNotCarryOverBetweenFiles) {
  ASSERT_EQ(run({"pnma_grey"}).status, 0);
  const std::string alone = slurp("pnma_grey.pcr");
  put("list.buf", "pnma_448\nbroken\npnma_grey\n");
  put("broken.mcif", "data_x\n");
  const Run_Result r = run({"list.buf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp("pnma_grey.pcr"), alone);
  EXPECT_TRUE(has_line(r.console, " => Control file replaced: pnma_grey.pcr"));
}

// A template that cannot be written leaves the old file byte-identical.
// The template cut by a full disk at its start or part-way, new or over an
// earlier file: status 1, standard error names the file by its own name, an
// earlier file stays byte for byte, and neither a cut file nor a temporary
// is left.
TEST_F(Tarmelo, WriteFailureKeepsTheOldFile) {
  const struct {
    const char* failing;
    bool earlier;
  } cases[] = {{"pnma_448.pcr", true}, {"pnma_448.pcr:300", true}, {"pnma_448.pcr:300", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failing) + (c.earlier ? " over an earlier file" : ""));
    fs::remove("pnma_448.pcr");
    if (c.earlier) put("pnma_448.pcr", "old contents\n");
    runtime::Fail_Writes_Of(c.failing);
    const Run_Result r = run({"pnma_448"});
    const std::string& errors = r.errors;
    runtime::Fail_Writes_Of("");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(errors.find(" => Error writing file pnma_448.pcr: it could not be written whole"), std::string::npos)
        << errors;
    if (c.earlier)
      EXPECT_EQ(slurp("pnma_448.pcr"), "old contents\n");
    else
      EXPECT_FALSE(fs::exists("pnma_448.pcr"));
    EXPECT_TRUE(r.console.find(" => ERROR: the control file pnma_448.pcr is not written") != std::string::npos);
    EXPECT_EQ(r.console.find("Control file replaced"), std::string::npos);
    for (const auto& e : fs::directory_iterator(".")) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

// A template that would be written over a file the run reads is refused,
// named on standard error and the console, the file left byte for byte:
// the buffer file x.buf.pcr whose entry x.buf gives the template
// x.buf.pcr, and an mCIF that is the same file as its template (a hard
// link). The other entries are converted.
TEST_F(Tarmelo, ATemplateOverAFileItReadsIsRefused) {
  fs::copy_file("pnma_grey.mcif", "x.buf.mcif");
  put("x.buf.pcr", "x.buf\npnma_448\n");
  fs::copy_file("pnma_grey.mcif", "linked.mcif");
  fs::create_hard_link("linked.mcif", "linked.pcr");
  const struct {
    const char* arg;
    const char* output;
    const char* what;
    int status;
  } cases[] = {
      {"x.buf.pcr", "x.buf.pcr", "the buffer file x.buf.pcr", 1},
      {"linked", "linked.pcr", "the mCIF file linked.mcif read", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::string before = slurp(c.output);
    const Run_Result r = run({c.arg});
    const std::string& errors = r.errors;
    const std::string said = std::string(" => ERROR: the control file ") + c.output + " is " + c.what +
                             ", which this run reads: it is not written over it";
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(has_line(r.console, said)) << r.console;
    EXPECT_EQ(errors, said + "\n");
    EXPECT_EQ(slurp(c.output), before);
  }
  EXPECT_TRUE(fs::exists("pnma_448.pcr"));  // the list's other entry
}

TEST_F(Tarmelo, UnusableCommandLines) {
  const Run_Result none = run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(lines_of(none.console),
            (std::vector<std::string>{" => The program should be invoked with the name of an mCIF file or a buffer file!",
                                      "", " => Press <enter> to finish "}));
  const Run_Result missing = run({"nothing.buf"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(missing.console.find("nothing.buf") != std::string::npos);
  EXPECT_TRUE(missing.console.ends_with(" => Press <enter> to finish \n"));
  const Run_Result long_arg = run({std::string(133, 'x')});
  EXPECT_EQ(long_arg.status, 2);
  EXPECT_TRUE(long_arg.console.find("longer than 132 characters") != std::string::npos);
}

}  // namespace

namespace {

std::string p1_mcif(int n_ops, int n_atoms) {
  std::string t = "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n"
                  "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_space_group_symop_magn_operation.id\n"
                  "_space_group_symop_magn_operation.xyz\n";
  for (int k = 1; k <= n_ops; ++k) t += std::to_string(k) + " x,y,z,+1\n";
  t += "\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
       "_atom_site_fract_z\n";
  for (int k = 1; k <= n_atoms; ++k) t += "O" + std::to_string(k) + " O 0.1 0.2 " + std::to_string(k * 1e-4) + "\n";
  return t + "\n";
}

}  // namespace

// An operator loop that repeats an operator, and more atoms than a phase of
// the refinement program holds: refused, naming the file and the line or
// both numbers; no template.
TEST_F(Tarmelo, RepeatedOperatorsAndTooManyAtomsAreRefused) {
  put("copies.mcif", p1_mcif(60, 2));
  const Run_Result copies = run({"copies"});
  EXPECT_EQ(copies.status, 1);
  EXPECT_TRUE(has_line(copies.console, " => Error found in treating the input mCIF file: copies.mcif")) << copies.console;
  EXPECT_TRUE(has_line(copies.console,
                       " =>  Error reading the symmetry operator in line 12: 2 x,y,z,+1: the same operator as line 11"))
      << copies.console;
  EXPECT_FALSE(fs::exists("copies.pcr"));

  put("crowd.mcif", p1_mcif(1, 831));
  const Run_Result crowd = run({"crowd"});
  EXPECT_EQ(crowd.status, 1);
  EXPECT_TRUE(has_line(crowd.console, " => The file holds 831 atoms: a phase of the refinement program holds 830 at most"))
      << crowd.console;
  EXPECT_FALSE(fs::exists("crowd.pcr"));
  put("full.mcif", p1_mcif(1, 830));
  EXPECT_EQ(run({"full"}).status, 0);
  EXPECT_EQ(read_with_refinement("full.pcr"), "");
}

// Moment rows the atoms do not take as written, and a cell angle the cell
// would take for 90: a moment whose label names no atom (it was dropped) and
// two rows for one atom that differ (the second was kept) are refused by
// their lines, an angle below 1e-5 degrees by its value; a row repeated
// with the same components is said and read. Each was converted without a
// word, status 0. The reader's refusals are on standard error too.
TEST_F(Tarmelo, MomentsNotTakenAsWrittenAreRefused) {
  const std::string moments = "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n"
                              "_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\n";
  std::string tiny = p1_mcif(1, 2) + moments + "O1 1 0 0\n";
  tiny.replace(tiny.find("_cell_angle_gamma 90"), 20, "_cell_angle_gamma 1e-6");
  const struct {
    std::string text;
    int status;
    std::string errors;
  } cases[] = {
      {p1_mcif(1, 2) + moments + "O1 1 0 0\nO9 0 1 0\n", 1,
       " => mom.mcif: Line 28: the moment of O9 names no atom of the atom-site loop: it would be lost\n"},
      {p1_mcif(1, 2) + moments + "O1 1 0 0\nO2 0 1 0\nO1 0 0 1\n", 1,
       " => mom.mcif: Line 29: a second moment for O1 (the first on line 27) gives other components: which one is "
       "meant cannot be told\n"},
      {p1_mcif(1, 2) + moments + "O1 1 0 0\nO1 1 0 0\n", 0,
       " => mom.mcif: Warning: Line 28: the moment of O1 repeats that of line 27\n"},
      {p1_mcif(1, 2) + moments + "O1 1 0 0\nO2 0 1 0\n", 0, ""},
      {tiny, 1,
       " => mom.mcif: Error reading the magnetic unit cell parameter 'gamma' in line 7 -> '1e-6' is below 1e-5 "
       "degrees, which the cell would take for 90\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    put("mom.mcif", c.text);
    fs::remove("mom.pcr");
    const Run_Result r = run({"mom"});
    EXPECT_EQ(r.status, c.status) << r.console;
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(fs::exists("mom.pcr"), c.status == 0);
    if (c.status == 0) EXPECT_EQ(read_with_refinement("mom.pcr"), "");
    if (c.status != 0) EXPECT_TRUE(has_line(r.console, "    No PCR file has been generated!")) << r.console;
  }
  const Run_Result missing = run({"missing"});
  EXPECT_EQ(missing.errors, " => missing.mcif: The file missing.mcif contains nothing\n");
}

// An occupancy m/M keeps the figures its field holds.
TEST_F(Tarmelo, OccupanciesKeepTheirFigures) {
  put("occ.mcif",
      "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\nloop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,-y,-z,+1\n3 y,z,x,+1\n4 z,x,y,+1\n5 -y,-z,-x,+1\n6 -z,-x,-y,+1\n\n"
      "loop_\n_atom_site.label\n_atom_site.type_symbol\n_atom_site.fract_x\n_atom_site.fract_y\n_atom_site.fract_z\n"
      "_atom_site.occupancy\nO1 O 0 0 0 0.5\n\n");
  const Run_Result r = run({"occ"});
  ASSERT_EQ(r.status, 0) << r.console;
  // 0.5 x 1/6
  EXPECT_NE(slurp("occ.pcr").find("  0    0.00000   0.00000   0.00000   0.00000 0.0833333    0"), std::string::npos)
      << slurp("occ.pcr");
  EXPECT_EQ(read_with_refinement("occ.pcr"), "");
}

// Magnetic CIF files in the layouts programs write them (tests/data/layouts:
// MAGNDATA, Jana2006-like columns and loops without blank lines, quoted
// operators, ISODISTORT's dotted spellings, a superspace file). Per atom
// the template's occupancy (the file's times the site multiplicity over the
// group's) and moment; the multiplicities and moments are pymatgen's
// (layouts/check_layouts.py). Before, the Jana file lost its U and
// occupancy and U and took the moment along the wrong axes without a word
// (column_order), the Jana and quoted files were refused, and the
// superspace file was said to hold no operators; MAGNDATA's names of the
// parent group, the point group and the transformations were not read.
TEST_F(Tarmelo, RealLayouts) {
  struct Atom {
    const char* label;
    double occ;
    double moment[3];  // 99: no moment line
  };
  const struct {
    const char* file;
    int multiplicity;
    std::vector<Atom> atoms;
    std::vector<std::string> listed;  // lines of the group's listing
  } cases[] = {
      {"magndata_pnma",
       8,
       {{"La1", 0.5, {99}}, {"Mn1", 0.5, {3.87, 0, 0}}, {"O1", 0.5, {99}}, {"O2", 1.0, {99}}},
       {" =>           Parent group Symbol: P n m a", " =>   Magnetic point group Symbol: m'mm'",
        " =>    Transformation from parent: a,b,c;0,0,0", " =>    Transformation to standard: a,b,c;0,0,0"}},
      {"jana_columns", 8, {{"La1", 0.45, {99}}, {"Mn1", 0.25, {3.87, 0, 0.5}}, {"O1", 0.5, {99}}}},
      {"column_order", 8, {{"Mn1", 0.25, {3.87, 0, 0.5}}}},
      {"quoted_ops", 4, {{"Fe1", 1.0, {1, -2, 0.5}}}},
      {"isodistort_dotted", 8, {{"Fe1_1", 0.5, {1, 0, 3}}}},
  };
  const fs::path layouts = data_dir / "layouts";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::copy_file(layouts / (std::string(c.file) + ".mcif"), std::string(c.file) + ".mcif");
    const Run_Result r = run({c.file});
    if (r.status != 0) {
      ADD_FAILURE() << "status " << r.status << ": " << r.errors;
      continue;
    }
    EXPECT_TRUE(has_line(r.console, " =>         General Multiplicitiy:" + runtime::Format_Text("(i4)", {c.multiplicity})))
        << r.console;
    for (const auto& l : c.listed) EXPECT_TRUE(has_line(r.console, l)) << l << "\n" << r.console;
    const auto pcr = lines_of(slurp(std::string(c.file) + ".pcr"));
    for (const Atom& a : c.atoms) {
      SCOPED_TRACE(a.label);
      std::size_t k = 0;
      while (k < pcr.size() && !pcr[k].starts_with(std::string(a.label) + " ")) ++k;
      ASSERT_LT(k, pcr.size());
      std::istringstream words(pcr[k]);
      std::string w[9];
      for (auto& x : w) words >> x;
      EXPECT_NEAR(std::stod(w[8]), a.occ, 1e-5) << pcr[k];
      const bool magnetic = k + 2 < pcr.size() && pcr[k + 2].find("<-MagPar") != std::string::npos;
      EXPECT_EQ(magnetic, a.moment[0] != 99);
      if (!magnetic || a.moment[0] == 99) continue;
      std::istringstream m(pcr[k + 2]);
      for (double want : a.moment) {
        double got = 0;
        m >> got;
        EXPECT_NEAR(got, want, 1e-5) << pcr[k + 2];
      }
    }
    EXPECT_EQ(read_with_refinement(std::string(c.file) + ".pcr"), "");
  }
  fs::copy_file(layouts / "superspace.mcif", "superspace.mcif");
  const Run_Result r = run({"superspace"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, " => superspace.mcif: The file describes a modulated magnetic structure in superspace "
                      "(_space_group_symop_magn_ssg_operation.id, line 18): superspace groups are not read\n");
  EXPECT_FALSE(fs::exists("superspace.pcr"));
}
