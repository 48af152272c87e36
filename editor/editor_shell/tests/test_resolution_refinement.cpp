// Resolution templates of every kind read back by the refinement program's
// own resolution-file reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_settings/file_replace.h"
#include "editor/editor_shell/resolution_template.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace sh = qv::editor_shell;
namespace fs = std::filesystem;

namespace {

// Each test fills an IRF_Template and hands it to read_back, which writes it to a file and runs
// the refinement's reader over it. That reader returns nothing and leaves its results in global
// tables, so SetUp puts these into a known state and the tests look for their values there.
class RefinementReads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the folder changes, because TearDown returns to it and the next test builds its
    // own scratch path from the current folder.
    top = fs::current_path();
    // One folder per test: CTest runs the tests of this fixture side by side.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = top / ("scratch_RefinementReads_" + test);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    tables::Reset_Run_State();
    tables::Reset_Run_Error();
    tables::Reset_Run_File_Names();
    tables::Pattern_Tables = tables::Pattern_Tables_Type{};
    tables::IRF_Tables = tables::IRF_Tables_Type{};
    tables::Job_Controls = tables::Job_Controls_Type{};
    tables::Job_Controls.Nph = 1;
    tables::Run_Dimensions.MaxPOINT = 4000;
    tables::Run_Dimensions.MaxREFLX = 50;
    tables::Run_Dimensions.MaxPARAM = 20;
    tables::Run_Dimensions.MaxOVERL = 20;
    tables::Run_Dimensions.NPATT = 1;
    // The dimensions are set before the arrays are allocated. The free comes first because
    // TearDown does not release them, so an earlier test in the same process can leave its arrays
    // behind.
    dimensions::Free_Refinement_Arrays();
    dimensions::Allocate_Refinement_Arrays();
    runtime::Connect_Unit_To_Memory(7, "");
    // Both callbacks do nothing, so messages and boxes are dropped. A refused file is noticed
    // through Run_Error_State in read_back.
    run_services::Set_Message_Sink({[](std::string_view) {}, [](run_services::Box_Kind, std::string_view,
                                                                 std::string_view) {}});
  }
  // Undoes the process-wide settings: sink, unit 7 and current folder. The scratch folder stays on
  // disk until the next run of the same test removes it in SetUp.
  void TearDown() override {
    run_services::Set_Message_Sink({});
    runtime::Close_Unit(7);
    fs::current_path(top);
  }
  // Writes `t` and has the refinement read it as pattern 1 with Res `ireso`.
  void read_back(const sh::IRF_Template& t, int uni = 0) {
    // A failed ASSERT here leaves only read_back; the calling test goes on with its own checks.
    std::string text, why;
    ASSERT_TRUE(sh::Resolution_Template_Text(t, text, why)) << why;
    ASSERT_TRUE(editor_settings::Replace_File_Contents("inst.irf", text, why)) << why;
    EXPECT_EQ(sh::IRF_Resolution_Of_Line(text.substr(0, text.find('\n'))), t.ireso);
    // Cleared on every call because the tests call read_back in loops: a value left from the
    // previous kind could otherwise satisfy a check.
    tables::IRF_Tables = tables::IRF_Tables_Type{};
    tables::Run_File_Names.IRF_File_Name[1] = "inst.irf";
    auto& p = tables::Pattern_Tables(1);
    p.Res = t.ireso;
    p.Uni = uni;
    // Set to 0 first, so that a nonzero Job found afterwards comes from this reading.
    p.Job = 0;
    observed_data::Read_IRF_File(1);
    ASSERT_FALSE(tables::Run_Error_State.Run_Error_Flag) << tables::Run_Error_State.Run_Error_Text.trimmed();
    // The editor's own reader gives the same template back.
    sh::IRF_Template back;
    ASSERT_TRUE(sh::Parse_Resolution_Template(text, t.ireso, back));
    std::string again;
    // The two templates are compared through their written text, so digits that the writer rounds
    // away do not count. The title is put back first because the parsed one still carries the
    // ireso tag.
    sh::IRF_Template same = back;
    same.title = t.title;
    ASSERT_TRUE(sh::Resolution_Template_Text(same, again, why));
    EXPECT_EQ(again, text);
  }
  fs::path top, dir;
};

}  // namespace

TEST_F(RefinementReads, ConstantWavelengthKinds) {
  for (int ireso : {-1, 1, 2, 3}) {
    SCOPED_TRACE(ireso);
    sh::IRF_Template t;
    t.title = "CW";
    t.ireso = ireso;
    t.jobt_on = true;
    t.jobt = 4;
    t.prof_on = true;
    t.profile = 5;
    t.shape[0] = 0.4f, t.shape[1] = 0.01f, t.shape[2] = 0.02f;
    t.wave_on = true;
    t.wave[0] = 1.5406f, t.wave[1] = 1.5444f, t.wave[2] = 0.5f;
    t.geom_on = true;
    t.geometry = 4;
    t.geom_value = 0.3f;
    t.range_on = true;
    t.range[0] = 5.0f, t.range[1] = 0.05f, t.range[2] = 120.0f;
    t.cthm_on = t.rkk_on = t.asym_on = true;
    t.cthm = 0.8f, t.rkk = 0.7f, t.asym[0] = 0.02f, t.asym[1] = 0.03f;
    t.uvw_rows = 2;
    // Every cell gets its own value, 0.01 to 0.06 in the first row and 0.1 to 0.6 in the second,
    // so a swapped row or column shows in the checks of U_inst and Z_inst.
    for (int k = 0; k < 6; ++k) t.uvw[0][k] = 0.01f * (k + 1), t.uvw[1][k] = 0.1f * (k + 1);
    read_back(t);
    const auto& p = tables::Pattern_Tables(1);
    const auto& e = tables::IRF_Tables(1);
    EXPECT_EQ(p.Job, 3);
    EXPECT_EQ(p.Npr, 5);
    // The shape values change their order on the way: shape[0] = 0.4 arrives in slot 17 and
    // shape[2] = 0.02 in slot 16.
    EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 17, 1), 0.4f);
    EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 16, 1), 0.02f);
    EXPECT_FLOAT_EQ(p.Lambda1, 1.5406f);
    EXPECT_FLOAT_EQ(p.Lambda2, 1.5444f);
    EXPECT_FLOAT_EQ(p.Ratio, 0.5f);
    EXPECT_EQ(p.Ilo, 1);
    EXPECT_FLOAT_EQ(p.PSD, 0.3f);
    // The template's range holds start, step and end in that order, so Thmax is range[2] = 120 and
    // Step is range[1] = 0.05.
    EXPECT_FLOAT_EQ(p.Thmax, 120.0f);
    EXPECT_FLOAT_EQ(p.Step, 0.05f);
    EXPECT_FLOAT_EQ(p.Rpolarz, 0.7f);
    EXPECT_TRUE(e.Irf_Has_Cthm);  // Cthm itself is cleared for neutrons
    EXPECT_FLOAT_EQ(e.Tab_DL[1], 0.03f);
    EXPECT_FLOAT_EQ(e.U_inst[0], 0.01f);
    EXPECT_FLOAT_EQ(e.Z_inst[0], 0.06f);
    EXPECT_FLOAT_EQ(e.U_inst[1], 0.1f);
    EXPECT_FLOAT_EQ(e.Z_inst[1], 0.6f);
  }
}

// Each constant-wavelength job kind of the template sets its own Job in the
// refinement's reader; the X-ray calculation is written "CRX", and a
// template that still says "XRC" comes back as that kind, written CRX.
TEST_F(RefinementReads, EveryJobKindSetsItsJob) {
  // Indexed by kind - 1, since the template's kinds count from 1. The two numberings run in
  // different orders: kind 2 gives Job 2, but kind 3 gives Job 1.
  const int job_of_kind[] = {0, 2, 1, 3};  // XR, CRX, NEUT, NEUC
  for (int kind = 1; kind <= 4; ++kind) {
    SCOPED_TRACE(kind);
    sh::IRF_Template t;
    t.title = "CW";
    t.ireso = 1;
    t.jobt_on = true;
    t.jobt = kind;
    t.uvw_rows = 1;
    read_back(t);
    EXPECT_EQ(tables::Pattern_Tables(1).Job, job_of_kind[kind - 1]);
  }
  sh::IRF_Template old;
  // Typed by hand because the writer puts CRX for this kind and so cannot supply the old spelling.
  ASSERT_TRUE(sh::Parse_Resolution_Template("Old ireso    1\nJOBT XRC\n 1 2 3 4 5 6\n", 1, old));
  EXPECT_EQ(old.jobt, 2);
  std::string text, why;
  ASSERT_TRUE(sh::Resolution_Template_Text(old, text, why)) << why;
  EXPECT_NE(text.find("\nJOBT CRX\n"), std::string::npos) << text;
}

TEST_F(RefinementReads, HalfWidthTable) {
  sh::IRF_Template t;
  t.title = "Table";
  t.ireso = 4;
  t.points = 3;
  // The rows are (20, 0.05, 0.001), (40, 0.10, 0.001) and (60, 0.15, 0.001). The template counts
  // them from 0 and the refinement's tables from 1, so Tab_Pos[3] is table[2][0] = 60 and
  // Tab_HG[2] is table[1][1] = 0.1.
  for (int k = 0; k < 3; ++k) t.table[k][0] = 20.0f * (k + 1), t.table[k][1] = 0.05f * (k + 1), t.table[k][2] = 0.001f;
  read_back(t);
  const auto& e = tables::IRF_Tables(1);
  EXPECT_EQ(e.Irf_Npoints, 3);
  EXPECT_FLOAT_EQ(e.Tab_Pos[3], 60.0f);
  EXPECT_FLOAT_EQ(e.Tab_HG[2], 0.1f);
  EXPECT_FLOAT_EQ(e.Tab_HL[1], 0.001f);
}

TEST_F(RefinementReads, TimeOfFlightKinds) {
  for (int ireso : {5, 6}) {
    SCOPED_TRACE(ireso);
    sh::IRF_Template t;
    t.title = "TOF";
    t.ireso = ireso;
    t.jobt_on = true;
    t.jobt = 6;
    t.twoth_on = t.range_on = t.d2tof_on = t.sigma_on = t.gamma_on = t.d2tot_on = t.alfbe_on = t.alfbt_on = true;
    t.twoth = 145.0f;
    t.range[0] = 1000.0f, t.range[1] = 5.0f, t.range[2] = 20000.0f;
    // The second value is given for kind 5 alone, as the writer puts a single number on the D2TOF
    // line of kind 6.
    t.d2tof[0] = 7000.5f, t.d2tof[1] = ireso == 5 ? -2.5f : 0.0f;
    for (int k = 0; k < 3; ++k) t.sigma[k] = 1.0f + k, t.gamma[k] = 4.0f + k;
    for (int k = 0; k < 4; ++k) t.d2tot[k] = 10.0f + k, t.alfbe[k] = 0.1f * (k + 1), t.alfbt[k] = 0.2f * (k + 1);
    // Time-of-flight kinds are read with Uni 1; the constant-wavelength tests leave it at 0.
    read_back(t, 1);
    const auto& p = tables::Pattern_Tables(1);
    const auto& e = tables::IRF_Tables(1);
    EXPECT_EQ(p.Job, -3);
    EXPECT_FLOAT_EQ(e.TwoThetaBank, 145.0f);
    EXPECT_FLOAT_EQ(e.Tof_Min_i, 1000.0f);
    EXPECT_FLOAT_EQ(p.Thmax, 20000.0f);
    if (ireso == 5) {
      EXPECT_FLOAT_EQ(e.Dtt1_i, 7000.5f);
      EXPECT_FLOAT_EQ(e.Dtt2_i, -2.5f);
    } else {
      // Kind 6 takes its Dtt1 from ZD2TOF: D2TOF only selects profile 10.
      EXPECT_EQ(p.Npr, 10);
    }
    // Sigma and gamma are stored from the highest index down: Sig0_i is the last sigma, 1 + 2 = 3,
    // and Gamma2_i is the first gamma, 4. The next checks take the last d2tot, 10 + 3 = 13, the
    // last alfbe, 0.1 * 4 = 0.4, and the first alfbt, 0.2.
    EXPECT_FLOAT_EQ(e.Sig0_i, 3.0f);
    EXPECT_FLOAT_EQ(e.Gamma2_i, 4.0f);
    EXPECT_FLOAT_EQ(e.wcross_i, 13.0f);
    EXPECT_FLOAT_EQ(e.Beta1_i, 0.4f);
    EXPECT_FLOAT_EQ(e.Alpha0t_i, 0.2f);
  }
}
