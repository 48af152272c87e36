// The listings of a database entry: write_magnetic_data and
// Print_Magnetic_Entry against hand-checked golden files
// (tests/data/entry_listing/) and the records of Write_Magnetic_Entry_Binary
// read back. The positions of setting mode are compared with pymatgen's and
// cctbx's in test_setting_changes.cpp; the golden files of settings hold the
// same listings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_database.h"
#include "library/magnetic/tests/database_fixture.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/matrix_text.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::magnetic;
using M3 = math3d::Matrix3<float>;
using V3 = math3d::Vector3<float>;

namespace {

// Any unit but 6 would do here: run captures the two units separately, so a test can see text that
// strays from one to the other.
constexpr int File_Unit = 7;
constexpr int Standard_Output = 6;

// Binary mode keeps every byte, line ends included, so the comparisons are exact. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string golden_path(const std::string& name) {
  return std::string(QV_TEST_DATA_DIR) + "/entry_listing/" + name + ".txt";
}

// Compares with the golden file; the output goes to <scratch>/<name>.txt
// when it differs.
void expect_golden(const std::string& name, const std::string& text) {
  // A missing golden file reads as empty text, so any non-empty listing then fails as a difference
  // and is left in the output directory.
  const std::string want = slurp(golden_path(name));
  if (text == want) return;
  std::filesystem::create_directories(std::string(QV_TEST_OUTPUT_DIR) + "/entry_listing");
  std::ofstream(std::string(QV_TEST_OUTPUT_DIR) + "/entry_listing/" + name + ".txt", std::ios::binary) << text;
  // This failure is not fatal, so a loop over cases goes on and reports every listing that
  // differs.
  ADD_FAILURE() << name << ": differs from " << golden_path(name) << " (output in test_output/entry_listing)";
}

// Searches group numbers from 1 upward and needs the database loaded. An unknown number fails the
// test but returns 1, which keeps later calls within the valid range.
int group_of(std::string_view bns) {
  for (int g = 1; g <= Magnetic_Groups_Count; ++g)
    if (BNS_Number(g) == bns) return g;
  ADD_FAILURE() << "no group " << bns;
  return 1;
}

struct Setting {
  M3 p;
  V3 origin;
};

// The parser fills the matrix directly and the origin as a Row3, which is then copied into a V3:
// "b,c,a;0,0,1/2" gives the origin (0, 0, 0.5).
Setting setting_of(std::string_view text) {
  Setting s;
  text::Row3 o{};
  text::Get_Transformation_From_Text(text, s.p, o);
  s.origin = {o[0], o[1], o[2]};
  return s;
}

// What a call writes on its unit (standard output when `lun` is absent) and
// on standard output.
struct Output {
  std::string unit;
  std::string standard;
};

// Captures both units in memory around one call. With `lun` absent or 6 there is a single stream,
// so `unit` and `standard` hold the same text and unit 6 is connected and closed only once.
Output run(const std::function<int()>& call, std::optional<int> lun) {
  runtime::Connect_Unit_To_Memory(Standard_Output);
  if (lun && *lun != Standard_Output) runtime::Connect_Unit_To_Memory(*lun);
  // Applies to every use of run, so the singular matrix and group 0 cases must also return Io_Ok:
  // they are told apart by their text, not by a status.
  EXPECT_EQ(call(), runtime::Io_Ok);
  Output out;
  // Both texts are copied out before their units are closed.
  out.standard = runtime::Memory_Unit_Output(Standard_Output);
  out.unit = lun && *lun != Standard_Output ? runtime::Memory_Unit_Output(*lun) : out.standard;
  if (lun && *lun != Standard_Output) runtime::Close_Unit(*lun);
  runtime::Close_Unit(Standard_Output);
  return out;
}

class Entry_Listing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = db_fixture::load_committed(); }
  static void TearDownTestSuite() { Free_Magnetic_Database(); }
  // A failed load is recorded once for the suite and then fails each test here, before its body
  // uses the database.
  void SetUp() override { ASSERT_TRUE(loaded_); }
  // Both flags are global and change the listings, so they are reset after each test, even one
  // that an ASSERT ended early.
  void TearDown() override {
    symmetry::Symmetry_Hexagonal_Axes = false;
    Use_MxMyMz_Notation = false;
  }
  static bool loaded_;
};
bool Entry_Listing::loaded_ = false;

std::vector<std::string> lines_of(const std::string& text) { return db_fixture::lines_of(text); }

}  // namespace

TEST_F(Entry_Listing, WriteMagneticDataMatchesTheGoldenListings) {
  const Setting bca = setting_of("b,c,a;0,0,1/2");
  const Setting identity{M3::identity(), {0, 0, 0}};
  struct Case {
    const char* name;
    const char* bns;
    // Absent and 6 both write on standard output but are distinct cases: absent expects a compact
    // golden file, 6 expects the same file as unit 7.
    std::optional<int> lun;
    // Null passes neither matrix nor origin. Otherwise it points at one of the locals above, which
    // outlive the table.
    const Setting* setting;
    bool direct;
    // Rows that share a golden file state an equivalence: for 62.456 an absent description must
    // list the same as "BNS", and for 62.441 "OG" must change nothing.
    std::optional<std::string_view> description;
    bool hexagonal;
    bool mxmymz;
  } cases[] = {
      {"wmd_62.441_compact", "62.441", std::nullopt, nullptr, true, std::nullopt, false, false},
      {"wmd_62.441_lun", "62.441", File_Unit, nullptr, true, std::nullopt, false, false},
      {"wmd_62.441_lun", "62.441", Standard_Output, nullptr, true, std::nullopt, false, false},  // unit 6 given
      {"wmd_62.441_lun", "62.441", File_Unit, nullptr, true, std::string_view("OG"), false, false},  // type 1
      {"wmd_62.448_mxmymz_lun", "62.448", File_Unit, nullptr, true, std::nullopt, false, true},
      {"wmd_136.499_compact", "136.499", std::nullopt, nullptr, true, std::nullopt, false, false},
      {"wmd_62.456_BNS_lun", "62.456", File_Unit, nullptr, true, std::string_view("BNS"), false, false},
      {"wmd_62.456_BNS_lun", "62.456", File_Unit, nullptr, true, std::nullopt, false, false},
      {"wmd_62.456_OG_lun", "62.456", File_Unit, nullptr, true, std::string_view("OG"), false, false},
      {"wmd_62.456_XY_lun", "62.456", File_Unit, nullptr, true, std::string_view("XY"), false, false},
      {"wmd_62.456_OG_compact", "62.456", std::nullopt, nullptr, true, std::string_view("OG"), false, false},
      {"wmd_194.266_lun", "194.266", File_Unit, nullptr, true, std::nullopt, true, false},
      {"wmd_143.2_compact", "143.2", std::nullopt, nullptr, true, std::nullopt, true, false},
      {"wmd_62.441_identity_lun", "62.441", File_Unit, &identity, true, std::nullopt, false, false},
      {"wmd_62.441_bca_lun", "62.441", File_Unit, &bca, true, std::nullopt, false, false},
      {"wmd_62.441_bca_inverse_lun", "62.441", File_Unit, &bca, false, std::nullopt, false, false},
      {"wmd_62.456_bca_OG_lun", "62.456", File_Unit, &bca, true, std::string_view("OG"), false, false},
      {"wmd_62.456_bca_BNS_compact", "62.456", std::nullopt, &bca, true, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are set for every case, so none inherits the notation of the one before.
    symmetry::Symmetry_Hexagonal_Axes = c.hexagonal;
    Use_MxMyMz_Notation = c.mxmymz;
    const int g = group_of(c.bns);
    std::optional<M3> p;
    std::optional<V3> o;
    if (c.setting) p = c.setting->p, o = c.setting->origin;
    const Output out = run([&] { return write_magnetic_data(g, c.lun, p, o, c.direct, c.description); }, c.lun);
    expect_golden(c.name, out.unit);
    // With a separate unit nothing may reach standard output. In the other cases `standard` is the
    // listing itself, so there is nothing to check.
    if (c.lun && *c.lun != Standard_Output) {
      EXPECT_EQ(out.standard, "");
    }
  }
}

TEST_F(Entry_Listing, WriteMagneticDataEdgeCases) {
  const int g = group_of("62.441");
  const std::string lun = slurp(golden_path("wmd_62.441_lun"));
  const std::string compact = slurp(golden_path("wmd_62.441_compact"));
  // the 98-character symbols line
  for (const std::string& l : lines_of(lun))
    if (l.rfind("      Magnetic Group Symbols: ", 0) == 0) {
      EXPECT_EQ(l.size(), 98u);
    }
  // a setting needs both its matrix and its origin
  EXPECT_EQ(run([&] { return write_magnetic_data(g, File_Unit, M3::identity(), std::nullopt); }, File_Unit).unit, lun);
  // The origin alone is ignored just as the matrix alone is: the result equals the listing without
  // a setting.
  EXPECT_EQ(run([&] { return write_magnetic_data(g, File_Unit, std::nullopt, V3{0, 0, 0}); }, File_Unit).unit, lun);
  // a singular matrix: one line on standard output, nothing on the unit
  M3 singular = M3::identity();
  // Indices start at 1, so this clears the last diagonal element; the third row becomes zero and
  // the determinant 0.
  singular(3, 3) = 0.0f;
  const Output s = run([&] { return write_magnetic_data(g, File_Unit, singular, V3{0, 0, 0}); }, File_Unit);
  EXPECT_EQ(s.unit, "");
  EXPECT_EQ(s.standard, " => Inversion Matrix Failed in: write_magnetic_data!\n");
  // the compact listing ends with its last line open: the next output on
  // standard output continues it
  ASSERT_NE(compact.back(), '\n');
  // Both calls run inside one capture, so the second continues the open line of the first; two
  // captures would not show this.
  const Output twice = run(
      [&] {
        write_magnetic_data(g);
        return write_magnetic_data(g);
      },
      std::nullopt);
  EXPECT_EQ(twice.unit, compact + compact);
  // outside 1..1651: nothing
  EXPECT_EQ(run([&] { return write_magnetic_data(0, File_Unit); }, File_Unit).unit, "");
}

TEST_F(Entry_Listing, PrintMagneticEntryMatchesTheGoldenSummaries) {
  const struct {
    const char* bns;
    bool hexagonal;
  } cases[] = {{"62.441", false}, {"62.448", false}, {"136.499", false},
               {"62.456", false}, {"194.266", true}, {"143.2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bns);
    symmetry::Symmetry_Hexagonal_Axes = c.hexagonal;
    const int g = group_of(c.bns);
    expect_golden(std::string("pe_") + c.bns, run([&] { return Print_Magnetic_Entry(g, File_Unit); }, File_Unit).unit);
  }
}

namespace {

// The records of an unformatted sequential file: 4-byte lengths around each.
std::vector<std::string> records_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // Each turn needs four bytes for the leading length. A record of 30 bytes takes 4 + 30 + 4 = 38,
  // so the next one starts 38 bytes on.
  while (at + 4 <= bytes.size()) {
    const auto n = static_cast<std::size_t>(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(&bytes[at])));
    EXPECT_LE(at + 8 + n, bytes.size());
    // The expectation above does not stop the function, so this break prevents reading past the
    // end.
    if (at + 8 + n > bytes.size()) break;
    out.push_back(bytes.substr(at + 4, n));
    EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(&bytes[at + 4 + n])), static_cast<int>(n));
    at += 8 + n;
  }
  // Fails when stray bytes follow the last record or a record was cut short.
  EXPECT_EQ(at, bytes.size());
  return out;
}

// A record of the wrong size fails the test and gives 0, so four bytes are read only when they
// exist.
int int_of(const std::string& record) {
  EXPECT_EQ(record.size(), 4u);
  return record.size() == 4 ? runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(record.data())) : 0;
}

std::string trimmed(const std::string& s) { return std::string(runtime::Trim_Right(s)); }

}  // namespace

TEST_F(Entry_Listing, BinaryRecordsReadBackFieldByField) {
  // 62.441 is of type 1 and has the BNS part alone; 62.456 is of type 4 and also has the OG part.
  for (const char* bns : {"62.441", "62.456"}) {
    SCOPED_TRACE(bns);
    const int g = group_of(bns);
    const bool type_4 = Group_Type(g) == 4;
    const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/entry_" + bns + ".bin";
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    // Unformatted output puts the length markers around each record that records_of takes off
    // again.
    o.form = runtime::File_Form::Unformatted;
    ASSERT_EQ(runtime::Open_Unit(File_Unit, path, o), runtime::Io_Ok);
    EXPECT_EQ(Write_Magnetic_Entry_Binary(g, File_Unit), runtime::Io_Ok);
    // The unit is closed before the file is read back, so that all its records are there.
    runtime::Close_Unit(File_Unit);
    const std::vector<std::string> rec = records_of(slurp(path));
    // the summary lists the same texts, trimmed, in the same order
    const std::vector<std::string> lines =
        lines_of(run([&] { return Print_Magnetic_Entry(g, File_Unit); }, File_Unit).unit);

    // `r` walks the records and `l` the summary lines. The two opening lines are skipped, as the
    // first four records are checked against the database functions. Without type 4, rec[4] is the
    // operator count, lines[2] its heading, and rec[5] pairs with lines[3].
    std::size_t r = 0, l = 2;
    ASSERT_GE(rec.size(), 4u);
    EXPECT_EQ(int_of(rec[r++]), g);
    EXPECT_EQ(int_of(rec[r++]), Group_Type(g));
    EXPECT_EQ(rec[r++], runtime::Fixed_Text<34>("BNS:" + BNS_Number(g).str() + " " + std::string(BNS_Symbol(g).trimmed())).str());
    EXPECT_EQ(rec[r++], runtime::Fixed_Text<34>(" OG:" + OG_Number(g).str() + " " + std::string(OG_Symbol(g).trimmed())).str());
    if (type_4) {
      EXPECT_EQ(rec[r++], lines[l++]);  // of its own length
    }
    for (int part = 0; part < (type_4 ? 2 : 1); ++part) {
      const bool og = part == 1;
      EXPECT_EQ(int_of(rec[r++]), Operator_Count(g));
      // The summary has one line where the file has the count record. It is stepped over, not
      // compared, to keep the two in step.
      ++l;
      for (int k = 1; k <= Operator_Count(g); ++k) {
        EXPECT_EQ(rec[r].size(), 30u);
        EXPECT_EQ(trimmed(rec[r++]), lines[l++]);
      }
      // The lattice count depends on the setting, while the operator and site counts are the same
      // for both parts.
      const int n_lat = og ? OG_Lattice_Count(g) : BNS_Lattice_Count(g);
      EXPECT_EQ(int_of(rec[r++]), n_lat);
      ++l;
      for (int k = 1; k <= n_lat; ++k) {
        EXPECT_EQ(rec[r].size(), 30u);
        EXPECT_EQ(trimmed(rec[r++]), lines[l++]);
      }
      EXPECT_EQ(int_of(rec[r++]), Wyckoff_Site_Count(g));
      ++l;
      for (int s = 1; s <= Wyckoff_Site_Count(g); ++s) {
        const std::string& site = rec[r++];
        // Position count in bytes 0 to 3, multiplicity in 4 to 7, letter in byte 8. The assertion
        // is fatal because the next lines read at these offsets.
        ASSERT_EQ(site.size(), 9u);
        EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(site.data())), Wyckoff_Position_Count(s, g));
        EXPECT_EQ(runtime::Get_Int32_LE(reinterpret_cast<const unsigned char*>(site.data() + 4)), Wyckoff_Multiplicity(s, g));
        EXPECT_EQ(site[8], Wyckoff_Letter(s, g));
        ++l;
        for (int j = 1; j <= Wyckoff_Position_Count(s, g); ++j) {
          // Position records are padded to 35 characters, against 30 for operators and lattice
          // vectors; trimming removes the padding before the comparison.
          EXPECT_EQ(rec[r].size(), 35u);
          EXPECT_EQ(trimmed(rec[r++]), lines[l++]);
        }
      }
    }
    // Both walks must end exactly at the end, so an extra record or summary line fails too.
    EXPECT_EQ(r, rec.size());
    EXPECT_EQ(l, lines.size());
  }
}
