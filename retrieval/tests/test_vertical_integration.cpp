/*
 * Checks Integrate_Detector_Vertical on numors built in memory: against reference numbers from a
 * file, against a computed diffraction ring, and on input it must refuse. The fixture gives each
 * test its own current directory, where the routine leaves y8r.bin, and captures the console in
 * memory. It also resets the efficiency and activity tables, which are global and would carry over
 * between tests. Results come back by three routes: the pattern argument, the image file and the
 * global numor error state, which has to be looked at after a call before the pattern is used.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/instruments/numor_records.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_integration.h"

namespace qv::retrieval {
namespace {

namespace fs = std::filesystem;
namespace ins = instruments;
namespace dp = diffraction_patterns;

constexpr double Pi = 3.14159265358979323846;

// Each frame has four values, of which the second is the monitor and the fourth the angle;
// monitors must be at least as long as angles. The counts follow a fixed formula modulo 997, so
// they are whole numbers that a float holds exactly: numor 401, frame 1, cell 1 gives 6955 % 997 =
// 973. The reference file belongs to these numbers, so a change here calls for a new one.
ins::Numor_Powder_Type y8r_numor(int numor, const std::vector<float>& angles, const std::vector<float>& monitors) {
  ins::Numor_Powder_Type r;
  r.numor = numor;
  r.title.assign("ring " + std::to_string(numor));
  r.wave = 2.52f;
  r.temperatures = {300.0f, 300.5f, 301.0f};
  r.n_frames = static_cast<int>(angles.size());
  r.n_values = 4;
  r.n_counts = Y8R_Counts;
  for (std::size_t k = 0; k < angles.size(); ++k) {
    r.frames.insert(r.frames.end(), {0.5f, monitors[k], 1.0f, angles[k]});
    for (int i = 1; i <= Y8R_Counts; ++i)
      r.counts.push_back(static_cast<float>((7 * i + 131 * static_cast<int>(k + 1) + 17 * numor) % 997));
  }
  return r;
}

ins::Detector_Calibration_Type calibration() {
  ins::Detector_Calibration_Type c;
  c.n_cells = c.n_detectors = 128;
  c.efficiency.assign(Y8R_Counts, 1.0f);
  c.active.assign(Y8R_Counts, true);
  // Cell and detector count from 1, with a detector's cells side by side: at(3, 2) is 128 + 2 =
  // 130.
  auto at = [](int cell, int det) { return static_cast<std::size_t>((det - 1) * 128 + cell - 1); };
  // Three unlike cells: zero efficiency but still active, negative and inactive, and a usable one
  // at 0.8.
  c.efficiency[at(3, 2)] = 0.0f;
  c.efficiency[at(10, 7)] = -1.0f;
  c.active[at(10, 7)] = false;
  c.efficiency[at(20, 9)] = 0.8f;
  // Detectors stand 1.25 degrees apart, with detector 128 near zero and detector 1 near -158.74.
  // The added 0, 0.01 or 0.02 makes the spacing uneven, so a calibration that is ignored would
  // show in the result.
  for (int t = 1; t <= 128; ++t)
    c.angles.push_back(-1.25f * static_cast<float>(128 - t) + 0.01f * static_cast<float>(t % 3));
  return c;
}

class VerticalIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = std::string(QV_TEST_OUTPUT_DIR) + "/y8r_XXXXXX";
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir = t;
    old = fs::current_path();
    fs::current_path(dir);
    Cell_Efficiency.fill(1.0f);
    Cell_Active.fill(true);
    runtime::Connect_Unit_To_Memory(6);
  }
  void TearDown() override {
    runtime::Reset_All_Units();
    fs::current_path(old);
    fs::remove_all(dir);
  }
  std::vector<std::int32_t> image_file() const {
    std::ifstream f(dir / "y8r.bin", std::ios::binary);
    std::vector<std::int32_t> v;
    unsigned char b[4];
    // A missing file gives an empty vector. The bytes are taken lowest first, and the top one is
    // widened to unsigned before its shift, which could otherwise run into the sign bit of an int.
    while (f.read(reinterpret_cast<char*>(b), 4))
      v.push_back(static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24)));
    return v;
  }
  fs::path dir, old;
};

TEST_F(VerticalIntegration, AgreesWithTheNumpyComputation) {
  std::vector<ins::Numor_Powder_Type> list = {y8r_numor(401, {150.0f, 150.3f, 150.6f}, {1000, 1100, 900}),
                                              y8r_numor(402, {150.15f}, {1200})};
  const std::vector<bool> flags = {true, true};
  // A plain array, because std::vector<bool> packs its elements and has no bool storage that a
  // view could refer to.
  bool active[2] = {true, true};
  (void)flags;
  std::array<bool, 128> excluded{};
  excluded[4] = true;
  const auto cal = calibration();
  dp::Diffraction_Pattern_Type p;
  // 31.25 percent of 128 cells is 40, placed in the middle: 44 are left out at each end, which
  // gives cells 45 to 84 in the console line checked last.
  Integrate_Detector_Vertical(list, 2, lib::Vector_View<const bool>(active, 2), excluded, p, std::nullopt, 31.25f, &cal);
  ASSERT_FALSE(ins::Numor_Error_State.flag) << ins::Numor_Error_State.message.trimmed();

  std::ifstream ref(std::string(QV_TEST_DATA_DIR) + "/y8r_reference.txt");
  std::string header;
  std::getline(ref, header);
  int P = 0, s = 0;
  // The reference is read in sequence: grid size and step in thousandths of a degree, then one
  // total per grid point, then pairs of value and variance. The loops below must keep this order.
  ref >> P >> s;
  ASSERT_EQ(P, 384);
  EXPECT_NEAR(p.step, s * 0.001f, 1e-7);
  // The pattern counts one point fewer than the grid, while its arrays keep the full length.
  EXPECT_EQ(p.npts, P - 1);
  EXPECT_EQ(p.x.size(), static_cast<std::size_t>(P));
  const auto image = image_file();
  ASSERT_EQ(image.size(), 2u + 128u * static_cast<std::size_t>(P));
  EXPECT_EQ(image[0], 128);
  EXPECT_EQ(image[1], P);
  for (int j = 0; j < P; ++j) {
    double want = 0, got = 0;
    ref >> want;
    for (int c = 0; c < 128; ++c) got += image[2 + 128 * static_cast<std::size_t>(j) + static_cast<std::size_t>(c)];
    // The file holds rounded values: half a count per cell at most.
    EXPECT_NEAR(got, want, 1e-5 * std::fabs(want) + 64.0) << "grid point " << j + 1;
  }
  for (int j = 0; j < P - 1; ++j) {
    double y = 0, v = 0;
    ref >> y >> v;
    EXPECT_NEAR(p.y[static_cast<std::size_t>(j)], y, 1e-5 * std::fabs(y) + 1e-6) << "point " << j + 1;
    EXPECT_NEAR(p.sigma[static_cast<std::size_t>(j)], v, 1e-5 * std::fabs(v) + 1e-6) << "point " << j + 1;
  }
  // Fails if any number was missing. It also needs some text, such as a newline, after the last
  // number, since reaching the end of the file clears good().
  EXPECT_TRUE(ref.good());
  EXPECT_NE(runtime::Memory_Unit_Output(6).find(" => Vertical Integration between cells:   45  84\n"), std::string::npos);
}

// A Debye-Scherrer ring at 40 degrees: the cell at height z sees it at the
// horizontal angle arccos(cos 40 / cos gamma), gamma = atan(z / 1500).
TEST_F(VerticalIntegration, TheRingFoldsIntoOnePeak) {
  const double two_theta0 = 40.0;
  // Four frames 0.3125 degrees apart fill the 1.25 degrees between neighbouring detectors.
  std::vector<float> angles = {100.0f, 100.3125f, 100.625f, 100.9375f};
  ins::Numor_Powder_Type r = y8r_numor(500, angles, {1000, 1000, 1000, 1000});
  for (int k = 1; k <= 4; ++k)
    for (int t = 1; t <= 128; ++t)
      for (int c = 1; c <= 128; ++c) {
        // The 128 cells span -150 to 150. At either end gamma is about 5.71 degrees and the ring
        // appears near 39.66 instead of 40, so adding cells without correcting for height would
        // pull the peak to lower angles.
        const double z = -150.0 + (c - 1) * 300.0 / 127.0;
        const double gamma = std::atan2(z, 1500.0);
        const double h = std::acos(std::cos(two_theta0 * Pi / 180) / std::cos(gamma)) * 180 / Pi;
        const double a = angles[static_cast<std::size_t>(k - 1)] - 1.25 * (128 - t);
        const double value = 10.0 + 1000.0 * std::exp(-0.5 * std::pow((a - h) / 0.3, 2));
        // Even detectors are read out from the far end: for t = 2, cell 1 is stored at i = 128 +
        // 128 = 256.
        const int i = (t - 1) * 128 + (t % 2 == 1 ? c : 129 - c);
        r.counts[static_cast<std::size_t>(k - 1) * Y8R_Counts + static_cast<std::size_t>(i - 1)] = static_cast<float>(value);
      }
  std::vector<ins::Numor_Powder_Type> list = {r};
  bool active[1] = {true};
  const std::array<bool, 128> excluded{};
  struct Case {
    float percent;
    const char* cells;
  };
  // Zero percent still keeps the two middle cells, 64 and 65.
  for (const Case& c : {Case{100.0f, "   1 128"}, Case{31.25f, "  45  84"}, Case{0.0f, "  64  65"}}) {
    SCOPED_TRACE(c.percent);
    runtime::Connect_Unit_To_Memory(6);
    dp::Diffraction_Pattern_Type p;
    Integrate_Detector_Vertical(list, 1, lib::Vector_View<const bool>(active, 1), excluded, p, std::nullopt, c.percent,
                                nullptr);
    ASSERT_FALSE(ins::Numor_Error_State.flag) << ins::Numor_Error_State.message.trimmed();
    EXPECT_NE(runtime::Memory_Unit_Output(6).find(std::string("between cells: ") + c.cells), std::string::npos);
    int best = 0;
    for (int j = 1; j < p.npts; ++j)
      if (p.y[static_cast<std::size_t>(j)] > p.y[static_cast<std::size_t>(best)]) best = j;
    EXPECT_NEAR(p.x[static_cast<std::size_t>(best)], two_theta0, p.step) << "step " << p.step;
  }
}

TEST_F(VerticalIntegration, RefusalsLeaveNoFile) {
  std::array<bool, 128> excluded{};
  bool active[1] = {true};
  // Returns the error text, or an empty string when the numor is accepted. active is captured by
  // reference, so the change to it further down affects the last call.
  auto run = [&](const ins::Numor_Powder_Type& r) {
    std::vector<ins::Numor_Powder_Type> list = {r};
    dp::Diffraction_Pattern_Type p;
    Integrate_Detector_Vertical(list, 1, lib::Vector_View<const bool>(active, 1), excluded, p);
    return ins::Numor_Error_State.flag ? std::string(ins::Numor_Error_State.message.trimmed()) : std::string();
  };
  // The limit is inclusive: a spread of exactly 1.25 degrees passes, 1.2501 does not. The accepted
  // call writes y8r.bin, which is removed so that the later check speaks of the refusals only.
  EXPECT_EQ(run(y8r_numor(1, {20.0f, 21.25f}, {1000, 1000})), "");  // 1.25 degrees of steps pass
  fs::remove(dir / "y8r.bin");
  EXPECT_EQ(run(y8r_numor(1, {20.0f, 21.2501f}, {1000, 1000})),
            " The number of frames and step for each frame are incompatible with this routine!");
  ins::Numor_Powder_Type empty;
  empty.numor = 7;
  EXPECT_EQ(run(empty), " Number of frames of the active numors is zero!");
  ins::Numor_Powder_Type small = y8r_numor(8, {20.0f}, {1000});
  small.n_counts = 8;
  // Shortened along with n_counts, so the numor agrees with itself and is refused for its size
  // alone.
  small.counts.resize(8);
  EXPECT_EQ(run(small), " Numor 000008 holds 8 counts per frame; a Y8R frame holds 16384");
  EXPECT_EQ(run(y8r_numor(9, {20.0f}, {0})), " Numor 000009: the monitor of frame 1 is .000");
  EXPECT_EQ(run(y8r_numor(10, {-5.0f}, {1000})).rfind(" The largest detector angle, -5.000 degrees", 0), 0u);
  EXPECT_FALSE(fs::exists(dir / "y8r.bin"));
  active[0] = false;
  EXPECT_EQ(run(y8r_numor(1, {20.0f}, {1000})), " Number of active Numors in the List was zero!");
}

}  // namespace
}  // namespace qv::retrieval
