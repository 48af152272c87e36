// Brisanto end to end: structure files converted, the control file read
// back by the editor's reader and by the refinement program's reader, the
// values against cctbx's (tests/data/gen_references.py); the stem and label
// rules, the buffer list, the failure paths and the safe replacement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "converters/structure_to_control/structure_to_control.h"
#include "editor/editor_writer/write_control_file.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace stc = qv::structure_to_control;
using namespace qv;

namespace {

struct Stopped {
  int status;
};

const fs::path data_dir = fs::path(QV_SOURCE_DIR) / "converters/structure_to_control/tests/data";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The run's exit status and console.
struct Run_Result {
  int status = -1;
  std::string console;
  std::string errors;  // standard error
};

Run_Result run(std::vector<std::string> args) {
  args.insert(args.begin(), "Brisanto");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  // The program's closing pause, with its two lines (stdin is empty).
  stc::Install_Closing_Pause([](int status) {
    runtime::Write_Record(6, "");
    runtime::Write_Record(6, " => Press <enter> to finish ");
    runtime::Program_Stop(status);
  });
  Run_Result r;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  try {
    r.status = stc::Structure_To_Control_Main();
  } catch (const Stopped& s) {
    r.status = s.status;
  }
  runtime::Flush_Unit(6);
  runtime::Flush_Unit(0);
  r.errors = testing::internal::GetCapturedStderr();
  r.console = testing::internal::GetCapturedStdout();
  runtime::Set_Exit_Handler({});
  return r;
}

bool read_with_editor(const fs::path& pcr) {
  em::Job_Controls.File_Code = pcr.stem().string();
  editor_reader::Read_Head_Only = false;
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, pcr.string(), opt) != runtime::Io_Ok) return false;
  em::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  const bool ok = text::FindFMT_Error_Code == 0 && !em::Editor_Error_State.Flag;
  if (!ok) {
    std::string m;
    if (text::FindFMT_Message_Lines.count > 0) m = text::FindFMT_Message_Lines.line(1).trimmed();
    ADD_FAILURE() << pcr << ": " << m << " / " << em::Editor_Error_State.Message.trimmed();
  }
  return ok;
}

std::string read_with_refinement(const fs::path& pcr) {
  tables::Run_File_Names.File_Code() = pcr.stem().string();
  tables::Run_File_Names.Data_File_Name[1].blank();
  tables::Run_File_Names.Data_File_Ext[1].blank();
  control_file::Read_Head_Only = false;
  control_file::Set_IRF_Reader([](int) {});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  runtime::Open_Unit(1, pcr.string(), opt);
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  control_file::Set_IRF_Reader({});
  if (text::FindFMT_Error_Code == 0 && !tables::Run_Error_State.Run_Error_Flag) return "";
  std::string m = "line " + std::to_string(text::FindFMT_Line_Number) + ": ";
  if (text::FindFMT_Message_Lines.count > 0) m += std::string(text::FindFMT_Message_Lines.line(1).trimmed());
  return m.empty() ? "failed" : m;
}

class Brisanto : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    if (std::freopen("/dev/null", "r", stdin) == nullptr) GTEST_SKIP();
    old_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / ("scratch_brisanto" + std::to_string(getpid()) + "_" +
                                           std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"quartz.cif", "fluorite.cif", "rocksalt.cfl", "rocksalt.res"}) fs::copy_file(data_dir / f, dir_ / f);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path old_, dir_;
};

TEST(StemRule, ExtensionOnlyInTheLastComponent) {
  struct Case {
    const char* name;
    const char* ext;
    std::size_t at;
  } cases[] = {
      {"x.cif", ".cif", 1},
      {"list.buf", ".buf", 4},
      {"a.cif.buf", ".buf", 5},
      {"data.cifs/q.cif", ".cif", 11},
      {"data.cifs\\q.cif", ".cif", 11},
      {"data.cifs/q", ".cif", std::string::npos},
      {"abc.CIF", ".cif", std::string::npos},
      {"abc.cif.mcif", ".mcif", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(stc::Find_Name_Extension(c.name, c.ext), c.at) << c.name;
}

// Only the program's own extension at the end of the name comes off: a name
// that holds it elsewhere keeps it and names its own outputs.
TEST(StemRule, OnlyTheOwnExtensionAtTheEndComesOff) {
  const struct {
    const char *name, *ext, *stem;
  } cases[] = {
      {"x.cif", ".cif", "x"},           {"run.v2.cif", ".cif", "run.v2"},       {"q.cif.v2.cif", ".cif", "q.cif.v2"},
      {"q.cifx", ".cif", "q.cifx"},     {"list.buf", ".buf", "list"},           {"a.buf.b", ".buf", "a.buf.b"},
      {"d.cifs/q", ".cif", "d.cifs/q"}, {"p.mcif.v2.mcif", ".mcif", "p.mcif.v2"}, {".cif", ".cif", ".cif"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::os::name_stem(c.name, c.ext), c.stem) << c.name;
}

TEST(LabelMode, FirstOccurrenceOfEachDigitRemoved) {
  EXPECT_EQ(stc::Label_Without_Digits("Fe12"), "Fe");
  EXPECT_EQ(stc::Label_Without_Digits("O11"), "O1");
  EXPECT_EQ(stc::Label_Without_Digits("Cu10"), "Cu0");
  EXPECT_EQ(stc::Label_Without_Digits("Oxygen7ab"), "Oxygen");
}

TEST_F(Brisanto, ExtensionsAndLabelModesOfTheImport) {
  fs::copy_file("quartz.cif", "abc.CIF");
  fs::copy_file("quartz.cif", "abc.cif2");
  fs::create_directories("dir.old");
  fs::copy_file("quartz.cif", "dir.old/abc");
  struct Case {
    const char* file;
    const char* mode;
    bool read;
    const char* label;  // of the anisotropic oxygen
  } cases[] = {
      {"abc.CIF", "N", true, "O12"}, {"abc.cif2", "f", true, "O"},  {"dir.old/abc", "N", false, ""},
      {"abc", "N", false, ""},       {"quartz.xyz", "N", false, ""}, {"quartz.cif", "x", true, "keep"},
  };
  for (const Case& c : cases) {
    em::Editor_Reset_Job_Data();
    em::Atom_Tables.Atom_Label(2) = "keep";
    em::Phase_Tables.Phase_Name(1) = "untouched";
    stc::Import_Phase_Structure(1, c.file, c.mode);
    EXPECT_EQ(!stc::Import_Error_State.Flag, c.read) << c.file << ": " << stc::Import_Error_State.Message.trimmed();
    if (!c.read) {
      EXPECT_EQ(std::string(stc::Import_Error_State.Message.trimmed()), "Impossible to detect the type of atoms data");
      EXPECT_EQ(std::string(em::Phase_Tables.Phase_Name(1).trimmed()), "untouched");
      EXPECT_EQ(em::Phase_Tables.Nat(1), 0);
      continue;
    }
    EXPECT_EQ(std::string(em::Phase_Tables.Phase_Name(1).trimmed()), c.file);
    EXPECT_EQ(std::string(em::Atom_Tables.Atom_Label(2).trimmed()), c.label) << c.file;
    EXPECT_EQ(em::Atom_Tables.N_type(2), 2);
  }
}

TEST_F(Brisanto, BufferListIsCutAtSixteenWithAWarning) {
  std::string text;
  for (int k = 1; k <= 20; ++k) text += "p" + std::to_string(k) + ".cif\n";
  put("long.buf", text);
  const auto list = stc::Read_Buffer_File("long.buf", 16, 256);
  ASSERT_TRUE(list.opened);
  EXPECT_EQ(list.entries.size(), 16u);
  EXPECT_EQ(list.lines_left_out, 4);
  // A last line without its end, a blank line, a NUL byte, a long line.
  put("odd.buf", std::string("a.cif\r\n\nb\0c.cif\n", 16) + std::string(300, 'x') + "\nlast.cif");
  const auto odd = stc::Read_Buffer_File("odd.buf", 16, 256);
  ASSERT_EQ(odd.entries.size(), 5u);
  EXPECT_EQ(odd.entries[0].name, "a.cif");
  EXPECT_EQ(odd.entries[1].name, "");
  EXPECT_EQ(odd.entries[1].refusal, "");
  EXPECT_NE(odd.entries[2].refusal.find("NUL"), std::string::npos);
  EXPECT_NE(odd.entries[3].refusal.find("longer than 256"), std::string::npos);
  EXPECT_EQ(odd.entries[4].name, "last.cif");
  const Run_Result r = run({"long.buf"});
  EXPECT_NE(r.console.find(" => WARNING: a buffer file lists at most 16 phases: 4 more line(s)"), std::string::npos);
  EXPECT_NE(r.console.find(" => TOTAL number of phases:  16"), std::string::npos);
  EXPECT_EQ(r.status, 1);
  // An empty list: no phase, and no file (none without a phase reads back).
  put("empty.buf", "");
  const Run_Result e = run({"empty.buf"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.console, " => TOTAL number of phases:   0\n"
                       " => No phase has been read: the control file empty.pcr is not written\n");
  EXPECT_FALSE(fs::exists("empty.pcr"));
  // A failed first phase: the next one takes its place and model atom 1.
  put("second.buf", "nothing.cif\nquartz.cif\n");
  EXPECT_EQ(run({"second.buf"}).status, 1);
  ASSERT_TRUE(read_with_editor("second.pcr"));
  EXPECT_EQ(em::Job_Controls.Nph, 1);
  EXPECT_EQ(std::string(em::Atom_Tables.Atom_Label(1).trimmed()), "Si1");
}

// One atom of a reference file of gen_references.py: label, x, y, z,
// occupancy x m/M, Biso and, for an anisotropic atom, the six betas. With
// STC_PERTURB_REFERENCE set every number is moved by 1e-4, and the checks
// against the references must fail (a CTest case of its own).
struct Reference_Atom {
  std::string label;
  double x[3] = {}, occ = 0, biso = 0;
  std::vector<double> betas;
};

std::vector<Reference_Atom> reference_atoms(const char* file) {
  const double moved = std::getenv("STC_PERTURB_REFERENCE") ? 1e-4 : 0.0;
  std::ifstream in(data_dir / file);
  std::vector<Reference_Atom> atoms;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Reference_Atom a;
    words >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.biso;
    for (double b; words >> b;) a.betas.push_back(b + moved);
    for (double& v : a.x) v += moved;
    a.occ += moved;
    a.biso += moved;
    atoms.push_back(a);
  }
  EXPECT_FALSE(atoms.empty()) << file;
  return atoms;
}

// The model atoms from `first` on against the reference, in its order: the
// position within 1e-5, Occ, Biso for an isotropic atom, the betas (the
// control file holds five decimals) and the kind of displacement.
void expect_reference_atoms(const char* file, int first) {
  int m = first;
  for (const Reference_Atom& a : reference_atoms(file)) {
    SCOPED_TRACE(std::string(file) + " " + a.label);
    EXPECT_EQ(std::string(em::Atom_Tables.Atom_Label(m).trimmed()), a.label);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(c + 1, m), a.x[c], 1e-5) << c;
    EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(5, m), a.occ, 1e-5);
    if (a.betas.empty()) {
      EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(4, m), a.biso, 5e-5);
    }
    for (int b = 0; b < static_cast<int>(a.betas.size()); ++b)
      EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(13 + b, m), a.betas[static_cast<std::size_t>(b)], 5e-6) << b;
    EXPECT_EQ(em::Atom_Tables.N_type(m), a.betas.size() == 6 ? 2 : 0);
    ++m;
  }
}

TEST_F(Brisanto, PhasesReadBackByBothReadersWithTheSourceValues) {
  // Two CIF files of gemmi's writer, a .cfl by hand and iotbx's SHELX file,
  // with a blank line and a file of no known kind among them.
  put("list.buf", "quartz.cif\nrocksalt.cfl\n\nabc.xyz\nrocksalt.res\nfluorite.cif\n");
  const Run_Result r = run({"list.buf"});
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_NE(r.console.find(" => Phase #  1  file: quartz.cif"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find(" => TOTAL number of phases:   6"), std::string::npos);
  EXPECT_NE(r.console.find(" => ERROR: Impossible to detect the type of atoms data\n"
                           " -> Phase #  3 is left out of the control file: \n"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find(" -> Phase #  4 is left out of the control file: abc.xyz"), std::string::npos);
  ASSERT_TRUE(fs::exists("list.pcr"));
  const std::string file = slurp("list.pcr");
  EXPECT_EQ(file.substr(0, file.find('\n')), "COMM  Phases extracted from file: list.buf");
  EXPECT_NE(file.find("! Files => DAT-file: list.dat,  PCR-file: list\n"), std::string::npos);

  EXPECT_EQ(read_with_refinement("list.pcr"), "");
  ASSERT_TRUE(read_with_editor("list.pcr"));
  EXPECT_EQ(em::Job_Controls.Nph, 4);
  EXPECT_EQ(em::Pattern_Tables.Job(1), 0);
  EXPECT_EQ(em::Pattern_Tables.Prf(1), 3);
  struct Phase {
    int atoms;
    const char* symbol;
    float cell[6];
  };
  const Phase phases[] = {{2, "P 32 2 1", {4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f}},
                          {2, "F m -3 m", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f}},
                          {2, "F m -3 m", {5.64f, 5.64f, 5.64f, 90.0f, 90.0f, 90.0f}},
                          {3, "F m -3 m", {5.463f, 5.463f, 5.463f, 90.0f, 90.0f, 90.0f}}};
  for (int n = 1; n <= 4; ++n) {
    const Phase& p = phases[n - 1];
    EXPECT_EQ(em::Phase_Tables.Nat(n), p.atoms) << n;
    EXPECT_EQ(std::string(em::Phase_Tables.Spg_Symbol(n).trimmed()), p.symbol) << n;
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(em::Phase_Pattern_Tables.Cell_Params(n, k, 1), p.cell[k - 1], 1e-4) << n;
  }
  EXPECT_NEAR(em::Phase_Pattern_Tables.Phase_Param_Value(1, 1, 1), 0.001f, 1e-7);
  EXPECT_NEAR(em::Phase_Pattern_Tables.Phase_Param_Value(1, 3, 1), 0.004133f, 1e-6);

  // The CIF atoms against cctbx's occupancies (occupancy x m/M), Biso and
  // betas: quartz at model atoms 1 and 2, fluorite (4a, 8c anisotropic on
  // its site, 32f half occupied; Uiso 0 gives Biso 1.0) at 7 to 9.
  expect_reference_atoms("quartz_reference.txt", 1);
  expect_reference_atoms("fluorite_reference.txt", 7);
  // The rock-salt atoms of the .cfl follow at model atoms 3 and 4: Biso 0
  // becomes 1.0, 0.005 stays.
  EXPECT_EQ(std::string(em::Atom_Tables.Typ(3).trimmed()), "Na");
  EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(4, 3), 1.0, 1e-6);
  EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(4, 4), 0.005, 1e-6);
  EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(1, 4), 0.5, 1e-6);

  // The SHELX file of iotbx's writer, phase 3 at model atoms 5 and 6 (the
  // writer puts CL1 first).
  int found = 0;
  for (const Reference_Atom& a : reference_atoms("rocksalt_reference.txt")) {
    for (int m = 5; m <= 6; ++m) {
      if (std::string(em::Atom_Tables.Atom_Label(m).trimmed()) != a.label) continue;
      ++found;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(c + 1, m), a.x[c], 1e-5) << a.label;
      EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(5, m), a.occ, 1e-5) << a.label;
      EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(4, m), a.biso, 5e-5) << a.label;
      EXPECT_EQ(em::Atom_Tables.N_type(m), 0);
    }
  }
  EXPECT_EQ(found, 2);
}

TEST_F(Brisanto, CifModeStemsAndResolutionArguments) {
  fs::create_directories("data.cifs");
  fs::copy_file("quartz.cif", "data.cifs/q.cif");
  Run_Result r = run({"data.cifs/q.cif"});
  EXPECT_EQ(r.status, 0) << r.console;
  // What was read and written, what was left out and the radiation kept.
  EXPECT_EQ(r.console,
            " => Phase #  1: data.cifs/q.cif: P 32 2 1, 2 atoms (1 anisotropic, 1 isotropic)\n"
            " => Not used from data.cifs/q.cif (1 item):\n"
            "    line 26: _atom_site_adp_type, a column of the loop of line 19\n"
            " => No radiation in the files: the default X-rays, lambda1 1.540560, lambda2 1.544390, ratio 0.5000, is "
            "kept\n"
            " => Control file written: data.cifs/q.pcr (1 phase, 2 atoms: 1 anisotropic, 1 isotropic)\n");
  ASSERT_TRUE(fs::exists("data.cifs/q.pcr"));
  EXPECT_FALSE(fs::exists("data.pcr"));
  const std::string plain = slurp("data.cifs/q.pcr");
  EXPECT_EQ(plain.substr(0, plain.find('\n')), "COMM  Phases extracted from file: data.cifs/q");
  // Res 0 given explicitly: the same file.
  fs::rename("data.cifs/q.pcr", "data.cifs/first.pcr");
  r = run({"data.cifs/q.cif", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(slurp("data.cifs/q.pcr"), plain);
  // Another Res: the resolution-file line, and U, V, W, X all 0.
  put("inst.irf", "");  // the readers' own resolution-file readers are not run
  r = run({"quartz.cif", "4", "inst.irf"});
  EXPECT_EQ(r.status, 0) << r.console;
  const std::string res = slurp("quartz.pcr");
  EXPECT_NE(res.find("!  Resolution file for Pattern#   1\ninst.irf\n"), std::string::npos);
  EXPECT_NE(res.find("   0.000000   0.000000   0.000000   0.000000   0.000000"), std::string::npos);
  EXPECT_EQ(read_with_refinement("quartz.pcr"), "");
}

TEST_F(Brisanto, UnusableCommandLinesWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{}, " => The program should be invoked with the name of a CIF file or a buffer file!"},
      {{"abc.CIF"}, " => The program should be invoked with the name of a CIF file or a buffer file!"},
      {{"quartz.cif", "1.5x"}, " => Bad number for the IRF file !"},
      {{"missing.buf"}, " => The buffer file missing.buf cannot be opened for reading"},
      {{"quartz.cif", "1", std::string(513, 'r')}, "is longer than 512 characters"},
      {{std::string(251, 'd') + "/q.cif"}, "is longer than 256 characters"},
  };
  for (const Case& c : cases) {
    const Run_Result r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.console.find(c.line), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(" => Press <enter> to finish "), std::string::npos);
  }
  EXPECT_FALSE(fs::exists("quartz.pcr"));
  EXPECT_FALSE(fs::exists("missing.pcr"));
}

// A file that is not text, or holds a line longer than any structure file
// has, is refused by its name and line, and no control file is written.
TEST_F(Brisanto, InputsThatAreNoTextWriteNothing) {
  const std::size_t limit = runtime::Text_Line_Limit;
  const struct {
    const char* file;
    std::string text;
    std::string said;
  } cases[] = {
      {"nul.cif", std::string("data_q\n_cell_length_a 4.9\n_cell_length_b 4\0.9\n", 46),
       "nul.cif is not a text file: line 3 holds a NUL byte"},
      {"long.cif", "data_q\n#" + std::string(limit, 'x') + "\n_cell_length_a 4.9\n",
       "long.cif: line 2 is longer than 1048576 characters"},
      {"endless.cif", std::string(limit + 1, '1'), "endless.cif is not a text file: no line end in its first 1048576 bytes"},
      {"endless.buf", std::string(limit + 1, 'b'),
       "The buffer file endless.buf is not a text file: no line end in its first 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    put(c.file, c.text);
    const Run_Result r = run({c.file});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.console.find(c.said), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists(fs::path(c.file).replace_extension(".pcr")));
  }
}

// quartz.cif with line `line` (1-based) replaced, or taken out when
// `text` is null.
std::string quartz_with(int line, const char* text) {
  std::istringstream in(slurp(data_dir / "quartz.cif"));
  std::string out, l;
  for (int k = 1; std::getline(in, l); ++k) {
    if (k != line) out += l + "\n";
    else if (text) out += std::string(text) + "\n";
  }
  return out;
}

// A cell item that does not read as a length above 0 (an angle from 1e-5
// to below 180 degrees), a length "?" or "." (unknown), a length not given
// at all or a cell item given a loop of values is refused with its line, on
// the console and on standard error: no control file is built on a default
// cell. An uncertainty and an angle left out (the dictionary's 90) still
// read, and an angle "?" or "." is 90, said on standard error.
TEST_F(Brisanto, CellsThatDoNotReadAreRefused) {
  const std::string length = "' is not a cell length (a number of angstroms above 0)";
  const std::string angle = "' is not a cell angle (a number of degrees above 0 and below 180)";
  const struct {
    int line;
    const char* text;
    std::string said;  // after " => ERROR:  => "
  } cases[] = {
      {2, "_cell_length_a nan", "Line 2: _cell_length_a: 'nan" + length},
      {2, "_cell_length_a inf", "Line 2: _cell_length_a: 'inf" + length},
      {2, "_cell_length_a abc", "Line 2: _cell_length_a: 'abc" + length},
      {2, "_cell_length_a 4.9134x", "Line 2: _cell_length_a: '4.9134x" + length},
      {2, "_cell_length_a 1e39", "Line 2: _cell_length_a: '1e39" + length},
      {2, "_cell_length_a -4.9134", "Line 2: _cell_length_a: '-4.9134" + length},
      {2, "_cell_length_a 0", "Line 2: _cell_length_a: '0" + length},
      {2, "_cell_length_a 4.9 5.0", "Line 2: _cell_length_a: '4.9 5.0" + length},
      {2, "_cell_length_a ?", "Line 2: _cell_length_a is '?' (unknown): the cell is missing"},
      {2, "_cell_length_a .", "Line 2: _cell_length_a is '.' (not applicable): the cell is missing"},
      {3, nullptr, "No _cell_length_b in the data block: the cell is missing"},
      {4, "_cell_length_c", "Line 4: _cell_length_c has no value: the cell is missing"},
      {7, "_cell_angle_gamma 200", "Line 7: _cell_angle_gamma: '200" + angle},
      {7, "_cell_angle_gamma -120", "Line 7: _cell_angle_gamma: '-120" + angle},
      {7, "_cell_angle_gamma 180", "Line 7: _cell_angle_gamma: '180" + angle},
      {7, "_cell_angle_gamma 0", "Line 7: _cell_angle_gamma: '0" + angle},
      {7, "_cell_angle_gamma nan", "Line 7: _cell_angle_gamma: 'nan" + angle},
      {5, "_cell_angle_alpha", "Line 5: _cell_angle_alpha has no value: the cell is missing"},
      // an angle the cell would take for 90 degrees, a cell item given a
      // loop of values (which one is the cell's cannot be told)
      {7, "_cell_angle_gamma 1e-6",
       "Line 7: _cell_angle_gamma: '1e-6' is not a cell angle: below 1e-5 degrees it would be read as 90"},
      {7, "_cell_angle_gamma 0.000001",
       "Line 7: _cell_angle_gamma: '0.000001' is not a cell angle: below 1e-5 degrees it would be read as 90"},
      {2, "loop_\n_cell_length_a\n4.9134\n4.9135", "Line 3: _cell_length_a is given 2 values (a loop): a cell "
                                                    "parameter takes one"},
      // alpha + beta + gamma above 360 degrees
      {5, "_cell_angle_alpha 170", "Line 2: the cell 4.9134 4.9134 5.4052 170 90 120 (a b c alpha beta gamma) "
                                   "spans no volume"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no line");
    put("q.cif", quartz_with(c.line, c.text));
    fs::remove("q.pcr");
    const Run_Result r = run({"q.cif"});
    EXPECT_EQ(r.status, 1);
    const std::string said = " => ERROR:  => " + c.said + "\n -> Phase #  1 is left out of the control file: q.cif\n";
    EXPECT_NE(r.errors.find(said), std::string::npos) << r.errors;
    EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists("q.pcr"));
  }
  const struct {
    int line;
    const char* text;
    float a, alpha;
    std::string said;  // on standard error
  } good[] = {{2, "_cell_length_a 4.9134(2)", 4.9134f, 90, ""},
              {5, nullptr, 4.9134f, 90, ""},
              {2, "_cell_length_a '4.9134'", 4.9134f, 90, ""},
              {5, "_cell_angle_alpha ?", 4.9134f, 90,
               " => q.cif: Line 5: _cell_angle_alpha is '?' (unknown): 90 degrees taken\n"},
              {5, "_cell_angle_alpha .", 4.9134f, 90,
               " => q.cif: Line 5: _cell_angle_alpha is '.' (not applicable): 90 degrees taken\n"}};
  for (const auto& g : good) {
    SCOPED_TRACE(g.text ? g.text : "no alpha");
    put("q.cif", quartz_with(g.line, g.text));
    const Run_Result r = run({"q.cif"});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    EXPECT_EQ(r.errors, g.said);
    if (!g.said.empty()) {
      EXPECT_NE(r.console.find(g.said), std::string::npos) << r.console;
    }
    ASSERT_TRUE(read_with_editor("q.pcr"));
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 1, 1), g.a);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 4, 1), g.alpha);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 6, 1), 120.0f);
  }
}

// Valid files that other programs write and gemmi and cctbx read: cubic
// CIFs whose operators put an improper one before -x,-y,-z (the library's
// tests/data/gen_cubic_orders.py, with and without their symbol), a CIF
// whose only block is data_global, a missing file named as missing. Each
// was refused before ("Dimension of Table exceeded", "No _cell_length_a in
// the data block", "contains nothing").
TEST_F(Brisanto, FilesOtherProgramsWriteAreConverted) {
  const fs::path cubic = fs::path(QV_SOURCE_DIR) / "library/structure_files/tests/data/cubic_orders";
  const auto without_symbol = [](std::string t) {
    const std::size_t at = t.find("_symmetry_space_group_name_H-M");
    return t.erase(at, t.find('\n', at) + 1 - at);
  };
  std::string global = slurp(data_dir / "quartz.cif");
  global.replace(0, global.find('\n'), "data_global");
  const struct {
    std::string name, text, symbol;
    int nat;
    float occ;  // of the first atom
  } cases[] = {
      {"caf2.cif", slurp(cubic / "caf2_shuffled.cif"), "F m -3 m", 2, 4.0f / 192},
      {"cscl.cif", without_symbol(slurp(cubic / "cscl_improper.cif")), "P m -3 m", 2, 1.0f / 48},
      {"grossular.cif", slurp(cubic / "grossular_improper.cif"), "I a -3 d", 3, 24.0f / 96},
      {"silicon.cif", without_symbol(slurp(cubic / "si_origin1_shuffled.cif")), "F d -3 m:1", 1, 8.0f / 192},
      {"global.cif", global, "P 32 2 1", 2, 3.0f / 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.name, c.text);
    const Run_Result r = run({c.name});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    EXPECT_EQ(r.errors, "");
    const fs::path pcr = fs::path(c.name).replace_extension(".pcr");
    ASSERT_TRUE(read_with_editor(pcr));
    EXPECT_EQ(std::string(em::Phase_Tables.Spg_Symbol(1).trimmed()), c.symbol);
    EXPECT_EQ(em::Phase_Tables.Nat(1), c.nat);
    EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(5, 1), c.occ, 1e-6);
    EXPECT_EQ(read_with_refinement(pcr), "");
  }
  const Run_Result missing = run({"nosuch.cif"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find(" => ERROR: The file nosuch.cif does not exist\n"), std::string::npos) << missing.errors;
  EXPECT_EQ(missing.console.find("contains nothing"), std::string::npos) << missing.console;
  EXPECT_FALSE(fs::exists("nosuch.pcr"));
}

// Silicon named only by 'F d -3 m', no operators: converted in origin
// choice 2, and the console and standard error say so.
TEST_F(Brisanto, AGroupOfTwoOriginsSaysTheOriginTaken) {
  put("si.cif",
      "data_si\n_cell_length_a 5.431\n_cell_length_b 5.431\n_cell_length_c 5.431\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F d -3 m'\nloop_\n"
      "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Si1 Si 0.125 0.125 0.125\n");
  const Run_Result r = run({"si.cif"});
  ASSERT_EQ(r.status, 0) << r.console << r.errors;
  const std::string note = " => si.cif: The symbol 'F d -3 m' of line 8 names no origin choice: origin choice 2 taken";
  EXPECT_NE(r.errors.find(note), std::string::npos) << r.errors;
  EXPECT_NE(r.console.find(note), std::string::npos) << r.console;
  ASSERT_TRUE(read_with_editor("si.pcr"));
  EXPECT_EQ(em::Phase_Tables.Nat(1), 1);
  EXPECT_NEAR(em::Atom_Tables.Atom_Param_Value(5, 1), 8.0f / 192, 1e-6);
}

// A CIF whose values may be lost or taken for others is refused with its
// line (gemmi refuses both quartz files: "19:1: Wrong number of values in
// the loop" and "41:1: unterminated text field"): a loop row cut short, a
// stray ';' line inside a loop, a text field not closed. Departures that
// lose nothing are read and listed.
TEST_F(Brisanto, BrokenLoopsAndTextFieldsAreRefused) {
  const struct {
    int line;
    const char* text;
    std::string said;  // after " => ERROR:  => "
  } cases[] = {
      {29, "O12 O 0.41350 0.26690", "Line 19: loop of 8 tags holds 12 values: the row from line 29 has 4 of 8"},
      {28, "Si1 Si 0.46970 0.00000 0.66667 0.00660 Uiso 1.0\n;",
       "Line 29: text field not closed: no line after it begins with ';'"},
      {39, "O12 0.01600 0.01100 0.01300 0.00900 -0.00300",
       "Line 31: loop of 7 tags holds 6 values: the row from line 39 has 6 of 7"},
      {9, "_publ_section_title\n;\nQuartz", "Line 10: text field not closed: no line after it begins with ';'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    put("q.cif", quartz_with(c.line, c.text));
    fs::remove("q.pcr");
    const Run_Result r = run({"q.cif"});
    EXPECT_EQ(r.status, 1);
    const std::string said = " => ERROR:  => " + c.said + "\n -> Phase #  1 is left out of the control file: q.cif\n";
    EXPECT_NE(r.errors.find(said), std::string::npos) << r.errors;
    EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists("q.pcr"));
  }
  put("q.cif", quartz_with(8, "_space_group_name_H-M_alt 'P 32 2 1\n_symmetry_space_group_name_H-M P 32 2 1"));
  const Run_Result r = run({"q.cif"});
  ASSERT_EQ(r.status, 0) << r.console << r.errors;
  EXPECT_NE(r.console.find(" => q.cif departs from the CIF syntax in 2 places, read all the same:\n"
                           "    line 8, column 27: unbalanced quote '\n"
                           "    line 9, column 34: value of _symmetry_space_group_name_H-M holds blanks without "
                           "quotes: read as 'P 32 2 1'\n"),
            std::string::npos)
      << r.console;
  EXPECT_EQ(r.errors, "");
}

// A control file that would be written over a file the run reads is
// refused: a list naming its own output (job.pcr in job.buf, in any
// spelling), or a CIF that is the same file as its control file. Status 1,
// the file named on standard error and the console, the input left byte
// for byte.
TEST_F(Brisanto, AControlFileOverAFileItReadsIsRefused) {
  ASSERT_EQ(run({"quartz.cif"}).status, 0);
  fs::copy_file("quartz.pcr", "self.pcr");
  fs::create_directories("sub");
  fs::copy_file("quartz.cif", "linked.cif");
  fs::create_hard_link("linked.cif", "linked.pcr");
  const struct {
    const char* input;
    std::string list;  // the buffer file's lines
    const char* output;
    const char* what;
  } cases[] = {
      {"self.buf", "self.pcr\n", "self.pcr", "the structure file of phase #1 (line 1 of self.buf)"},
      {"self.buf", "quartz.cif\n./sub/../self.pcr\n", "self.pcr", "the structure file of phase #2 (line 2 of self.buf)"},
      {"linked.cif", "", "linked.pcr", "the file linked.cif given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    if (!c.list.empty()) put(c.input, c.list);
    const std::string before = slurp(c.output);
    const Run_Result r = run({c.input});
    const std::string said = std::string(" => ERROR: the control file ") + c.output + " is " + c.what +
                             ", which this run reads: it is not written over it\n";
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_NE(r.console.find(said), std::string::npos) << r.console;
    EXPECT_NE(r.console.find(" => No control file is written"), std::string::npos) << r.console;
    EXPECT_EQ(r.errors, said);
    EXPECT_EQ(slurp(c.output), before);
  }
  EXPECT_EQ(slurp("linked.cif"), slurp("quartz.cif"));
}

// The control file on a full disk, cut at its start or part-way, new or over
// an earlier file: standard error names it, the status is 1, an earlier
// file is left byte for byte and no new one is left part-written.
TEST_F(Brisanto, AControlFileCutByAFullDiskIsNamedOnStandardError) {
  fs::copy_file("quartz.cif", "x.cif.v2.cif");
  const struct {
    const char* input;
    const char* output;
    const char* failing;
    bool earlier;
  } cases[] = {
      {"quartz.cif", "quartz.pcr", "quartz.pcr", false},    {"quartz.cif", "quartz.pcr", "quartz.pcr", true},
      {"quartz.cif", "quartz.pcr", "quartz.pcr:600", true}, {"quartz.cif", "quartz.pcr", "*", false},
      {"x.cif.v2.cif", "x.cif.v2.pcr", "x.cif.v2.pcr:300", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " with " + c.failing + (c.earlier ? " over an earlier file" : ""));
    fs::remove(c.output);
    if (c.earlier) put(c.output, "an earlier file\n");
    runtime::Fail_Writes_Of(c.failing);
    const Run_Result r = run({c.input});
    runtime::Fail_Writes_Of("");
    EXPECT_EQ(r.status, 1) << r.console << r.errors;
    EXPECT_NE(r.errors.find(std::string(" => Error writing file ") + c.output + ": "), std::string::npos) << r.errors;
    if (c.earlier)
      EXPECT_EQ(slurp(c.output), "an earlier file\n");
    else
      EXPECT_FALSE(fs::exists(c.output));
    for (const auto& e : fs::directory_iterator("."))
      EXPECT_NE(e.path().extension(), ".tmp") << "temporary left: " << e.path();
  }
}

// The jobs x.cif and x.cif.v2.cif side by side: the second writes
// x.cif.v2.pcr and leaves the first job's x.pcr alone.
TEST_F(Brisanto, AnInputHoldingItsExtensionElsewhereWritesItsOwnControlFile) {
  fs::copy_file("quartz.cif", "x.cif");
  fs::copy_file("quartz.cif", "x.cif.v2.cif");
  put("x.pcr", "the job x\n");
  const Run_Result r = run({"x.cif.v2.cif"});
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(fs::exists("x.cif.v2.pcr"));
  EXPECT_EQ(slurp("x.pcr"), "the job x\n");
}

TEST_F(Brisanto, PhasesPastTheModelsAtomsAreRefused) {
  // A .cfl of 500 atoms twice: the second would take the model past 830.
  std::string cfl = "Title big\nCell 10 10 10 90 90 90\nSpgr P 1\n";
  for (int k = 1; k <= 500; ++k)
    cfl += "Atom O" + std::to_string(k) + " O " + std::to_string(k / 1000.0) + " 0.1 0.2 0.5 1.0\n";
  put("big.cfl", cfl);
  put("big.buf", "big.cfl\nbig.cfl\n");
  const Run_Result r = run({"big.buf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("past its 830 atoms"), std::string::npos) << r.console;
  ASSERT_TRUE(read_with_editor("big.pcr"));
  EXPECT_EQ(em::Phase_Tables.Nat(1), 500);
  EXPECT_EQ(em::Job_Controls.Nph, 1);
}

// A CIF of P 1 with `n_aniso` anisotropic and `n_iso` isotropic atoms along
// a long axis, with the radiation items given.
std::string p1_cif(int n_aniso, int n_iso, const std::string& radiation) {
  std::string t = "data_long\n_cell.length_a 10.0\n_cell.length_b 10.5\n_cell.length_c 41.2\n_cell.angle_alpha 90\n"
                  "_cell.angle_beta 90\n_cell.angle_gamma 90\n_space_group.name_H-M_alt 'P 1'\n" + radiation +
                  "loop_\n_atom_site.label\n_atom_site.type_symbol\n_atom_site.fract_x\n_atom_site.fract_y\n"
                  "_atom_site.fract_z\n_atom_site.U_iso_or_equiv\n_atom_site.occupancy\n";
  for (int k = 1; k <= n_aniso + n_iso; ++k)
    t += (k <= n_aniso ? "A" : "I") + std::to_string(k) + " Fe 0." + std::to_string(100 + k) + " 0.2 0.3 0.01 1\n";
  t += "loop_\n_atom_site_aniso.label\n_atom_site_aniso.U_11\n_atom_site_aniso.U_22\n_atom_site_aniso.U_33\n"
       "_atom_site_aniso.U_12\n_atom_site_aniso.U_13\n_atom_site_aniso.U_23\n";
  for (int k = 1; k <= n_aniso; ++k) t += "A" + std::to_string(k) + " 0.01 0.012 0.013 0.001 -0.002 0.0003\n";
  return t;
}

// The displacement parameters and occupancies of every magnitude from 1e-6
// to 10, of both signs, written by the editor's writer and by the
// refinement program's: both readers read each back to five significant
// figures at least, both read the same value, and a file written again
// from what was read is the same file (a rewrite rounds nothing more).
TEST_F(Brisanto, ValuesFromOneMillionthToTenKeepTheirFiguresThroughBothWriters) {
  constexpr int n_aniso = 10, n_iso = 10;
  put("long.cif", p1_cif(n_aniso, n_iso, ""));
  ASSERT_EQ(run({"long.cif"}).status, 0);
  ASSERT_TRUE(read_with_editor("long.pcr"));
  // 60 betas, 10 Biso and 20 occupancies over seven decades.
  std::vector<std::pair<int, int>> slots;  // (atom, slot)
  for (int a = 1; a <= n_aniso; ++a)
    for (int s = 13; s <= 18; ++s) slots.push_back({a, s});
  for (int a = n_aniso + 1; a <= n_aniso + n_iso; ++a) slots.push_back({a, 4});
  for (int a = 1; a <= n_aniso + n_iso; ++a) slots.push_back({a, 5});
  std::vector<float> values;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const double magnitude = std::pow(10.0, -6.0 + 7.0 * static_cast<double>(k) / static_cast<double>(slots.size() - 1));
    const bool negative = slots[k].second >= 16 && k % 2 == 1;  // beta12, 13, 23 may be negative
    values.push_back(static_cast<float>((negative ? -1.0 : 1.0) * magnitude * (1.0 + 0.0123457 * static_cast<double>(k % 7))));
    em::Atom_Tables.Atom_Param_Value(slots[k].second, slots[k].first) = values.back();
  }
  std::string why;
  ASSERT_TRUE(editor_writer::Editor_Write_Control_File("edited.pcr", why)) << why;
  const std::string edited = slurp("edited.pcr");
  // Half a unit of the fifth figure, and the float the text is read into.
  auto half_unit = [](double v) {
    return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 4) + std::fabs(v) * 1.2e-7;
  };
  std::vector<float> editor_read(values.size());
  ASSERT_TRUE(read_with_editor("edited.pcr"));
  for (std::size_t k = 0; k < slots.size(); ++k) {
    editor_read[k] = em::Atom_Tables.Atom_Param_Value(slots[k].second, slots[k].first);
    EXPECT_LE(std::fabs(static_cast<double>(editor_read[k]) - values[k]), half_unit(values[k]))
        << "atom " << slots[k].first << " slot " << slots[k].second << ": " << values[k] << " read " << editor_read[k];
  }
  // The editor writes what it read as it was (but for the line that names
  // the files).
  const auto without_names = [](const std::string& text) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("! Files => ", 0) != 0) out += l + "\n";
    return out;
  };
  ASSERT_TRUE(editor_writer::Editor_Write_Control_File("edited2.pcr", why)) << why;
  EXPECT_EQ(without_names(slurp("edited2.pcr")), without_names(edited));
  // The refinement program reads the same values, and writes them with
  // five figures at least (a value of six figures is rounded once).
  ASSERT_EQ(read_with_refinement("edited.pcr"), "");
  for (std::size_t k = 0; k < slots.size(); ++k)
    EXPECT_EQ(tables::Atom_Tables(slots[k].first).Value[static_cast<std::size_t>(slots[k].second)], editor_read[k])
        << "atom " << slots[k].first << " slot " << slots[k].second;
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  std::string refined;
  for (const auto& r : out.records) refined += r + "\n";
  put("rewritten.pcr", refined);
  ASSERT_EQ(read_with_refinement("rewritten.pcr"), "");
  ASSERT_TRUE(read_with_editor("rewritten.pcr"));
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const float r = tables::Atom_Tables(slots[k].first).Value[static_cast<std::size_t>(slots[k].second)];
    const float e = em::Atom_Tables.Atom_Param_Value(slots[k].second, slots[k].first);
    EXPECT_EQ(r, e) << "atom " << slots[k].first << " slot " << slots[k].second;
    EXPECT_LE(std::fabs(static_cast<double>(r) - editor_read[k]), half_unit(editor_read[k])) << editor_read[k] << " " << r;
  }
  control_file::Control_File_Lines again;
  control_file::Compose_Control_File(again);
  std::string refined_again;
  for (const auto& r : again.records) refined_again += r + "\n";
  EXPECT_EQ(without_names(refined_again), without_names(refined));
  // The library's reader of control-file phases reads them too.
  stc::Import_Phase_Structure(1, "edited.pcr", "N");
  ASSERT_FALSE(stc::Import_Error_State.Flag) << stc::Import_Error_State.Message.trimmed();
  for (std::size_t k = 0; k < slots.size(); ++k)
    if (slots[k].second >= 13) {
      EXPECT_EQ(em::Atom_Tables.Atom_Param_Value(slots[k].second, slots[k].first), editor_read[k])
          << "atom " << slots[k].first << " slot " << slots[k].second;
    }
  // The table of the closing note: value, the editor's text, the refinement
  // program's, what both read.
  std::istringstream lines(edited);
  std::vector<std::string> all;
  for (std::string l; std::getline(lines, l);) all.push_back(l);
  std::cout << "round trip of betas (editor writer, refinement writer):\n";
  for (const std::string& l : all)
    if (l.rfind("    ", 0) == 0 && l.find('E') != std::string::npos) std::cout << "  editor     " << l << "\n";
  for (const auto& l : out.records)
    if (l.rfind("    ", 0) == 0 && l.find('E') != std::string::npos) std::cout << "  refinement " << l << "\n";
  std::cout << "  value           editor read     refinement read  largest relative difference\n";
  for (std::size_t k = 0; k < slots.size(); k += 6) {
    const float r = tables::Atom_Tables(slots[k].first).Value[static_cast<std::size_t>(slots[k].second)];
    char row[160];
    std::snprintf(row, sizeof row, "  %-15.8g %-15.8g %-16.8g %.1e\n", values[k], editor_read[k], r,
                  std::max(std::fabs(editor_read[k] - values[k]), std::fabs(r - values[k])) / std::fabs(values[k]));
    std::cout << row;
  }
}

// The wavelength and radiation of the CIF go into the instrument line and
// the job; without them the default stays and is named; a wavelength that
// is no wavelength is refused with its line.
TEST_F(Brisanto, TheRadiationOfTheCif) {
  const struct {
    std::string items;
    int job;
    float l1, l2, ratio;
    std::string says;
  } cases[] = {
      {"_diffrn_radiation_wavelength 0.71073\n_diffrn_radiation_type 'Mo K\\a'\n", 0, 0.71073f, 0.71073f, 0,
       " => Radiation from long.cif: X-rays, lambda 0.710730 (line 9)"},
      {"_diffrn_radiation.probe neutron\n_diffrn_radiation_wavelength.value 1.594\n", 1, 1.594f, 1.594f, 0,
       " => Radiation from long.cif: neutrons, lambda 1.594000 (line 10)"},
      {"_diffrn_radiation_type 'Cu K\\a'\n", 0, 1.54059f, 1.54431f, 0.5f,
       " => Radiation from long.cif: X-rays, lambda1 1.540590, lambda2 1.544310, ratio 0.5000 (the K-alpha lines of "
       "its anode, line 9)"},
      {"", 0, 1.54056f, 1.54439f, 0.5f,
       " => No radiation in the files: the default X-rays, lambda1 1.540560, lambda2 1.544390, ratio 0.5000, is kept"},
      {"_diffrn_radiation_type 'laser'\n", 0, 1.54056f, 1.54439f, 0.5f,
       " => long.cif, line 9: _diffrn_radiation_type 'laser' names no radiation this suite knows: the default is kept "
       "for it"},
      {"_diffrn_radiation_probe electron\n_diffrn_radiation_wavelength 0.0251\n", 0, 1.54056f, 1.54439f, 0.5f,
       " => long.cif names electrons, which the refinement program does not take: the default X-rays"},
      // A synchrotron wavelength: the column the refinement takes is said.
      {"_diffrn_radiation_wavelength 1.2\n", 0, 1.2f, 1.2f, 0,
       " => lambda = 1.20000 A is no anode line: the refinement takes f', f'' of every element at Mo K-alpha1 "
       "(0.70932 A)\n    For f', f'' at 1.20000 A give them on the scattering-factor lines of the control file (Nsc: "
       "one line per element: symbol f' f'' 2)\n"},
  };
  for (const auto& c : cases) {
    put("long.cif", p1_cif(1, 1, c.items));
    const Run_Result r = run({"long.cif"});
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find(c.says), std::string::npos) << r.console;
    // Anode lines and neutrons take their own column without a word.
    EXPECT_EQ(r.console.find("no anode line") != std::string::npos, c.l1 == 1.2f) << r.console;
    ASSERT_EQ(read_with_refinement("long.pcr"), "");
    ASSERT_TRUE(read_with_editor("long.pcr"));
    EXPECT_EQ(em::Pattern_Tables.Job(1), c.job) << c.items;
    EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda1(1), c.l1) << c.items;
    EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda2(1), c.l2) << c.items;
    EXPECT_FLOAT_EQ(em::Pattern_Tables.Lambda_Weights(2, 1), c.ratio) << c.items;
  }
  for (const char* bad : {"0", "-0.71", "abc"}) {
    put("long.cif", p1_cif(1, 1, std::string("_diffrn_radiation_wavelength ") + bad + "\n"));
    fs::remove("long.pcr");
    const Run_Result r = run({"long.cif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find(std::string(" => ERROR:  => Line 9: _diffrn_radiation_wavelength: '") + bad +
                             "' is not a wavelength (a number of angstroms above 0)"),
              std::string::npos)
        << r.console;
    EXPECT_FALSE(fs::exists("long.pcr"));
  }
}

// The count of atoms by kind, the atoms given a Biso, and what was left out.
TEST_F(Brisanto, SaysWhatItConverted) {
  std::string cif = p1_cif(2, 1, "_diffrn_radiation_wavelength 0.71073\n_journal_year 2024\n");
  cif.replace(cif.find("I3 Fe 0.103 0.2 0.3 0.01 1"), 26, "I3 Fe 0.103 0.2 0.3 ? 1");
  put("long.cif", cif);
  const Run_Result r = run({"long.cif"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(r.console,
            " => Phase #  1: long.cif: P 1, 3 atoms (2 anisotropic, 1 isotropic)\n"
            "    atom I3: no displacement parameter above 0.005: Biso 1.0 taken\n"
            " => Not used from long.cif (1 item):\n"
            "    line 10: _journal_year\n"
            " => Radiation from long.cif: X-rays (no radiation type given), lambda 0.710730 (line 9)\n"
            " => Control file written: long.pcr (1 phase, 3 atoms: 2 anisotropic, 1 isotropic)\n");
}

// Coordinates, occupancies and the cell keep every figure their fields
// hold: six decimals of a position, an occupancy 1/3 of a site of
// multiplicity 1 in a group of 3, a long axis; both readers read them as
// the CIF gives them.
TEST_F(Brisanto, PositionsOccupanciesAndCellKeepTheirFigures) {
  put("p3.cif", "data_p3\n_cell.length_a 7.12345\n_cell.length_b 7.12345\n_cell.length_c 41.2345\n"
                "_cell.angle_alpha 90\n_cell.angle_beta 90\n_cell.angle_gamma 120\n_space_group.name_H-M_alt 'P 3'\n"
                "loop_\n_atom_site.label\n_atom_site.type_symbol\n_atom_site.fract_x\n_atom_site.fract_y\n"
                "_atom_site.fract_z\n_atom_site.U_iso_or_equiv\n_atom_site.occupancy\n"
                "Fe1 Fe 0.123456 0.234567 0.345678 0.0123 1\nO1 O 0 0 0.102345 0.0151 1\n");
  ASSERT_EQ(run({"p3.cif"}).status, 0);
  ASSERT_EQ(read_with_refinement("p3.pcr"), "");
  const auto& r1 = tables::Atom_Tables(1).Value;
  const auto& r2 = tables::Atom_Tables(2).Value;
  EXPECT_EQ(r1[1], 0.123456f);
  EXPECT_EQ(r1[2], 0.234567f);
  EXPECT_EQ(r1[3], 0.345678f);
  EXPECT_EQ(r2[3], 0.102345f);
  EXPECT_NEAR(r2[5], 1.0 / 3.0, 1e-7);  // " 0.3333333": the ten columns' closest
  ASSERT_TRUE(read_with_editor("p3.pcr"));
  EXPECT_EQ(em::Atom_Tables.Atom_Param_Value(1, 1), 0.123456f);
  EXPECT_EQ(em::Atom_Tables.Atom_Param_Value(5, 2), r2[5]);
  EXPECT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 3, 1), 41.2345f);
  EXPECT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 1, 1), 7.12345f);
}

// A SHELXL-2018 result file as Olex2 leaves it (CR LF, a tab-separated atom
// line, continued SFAC, REM lines ending in "=", a fixed U, a U on a free
// variable, deuterium among riding hydrogens, peaks after END): every atom
// converted with cctbx's values (library/structure_files/tests/data/
// shx_reference.txt).
TEST_F(Brisanto, AShelxlResultFileIsConverted) {
  put("olex.res", slurp(fs::path(QV_SOURCE_DIR) / "library/structure_files/tests/data/shx/shelxl_2018.res"));
  put("olex.buf", "olex.res\n");
  const Run_Result r = run({"olex.buf"});
  ASSERT_EQ(r.status, 0) << r.console << r.errors;
  ASSERT_TRUE(read_with_editor("olex.pcr"));
  EXPECT_EQ(std::string(em::Phase_Tables.Spg_Symbol(1).trimmed()), "P 1 21/c 1");
  ASSERT_EQ(em::Phase_Tables.Nat(1), 12);
  const auto& at = em::Atom_Tables;
  const struct {
    int i;
    const char* label;
    const char* typ;
    float biso_over_8pi2, occ;
  } rows[] = {{1, "FE1", "Fe", 0.012f, 0.5f},  {4, "c2", "C", 0.021f, 1.0f},   {7, "H2C", "H", 0.0315f, 1.0f},
              {8, "N1", "N", 0.018f, 1.0f},    {10, "O1'", "O", 0.019f, 0.38f}, {12, "C4", "C", 0.3f, 0.5f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(std::string(at.Atom_Label(row.i).trimmed()), row.label);
    EXPECT_EQ(std::string(at.Typ(row.i).trimmed()), row.typ);
    EXPECT_NEAR(at.Atom_Param_Value(4, row.i), 78.95683f * row.biso_over_8pi2, 2e-4);
    EXPECT_NEAR(at.Atom_Param_Value(5, row.i), row.occ, 1e-5);
  }
  EXPECT_EQ(read_with_refinement("olex.pcr"), "");
}

}  // namespace
