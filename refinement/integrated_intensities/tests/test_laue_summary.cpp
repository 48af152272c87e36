// The Laue summary of a fixed phase against its single-precision evaluation
// (laue_summary.txt, gen_laue_summary.py): RF2, RF2w, RF, Chi2(Intens) and
// the largest |Δ/σ| of the cycle call; byte for byte the listing and block
// of .out, the block of .sum, the sorted .prf list, the bad reflections,
// the Fourier lines of |Fou| 1 to 5 with the generated reflections' indices
// and correction_file.inf by wavelength. Also the 0.04 variance (σ 1, Fobs
// 100, G 100 gives V = 401), the variance factor of a previous Chi2 of 4,
// a cycle call writing nothing and the factors of an empty block.
#include "refinement/integrated_intensities/laue_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/cycle/reflections_general.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/laue_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

constexpr int MaxR = 30;

struct Reference {
  std::vector<std::vector<double>> rows;
  std::vector<std::array<int, 3>> generated;
  std::vector<std::vector<double>> lists;
  std::vector<double> sums, factors;
  std::map<std::string, std::string> texts;
};

Reference read_reference() {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/laue_summary.txt");
  Reference r;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    std::vector<double> v;
    double x;
    if (key == "row" || key == "list" || key == "sums" || key == "factors") {
      while (in >> x) v.push_back(x);
      if (key == "row") r.rows.push_back(v);
      if (key == "list") r.lists.push_back(v);
      if (key == "sums") r.sums = v;
      if (key == "factors") r.factors = v;
    } else if (key == "generated") {
      std::array<int, 3> g;
      in >> g[0] >> g[1] >> g[2];
      r.generated.push_back(g);
    } else {
      int n = 0;
      in >> n;
      std::string text;
      for (int i = 0; i < n; ++i) {
        std::getline(f, line);
        text += line + "\n";
      }
      r.texts[key] = text;
    }
  }
  return r;
}

std::string file_text(const std::string& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void job(const Reference& ref) {
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  tables::Run_Dimensions.NPATT = 1;
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 1;
  ph.Name = "Laue phase";
  tables::Control_File_Head.Title = "Laue summary fixture";
  tables::Run_File_Names.File_Code() = "scratch_laue";
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Iwg = 2;
  P.Prf = 1;
  tables::Job_Controls.Cry = 1;
  tables::Phase_Pattern_Tables(1, 1).RMub = 3.0f;
  tables::Phase_Parameters.Value(1, 1, 1) = 0.5f;
  std::vector<ii_test::Row> rows;
  for (const auto& v : ref.rows)
    rows.push_back({int(v[0]), int(v[1]), int(v[2]), float(v[5]), float(v[6]), int(v[4]), 0, int(v[3])});
  ii_test::Rows(1, rows, MaxR);
  auto& R = dimensions::Refinement_Arrays;
  auto& L = tables::Laue_Tables;
  L.Laue_Rank[1] = L.Laue_Phase_Flag[1] = L.N_Laue_Phases = 1;
  L.Laue_Nref[1] = L.Nmax = static_cast<int>(ref.generated.size());
  L.Laue_Hkl = ref.generated;
  L.Assigned[1].assign(MaxR + 1, 0);
  for (std::size_t i = 0; i < ref.rows.size(); ++i) {
    const int j = MaxR - static_cast<int>(i);
    const auto& v = ref.rows[i];
    R.FF(j, 1) = float(v[7]);
    R.CORR(j, 1) = float(v[8]);
    R.REFS(j, 4, 1) = float(v[9]);
    R.REFS(j, 5, 1) = float(v[10]);
    L.Assigned[1][static_cast<std::size_t>(j)] = int(v[11]);
    cycle::Set_Magnetic_Intensity(j, 1, float(v[12]));
    R.ASFA(j, 1) = float(v[13]);
    R.BSFA(j, 1) = float(v[14]);
    R.FHASEN(j, 1) = float(v[15]);
  }
  auto& it = tables::Integrated_Intensity_Tables(1, 1);
  it.Nobserv = int(ref.sums[0]);
  it.SumF = float(ref.sums[1]), it.SumF2 = float(ref.sums[2]);
  it.SumF_Fund = float(ref.sums[3]), it.SumF_Sat = float(ref.sums[4]);
  it.SumF2_Fund = float(ref.sums[5]), it.SumF2_Sat = float(ref.sums[6]);
  L.N_Laue_Refl = static_cast<int>(ref.lists.size());
  L.Laue_Lambda.clear(), L.Laue_Flux.clear(), L.Laue_Efficiency.clear(), L.Laue_Extinction.clear();
  L.Laue_Refl_Hkl.clear();
  for (const auto& v : ref.lists) {
    L.Laue_Refl_Hkl.push_back({int(v[0]), int(v[1]), int(v[2])});
    L.Laue_Lambda.push_back(float(v[3]));
    L.Laue_Flux.push_back(float(v[4]));
    L.Laue_Efficiency.push_back(float(v[5]));
    L.Laue_Extinction.push_back(float(v[6]));
  }
  L.Laue_Absorption.assign(ref.lists.size(), 1.0f);
}

void remove_files() {
  for (const char* f : {"scratch_laue.prf", "scratch_laue_bad_refl.hkl", "correction_file.inf"}) std::remove(f);
}

}  // namespace

TEST(LaueSummary, FactorsAndFilesEqualTheReference) {
  ii_test::Scratch_Work scratch;
  const auto ref = read_reference();
  for (int fou = 1; fou <= 5; ++fou) {
    job(ref);
    tables::Pattern_Tables(1).Fou = fou;
    // A second phase without reflections: the merge of Fou 5 waits for it.
    tables::Job_Controls.Nph = 2;
    runtime::Connect_Unit_To_Memory(7);
    runtime::Connect_Unit_To_Memory(8);
    runtime::Connect_Unit_To_Memory(9);
    ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);  // the cycle's call writes nothing
    EXPECT_EQ(runtime::Memory_Unit_Output(7), "");
    EXPECT_EQ(runtime::Memory_Unit_Output(9), "");
    EXPECT_NEAR(ii::Kept_Laue_Max_Deviation(), ref.factors[4], 1e-6 * ref.factors[4]);
    tables::Integrated_Intensity_Tables(1, 1).Variance_Factor = 1.0f;
    ii::Write_Laue_Intensity_Summary(1, 1, 1, 1);
    EXPECT_NEAR(tables::Phase_Pattern_Tables(1, 1).R_Bragg, ref.factors[0], 1e-6 * ref.factors[0]);
    EXPECT_NEAR(tables::Integrated_Intensity_Tables(1, 1).Variance_Factor, ref.factors[3], 1e-6 * ref.factors[3]);
    EXPECT_EQ(runtime::Memory_Unit_Output(7), ref.texts.at("out")) << fou;
    EXPECT_EQ(runtime::Memory_Unit_Output(8), ref.texts.at("sum"));
    EXPECT_EQ(runtime::Memory_Unit_Output(9), ref.texts.at("fourier" + std::to_string(fou))) << fou;
    for (int u : {7, 8, 9}) runtime::Close_Unit(u);
    EXPECT_EQ(file_text("scratch_laue.prf"), ref.texts.at("prf"));
    EXPECT_EQ(file_text("scratch_laue_bad_refl.hkl"), ref.texts.at("bad"));
    EXPECT_EQ(file_text("correction_file.inf"), ref.texts.at("correction"));
    remove_files();
    ii_test::Release();
  }
}

TEST(LaueSummary, VarianceRulesAndEmptyBlocks) {
  ii_test::Scratch_Work scratch;
  const auto ref = read_reference();
  // Only the row of sigma 1, Fobs 100 and G 100 observed: V = 1 + 0.04 100² =
  // 401, seen in SumF2w = Fobs²/V; with Fobs 101 the deviation 1/sqrt(V').
  job(ref);
  auto& R = dimensions::Refinement_Arrays;
  for (int j = MaxR; j > MaxR - static_cast<int>(ref.rows.size()); --j)
    if (j != MaxR - 7) R.ICOD(j, 1) = 0;
  auto* it = &tables::Integrated_Intensity_Tables(1, 1);
  it->Nobserv = 1;
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  EXPECT_FLOAT_EQ(it->SumF2w, 10000.0f / 401.0f);
  EXPECT_EQ(it->Variance_Factor, 0.0f);
  R.FOBS(MaxR - 7, 1) = 101.0f;  // Δ = 1
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  const double t = (2 * 100.0 + 101.0) / 3;
  EXPECT_NEAR(it->Variance_Factor, 1.0 / (1 + 0.04 * t * t), 1e-6);
  EXPECT_NEAR(ii::Kept_Laue_Max_Deviation(), 1.0 / std::sqrt(1 + 0.04 * t * t), 1e-6);
  ii_test::Release();
  // The previous Chi2 of 4 with RMuc 1 divides every term by 4.
  job(ref);
  it = &tables::Integrated_Intensity_Tables(1, 1);
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  const float chi = it->Variance_Factor;
  tables::Phase_Pattern_Tables(1, 1).RMuc = 1.0f;
  it->Variance_Factor = 4.0f;
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  EXPECT_EQ(it->Variance_Factor, chi / 4.0f);
  // A previous Chi2 at or below 0.1 is not used.
  it->Variance_Factor = 0.1f;
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  EXPECT_EQ(it->Variance_Factor, chi);
  ii_test::Release();
  // No used observation and empty sums: factors of 0, not NaN.
  job(ref);
  it = &tables::Integrated_Intensity_Tables(1, 1);
  for (int j = MaxR; j > MaxR - static_cast<int>(ref.rows.size()); --j) R.FOBS(j, 1) = 0.0f;
  it->SumF = it->SumF2 = it->SumF_Fund = it->SumF_Sat = 0.0f;
  it->Nobserv = 0;
  ii::Write_Laue_Intensity_Summary(1, 1, 2, 1);
  EXPECT_EQ(it->Variance_Factor, 0.0f);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).R_Bragg, 0.0f);
  ii_test::Release();
}

// A correction file that cannot be written gives one message and the rest
// is written.
TEST(LaueSummary, CorrectionFileThatCannotBeWritten) {
  ii_test::Scratch_Work scratch;
  const auto ref = read_reference();
  job(ref);
  tables::Pattern_Tables(1).Prf = 0;
  std::filesystem::create_directory("correction_file.inf");  // a folder in its place
  runtime::Connect_Unit_To_Memory(8);
  {
    run_services_test::Recording_Sink sink;
    ii::Write_Laue_Intensity_Summary(1, 1, 1, 1);
    EXPECT_NE(sink.window.find(" => Error opening file: correction_file.inf (the Laue corrections are not written)"),
              std::string::npos)
        << sink.window;
  }
  EXPECT_EQ(runtime::Memory_Unit_Output(8), ref.texts.at("sum"));
  runtime::Close_Unit(8);
  std::filesystem::remove("correction_file.inf");
  remove_files();
  ii_test::Release();
}
