// The editor's resolution-file reader against the refinement program's, on
// the refinement's resolution fixtures and on files of every keyword: for
// each file, layout and pattern both store the same values and flags, and
// both refuse the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_resolution/resolution_file.h"
#include "refinement/observed_data/irf_file.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/tables/phase_tables.h"

namespace {

using namespace qv;
namespace em = qv::editor_model;
namespace fs = std::filesystem;

// Feeds the same resolution files to the editor's reader and to the refinement program's, and
// requires equal values, equal flags and agreement on which files are refused. Each program keeps
// its results in its own global tables, so both sets are reset for every case and given the same
// starting values before either reader runs. The patterns of a case are read in ascending order,
// since they may share one file. A second test does the same for the job word alone, over several
// starting values of Job.
struct Case {
  const char* file;  // under refinement/observed_data/tests/data ("r:") or this folder's data
  int res, uni, job, npatt;
  // Where the two programs' readers differ by their own rules: "Dtt1" (for
  // Res 6 the refinement's D2TOF sets Npr 10 only; the editor also reads
  // Dtt1_i).
  const char* differs = "";
};

// The prefix "r:" picks the refinement's data folder and is cut off; a name without it is looked
// up in this folder's data.
std::string source_of(const std::string& file) {
  if (file.rfind("r:", 0) == 0) return std::string(QV_SOURCE_DIR) + "/refinement/observed_data/tests/data/" + file.substr(2);
  return std::string(QV_TEST_DATA_DIR) + "/" + file;
}

class TwoIrfReaders : public obs_test::Obs_Fixture {};

TEST_F(TwoIrfReaders, EveryLayoutIsReadAlike) {
  const Case cases[] = {
      {"r:cw_keywords.irf", 1, 0, 3, 1},      {"r:cw_two_sections.irf", 1, 0, 0, 2},
      {"r:cw_then_keyword.irf", 1, 0, 0, 2},  {"r:table4.irf", 4, 0, 0, 1},
      {"r:table8.irf", 8, 0, 0, 1},           {"r:table_401.irf", 4, 0, 0, 1},
      {"r:tof_keywords.irf", 5, 1, -1, 1},    {"r:tof_list_noshift.irf", 5, 1, -1, 1},
      {"cw_every_keyword.irf", 1, 0, 0, 1},  {"cw_every_keyword.irf", 2, 2, 0, 1},
      {"cw_geometry_words.irf", 3, 0, 0, 6},  {"tof_every_keyword.irf", 5, 1, -1, 1},
      {"tof_every_keyword.irf", 6, 1, -3, 1, "Dtt1"}, {"table4_energy.irf", 4, 2, 0, 1},
  };
  int compared = 0;
  for (const Case& k : cases) {
    // Advancing the pointer by two skips the "r:" prefix, so "r:table4.irf" becomes "table4.irf".
    // Both readers then open the copy under this plain name.
    const std::string name = fs::path(k.file + (k.file[1] == ':' ? 2 : 0)).filename().string();
    SCOPED_TRACE(name + " Res " + std::to_string(k.res) + " Uni " + std::to_string(k.uni));
    // Overwriting is needed because some files appear in more than one case.
    fs::copy_file(source_of(k.file), name, fs::copy_options::overwrite_existing);

    // The refinement program's reading.
    tables::Pattern_Tables = tables::Pattern_Tables_Type{};
    tables::IRF_Tables = tables::IRF_Tables_Type{};
    tables::Reset_Run_Error();
    tables::Reset_Run_File_Names();
    tables::Job_Controls.Nph = 2;
    set_dimensions(4000, k.npatt);
    // The editor's.
    em::Editor_Reset_Job_Data();
    em::Reset_Editor_Error();
    em::Run_Dimensions.NPATT = k.npatt;
    em::Job_Controls.Nph = 2;
    for (int n = 1; n <= k.npatt; ++n) {
      auto& r = tables::Pattern_Tables(n);
      r.Res = k.res, r.Uni = k.uni, r.Job = k.job;
      tables::Run_File_Names.IRF_File_Name[static_cast<std::size_t>(n)] = name;
      auto& e = em::Pattern_Tables;
      e.Res(n) = k.res, e.Uni(n) = k.uni, e.Job(n) = k.job;
      e.IRF_File_Name(n) = name;
      // Both start from the refinement's defaults of the items a file sets.
      e.Npr(n) = r.Npr, e.Ilo(n) = r.Ilo, e.Thmin(n) = r.Thmin, e.Step(n) = r.Step, e.Thmax(n) = r.Thmax;
      e.Cthm(n) = r.Cthm, e.Rpolarz(n) = r.Rpolarz, e.PSD(n) = r.PSD;
      for (int ph = 1; ph <= 2; ++ph)
        for (int slot : {15, 16, 17})
          em::Phase_Pattern_Tables.Phase_Param_Value(ph, slot, n) = tables::Phase_Parameters.Value(ph, slot, n);
    }
    bool refinement_failed = false, editor_failed = false;
    // Reading stops at the first failure, as later patterns may depend on where the one before
    // left a shared file.
    for (int n = 1; n <= k.npatt && !refinement_failed; ++n) {
      // The refinement's reader can fail in two ways, by stopping with a text or by setting its
      // error flag; either counts as a refusal.
      const std::string stopped = stop_text([&] { observed_data::Read_IRF_File(n); });
      refinement_failed = !stopped.empty() || tables::Run_Error_State.Run_Error_Flag;
    }
    for (int n = 1; n <= k.npatt && !editor_failed; ++n) {
      editor_resolution::Editor_Read_IRF_File(n);
      editor_failed = em::Editor_Error_State.Flag;
    }
    // Closes a file that may still be held after the last pattern, so the next case does not read
    // on in it.
    editor_resolution::Close_Irf_File();
    EXPECT_EQ(editor_failed, refinement_failed) << em::Editor_Error_State.Message.trimmed();
    // A refused file leaves no complete set of values to compare; the agreement on refusing it was
    // the check.
    if (editor_failed || refinement_failed) continue;
    ++compared;
    EXPECT_EQ(em::Job_Controls.Irf_Title.trimmed(), tables::IRF_Tables.Irf_Title.trimmed());
    for (int n = 1; n <= k.npatt; ++n) {
      SCOPED_TRACE("pattern " + std::to_string(n));
      const auto& r = tables::Pattern_Tables(n);
      const auto& ri = tables::IRF_Tables(n);
      auto& e = em::Pattern_Tables;
      auto& ei = em::IRF_Tables;
      const std::string differs = k.differs;
      EXPECT_EQ(e.Job(n), r.Job);
      EXPECT_EQ(e.Npr(n), r.Npr);
      EXPECT_EQ(e.Ilo(n), r.Ilo);
      // Compared for exact equality, without a tolerance: both programs read the same text into
      // single precision.
      const std::pair<float, float> values[] = {
          {e.Thmin(n), r.Thmin},   {e.Step(n), r.Step},          {e.Thmax(n), r.Thmax},
          {e.Cthm(n), r.Cthm},     {e.Rpolarz(n), r.Rpolarz},    {e.PSD(n), r.PSD},
          {ei.Irf_Zero(n), ri.Zero_i},   {ei.Irf_Dtt1(n), ri.Dtt1_i},   {ei.Irf_Dtt2(n), ri.Dtt2_i},
          {ei.Irf_TwoTheta(n), ri.TwoThetaBank}, {ei.Irf_Zerot(n), ri.Zerot_i}, {ei.Irf_Dtt1t(n), ri.Dtt1t_i},
          {ei.Irf_Dtt2t(n), ri.Dtt2t_i}, {ei.Irf_Xcross(n), ri.xcross_i}, {ei.Irf_Wcross(n), ri.wcross_i},
          {ei.Irf_Sig2(n), ri.Sig2_i},   {ei.Irf_Sig1(n), ri.Sig1_i},   {ei.Irf_Sig0(n), ri.Sig0_i},
          {ei.Irf_Gamma2(n), ri.Gamma2_i}, {ei.Irf_Gamma1(n), ri.Gamma1_i}, {ei.Irf_Gamma0(n), ri.Gamma0_i},
          {ei.Irf_Alpha0(n), ri.Alpha0_i}, {ei.Irf_Beta0(n), ri.Beta0_i},   {ei.Irf_Alpha1(n), ri.Alpha1_i},
          {ei.Irf_Beta1(n), ri.Beta1_i},   {ei.Irf_Alpha0t(n), ri.Alpha0t_i}, {ei.Irf_Beta0t(n), ri.Beta0t_i},
          {ei.Irf_Alpha1t(n), ri.Alpha1t_i}, {ei.Irf_Beta1t(n), ri.Beta1t_i}, {ei.Irf_Tof_Min(n), ri.Tof_Min_i},
          {ei.Irf_Tof_Max(n), ri.Tof_Max_i},
      };
      for (std::size_t i = 0; i < std::size(values); ++i) {
        // Counting from 0, entry 7 of the list above is Dtt1, after two rows of three and Zero.
        // The number has to follow if entries are added or moved before it.
        if (differs == "Dtt1" && i == 7) continue;
        EXPECT_EQ(values[i].first, values[i].second) << "value " << i;
      }
      // The wavelengths were not given equal starting values above, so they are compared only when
      // the file sets them.
      if (ri.Irf_Has_Wave) {
        EXPECT_EQ(e.Lambda1(n), r.Lambda1);
        EXPECT_EQ(e.Lambda2(n), r.Lambda2);
        EXPECT_EQ(e.Lambda_Weights(2, n), r.Ratio);
      }
      const std::pair<bool, bool> flags[] = {
          {ei.Irf_Gives_Lambda(n), ri.Irf_Has_Wave},          {ei.Irf_Gives_Range(n), ri.Irf_Has_Range},
          {ei.Irf_Gives_Cthm(n), ri.Irf_Has_Cthm},            {ei.Irf_Gives_Rpolarz(n), ri.Irf_Has_Rkk},
          {ei.Irf_Gives_Geometry(n), ri.Irf_Has_Geom},        {ei.Irf_Gives_Asymmetry(n), ri.Irf_Has_Asym},
          {ei.Irf_Gives_Alpha_Beta_List(n), ri.Irf_Has_AlfBet}, {ei.Irf_Gives_Sigma_Gamma_List(n), ri.Irf_Has_SigGam},
          {ei.Irf_Gives_Shift_List(n), ri.Irf_Has_Shift},
      };
      for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(flags[i].first, flags[i].second) << "flag " << i;
      for (int set = 0; set < 2; ++set) {
        // The refinement keeps one array per coefficient with sets counted from 0, the editor one
        // table with both indexes from 1. For example W_inst[1] is matched with coefficient 3 of
        // set 2.
        const float ref[6] = {ri.U_inst[set], ri.V_inst[set], ri.W_inst[set],
                              ri.X_inst[set], ri.Y_inst[set], ri.Z_inst[set]};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(ei.Irf_Inst_Values(c + 1, set + 1, n), ref[c]) << "set " << set << " " << c;
      }
      // The row loop below runs by this count, so a difference ends the test here.
      ASSERT_EQ(ei.Irf_Table_N(n), ri.Irf_Npoints);
      for (int row = 1; row <= ri.Irf_Npoints; ++row) {
        const auto r_ = static_cast<std::size_t>(row);
        // The order is that of the editor's table columns 1 to 8. Rows count from 1 in both
        // programs, so element 0 of the refinement's arrays is not looked at.
        const float ref[8] = {ri.Tab_Pos[r_],   ri.Tab_HG[r_],    ri.Tab_HL[r_], ri.Tab_Alpha[r_],
                              ri.Tab_Beta[r_],  ri.Tab_Shift[r_], ri.Tab_SL[r_], ri.Tab_DL[r_]};
        for (int c = 0; c < 8; ++c) EXPECT_EQ(ei.Irf_Table(c + 1, row, n), ref[c]) << "row " << row << " column " << c + 1;
      }
      for (int ph = 1; ph <= 2; ++ph)
        for (int slot : {15, 16, 17})
          EXPECT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(ph, slot, n), tables::Phase_Parameters.Value(ph, slot, n))
              << "phase " << ph << " slot " << slot;
    }
  }
  // Guards against a pass in which both readers refuse nearly everything: at least 12 of the 14
  // cases must have been read and compared.
  EXPECT_GE(compared, 12);
}

// The job word of a file sets one Job in both programs, whatever its case:
// a calculation (Job 2, 3 or -3) stays a calculation under "xr", "neut" or
// "tof", and any other Job takes the word's.
TEST_F(TwoIrfReaders, TheJobWordGivesOneJobInBothPrograms) {
  const struct {
    const char* word;
    int uni, res;
    // The values of Job before reading; each word is tried under all four.
    int jobs[4];
  } cases[] = {
      {"xr", 0, 1, {0, 1, 2, 3}},   {"XR", 0, 1, {0, 1, 2, 3}},   {"neut", 0, 1, {0, 1, 2, 3}},
      {"NEUT", 0, 1, {0, 1, 2, 3}}, {"neuc", 0, 1, {0, 1, 2, 3}}, {"xrc", 0, 1, {0, 1, 2, 3}},
      {"crx", 0, 1, {0, 1, 2, 3}},  {"tof", 1, 5, {0, -1, -3, 1}}, {"TOF", 1, 5, {0, -1, -3, 1}},
      {"tofc", 1, 5, {0, -1, -3, 1}},
  };
  for (const auto& k : cases)
    for (const int before : k.jobs) {
      SCOPED_TRACE(std::string(k.word) + " under Job " + std::to_string(before));
      // The shortest body for each kind of file: a bank angle for time of flight, and a profile
      // and one instrument line for constant wavelength.
      const std::string text = std::string("t\nJOBT ") + k.word +
                               (k.uni == 1 ? "\nTWOTH 90.0\n" : "\nPROF 7 9 9 9\n1 2 3 4 5 6\n");
      std::ofstream("job_word.irf") << text;
      tables::Pattern_Tables = tables::Pattern_Tables_Type{};
      tables::IRF_Tables = tables::IRF_Tables_Type{};
      tables::Reset_Run_Error();
      tables::Reset_Run_File_Names();
      tables::Job_Controls.Nph = 1;
      set_dimensions(4000, 1);
      em::Editor_Reset_Job_Data();
      em::Reset_Editor_Error();
      em::Run_Dimensions.NPATT = 1;
      em::Job_Controls.Nph = 1;
      auto& r = tables::Pattern_Tables(1);
      r.Res = k.res, r.Uni = k.uni, r.Job = before;
      tables::Run_File_Names.IRF_File_Name[1] = "job_word.irf";
      auto& e = em::Pattern_Tables;
      e.Res(1) = k.res, e.Uni(1) = k.uni, e.Job(1) = before;
      e.IRF_File_Name(1) = "job_word.irf";
      // Both readings have to succeed before Job is compared; two failed ones could leave equal
      // values that say nothing about the word.
      ASSERT_EQ(stop_text([] { observed_data::Read_IRF_File(1); }), "");
      ASSERT_FALSE(tables::Run_Error_State.Run_Error_Flag);
      editor_resolution::Editor_Read_IRF_File(1);
      editor_resolution::Close_Irf_File();
      ASSERT_FALSE(em::Editor_Error_State.Flag) << em::Editor_Error_State.Message.trimmed();
      EXPECT_EQ(e.Job(1), r.Job);
      // The calculation that a word would otherwise turn into a refinement.
      const std::string w = k.word;
      // Equality alone would also hold if both programs changed Job in the same wrong way, so
      // these three pairs are checked against the starting value itself. For example "xr" under
      // Job 2 must leave 2.
      if ((w == "xr" && before == 2) || (w == "neut" && before == 3) || (w == "tof" && before == -3))
        EXPECT_EQ(e.Job(1), before);
    }
}

}  // namespace
