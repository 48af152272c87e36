// The .smb file of the front end's store: the reader's cases as one table,
// the written files against goldens and read back to the same store, the
// shipped state without a database, and a file replaced only whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "representations/irreps_frontend/smb_dialog_store.h"
#include "representations/representation_analysis/tests/irreps_checks.h"

namespace qv::irreps_frontend {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty text, so
// a missing golden shows up as a failed comparison.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last line gets its newline too, as the written file has it; the tests compare this text with
// whole files.
std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// The labels run Fe, Fe, O, Fe on purpose: the O atom splits the Fe atoms into two runs, which the
// sublattice form must write as separate blocks.
Irreps_Dialog_Store filled_job() {
  Irreps_Dialog_Store s;
  Reset_Irreps_Store(s);
  s.file_code = "abc";
  s.title = "Fe in P 4/m m m";
  s.group_text = "P 4/m m m";
  s.kvec = {0.5f, 0, 0};
  s.zone_label = "X";
  s.polar = 0;
  s.in_cell = 1;
  s.short_output = 1;
  s.atom_count = 4;
  s.atoms[0] = {"Fe_1", {0.1f, 0.2f, 0.3f}};
  s.atoms[1] = {"Fe_2", {0.5f, 0.5f, 0}};
  s.atoms[2] = {"O_1", {0, 0, 0.25f}};
  s.atoms[3] = {"Fe_3", {0.75f, 0.125f, 0.5f}};
  return s;
}

// The file and path codes are left out, since the reader gets the text alone and cannot know them.
// Floats are compared exactly, so a coordinate must survive its way through the text unchanged.
void expect_same_store(const Irreps_Dialog_Store& a, const Irreps_Dialog_Store& b) {
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.group_text, b.group_text);
  EXPECT_EQ(a.kvec, b.kvec);
  EXPECT_EQ(a.zone_label, b.zone_label);
  EXPECT_EQ(a.polar, b.polar);
  EXPECT_EQ(a.in_cell, b.in_cell);
  EXPECT_EQ(a.sublattices, b.sublattices);
  EXPECT_EQ(a.short_output, b.short_output);
  EXPECT_EQ(a.full_irreps, b.full_irreps);
  EXPECT_EQ(a.extended_little_group, b.extended_little_group);
  // The loop indexes both atom lists up to a.atom_count, so unequal counts have to end the
  // comparison here.
  ASSERT_EQ(a.atom_count, b.atom_count);
  for (int i = 0; i < a.atom_count; ++i) EXPECT_EQ(a.atoms[i], b.atoms[i]) << i;
}

TEST(SmbDialogStore, ReaderCases) {
  struct Case {
    const char* name;
    const char* text;
    std::function<void(const Irreps_Dialog_Store&)> check;
    // Left empty, the case requires that the reader reports nothing; otherwise exactly one message
    // is expected, and it must contain this text.
    const char* message = "";
  };
  const Case cases[] = {
      {"KVEC with a label", "KVEC 0.5 0.0 0.0 X\n",
       [](const auto& s) {
         EXPECT_EQ(s.kvec, (std::array<float, 3>{0.5f, 0, 0}));
         EXPECT_EQ(s.zone_label, "X");
       }},
      {"KVEC without a label", "KVEC 0.5 0 0\n",
       [](const auto& s) {
         EXPECT_EQ(s.kvec, (std::array<float, 3>{9, 9, 9}));  // two numbers: unchanged
         // The last word of the line goes to the label, here the third number, and the 9s set
         // before the read stay in kvec.
         EXPECT_EQ(s.zone_label, "0");
       }},
      {"SUBL Fe 3", "SUBL Fe 3\nAt   0.1 0.2 0.3\nAt   0.2 0.3 0.4\nAt   0.3 0.4 0.5\n",
       [](const auto& s) {
         ASSERT_EQ(s.atom_count, 3);
         EXPECT_EQ(s.sublattices, 1);
         // Atoms of a SUBL block are labelled with the symbol and their place in the block, so the
         // third At line becomes Fe_3.
         EXPECT_EQ(s.atoms[2], (Store_Atom{"Fe_3", {0.3f, 0.4f, 0.5f}}));
       }},
      {"GEN", "GEN x,y,z;-x,y,-z\n", [](const auto& s) { EXPECT_EQ(s.group_text, "x,y,z;-x,y,-z"); }},
      {"SPGR", "SPGR  P 21/c\n", [](const auto& s) { EXPECT_EQ(s.group_text, "P 21/c"); }},
      {"GENERAL is no GEN", "GENERAL P 1\n", [](const auto& s) { EXPECT_EQ(s.group_text, ""); }},
      {"both blocks", "FULL_GROUP_IR 2 1 1\nEXTENDED_LITTLE_GROUP 2 1 1\n",
       [](const auto& s) {
         // The keywords alone set the two flags; no matrices follow them in this text.
         EXPECT_EQ(s.full_irreps, 1);
         EXPECT_EQ(s.extended_little_group, 1);
       }},
      {"axial in lower case", "BASIR axial cel\n",
       [](const auto& s) {
         // The options count only in capitals, so this line gives polar 1 and in_cell 0. The
         // keyword itself may be in lower case and indented, as the next case shows.
         EXPECT_EQ(s.polar, 1);
         EXPECT_EQ(s.in_cell, 0);
       }},
      {"BASIR AXIAL CEL", "  basir AXIAL CEL\n",
       [](const auto& s) {
         EXPECT_EQ(s.polar, 0);
         EXPECT_EQ(s.in_cell, 1);
       }},
      {"ATOM with four numbers", "ATOM Fe1 Fe 0.1 0.2 0.3 1.0\nATOM Mn Mn 0 0.5 0\n",
       [](const auto& s) {
         // The line with a fourth number is passed over without a message, and the Mn atom after
         // it takes index 0.
         ASSERT_EQ(s.atom_count, 1);
         EXPECT_EQ(s.atoms[0], (Store_Atom{"Mn", {0, 0.5f, 0}}));
         EXPECT_EQ(s.sublattices, 0);
       }},
      {"long ATOM label cut", "ATOM Fe123 Fe 0 0 0\n", [](const auto& s) { EXPECT_EQ(s.atoms[0].label, "Fe12"); }},
      {"SHORT_OUTPUT read", "SHORT_OUTPUT\n", [](const auto& s) { EXPECT_EQ(s.short_output, 1); }},
      {"no SHORT_OUTPUT", "TITLE x\n", [](const auto& s) { EXPECT_EQ(s.short_output, 0); }},
      {"eleven atoms", "SUBL O 11\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0.5\nAt   0 0 0.7\nTITLE after\n",
       [](const auto& s) {
         EXPECT_EQ(s.atom_count, 10);
         // The tenth atom (z 0.5) is kept and the eleventh (z 0.7) dropped. The title shows that
         // reading goes on behind the surplus At line.
         EXPECT_EQ(s.atoms[9], (Store_Atom{"O_10", {0, 0, 0.5f}}));
         EXPECT_EQ(s.title, "after");
       },
       "more than 10 atoms: only the first ten are kept"},
      {"sublattice labels cut", "SUBL Mn 10\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0 0 0\n"
                                "At   0 0 0\nAt   0 0 0\nAt   0 0 0\nAt   0.5 0 0\n",
       [](const auto& s) {
         EXPECT_EQ(s.atom_count, 10);
         // Cut to four characters, Mn_10 becomes Mn_1, the label of the first atom; labels in a
         // store are therefore not unique.
         EXPECT_EQ(s.atoms[9], (Store_Atom{"Mn_1", {0.5f, 0, 0}}));
       },
       "Sublattice labels cut to four characters: Mn_10"},
      {"SUBL cut short by the end", "SUBL Fe 1000000000\nAt   0 0 0\n", [](const auto& s) { EXPECT_EQ(s.atom_count, 1); }},
      {"At line that does not read", "SUBL Fe 2\nAt   0 x 0\nTITLE never\n",
       [](const auto& s) {
         // An unreadable At line ends the reading: the atom is not counted and the TITLE behind it
         // is never reached, yet no message is given.
         EXPECT_EQ(s.atom_count, 0);
         EXPECT_EQ(s.title, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Irreps_Dialog_Store s;
    Reset_Irreps_Store(s);
    // Values that no case has in its text, so that a kvec the reader left alone can be told from
    // one it set to zero.
    s.kvec = {9, 9, 9};
    std::vector<std::string> messages;
    Read_Smb_Text(c.text, s, messages);
    c.check(s);
    if (*c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST(SmbDialogStore, WrittenFilesEqualGoldensAndReadBackToTheSameStore) {
  Irreps_Dialog_Store s = filled_job();
  // The same job is written in both forms: 0 gives single ATOM lines, 1 gives SUBL blocks.
  for (int sub : {0, 1}) {
    s.sublattices = sub;
    const std::string name = sub ? "abc_sublattices.smb" : "abc_atoms.smb";
    const std::string text = joined(Smb_File_Lines(s, {}));
    // With the variable set, the golden is rewritten first and the comparison below then passes by
    // construction. The temporary stream closes at the end of this statement, before the file is
    // read again.
    if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(std::string(QV_TEST_DATA_DIR) + "/" + name) << text;
    EXPECT_EQ(text, read_text(std::string(QV_TEST_DATA_DIR) + "/" + name)) << name;
    Irreps_Dialog_Store back;
    Reset_Irreps_Store(back);
    std::vector<std::string> messages;
    Read_Smb_Text(text, back, messages);
    EXPECT_TRUE(messages.empty());
    if (sub == 0) {
      expect_same_store(back, s);
    } else {
      // Fe_1, Fe_2, O_1, Fe_3: three blocks, numbered again from 1
      EXPECT_NE(text.find("SUBL Fe       2\n"), std::string::npos);
      EXPECT_NE(text.find("SUBL O        1\n"), std::string::npos);
      EXPECT_NE(text.find("SUBL Fe       1\n"), std::string::npos);
      // Fe_3 stands alone in the third block and so comes back as Fe_1. For this reason the
      // sublattice form is not held against the whole store.
      EXPECT_EQ(back.atoms[3].label, "Fe_1");
    }
  }
  // a comma makes a GEN line
  s.group_text = "x,y,z;-x,y,-z";
  EXPECT_EQ(Smb_File_Lines(s, {})[2], "GEN  x,y,z;-x,y,-z");
}

TEST(SmbDialogStore, WithoutTheDatabaseTheWarningLineStandsAndTolUvernReadsTheFile) {
  const fs::path empty = fs::current_path() / "scratch_no_database";
  // The directory exists but holds no PIR_data.txt, so the failure comes from the file and not
  // from an unset variable.
  fs::create_directories(empty);
  ::setenv("QUORVANE", empty.c_str(), 1);
  Irreps_Dialog_Store s = filled_job();
  // Both blocks are asked for, yet the write below must give a single message.
  s.full_irreps = 1;
  s.extended_little_group = 1;
  s.polar = 1;
  std::vector<std::string> messages;
  // A failed database read does not fail the write: the file is made, with a warning line where
  // the block would stand.
  ASSERT_TRUE(Write_Smb_File(s, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((empty / "PIR_data.txt").string()), std::string::npos) << messages[0];
  const std::string text = read_text("abc.smb");
  EXPECT_NE(text.find("\n! Warning! The writing of the Irreps from the database PIR_data failed! \nKVEC"), std::string::npos);
  representation_analysis::testing::Memory_Run run;
  EXPECT_TRUE(run.read(text, "abc.smb")) << run.console() << run.error();
  // QUORVANE unset: the message names the variable
  ::unsetenv("QUORVANE");
  // Emptied so that the count below concerns the second write alone.
  messages.clear();
  ASSERT_TRUE(Write_Smb_File(s, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("QUORVANE"), std::string::npos);
}

TEST(SmbDialogStore, TheFileIsReplacedOnlyWhole) {
  Irreps_Dialog_Store s = filled_job();
  s.file_code = "scratch_whole";
  // The old file is longer than the new one, so any remainder of it would show in the comparison.
  std::ofstream("scratch_whole.smb") << "an earlier file with a longer text than the new one\n" << std::string(4000, 'x') << "\n";
  std::vector<std::string> messages;
  ASSERT_TRUE(Write_Smb_File(s, messages));
  EXPECT_EQ(read_text("scratch_whole.smb"), joined(Smb_File_Lines(s, {})));
  // a target that cannot be replaced: a message naming it, and no leftovers
  fs::create_directories("scratch_dir.smb/inside");
  // The target name now belongs to a directory that is not empty, which no file can replace.
  s.file_code = "scratch_dir";
  messages.clear();
  EXPECT_FALSE(Write_Smb_File(s, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Cannot write the file scratch_dir.smb");
  EXPECT_TRUE(fs::exists("scratch_dir.smb/inside"));
  // Looks for temporary files named after the target with a further dot and suffix. The directory
  // scratch_dir.smb itself lacks that second dot and does not match.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("scratch_dir.smb.", 0), 0u) << e.path();
  // a missing file to read
  s.path_code = "scratch_none";
  messages.clear();
  // Reading takes its name from path_code, while writing takes it from file_code.
  EXPECT_FALSE(Read_Smb_File(s, messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"File not exists"}));
}

}  // namespace
}  // namespace qv::irreps_frontend
