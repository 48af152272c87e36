// The binary copy magnetic_data.bin: a text load, a save and a binary load
// give every value again (and a copy of the database views its own
// records); the file is the layout's byte stream; damaged
// copies are refused with the offset and item, leaving the database as it
// was; a save replaces an old copy only when complete.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_database.h"
#include "library/magnetic/tests/database_fixture.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::magnetic;
namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every value the database holds within its counts.
void expect_same(const Magnetic_Group_Database_Type& a, const Magnetic_Group_Database_Type& b) {
  for (int hex = 0; hex <= 1; ++hex) {
    const std::size_t n = hex ? a.Hex_Point_Operators.size() : a.Point_Operators.size();
    for (std::size_t i = 0; i < n; ++i) {
      const auto& p = hex ? a.Hex_Point_Operators[i] : a.Point_Operators[i];
      const auto& q = hex ? b.Hex_Point_Operators[i] : b.Point_Operators[i];
      EXPECT_EQ(p.Symbol.view(), q.Symbol.view());
      EXPECT_EQ(p.Text.view(), q.Text.view());
      EXPECT_EQ(p.Matrix, q.Matrix);
    }
  }
  ASSERT_EQ(a.Groups.size(), b.Groups.size());
  for (std::size_t g = 0; g < a.Groups.size(); ++g) {
    const Database_Group& x = a.Groups[g];
    const Database_Group& y = b.Groups[g];
    SCOPED_TRACE("group " + std::to_string(g + 1));
    ASSERT_EQ(x.BNS_Number.view(), y.BNS_Number.view());
    EXPECT_EQ(x.BNS_Number_Parts, y.BNS_Number_Parts);
    EXPECT_EQ(x.BNS_Symbol.view(), y.BNS_Symbol.view());
    EXPECT_EQ(x.OG_Number.view(), y.OG_Number.view());
    EXPECT_EQ(x.OG_Number_Parts, y.OG_Number_Parts);
    EXPECT_EQ(x.OG_Symbol.view(), y.OG_Symbol.view());
    EXPECT_EQ(x.Group_Type, y.Group_Type);
    EXPECT_EQ(x.BNS_OG_Matrix, y.BNS_OG_Matrix);
    EXPECT_EQ(x.BNS_OG_Origin, y.BNS_OG_Origin);
    EXPECT_EQ(x.BNS_OG_Origin_Denominator, y.BNS_OG_Origin_Denominator);
    EXPECT_EQ(x.Operator_Count, y.Operator_Count);
    auto same_bytes = [](const auto& u, const auto& v) {
      return u.size() == v.size() && (u.empty() || std::memcmp(u.data(), v.data(), u.size() * sizeof(u[0])) == 0);
    };
    EXPECT_TRUE(same_bytes(x.BNS_Operators, y.BNS_Operators));
    EXPECT_TRUE(same_bytes(x.OG_Operators, y.OG_Operators));
    EXPECT_TRUE(same_bytes(x.BNS_Lattice, y.BNS_Lattice));
    EXPECT_TRUE(same_bytes(x.OG_Lattice, y.OG_Lattice));
    EXPECT_TRUE(same_bytes(x.BNS_Positions, y.BNS_Positions));
    EXPECT_TRUE(same_bytes(x.OG_Positions, y.OG_Positions));
    ASSERT_EQ(x.Sites.size(), y.Sites.size());
    for (std::size_t s = 0; s < x.Sites.size(); ++s) {
      EXPECT_EQ(x.Sites[s].Position_Count, y.Sites[s].Position_Count);
      EXPECT_EQ(x.Sites[s].Multiplicity, y.Sites[s].Multiplicity);
      EXPECT_EQ(x.Sites[s].Letter, y.Sites[s].Letter);
      EXPECT_EQ(x.Sites[s].First, y.Sites[s].First);
    }
  }
}

// The layout: the tag, the 72 point operators of 58 bytes, a record of 144
// bytes per group, one of 9 per site, then the blocks of records.
constexpr std::size_t Groups_Start = 8 + 72 * 58;
constexpr std::size_t Sites_Start = Groups_Start + 144 * 1651;

std::size_t site_count(const Magnetic_Group_Database_Type& db) {
  std::size_t n = 0;
  for (const Database_Group& grp : db.Groups) n += grp.Sites.size();
  return n;
}

// Where the blocks begin: the BNS operators, then the OG ones, the BNS
// and OG lattice vectors, the BNS and OG positions.
std::size_t blocks_start(const Magnetic_Group_Database_Type& db) { return Sites_Start + 9 * site_count(db); }

std::size_t bns_positions_start(const Magnetic_Group_Database_Type& db) {
  std::size_t n = blocks_start(db);
  for (const Database_Group& grp : db.Groups)
    n += 24 * (grp.BNS_Operators.size() + grp.OG_Operators.size()) + 16 * (grp.BNS_Lattice.size() + grp.OG_Lattice.size());
  return n;
}

// The byte count of the layout for the loaded database.
std::size_t layout_bytes(const Magnetic_Group_Database_Type& db) {
  std::size_t n = bns_positions_start(db);
  for (const Database_Group& grp : db.Groups) n += 88 * (grp.BNS_Positions.size() + grp.OG_Positions.size());
  return n;
}

// Each test in a directory of its own: magnetic_data.bin lives in the
// working directory, and the tests of this program may run side by side.
class Binary_Copy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(db_fixture::load_committed());
    text_ = new Magnetic_Group_Database_Type(*Magnetic_Group_Database());
    Free_Magnetic_Database();
  }
  static void TearDownTestSuite() {
    delete text_;
    text_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(text_, nullptr);
    const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "binary" /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(os::change_directory(dir.string()));
  }
  void TearDown() override {
    Free_Magnetic_Database();
    os::change_directory(QV_TEST_OUTPUT_DIR);
  }
  // The text load's database saved as magnetic_data.bin.
  static std::string saved() {
    Free_Magnetic_Database();
    db_fixture::load_committed();
    Save_Magnetic_Database_Binary();
    EXPECT_FALSE(Magnetic_Database_Error_State.flag) << db_fixture::message();
    return slurp("magnetic_data.bin");
  }
  static Magnetic_Group_Database_Type* text_;
};
Magnetic_Group_Database_Type* Binary_Copy::text_ = nullptr;

}  // namespace

TEST_F(Binary_Copy, ReproducesEveryValueOfTheTextLoad) {
  const std::string bytes = saved();
  Free_Magnetic_Database();
  Allocate_Magnetic_Database();
  Load_Magnetic_Database_Binary();
  ASSERT_FALSE(Magnetic_Database_Error_State.flag) << db_fixture::message();
  expect_same(*text_, *Magnetic_Group_Database());
  EXPECT_EQ(BNS_Symbol(1651), "Ia'-3'd'");
}

TEST_F(Binary_Copy, IsTheLayoutsByteStreamAndTwoSavesAgree) {
  const std::string first = saved();
  EXPECT_EQ(first.size(), layout_bytes(*text_));
  EXPECT_EQ(first.substr(0, 8), "QVMAGDB1");
  // part A begins with operator 1, its symbol and x,y,z form, its matrix row by row
  EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(first.data() + 8)), 1);
  EXPECT_EQ(first.substr(12, 18), "1       x,y,z     ");
  // group 1's record: 1, 1, "1.1", "P1", 1, 1, 1, "1.1.1", "P1", type 1, the
  // transformation, then its counts: 1 operator, 3 lattice vectors, none in OG, 1 site
  auto int_at = [&](std::size_t at) { return runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(first.data() + at)); };
  EXPECT_EQ(int_at(Groups_Start), 1);
  EXPECT_EQ(first.substr(Groups_Start + 8, 12), "1.1         ");
  EXPECT_EQ(int_at(Groups_Start + 72), 1);
  EXPECT_EQ(int_at(Groups_Start + 128), 1);
  EXPECT_EQ(int_at(Groups_Start + 132), 3);
  EXPECT_EQ(int_at(Groups_Start + 136), 0);
  EXPECT_EQ(int_at(Groups_Start + 140), 1);
  // its site: 1 position of multiplicity 1, "a"; its operator: x,y,z, 0 0 0 / 1, time kept
  EXPECT_EQ(int_at(Sites_Start), 1);
  EXPECT_EQ(int_at(Sites_Start + 4), 1);
  EXPECT_EQ(first[Sites_Start + 8], 'a');
  const std::size_t ops = blocks_start(*text_);
  const int op1[] = {1, 0, 0, 0, 1, 1};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(int_at(ops + 4 * k), op1[k]) << k;
  Save_Magnetic_Database_Binary();
  EXPECT_EQ(slurp("magnetic_data.bin"), first);
  // no temporary file is left behind
  int files = 0;
  for (const auto& e : fs::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(Binary_Copy, DamagedCopiesAreRefusedAndTheDatabaseStays) {
  const std::string good = saved();  // and the text load stays loaded
  const Magnetic_Group_Database_Type* before = Magnetic_Group_Database();
  // Cut at ten offsets: the empty file, inside the tag, inside part A, the
  // start of part B, the start of the groups, inside group 1's type, inside
  // the site table, inside the operators, inside the positions, one byte short.
  const std::size_t ops = blocks_start(*text_);
  const std::size_t positions = bns_positions_start(*text_);
  const std::size_t cuts[] = {0,       5,       65,        2792, Groups_Start, Groups_Start + 74, Sites_Start + 1000,
                              ops + 7, positions + 100000, good.size() - 1};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    spit("magnetic_data.bin", good.substr(0, cut));
    Load_Magnetic_Database_Binary();
    EXPECT_TRUE(Magnetic_Database_Error_State.flag);
    const std::string m = db_fixture::message();
    EXPECT_EQ(m.rfind("magnetic_data.bin: byte ", 0), 0u) << m;
    EXPECT_NE(m.find(": the file ends"), std::string::npos) << m;
    EXPECT_EQ(Magnetic_Group_Database(), before);
    EXPECT_EQ(BNS_Symbol(1651), "Ia'-3'd'");
  }
  // the item where the file ends, in the tables and in the blocks
  const std::string g1 = "group 1 (BNS 1.1), ";
  // the last record of the file: the last position of the last type-4 group
  std::size_t g4 = text_->Groups.size();
  while (text_->Groups[g4 - 1].Group_Type != 4) --g4;
  const Database_Group& last = text_->Groups[g4 - 1];
  const std::string last_position = "group " + std::to_string(g4) + " (BNS " + std::string(last.BNS_Number.trimmed()) +
                                    "), OG Wyckoff site " + std::to_string(last.Sites.size()) + ", position " +
                                    std::to_string(last.Sites.back().Position_Count) + ", moment matrix element ";
  const struct {
    std::size_t cut;
    std::string message;
  } ends[] = {
      {Groups_Start + 74, "byte " + std::to_string(Groups_Start + 72) + ": " + g1 + "group type: the file ends"},
      {ops + 7, "byte " + std::to_string(ops + 4) + ": " + g1 + "BNS operator 1, translation numerator 1: the file ends"},
      {good.size() - 1, "byte " + std::to_string(good.size() - 4) + ": " + last_position + "(3,3): the file ends"},
  };
  for (const auto& e : ends) {
    spit("magnetic_data.bin", good.substr(0, e.cut));
    Load_Magnetic_Database_Binary();
    EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: " + e.message);
  }

  // Counts raised beyond capacity, before anything is sized by them; counts
  // within capacity that no longer fit the file's length; values the text
  // loader refuses.
  const std::size_t g1_counts = Groups_Start + 128;
  // the first group with three sites or more: its third site's second position's denominator
  std::size_t before_g = 0;
  std::size_t gm = 0;
  while (text_->Groups[gm].Sites.size() < 3 || text_->Groups[gm].Sites[2].Position_Count < 2)
    before_g += text_->Groups[gm++].BNS_Positions.size();
  const Database_Group& gs = text_->Groups[gm];
  const std::size_t site3 = positions + 88 * (before_g + static_cast<std::size_t>(gs.Sites[2].First) + 1) + 12;
  const struct {
    std::size_t offset;
    int value;
    std::string message;
  } raised[] = {
      {g1_counts, 97, "byte 4312: " + g1 + "BNS operator count: count 97 exceeds the capacity of 96"},
      {g1_counts, 0x7fffffff, "byte 4312: " + g1 + "BNS operator count: count 2147483647 exceeds the capacity of 96"},
      {g1_counts + 4, 7, "byte 4316: " + g1 + "BNS lattice vector count: count 7 exceeds the capacity of 6"},
      {g1_counts + 8, 2, "byte 4320: " + g1 + "OG lattice vector count: count 2 exceeds the capacity of 0"},
      {g1_counts + 12, -5, "byte 4324: " + g1 + "BNS Wyckoff site count: count -5 is negative"},
      {Sites_Start, 1000,
       "byte " + std::to_string(Sites_Start) + ": " + g1 + "BNS Wyckoff site 1, position count: count 1000 exceeds the capacity of 96"},
      // one operator more: the blocks end 24 bytes later
      {g1_counts, 2, "byte " + std::to_string(good.size()) + ": " + last_position + "(1,2): the file ends"},
      {g1_counts, 0, "byte " + std::to_string(good.size() - 24) + ": the file goes on after the last group"},
      {Groups_Start + 72, 5, "byte 4256: " + g1 + "group type: type 5 is not 1 to 4"},
      {ops + 16, 0, "byte " + std::to_string(ops + 16) + ": " + g1 + "BNS operator 1, translation denominator: denominator 0 is not positive"},
      {ops + 20, 3, "byte " + std::to_string(ops + 20) + ": " + g1 + "BNS operator 1, time inversion: time inversion 3 is neither 1 nor -1"},
      {site3, -1, "byte " + std::to_string(site3) + ": group " + std::to_string(gm + 1) + " (BNS " +
                      std::string(gs.BNS_Number.trimmed()) +
                      "), BNS Wyckoff site 3, position 2, offset denominator: denominator -1 is not positive"},
      {0, 1, "byte 0: tag: not a copy of this layout (save it again from the text file)"},
  };
  for (const auto& c : raised) {
    SCOPED_TRACE(c.message);
    std::string bad = good;
    std::string v;
    runtime::Put_Int32_LE(v, c.value);
    bad.replace(c.offset, 4, v);
    spit("magnetic_data.bin", bad);
    Load_Magnetic_Database_Binary();
    EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: " + c.message);
    EXPECT_EQ(Magnetic_Group_Database(), before);
  }
}

TEST_F(Binary_Copy, RefusesWhatItCannotDo) {
  // nothing allocated: no load, no save
  Load_Magnetic_Database_Binary();
  EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: not read: the database is not allocated");
  Save_Magnetic_Database_Binary();
  EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: not written: the database is not allocated");
  EXPECT_FALSE(fs::exists("magnetic_data.bin"));
  // no file
  Allocate_Magnetic_Database();
  Load_Magnetic_Database_Binary();
  EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: cannot be opened (I/O status " +
                                       std::to_string(runtime::Io_File_Not_Found) + ")");
  // a copy that cannot be put in place: the old one (here a directory) stays, no temporary remains
  fs::create_directory("magnetic_data.bin");
  Save_Magnetic_Database_Binary();
  EXPECT_TRUE(Magnetic_Database_Error_State.flag);
  EXPECT_NE(db_fixture::message().find("an existing copy is kept"), std::string::npos) << db_fixture::message();
  EXPECT_TRUE(fs::is_directory("magnetic_data.bin"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(Binary_Copy, ASaveReplacesAnOldCopy) {
  spit("magnetic_data.bin", "an old copy that is longer than nothing");
  const std::string bytes = saved();
  EXPECT_EQ(bytes.size(), layout_bytes(*text_));
}
