// Tor_Pelu: every group found by each of its keys (pymatgen's decoding of
// the database's source, group_keys.txt), the family listings, the type-4
// transformations (checked with numpy by check_type4_lines.py), scripted
// sessions against their transcripts and results files, and the ways out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/magnetic_groups/magnetic_groups.h"
#include "library/magnetic/magnetic_database.h"
#include "platform/runtime/units.h"

namespace qv::magnetic_groups {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Keys {
  int litvin = 0, type = 0;
  std::string og, bns, og_symbol, bns_symbol, transform;
};

const std::vector<Keys>& keys() {
  static const std::vector<Keys> k = [] {
    std::vector<Keys> out;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/group_keys.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      Keys r;
      s >> r.litvin >> r.og >> r.bns >> r.type >> r.og_symbol >> r.bns_symbol >> r.transform;
      out.push_back(r);
    }
    return out;
  }();
  return k;
}

class Database : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QUORVANE", QV_DOCS_DIR, 1);
    magnetic::Load_Magnetic_Database_Text();
    ASSERT_FALSE(magnetic::Magnetic_Database_Error_State.flag) << magnetic::Magnetic_Database_Error_State.message.trimmed();
  }
};

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

TEST_F(Database, EveryGroupIsFoundByEachOfItsKeys) {
  ASSERT_EQ(keys().size(), 1651u);
  const auto* db = magnetic::Magnetic_Group_Database();
  for (const Keys& k : keys()) {
    const int g = Find_By_Litvin_Number(k.litvin);
    ASSERT_GT(g, 0) << "Litvin " << k.litvin;
    const auto& grp = db->Groups[static_cast<std::size_t>(g - 1)];
    EXPECT_EQ(OG_Label_Text(g), k.og) << g;
    EXPECT_EQ(BNS_Label_Text(g), k.bns) << g;
    EXPECT_EQ(trimmed(grp.OG_Symbol.view()), k.og_symbol) << g;
    EXPECT_EQ(trimmed(grp.BNS_Symbol.view()), k.bns_symbol) << g;
    EXPECT_EQ(grp.Group_Type, k.type) << g;
    EXPECT_EQ(Find_By_OG_Label(k.og), g) << k.og;
    EXPECT_EQ(Find_By_BNS_Label(k.bns), g) << k.bns;
    EXPECT_EQ(Find_By_OG_Symbol(k.og_symbol), g) << k.og_symbol;
    EXPECT_EQ(Find_By_BNS_Symbol(k.bns_symbol), g) << k.bns_symbol;
  }
  // The examples of the prompts, and answers that match nothing.
  const int a = Find_By_OG_Label("55.4.444");
  ASSERT_GT(a, 0);
  EXPECT_EQ(BNS_Label_Text(a), "55.356");
  EXPECT_EQ(trimmed(db->Groups[static_cast<std::size_t>(a - 1)].BNS_Symbol.view()), "Pbam'");
  const int b = Find_By_BNS_Label("45.237");
  ASSERT_GT(b, 0);
  EXPECT_EQ(OG_Label_Text(b), "45.3.333");
  EXPECT_EQ(trimmed(db->Groups[static_cast<std::size_t>(b - 1)].OG_Symbol.view()), "Ib'a2'");
  for (const char* none : {"55.04.444", " 55.4.444", "55.4.444x"}) EXPECT_EQ(Find_By_OG_Label(none), 0) << none;
  EXPECT_EQ(Find_By_BNS_Symbol("pbam'"), 0);
  EXPECT_EQ(Find_By_BNS_Symbol(" Pbam'"), 0);
  EXPECT_GT(Find_By_BNS_Symbol("Pbam'   "), 0);  // trailing blanks do not count
  EXPECT_EQ(Find_By_Litvin_Number(0), 0);
  EXPECT_EQ(Find_By_Litvin_Number(1652), 0);
}

// The labels and types against spglib's table, as the database's own tests
// keep it (one "group" line per group, in the database order).
TEST_F(Database, LabelsAndTypesAsSpglibGivesThem) {
  std::ifstream in(QV_SPGLIB_REFERENCE);
  int g = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("group ", 0) != 0) continue;
    std::istringstream s(line.substr(6));
    int uni = 0, type = 0;
    std::string bns, og;
    s >> uni >> bns >> og >> type;
    ++g;
    ASSERT_EQ(uni, g);
    EXPECT_EQ(BNS_Label_Text(g), bns) << g;
    EXPECT_EQ(OG_Label_Text(g), og) << g;
    EXPECT_EQ(magnetic::Magnetic_Group_Database()->Groups[static_cast<std::size_t>(g - 1)].Group_Type, type) << g;
  }
  EXPECT_EQ(g, 1651);
}

TEST_F(Database, FamiliesListTheirGroupsInDatabaseOrder) {
  std::map<int, int> by_og, by_bns;
  for (const Keys& k : keys()) {
    ++by_og[std::stoi(k.og)];
    ++by_bns[std::stoi(k.bns)];
  }
  auto listed = [](const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind("  #", 0) == 0;
    return n;
  };
  for (int f = 1; f <= 230; ++f) {
    EXPECT_EQ(listed(Family_Lines(f, false)), by_og[f]) << "OG family " << f;
    EXPECT_EQ(listed(Family_Lines(f, true)), by_bns[f]) << "BNS family " << f;
  }
  EXPECT_EQ(listed(Family_Lines(62, false)), 9);
  EXPECT_EQ(listed(Family_Lines(62, true)), 16);
  EXPECT_TRUE(Family_Lines(999, false).empty());
  const std::vector<std::string> l = Family_Lines(62, true);
  EXPECT_EQ(l[0].substr(0, 8), "  #   1 ");
  // Group numbers rise through a listing.
  int last = 0;
  for (const std::string& s : l)
    if (s.rfind("  #", 0) == 0) {
      const int g = std::stoi(s.substr(25, 4));
      EXPECT_GT(g, last);
      last = g;
    }
}

// Option [8]'s lines (one per type-4 group) as committed; check_type4_lines.py
// parses each transformation with numpy and compares it with pymatgen's. The
// transformation lines of the family listings say the same, cut to 30.
TEST_F(Database, TypeFourTransformationsAsTheCheckedRecord) {
  const std::vector<std::string> lines = Type4_Transformation_Lines();
  EXPECT_EQ(lines.size(), 517u);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  if (const char* out = std::getenv("QV_TYPE4_LINES_OUT")) std::ofstream(out) << all;
  EXPECT_EQ(all, read_file(fs::path(QV_TEST_DATA_DIR) / "type4_lines.txt"));
  std::map<int, std::string> text_of;
  for (const std::string& l : lines) text_of[std::stoi(l.substr(0, 5))] = l.substr(5 + 34 + 34 + 2);
  int checked = 0;
  for (int f = 1; f <= 230; ++f) {
    const std::vector<std::string> fam = Family_Lines(f, false);
    for (std::size_t i = 0; i + 1 < fam.size(); ++i)
      if (fam[i + 1].rfind("           OG-BNS transformation: ", 0) == 0) {
        const int g = std::stoi(fam[i].substr(25, 4));
        const std::string t = fam[i + 1].substr(34);
        EXPECT_EQ(t, text_of[g].substr(0, std::min<std::size_t>(30, text_of[g].size()))) << g;
        ++checked;
      }
  }
  EXPECT_EQ(checked, 517);
}

// A whole run on an answer script in a folder of its own: the console, the
// results file, standard error and the exit status.
struct Program_Run {
  int status = -1;
  std::string console, results, error;
  bool results_exist = false;
};

Program_Run run_program(const std::string& answers, const std::string& folder, const char* quorvane = QV_DOCS_DIR,
                bool results_is_directory = false) {
  const fs::path old = fs::current_path();
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / folder;
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (results_is_directory) fs::create_directories(dir / std::string(Results_File));
  fs::current_path(dir);
  ::setenv("QUORVANE", quorvane, 1);
  magnetic::Use_MxMyMz_Notation = false;
  runtime::Connect_Unit_To_Memory(5, answers);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(0);
  Program_Run r;
  r.status = Magnetic_Group_Info_Main();
  r.console = runtime::Memory_Unit_Output(6);
  r.error = runtime::Memory_Unit_Output(0);
  runtime::Reset_All_Units();
  r.results_exist = fs::is_regular_file(dir / std::string(Results_File));
  if (r.results_exist) r.results = read_file(dir / std::string(Results_File));
  fs::current_path(old);
  ::setenv("QUORVANE", QV_DOCS_DIR, 1);
  magnetic::Use_MxMyMz_Notation = false;
  return r;
}

// The edge cases as one script, against the committed transcript and
// results file (QV_SESSION_OUT writes them anew; they were read through).
TEST_F(Database, TheEdgeCasesSessionAsCommitted) {
  const std::string script = read_file(fs::path(QV_TEST_DATA_DIR) / "edge_cases.txt");
  const Program_Run r = run_program(script, "session_edge_cases");
  EXPECT_EQ(r.status, 0) << r.error;
  if (const char* out = std::getenv("QV_SESSION_OUT")) {
    std::ofstream(std::string(out) + "/edge_cases.out") << r.console;
    std::ofstream(std::string(out) + "/edge_cases_results.txt") << r.results;
  }
  EXPECT_EQ(r.console, read_file(fs::path(QV_TEST_DATA_DIR) / "edge_cases.out"));
  EXPECT_EQ(r.results, read_file(fs::path(QV_TEST_DATA_DIR) / "edge_cases_results.txt"));
  // What the script shows, independently of the goldens.
  EXPECT_NE(r.console.find(" => The number of the Shubnikov group should be between 1 and 1651!"), std::string::npos);
  EXPECT_NE(r.console.find(" => The transformation matrix should have a determinant equal to ONE!"), std::string::npos);
  EXPECT_NE(r.console.find(" => The BNS symbol: xyz is illegal! "), std::string::npos);
  EXPECT_NE(r.console.find(" => Error in the previous command ..."), std::string::npos);
  EXPECT_EQ(r.console.find(" => Please entre the option"), r.console.rfind(" => Please entre the option"));
}

// The style question: only "2" alone in its field switches to mx, my, mz.
TEST_F(Database, TheStyleAnswer) {
  for (const auto& [answer, mxmymz] : std::vector<std::pair<std::string, bool>>{{" 2", false}, {"22", false}, {"2", true}}) {
    const Program_Run r = run_program(answer + "\n1\n500\n\n\n0\n", "session_style");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.results.find("x,y,z mx,my,mz") != std::string::npos, mxmymz) << "style answer '" << answer << "'";
    EXPECT_EQ(r.results.find("(x,y,z;u,v,w)") != std::string::npos, !mxmymz) << "style answer '" << answer << "'";
  }
}

TEST_F(Database, TheWaysOut) {
  // End of the input at any question: the menu ends the run with status 4,
  // the question named on standard error, the results file closed.
  const Program_Run ended = run_program("1\n1\n1\n", "session_end_of_input");
  EXPECT_EQ(ended.status, Input_Ended_Status);
  EXPECT_NE(ended.error.find("the console input ended at the question"), std::string::npos) << ended.error;
  EXPECT_TRUE(ended.results_exist);
  EXPECT_FALSE(ended.results.empty());  // group 1, written before the input ended
  // A results file that cannot be made: one line, status 2, no menu.
  const Program_Run blocked = run_program("0\n", "session_results_blocked", QV_DOCS_DIR, true);
  EXPECT_EQ(blocked.status, Results_File_Failed_Status);
  EXPECT_NE(blocked.console.find(" => The results file tor_pelu_results.txt cannot be created"), std::string::npos);
  EXPECT_EQ(blocked.console.find(" OPTION: "), std::string::npos);
  // No database: the three start-up lines with the loader's message, no
  // results file, a non-zero status.
  const fs::path empty = fs::path(QV_TEST_OUTPUT_DIR) / "no_database";
  fs::create_directories(empty);
  const Program_Run none = run_program("\n", "session_no_database", empty.c_str());
  EXPECT_EQ(none.status, Database_Failed_Status);
  EXPECT_NE(none.console.find(" ... Reading database ....\n ... Error reading the database ....\n"), std::string::npos)
      << none.console;
  EXPECT_NE(none.console.find("Error opening the data base"), std::string::npos);
  EXPECT_NE(none.console.find(" ... Press <cr> to finish"), std::string::npos);
  EXPECT_FALSE(none.results_exist);
}

}  // namespace
}  // namespace qv::magnetic_groups
