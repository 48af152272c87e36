// The list of magnetic structure factors and the .mstf file, byte for byte
// against the files written by data/gen_magnetic_sf_list.py: gathering,
// the sort and merge at one position, exclusions, RF2 (a numpy sum), d from
// the reciprocal metric, the interaction vectors (a Cartesian projection).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_files.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_sf_list.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int code_of(int phase, int h, int k, int l) {
  return (phase << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

// The fixture of the generator installed as pattern 1 and phase 1.
int install(bool save) {
  std::ifstream in(QV_TEST_DATA_DIR "/magnetic_sf_list_fixture.txt");
  std::string line, word;
  std::array<float, 6> c{};
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Nvk = 1;
  ph.SAVE_MAG_STRF = save;
  auto& pat = tables::Pattern_Tables(1);
  auto& ra = dimensions::Refinement_Arrays;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    is >> word;
    if (word == "cell") {
      for (auto& v : c) is >> v;
      cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[1]);
    } else if (word == "k") {
      auto& k = tables::Phase_Line_Tables(1).Vk[1];
      is >> k[0] >> k[1] >> k[2];
    } else if (word == "name") {
      ph.Name = line.substr(5);
    } else if (word == "range") {
      float zero = 0;
      is >> pat.Thmin >> pat.Thmax >> zero;
      tables::Global_Parameters.Value(1, 1) = zero;
    } else if (word == "excluded") {
      is >> pat.Nex;
      for (int e = 1; e <= pat.Nex; ++e) is >> pat.LowT[static_cast<std::size_t>(e)] >> pat.HighT[static_cast<std::size_t>(e)];
    } else if (word == "run") {
      is >> observed_data::Pattern_Data(1).Run_Number >> observed_data::Pattern_Data(1).Sample_Temperature;
    } else if (word == "refls") {
      is >> n;
      ra.IREFS.allocate({n, 1});
      ra.IHKL.allocate({n, 1});
      ra.MLT.allocate({n, 1});
      ra.FF.allocate({n, 1});
      ra.BSFA.allocate({n, 1});
      ra.REFS.allocate({n, 6, 1});
      ra.Mhv.allocate({3, n});
      for (int r = 1; r <= n && std::getline(in, line); ++r) {
        std::istringstream rs(line);
        int p, h, k, l, kn, mult;
        float ff, obs, pos;
        rs >> p >> h >> k >> l >> kn >> mult >> ff >> obs >> pos;
        float m[6];
        for (auto& v : m) rs >> v;
        ra.IREFS(r, 1) = code_of(p, h, k, l);
        ra.IHKL(r, 1) = kn;
        ra.MLT(r, 1) = mult;
        ra.FF(r, 1) = ff;
        ra.BSFA(r, 1) = obs;
        ra.REFS(r, 2, 1) = pos;
        ra.REFS(r, 4, 1) = 0.123f;  // sin^2 theta of a 2-theta pattern: not the d of the listing
        for (int i = 0; i < 3; ++i) ra.Mhv(i + 1, r) = {m[i], m[3 + i]};
      }
    }
  }
  return n;
}

class MagneticSfList : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("qv_mag_sf_list_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = (dir / "job").string();
    run_services::Reset_Run_Files();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST_F(MagneticSfList, ListingAndMstfAsTheReference) {
  const int n = install(true);
  magnetic_sf::Write_Magnetic_SF_List(1, n, 1);
  EXPECT_EQ(read_file(dir / "job1.hkl"), read_file(QV_TEST_DATA_DIR "/expected_magnetic_sf_list.hkl"));
  EXPECT_EQ(read_file(dir / "job_ph1.mstf"), read_file(QV_TEST_DATA_DIR "/expected_magnetic_sf_list.mstf"));
}

// The .mstf file belongs to the first pattern only and to phases that ask
// for it; the listing is written in every case.
TEST_F(MagneticSfList, MstfOnlyWhenAskedForPatternOne) {
  const int n = install(false);
  magnetic_sf::Write_Magnetic_SF_List(1, n, 1);
  EXPECT_TRUE(std::filesystem::exists(dir / "job1.hkl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "job_ph1.mstf"));
}

// A phase without gathered reflections: no groups, RF2 0.00, the headers.
TEST_F(MagneticSfList, NoReflectionsOfThePhase) {
  const int n = install(false);
  tables::Phase_Tables(1).Nvk = 0;
  magnetic_sf::Write_Magnetic_SF_List(1, n, 3);
  const std::string text = read_file(dir / "job3.hkl");
  EXPECT_NE(text.find("       0       7    1.50 RF2 = Sum{|F2obs-F2cal|}/Sum{F2obs} =   0.00\n"
                      "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing\n"),
            std::string::npos)
      << text;
}
