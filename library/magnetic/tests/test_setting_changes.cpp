// Groups in other settings against pymatgen and cctbx (setting_orbits.txt,
// gen_setting_orbits.py): a cyclic permutation, origin shifts, a
// non-orthogonal sum such as a,a+b,c and centring changes, for the group
// carried into the setting (the road of a control file's "Transform from
// standard:") with its orbits, moment constraints and the change back it
// keeps, and for the Wyckoff positions the entry listing gives in the
// setting (Tor_Pelu, Moltheo), typed as the direct change and as its
// inverse. Compared as sets of orbit points and moment freedoms, not as
// text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_database.h"
#include "library/magnetic/magnetic_orbits.h"
#include "library/magnetic/tests/database_fixture.h"
#include "library/magnetic/tests/setting_orbits.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::magnetic;
using setting_orbits::Case;
using V3 = math3d::Vector3<float>;
using M3 = math3d::Matrix3<float>;

namespace {

constexpr int File_Unit = 7;

const std::vector<Case>& cases() {
  static const std::vector<Case> c = setting_orbits::read_cases(std::string(QV_TEST_DATA_DIR) + "/setting_orbits.txt");
  return c;
}

int group_of(const std::string& bns) {
  for (int g = 1; g <= Magnetic_Groups_Count; ++g)
    if (BNS_Number(g).trimmed() == bns) return g;
  ADD_FAILURE() << "no group " << bns;
  return 1;
}

class Setting_Changes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = db_fixture::load_committed(); }
  static void TearDownTestSuite() { Free_Magnetic_Database(); }
  void SetUp() override {
    ASSERT_TRUE(loaded_);
    ASSERT_FALSE(cases().empty());
  }
  static bool loaded_;
};
bool Setting_Changes::loaded_ = false;

// The moments a set of codes 10 p + m allows: one column per parameter p,
// its multipliers in the rows of the components it refines.
setting_orbits::D3 code_vectors(const V3& codes) {
  setting_orbits::D3 v{};
  std::map<int, int> column;
  for (int i = 0; i < 3; ++i) {
    if (codes[i] == 0.0f) continue;
    const int p = static_cast<int>(std::fabs(codes[i]) / 10.0f);
    const auto it = column.emplace(p, static_cast<int>(column.size())).first;
    v[i][it->second] = std::fmod(codes[i], 10.0f);
  }
  return v;
}

std::string listing(int g, const std::string& setting, bool direct) {
  M3 rows;
  text::Row3 o{};
  text::Get_Transformation_From_Text(setting, rows, o);
  EXPECT_FALSE(text::Text_Error_State.flag) << setting;
  runtime::Connect_Unit_To_Memory(File_Unit);
  EXPECT_EQ(write_magnetic_data(g, File_Unit, rows, V3{o[0], o[1], o[2]}, direct), runtime::Io_Ok);
  const std::string out = runtime::Memory_Unit_Output(File_Unit);
  runtime::Close_Unit(File_Unit);
  return out;
}

bool keeps_volume(const std::string& setting) {
  M3 rows;
  text::Row3 o{};
  text::Get_Transformation_From_Text(setting, rows, o);
  return std::fabs(math3d::Determinant_3x3_Real(rows) - 1.0f) < 1e-4f;
}

}  // namespace

TEST_F(Setting_Changes, GroupInTheSettingGivesTheReferenceOrbitsAndConstraints) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name());
    Magnetic_Space_Group_Type g;
    Set_Magnetic_Group_From_Loaded_Database(std::to_string(group_of(c.bns)), c.setting, g);
    ASSERT_FALSE(Magnetic_Error_State.flag) << Magnetic_Error_State.message.trimmed();
    // The change back that the group keeps (and a magnetic CIF writes as
    // its transform to the standard) is the reference's inverse, the
    // origin modulo whole cells.
    {
      M3 got, want;
      text::Row3 o_got{}, o_want{};
      text::Get_Transformation_From_Text(g.Transform_To_Standard.trimmed(), got, o_got);
      ASSERT_FALSE(text::Text_Error_State.flag) << g.Transform_To_Standard.trimmed();
      text::Get_Transformation_From_Text(c.inverse, want, o_want);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(got(i, j), want(i, j), 1e-5) << g.Transform_To_Standard.trimmed();
      EXPECT_TRUE(setting_orbits::same_mod1(V3{o_got[0], o_got[1], o_got[2]}, V3{o_want[0], o_want[1], o_want[2]}))
          << g.Transform_To_Standard.trimmed() << " against " << c.inverse;
    }
    const auto& first = c.points.front();
    int n = 0;
    std::vector<V3> pos, mom;
    Calc_Magnetic_Orbit(first.x, first.m, g, n, pos, mom);
    ASSERT_EQ(static_cast<std::size_t>(n), c.points.size());
    for (int k = 0; k < n; ++k) {
      bool found = false;
      for (const auto& q : c.points)
        if (setting_orbits::same_mod1(pos[static_cast<std::size_t>(k)], q.x)) {
          found = true;
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(mom[static_cast<std::size_t>(k)][i], q.m[i], 1e-4) << "point " << k + 1;
        }
      EXPECT_TRUE(found) << "orbit point " << k + 1 << " is not in the reference";
    }
    // The constraints of the first point: the codes free what the
    // stabilizer allows, and the constrained moment is allowed.
    V3 moment{0.31f, -0.47f, 0.83f};
    V3 codes{11.0f, 21.0f, 31.0f};
    int counter = 3;
    Get_Moment_Constraints(first.x, moment, g, counter, codes);
    EXPECT_TRUE(setting_orbits::same_freedom(first.projector, code_vectors(codes)))
        << "codes " << codes[0] << " " << codes[1] << " " << codes[2];
    setting_orbits::D3 m{};
    for (int i = 0; i < 3; ++i) m[i][0] = moment[i];
    const auto allowed = setting_orbits::column_basis(first.projector);
    const auto given = setting_orbits::column_basis(m);
    for (const auto& v : given) EXPECT_TRUE(setting_orbits::in_span(allowed, v)) << "the constrained moment";
  }
}

TEST_F(Setting_Changes, ListingInTheSettingGivesTheReferenceOrbits) {
  int listed = 0;
  for (const Case& c : cases()) {
    if (!keeps_volume(c.setting)) continue;
    SCOPED_TRACE(c.name());
    const int g = group_of(c.bns);
    // the direct change as typed, and the change back typed as the inverse
    for (const bool direct : {true, false}) {
      SCOPED_TRACE(direct ? "direct" : "inverse");
      const std::string out = listing(g, direct ? c.setting : c.inverse, direct);
      setting_orbits::expect_listing_matches(c, setting_orbits::site_positions(out, c.site));
      ++listed;
    }
  }
  EXPECT_GT(listed, 20);
}

TEST_F(Setting_Changes, ListingRefusesASettingOfAnotherCellVolume) {
  const int g = group_of("62.448");
  // a C-centred cell of twice the volume, half of it, and a fractional
  // matrix of determinant 1
  for (const char* setting : {"a-b,a+b,c;0,0,0", "a/2+b/2,-a/2+b/2,c;0,0,0", "a/2,2b,c;0,0,0"}) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(listing(g, setting, true),
              " => The Wyckoff positions are listed only in a setting of the same cell volume: the transformation"
              " matrix should have integer elements and a determinant of 1 or -1!\n");
  }
}

TEST_F(Setting_Changes, SettingLineShowsTheDirectChangeOfATypedInverse) {
  const int g = group_of("62.448");
  const std::string direct = listing(g, "c,a,b;1/4,0,0", true);
  const std::string inverse = listing(g, "b,c,a;0,-1/4,0", false);
  EXPECT_NE(direct.find("to: (c,a,b; 1/4,0,0)"), std::string::npos) << direct;
  EXPECT_EQ(inverse, direct);
}
