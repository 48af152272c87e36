/*
 * Runs the grid routine Write_Z_HKL_File on two synthetic omega scans, answering its console
 * questions from memory, and checks the dialogue and the binary file it leaves. The fixture gives
 * each test a fresh working directory, a UB matrix and a detector geometry; the last two are
 * process-wide state, so they must be set before the routine runs. A test first calls covered,
 * which runs the routine without input to learn the printed hkl range, then builds its answers
 * from that range, calls run and loads the result with read_grid.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_integration.h"

namespace qv::retrieval {
namespace {

namespace fs = std::filesystem;
namespace ins = instruments;

// An orthorhombic cell 5 x 6 x 7 angstrom: UB = diag(1/5, 1/6, 1/7).
ins::Numor_SXTAL_Type omega_scan(int numor, float spot) {
  ins::Numor_SXTAL_Type r;
  r.numor = numor;
  r.scan_type.assign("omega");
  r.angles = {40.0f, 20.0f, 0.0f, 0.0f};
  r.wave = 1.18f;
  r.n_frames = 3;
  r.n_values = 5;
  r.n_counts = 32 * 32;
  for (int f = 1; f <= 3; ++f) {
    // The fifth value steps 19.5, 20.0, 20.5, so frame 2, the one with the spot, sits at the 20.0
    // given in angles.
    r.frames.insert(r.frames.end(), {1.0f, 1000.0f, 0.0f, 0.0f, 19.5f + 0.5f * static_cast<float>(f - 1)});
    // i counts from 1: 15 * 32 + 16 = 496 is the 16th pixel of the 16th run of 32. Equal indices
    // name the same pixel whichever detector direction runs fastest.
    for (int i = 1; i <= 32 * 32; ++i) r.counts.push_back(f == 2 && i == 15 * 32 + 16 ? spot : 2.7f);
  }
  return r;
}

struct Grid_File {
  std::string head;
  float astar[3]{}, angles[2]{};
  std::int32_t n[3]{};
  std::vector<float> values;
};

Grid_File read_grid(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string b = s.str();
  Grid_File g;
  // A missing or cut file gives an empty Grid_File, so tests that walk the values assert their
  // number first; an empty loop would pass.
  if (b.size() < 112) return g;
  g.head = b.substr(0, 80);
  std::memcpy(g.astar, b.data() + 80, 12);  // the test machine is little-endian
  std::memcpy(g.angles, b.data() + 92, 8);
  std::memcpy(g.n, b.data() + 100, 12);
  // The count comes from the file size, not from n, so a file of the wrong length shows in the
  // size checks.
  g.values.resize((b.size() - 112) / 4);
  std::memcpy(g.values.data(), b.data() + 112, g.values.size() * 4);
  return g;
}

class ReciprocalGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = std::string(QV_TEST_OUTPUT_DIR) + "/grid_XXXXXX";
    // mkdtemp writes the final name over the X characters in t, so dir can be set only afterwards.
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir = t;
    old = fs::current_path();
    fs::current_path(dir);
    math3d::Matrix3<float> ub{};
    ub(1, 1) = 0.2f;
    ub(2, 2) = 1.0f / 6.0f;
    ub(3, 3) = 1.0f / 7.0f;
    ins::Update_Current_UB(1.18f, ub);
    ins::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
    list = {omega_scan(301, 1000.0f), omega_scan(302, 2.7f)};
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // Runs the routine with these console answers; the console.
  std::string run(const std::string& input) {
    runtime::Connect_Unit_To_Memory(6);
    runtime::Connect_Unit_To_Memory(5, input);
    Write_Z_HKL_File(list, 2);
    const std::string out = runtime::Memory_Unit_Output(6);
    runtime::Reset_All_Units();
    return out;
  }
  // The covered range the routine prints.
  void covered(std::array<float, 3>& lo, std::array<float, 3>& hi) {
    const std::string out = run("");
    const auto at = out.find(" => HKL range, hmin=(");
    ASSERT_NE(at, std::string::npos);
    // The label takes 21 characters, the three F8.3 fields 24, and the text before the upper
    // bounds 10.
    std::string nums = out.substr(at + 21, 24) + " " + out.substr(at + 21 + 24 + 10, 24);
    std::istringstream s(nums);
    s >> lo[0] >> lo[1] >> lo[2] >> hi[0] >> hi[1] >> hi[2];
    // Inside the range whatever the rounding of the printed F8.3 values.
    for (std::size_t m = 0; m < 3; ++m) {
      // Three decimals move a bound by at most 0.0005, so 0.001 brings it back inside.
      lo[m] += 0.001f;
      hi[m] -= 0.001f;
    }
  }
  fs::path dir, old;
  std::vector<ins::Numor_SXTAL_Type> list;
};

std::string triple(const std::array<float, 3>& v) {
  std::ostringstream s;
  // Nine significant digits give back the same float when read.
  s.precision(9);
  s << v[0] << " " << v[1] << " " << v[2] << "\n";
  return s.str();
}

TEST_F(ReciprocalGrid, DialogueWarningsAndEndOfInput) {
  std::array<float, 3> lo{}, hi{};
  covered(lo, hi);
  EXPECT_TRUE(Grid_Input_Ended);
  EXPECT_EQ(std::string(ins::Numor_Error_State.message.trimmed()), "End of input: no grid file written");
  ASSERT_LT(lo[0], hi[0]);
  std::array<float, 3> out_lo = lo;
  out_lo[0] -= 1.0f;
  std::array<float, 3> flat_hi = hi;
  flat_hi[1] = lo[1];
  // The first pair leaves the range, the second has equal k bounds, the third is accepted. 500 *
  // 500 * 501 cells of 4 bytes are 501 MB, just over the limit; 2000 cubed is 8e9 cells, which
  // would wrap in a 32-bit product. Only 2 2 2 may pass, hence 8 values below.
  const std::string out = run(triple(out_lo) + triple(hi) + triple(lo) + triple(flat_hi) + triple(lo) + triple(hi) +
                              "500 500 501\n0 4 4\n2000 2000 2000\n2 2 2\n");
  EXPECT_NE(out.find(" => Warning! given hmin,hmax out of range!\n"), std::string::npos);
  EXPECT_NE(out.find(" => Warning! All hmin components have to be lower than hmax components!\n"), std::string::npos);
  EXPECT_NE(out.find(" => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ..."), std::string::npos);
  EXPECT_NE(out.find(" => Warning! The number of divisions must be at least 1"), std::string::npos);
  EXPECT_FALSE(Grid_Input_Ended);
  EXPECT_FALSE(ins::Numor_Error_State.flag) << ins::Numor_Error_State.message.trimmed();
  EXPECT_NE(out.find(" => Cell parameters:     5.0000    6.0000    7.0000   90.00   90.00   90.00"), std::string::npos);
  const Grid_File g = read_grid(dir / "Z_hkl_000301_000302.bin");
  EXPECT_EQ(g.head, "Z_HKL Binary File" + std::string(63, ' '));
  // The file holds the reciprocal lengths times 100: 0.2 becomes 20.
  EXPECT_NEAR(g.astar[0], 20.0f, 1e-4);
  EXPECT_NEAR(g.astar[2], 100.0f / 7.0f, 1e-4);
  EXPECT_NEAR(g.angles[0], 90.0f, 1e-4);
  EXPECT_EQ(g.n[0], 2);
  EXPECT_EQ(g.values.size(), 8u);
  // The end of the input while the divisions are asked.
  run(triple(lo) + triple(hi) + "500 500 501\n");
  EXPECT_TRUE(Grid_Input_Ended);
}

TEST_F(ReciprocalGrid, TheSpotLandsInItsCellAndCountsAreTruncated) {
  std::array<float, 3> lo{}, hi{};
  covered(lo, hi);
  const int nd[3] = {20, 20, 20};
  run(triple(lo) + triple(hi) + "20 20 20\n");
  const Grid_File g = read_grid(dir / "Z_hkl_000301_000302.bin");
  ASSERT_EQ(g.values.size(), 8000u);
  // The spot pixel's (h, k, l), from the library's own pixel geometry.
  math3d::Vector3<float> z1{};
  ins::Pixel_To_Z1(16, 16, 2, list[0], z1);
  const float hkl[3] = {z1[0] * 5.0f, z1[1] * 6.0f, z1[2] * 7.0f};
  std::size_t best = 0;
  for (std::size_t k = 0; k < g.values.size(); ++k)
    if (g.values[k] > g.values[best]) best = k;
  // h runs fastest: index 4321 gives 4321 % 20 + 1 = 2, 216 % 20 + 1 = 17 and 4321 / 400 + 1 = 11.
  const int ib[3] = {static_cast<int>(best % 20) + 1, static_cast<int>(best / 20 % 20) + 1, static_cast<int>(best / 400) + 1};
  for (int m = 0; m < 3; ++m) {
    const float step = (hi[static_cast<std::size_t>(m)] - lo[static_cast<std::size_t>(m)]) / static_cast<float>(nd[m]);
    // One step of tolerance, plus 1 percent for rounding, accepts a spot anywhere in a cell
    // bounded by this grid point.
    EXPECT_NEAR(lo[static_cast<std::size_t>(m)] + static_cast<float>(ib[m]) * step, hkl[m], 1.01f * step) << m;
  }
  // Every other pixel holds 2.7, added as 2: a cell of background pixels has the mean 2.
  int twos = 0;
  for (float v : g.values) twos += v == 2.0f;
  EXPECT_GT(twos, 100);
  // A cell reached by one background pixel would show 2.7 if counts were added untruncated.
  for (float v : g.values) EXPECT_NE(v, 2.7f);
}

TEST_F(ReciprocalGrid, AThinGridIsNotFilled) {
  // With all counts at zero, a non-zero cell could not come from the measured data.
  list[0].counts.assign(list[0].counts.size(), 0.0f);
  list[1].counts.assign(list[1].counts.size(), 0.0f);
  std::array<float, 3> lo{}, hi{};
  covered(lo, hi);
  run(triple(lo) + triple(hi) + "3 3 2\n");
  const Grid_File g = read_grid(dir / "Z_hkl_000301_000302.bin");
  ASSERT_EQ(g.values.size(), 18u);
  for (float v : g.values) EXPECT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace qv::retrieval
