// The binary copy magnetic_data.bin: a text load, a save and a binary load
// give every value again; the file is the layout's byte stream; damaged
// copies are refused with the offset and item, leaving the database as it
// was; a save replaces an old copy only when complete.
#include <gtest/gtest.h>

#include <cstdint>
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

std::uint64_t fnv1a64(const std::string& bytes) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3u;
  return h;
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

// The byte count of the layout for the loaded database.
std::size_t layout_bytes(const Magnetic_Group_Database_Type& db) {
  std::size_t n = 72 * 58;  // 48 + 24 point operators of 58 bytes
  for (const Database_Group& grp : db.Groups) {
    auto setting = [&](bool og) {
      std::size_t b = 4 + 24 * (og ? grp.OG_Operators : grp.BNS_Operators).size();
      b += 4 + 16 * (og ? grp.OG_Lattice : grp.BNS_Lattice).size();
      b += 4 + 9 * grp.Sites.size() + 88 * (og ? grp.OG_Positions : grp.BNS_Positions).size();
      return b;
    };
    n += 72 + 4 + setting(false);
    if (grp.Group_Type == 4) n += 52 + setting(true);
  }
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
  // part A begins with operator 1, its symbol and x,y,z form, its matrix row by row
  EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(first.data())), 1);
  EXPECT_EQ(first.substr(4, 18), "1       x,y,z     ");
  // group 1 begins at byte 4176: 1, 1, "1.1", "P1", 1, 1, 1, "1.1.1", "P1", type 1
  EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(first.data() + 4176)), 1);
  EXPECT_EQ(first.substr(4184, 12), "1.1         ");
  EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(first.data() + 4248)), 1);
  // the whole stream as tests/data/binary_stream_digest.py encodes the text file
  EXPECT_EQ(first.size(), 12038943u);
  EXPECT_EQ(fnv1a64(first), 0x8a502c25f510ef24u);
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
  // Cut at ten offsets: the empty file, inside part A, the start of part B,
  // the start of the groups, inside group 1's type, inside a position,
  // further on, and one byte short.
  const std::size_t cuts[] = {0, 57, 2784, 4176, 4250, 4400, 100000, 5000000, good.size() / 2 + 1, good.size() - 1};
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
  spit("magnetic_data.bin", good.substr(0, 4250));
  Load_Magnetic_Database_Binary();
  EXPECT_EQ(db_fixture::message(), "magnetic_data.bin: byte 4248: group 1 (BNS 1.1), group type: the file ends");

  // Counts raised beyond capacity, before anything is sized by them.
  struct Case {
    std::size_t offset;
    int value;
    const char* message;
  } raised[] = {
      {4252, 97, "magnetic_data.bin: byte 4252: group 1 (BNS 1.1), BNS operator count: count 97 exceeds the capacity of 96"},
      {4252, 0x7fffffff,
       "magnetic_data.bin: byte 4252: group 1 (BNS 1.1), BNS operator count: count 2147483647 exceeds the capacity of 96"},
      {4280, 7, "magnetic_data.bin: byte 4280: group 1 (BNS 1.1), BNS lattice vector count: count 7 exceeds the capacity of 6"},
      {4332, -5, "magnetic_data.bin: byte 4332: group 1 (BNS 1.1), BNS Wyckoff site count: count -5 is negative"},
      {4336, 1000,
       "magnetic_data.bin: byte 4336: group 1 (BNS 1.1), BNS Wyckoff site 1, position count: count 1000 exceeds the capacity of 96"},
      {4272, 0, "magnetic_data.bin: byte 4272: group 1 (BNS 1.1), BNS operator 1, translation denominator: denominator 0 is not positive"},
  };
  for (const Case& c : raised) {
    SCOPED_TRACE(c.message);
    std::string bad = good;
    std::string v;
    runtime::Put_Int32_LE(v, c.value);
    bad.replace(c.offset, 4, v);
    spit("magnetic_data.bin", bad);
    Load_Magnetic_Database_Binary();
    EXPECT_EQ(db_fixture::message(), c.message);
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
