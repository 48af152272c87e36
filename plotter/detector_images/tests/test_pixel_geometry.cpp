// The scattering angle of every pixel from Pixel_To_Z1 (2theta from
// |z| lambda = 2 sin theta) against pyFAI's twoThetaArray for the mode's
// flat detectors of type 2 at gamma 0 and 30 degrees, and against the
// numpy formula for the type-3 detector (tests/data/geometry_reference.txt,
// by make_geometry_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "detector_fixture.h"

using namespace detector_test;

TEST(PixelGeometry, TwoThetaOfEveryPixelAgreesWithPyFAI) {
  std::ifstream f(data_dir() / "geometry_reference.txt");
  ASSERT_TRUE(f) << "geometry_reference.txt";
  std::string line;
  int cases = 0;
  in::Numor_SXTAL_Type n;
  n.scan_type = "omega";
  n.n_frames = 1;
  n.n_values = 5;
  n.frames.assign(5, 0.0f);
  qv::math3d::Matrix3<float> ub{};
  ub(1, 1) = ub(2, 2) = ub(3, 3) = 1;
  in::Update_Current_UB(1.5f, ub);
  while (std::getline(f, line)) {
    if (line.rfind("case ", 0) != 0) continue;
    std::istringstream c(line.substr(5));
    int type = 0, n1 = 0, n2 = 0, stride = 1;
    float d = 0, s2 = 0, s1 = 0, gamma = 0;
    c >> type >> d >> s2 >> s1 >> n1 >> n2 >> gamma >> stride;
    in::Set_SXTAL_Geometry(d, s2, s1, n2, n1, type);
    n.angles = {gamma, 0, 0, 0};
    n.n_counts = n1 * n2;
    double worst = 0;
    for (int p1 = 1; p1 <= n1; p1 += stride)
      for (int p2 = 1; p2 <= n2; p2 += stride) {
        double want = 0;
        f >> want;
        qv::math3d::Vector3<float> z{};
        in::Pixel_To_Z1(p1, p2, 1, n, z);
        ASSERT_FALSE(in::Numor_Error_State.flag) << in::Numor_Error_State.message.trimmed();
        const double q = std::sqrt(static_cast<double>(z[0]) * z[0] + static_cast<double>(z[1]) * z[1] + static_cast<double>(z[2]) * z[2]);
        const double tth = 2 * std::asin(q * 1.5 / 2) * 180 / 3.14159265358979323846;
        worst = std::max(worst, std::abs(tth - want));
      }
    EXPECT_LT(worst, 1e-5) << line;
    ++cases;
  }
  EXPECT_EQ(cases, 6);
}
