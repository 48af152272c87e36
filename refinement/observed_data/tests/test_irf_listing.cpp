// The resolution listing against an independent transcription
// (tests/data/irf_listing_expected.txt, from gen_irf_listing.py), byte for
// byte, and the zeroing of coefficients that tables replace.
#include <fstream>
#include <map>
#include <string>

#include "refinement/observed_data/irf_listing.h"
#include "refinement/observed_data/tests/obs_support.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

// Maps each block name to its text. A line "=== res4" opens block "res4", and the lines after it
// are joined with their newlines put back, since getline strips them and the comparison is byte
// for byte. A file that does not open gives an empty map, which the count check in the test then
// reports.
std::map<std::string, std::string> expected_blocks() {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/irf_listing_expected.txt");
  std::map<std::string, std::string> out;
  std::string key, line;
  while (std::getline(f, line)) {
    if (line.rfind("=== ", 0) == 0) {
      key = line.substr(4);
      continue;
    }
    out[key] += line + "\n";
  }
  return out;
}

class IrfListing : public Obs_Fixture {
 protected:
  // Rebuilds the entry of pattern 1 from its defaults, so coefficients zeroed and flags set by an
  // earlier listing do not leak into the next case.
  void set_values() {
    auto& e = tables::IRF_Tables(1);
    e = tables::IRF_Entry{};
    tables::IRF_Tables.Irf_Title = "Test title";
    tables::Run_File_Names.IRF_File_Name[1] = "inst.irf";
    // Columns 3 and 4 each feed two tables: row 1 puts 3.0 in both Tab_SL and Tab_Alpha, and 4.0
    // in both Tab_DL and Tab_Beta. The tables count from 1, the rows from 0.
    const float rows[2][6] = {{0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, {1.25f, 1.5f, 2.5f, 3.5f, 4.5f, 0.0f}};
    e.Irf_Npoints = 2;
    for (int i = 1; i <= 2; ++i) {
      const float* r = rows[i - 1];
      e.Tab_Pos[i] = r[0], e.Tab_HG[i] = r[1], e.Tab_HL[i] = r[2];
      e.Tab_SL[i] = r[3], e.Tab_DL[i] = r[4];
      e.Tab_Alpha[i] = r[3], e.Tab_Beta[i] = r[4], e.Tab_Shift[i] = r[5];
    }
    e.Dtt1_i = 7000.0f, e.Dtt2_i = -2.5f, e.TwoThetaBank = 145.0f, e.Zero_i = -5.0f;
    e.Sig2_i = 1.0f, e.Sig1_i = 2.0f, e.Sig0_i = 3.0f, e.Gamma2_i = 0.1f, e.Gamma1_i = 0.2f, e.Gamma0_i = 0.3f;
    e.Alpha0_i = 0.5f, e.Beta0_i = 0.6f, e.Alpha1_i = 0.7f, e.Beta1_i = 0.8f;
    e.Zerot_i = 1.0f, e.Dtt1t_i = 2.0f, e.Dtt2t_i = 3.0f, e.xcross_i = 4.0f, e.wcross_i = 5.0f;
    e.Alpha0t_i = 0.1f, e.Beta0t_i = 0.2f, e.Alpha1t_i = 0.3f, e.Beta1t_i = 0.4f;
    e.Tof_Min_i = 1000.0f, e.Tof_Max_i = 20000.0f, e.Irf_Has_Range = true;
    const float u[2][6] = {{0.01f, -0.02f, 0.03f, 0.04f, 0.05f, 0.06f}, {0.11f, -0.12f, 0.13f, 0.14f, 0.15f, 0.16f}};
    for (int k = 0; k < 2; ++k) {
      e.U_inst[k] = u[k][0], e.V_inst[k] = u[k][1], e.W_inst[k] = u[k][2];
      e.X_inst[k] = u[k][3], e.Y_inst[k] = u[k][4], e.Z_inst[k] = u[k][5];
    }
  }
  // Writes the listing to unit 7 held in memory and returns its text. The flags must be set after
  // set_values, which replaces the whole entry. What the listing changes in the entry stays there
  // for the caller to inspect.
  std::string listing_of(int res, int uni, int npr, bool tables_read = false) {
    set_values();
    auto& p = tables::Pattern_Tables(1);
    p.Res = res, p.Uni = uni, p.Npr = npr;
    tables::IRF_Tables(1).Irf_Has_AlfBet = tables::IRF_Tables(1).Irf_Has_SigGam = tables_read;
    runtime::Connect_Unit_To_Memory(7, "");
    observed_data::Write_IRF_Listing(1);
    return runtime::Memory_Unit_Output(7);
  }
};

TEST_F(IrfListing, EveryBranchMatchesTheTranscription) {
  const auto blocks = expected_blocks();
  struct Case {
    const char* name;
    int res, uni, npr;
    bool tables_read;
  };
  const Case cases[] = {
      {"res4", 4, 0, 7, false},        {"res8", 8, 0, 7, false},         {"res5_notable", 5, 1, 9, false},
      {"res5_tables", 5, 1, 9, true},  {"res5_npr7", 5, 1, 7, true},     {"res5_npr13", 5, 1, 13, false},
      {"res6", 6, 1, 10, true},        {"res_minus1", -1, 0, 5, false},  {"uni2", 1, 2, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops here on a missing block, before at() would throw.
    ASSERT_EQ(blocks.count(c.name), 1u);
    EXPECT_EQ(listing_of(c.res, c.uni, c.npr, c.tables_read), blocks.at(c.name));
  }
}

TEST_F(IrfListing, TablesOfType5ZeroTheCoefficientsTheyReplace) {
  // The returned text is dropped: the call is made for its effect on the entry, checked on one
  // sigma, one gamma and one beta coefficient.
  listing_of(5, 1, 9, true);
  const auto& e = tables::IRF_Tables(1);
  EXPECT_EQ(e.Sig0_i, 0.0f);
  EXPECT_EQ(e.Gamma1_i, 0.0f);
  EXPECT_EQ(e.Beta1_i, 0.0f);
  // Profile 7 and type 6 keep them.
  listing_of(5, 1, 7, true);
  EXPECT_EQ(tables::IRF_Tables(1).Sig0_i, 3.0f);
  listing_of(6, 1, 10, true);
  EXPECT_EQ(tables::IRF_Tables(1).Alpha0_i, 0.5f);
  // Alpha/beta only: sigma and gamma stay.
  set_values();
  auto& p = tables::Pattern_Tables(1);
  p.Res = 5, p.Uni = 1, p.Npr = 9;
  // Set by hand because listing_of gives both flags the same value. Unit 7 is still connected to
  // memory from the call before.
  tables::IRF_Tables(1).Irf_Has_AlfBet = true;
  observed_data::Write_IRF_Listing(1);
  EXPECT_EQ(tables::IRF_Tables(1).Alpha0_i, 0.0f);
  EXPECT_EQ(tables::IRF_Tables(1).Sig0_i, 3.0f);
}

}  // namespace
