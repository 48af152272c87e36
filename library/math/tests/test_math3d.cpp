/*
 * Checks the 3-vector and 3x3 matrix routines against a table of reference rows, then against
 * results worked by hand for products, integer wrap-around, inversion, rotations and coordinate
 * conversion. A table row carries flat in and out arrays, which vec and mat cut into
 * single-precision operands; the row name selects the routine and the layout. Vectors are indexed
 * from 0 and matrices from 1. The error state and the tolerance belong to the calling thread and
 * outlast a test, so tests that change the tolerance put it back, and messages are read before
 * another inversion can replace them.
 */
#include "library/math/math3d.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "library/math/math_core.h"
#include "arrow_rows.h"

using namespace qv;

using math3d::Complex_Double;
using math3d::Complex_Float;
using math3d::Math3D_Error_State;
using math3d::Matrix3;
using math3d::Vector3;

namespace {

std::string message() { return std::string(Math3D_Error_State.message.trimmed()); }

// Takes three consecutive values starting at offset at and narrows them to float; the caller must
// make sure the row is long enough.
Vector3<float> vec(const std::vector<double>& v, std::size_t at) {
  return {static_cast<float>(v[at]), static_cast<float>(v[at + 1]), static_cast<float>(v[at + 2])};
}
Matrix3<float> mat(const std::vector<double>& v, std::size_t at) {  // row by row
  // The matrix counts from 1 and the flat row from 0, so m(2,3) comes from v[at + 5].
  Matrix3<float> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(v[at + 3 * (i - 1) + (j - 1)]);
  return m;
}

// Single precision: a few ulps of the largest magnitude in play.
void expect_near(double got, double want, double scale, const std::string& what) {
  EXPECT_NEAR(got, want, 4e-7 * std::max(1.0, scale)) << what;
}

}  // namespace

TEST(Math3D, MatchesNumpy) {
  const auto rows = test_data::arrow_rows("math3d.txt");
  // Without a minimum count, an empty or cut-off table would pass with nothing checked.
  ASSERT_GE(rows.size(), 150u);
  for (const auto& r : rows) {
    const std::string what = r.name + " " + std::to_string(r.in[0]);
    if (r.name == "cross") {
      const auto w = math3d::Cross_Product_Real(vec(r.in, 0), vec(r.in, 3));
      for (int i = 0; i < 3; ++i) expect_near(w[i], r.out[i], 100, what);
      Vector3<double> ud, vd;
      // The double operands go through float first, so both precisions see the same values. The
      // 1e-12 bound then needs table inputs that survive the narrowing, such as 0.5; 0.1 would
      // already be off by about 1.5e-9.
      for (int i = 0; i < 3; ++i) ud[i] = static_cast<float>(r.in[i]), vd[i] = static_cast<float>(r.in[3 + i]);
      const auto wd = math3d::Cross_Product_Real(ud, vd);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(wd[i], r.out[i], 1e-12) << what;
    } else if (r.name == "ccross") {
      Vector3<Complex_Float> u, v;
      Vector3<Complex_Double> ud, vd;
      for (int i = 0; i < 3; ++i) {
        // Real and imaginary parts alternate: u fills the inputs 0 to 5 and v the inputs 6 to 11.
        u[i] = {static_cast<float>(r.in[2 * i]), static_cast<float>(r.in[2 * i + 1])};
        v[i] = {static_cast<float>(r.in[6 + 2 * i]), static_cast<float>(r.in[6 + 2 * i + 1])};
        ud[i] = u[i];
        vd[i] = v[i];
      }
      const auto w = math3d::Cross_Product_Complex(u, v);
      const auto wd = math3d::Cross_Product_Complex(ud, vd);
      for (int i = 0; i < 3; ++i) {
        expect_near(w[i].real(), r.out[2 * i], 20, what);
        expect_near(w[i].imag(), r.out[2 * i + 1], 20, what);
        EXPECT_NEAR(wd[i].real(), r.out[2 * i], 1e-12) << what;
        EXPECT_NEAR(wd[i].imag(), r.out[2 * i + 1], 1e-12) << what;
      }
    } else if (r.name == "triple") {
      expect_near(math3d::Triple_Product_Real(vec(r.in, 0), vec(r.in, 3), vec(r.in, 6)), r.out[0], 200, what);
      // The triple product is the determinant of the rows a, b, c.
      Matrix3<float> m;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(r.in[3 * (i - 1) + (j - 1)]);
      expect_near(math3d::Determinant_3x3_Real(m), r.out[0], 200, what);
    } else if (r.name == "inverse") {
      const Matrix3<float> a = mat(r.in, 0);
      Matrix3<float> b;
      // Neither 0 nor 1, the two codes expected in these tests, so a routine that forgets to set
      // it is noticed.
      int ifail = -1;
      math3d::Inverse_3x3(a, b, ifail);
      EXPECT_EQ(ifail, 0) << what;
      const auto z = math3d::Inverse_3x3_Or_Zero(a);
      Matrix3<double> ad;
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) ad(i, j) = a(i, j);
      const auto zd = math3d::Inverse_3x3_Or_Zero(ad);
      // Rounding errors in an inverse follow its largest entries, so the tolerance for the nine
      // elements scales with the biggest one and small elements are not judged by their own size.
      double big = 0;
      for (std::size_t k = 0; k < 9; ++k) big = std::max(big, std::fabs(r.out[k]));
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
          const double want = r.out[static_cast<std::size_t>(3 * (i - 1) + (j - 1))];
          EXPECT_NEAR(b(i, j), want, 4e-6 * std::max(1.0, big)) << what << " (" << i << "," << j << ")";
          // Exact equality on purpose: for an invertible matrix the two float routines must agree
          // in every element, not merely within rounding.
          EXPECT_EQ(z(i, j), b(i, j)) << what;
          EXPECT_NEAR(zd(i, j), want, 1e-12 * std::max(1.0, big)) << what;
        }
      expect_near(math3d::Determinant_3x3_Real(a), r.out[9], 100, what);
    } else if (r.name == "length") {
      // The first nine inputs are the matrix and the next three the vector.
      expect_near(math3d::Transformed_Length(mat(r.in, 0), vec(r.in, 9)), r.out[0], 50, what);
    } else if (r.name.rfind("rot", 0) == 0) {
      // rfind with position 0 is a prefix test. Names starting with rot other than rotx and roty
      // fall through to the rotation about z.
      const auto v = vec(r.in, 0);
      const float angle = static_cast<float>(r.in[3]);
      const auto w = r.name == "rotx"   ? math3d::Rotate_About_X(v, angle)
                     : r.name == "roty" ? math3d::Rotate_About_Y(v, angle)
                                        : math3d::Rotate_About_Z(v, angle);
      for (int i = 0; i < 3; ++i) expect_near(w[i], r.out[i], 10, what);
    } else if (r.name == "cyl") {
      float rho, phi, z;
      math3d::Cylindrical_From_Cartesian(vec(r.in, 0), rho, phi, z);
      expect_near(rho, r.out[0], 10, what);
      expect_near(phi, r.out[1], 4, what);
      EXPECT_EQ(z, static_cast<float>(r.out[2])) << what;
      Vector3<float> back;
      math3d::Cartesian_From_Cylindrical(rho, phi, z, back);
      // The way back starts from the computed float rho and phi, so the errors of both conversions
      // add up and the scale is doubled from 10 to 20.
      for (int i = 0; i < 3; ++i) expect_near(back[i], r.in[static_cast<std::size_t>(i)], 20, what);
      double rd, pd, zd;
      // The table holds radians, so this degree result is compared after multiplying by 180/pi;
      // angles run up to 180, hence the looser 1e-10.
      math3d::Cylindrical_From_Cartesian(Vector3<double>{r.in[0], r.in[1], r.in[2]}, rd, pd, zd, "deg");
      EXPECT_NEAR(rd, r.out[0], 1e-12) << what;
      EXPECT_NEAR(pd, r.out[1] * 180 / M_PI, 1e-10) << what;
    } else if (r.name == "sph") {
      float rr, theta, phi;
      math3d::Spherical_From_Cartesian(vec(r.in, 0), rr, theta, phi);
      expect_near(rr, r.out[0], 15, what);
      expect_near(theta, r.out[1], 4, what);
      expect_near(phi, r.out[2], 4, what);
      Vector3<double> back;
      // Fed with the reference values rather than the float results above, so that the double
      // routine can be held to 1e-12.
      math3d::Cartesian_From_Spherical(static_cast<double>(r.out[0]), r.out[1], r.out[2], back);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], r.in[static_cast<std::size_t>(i)], 1e-12) << what;
    } else {
      // A misspelt or new row name must fail here, or its data would go unchecked without notice.
      ADD_FAILURE() << "unknown row " << r.name;
    }
  }
}

TEST(Math3D, ProductsByHand) {
  EXPECT_EQ(math3d::Cross_Product_Int({1, 0, 0}, {0, 1, 0}), (Vector3<int>{0, 0, 1}));
  EXPECT_EQ(math3d::Cross_Product_Int({2, -3, 5}, {2, -3, 5}), (Vector3<int>{0, 0, 0}));
  const Complex_Float i(0, 1);
  // The z component is i times i, which is -1; a product that conjugated one factor would give +1.
  EXPECT_EQ(math3d::Cross_Product_Complex(Vector3<Complex_Float>{i, 0, 0}, Vector3<Complex_Float>{0, i, 0}),
            (Vector3<Complex_Float>{0, 0, -1}));

  // The sign convention is the reverse of the usual cross-product matrix: the vector ends up on
  // the right. For w = (0,0,1), M w is the third column (-2, 1, 0), and w x (1,2,3) is the same.
  const auto m = math3d::Skew_Matrix_Int({1, 2, 3});
  EXPECT_EQ(m, Matrix3<int>::from_rows({{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}));
  // M w = w x v for every w.
  const Vector3<int> ws[] = {{0, 0, 1}, {4, -1, 7}, {-2, 5, 3}};
  for (const auto& w : ws) {
    const Vector3<int> mw = {m(1, 1) * w[0] + m(1, 2) * w[1] + m(1, 3) * w[2],
                             m(2, 1) * w[0] + m(2, 2) * w[1] + m(2, 3) * w[2],
                             m(3, 1) * w[0] + m(3, 2) * w[1] + m(3, 3) * w[2]};
    EXPECT_EQ(mw, math3d::Cross_Product_Int(w, {1, 2, 3}));
  }
  const Vector3<Complex_Double> cv = {Complex_Double(1, 2), Complex_Double(-3, 0.5), Complex_Double(0, -1)};
  const auto cm = math3d::Skew_Matrix_Complex(cv);
  // These three are the negated entries; the vector index is one less than the component number,
  // so cv[1] is the second component.
  EXPECT_EQ(cm(1, 3), -cv[1]);
  EXPECT_EQ(cm(3, 2), -cv[0]);
  EXPECT_EQ(cm(2, 1), -cv[2]);
  EXPECT_EQ(math3d::Skew_Matrix_Real(Vector3<float>{1, 2, 3}), Matrix3<float>::from_rows({{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}}));

  // Element (i,j) is the i-th entry of the first vector times the j-th of the second, so (3,1) is
  // 3 * 4 = 12 and swapping the arguments would transpose the result.
  const auto t = math3d::Tensor_Product_Int({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(t, Matrix3<int>::from_rows({{4, 5, 6}, {8, 10, 12}, {12, 15, 18}}));
  const auto tc = math3d::Tensor_Product_Complex(Vector3<Complex_Float>{i, 1, 0}, Vector3<Complex_Float>{i, 2, 1});
  EXPECT_EQ(tc(1, 1), Complex_Float(-1, 0));  // no conjugation
  EXPECT_EQ(tc(2, 2), Complex_Float(2, 0));
  EXPECT_EQ(math3d::Tensor_Product_Real(Vector3<double>{1, 2, 3}, Vector3<double>{4, 5, 6})(3, 1), 12.0);

  EXPECT_EQ(math3d::Determinant_3x3_Int(Matrix3<int>::identity()), 1);
  // The first two columns are equal, so the determinant must vanish exactly in integers.
  EXPECT_EQ(math3d::Determinant_3x3_Int(Matrix3<int>::from_rows({{1, 1, 3}, {2, 2, 5}, {4, 4, -1}})), 0);
  EXPECT_EQ(math3d::Determinant_3x3_Int(Matrix3<int>::from_rows({{0, -1, 0}, {1, -1, 0}, {0, 0, 1}})), 1);
  EXPECT_EQ(math3d::Triple_Product_Int({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(math3d::Triple_Product_Int({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
  // Expanded along the first vector: 2 * (3*4 - 1*0) - 1 * (0*4 - 1*1) = 24 + 1 = 25.
  EXPECT_EQ(math3d::Triple_Product_Int({2, 1, 0}, {0, 3, 1}, {1, 0, 4}), 25);
}

// Products beyond the 32-bit range wrap as two's complement arithmetic does
// (the sanitizers would stop the test at an undefined overflow): the result
// is the exact value modulo 2^32.
TEST(Math3D, IntegerOverflowWraps) {
  __extension__ typedef __int128 int128;
  // The conversion to unsigned reduces modulo 2^32 and the second one reads the same bits as
  // signed. Products of three ints stay below 2^94, so the 128-bit reference cannot overflow
  // itself.
  auto wrap = [](int128 x) { return static_cast<int>(static_cast<std::uint32_t>(x)); };
  const int b = INT_MAX, s = INT_MIN;
  // Modulo 2^32 the first product leaves 2^31 and the second leaves 1, so the expected component
  // is 2^31 - 1, which is INT_MAX.
  EXPECT_EQ(math3d::Cross_Product_Int({b, b, 0}, {b, s, 0})[2], wrap(int128(b) * s - int128(b) * b));
  const int m[3][3] = {{b, s, b}, {s, b, 3}, {7, s, b}};
  const int128 det = int128(m[0][0]) * (int128(m[1][1]) * m[2][2] - int128(m[1][2]) * m[2][1]) -
                     int128(m[0][1]) * (int128(m[1][0]) * m[2][2] - int128(m[1][2]) * m[2][0]) +
                     int128(m[0][2]) * (int128(m[1][0]) * m[2][1] - int128(m[1][1]) * m[2][0]);
  EXPECT_EQ(math3d::Determinant_3x3_Int(Matrix3<int>::from_rows(m)), wrap(det));
  EXPECT_EQ(math3d::Triple_Product_Int({b, s, b}, {s, b, 3}, {7, s, b}), wrap(det));
  EXPECT_EQ(math3d::Skew_Matrix_Int({s, s, s})(1, 3), s);  // -INT_MIN wraps to itself
  EXPECT_EQ(math3d::Tensor_Product_Int({b, s, b}, {s, b, 3})(1, 1), wrap(int128(b) * s));
}

TEST(Math3D, InverseThresholdAndAdjugate) {
  Matrix3<float> b;
  int ifail = 0;
  // With row 2 zero, only the cofactors of that row survive, and transposing puts them in column
  // 2. The middle one is 1*7 - 3*4 = -5.
  const Matrix3<float> zero_row = Matrix3<float>::from_rows({{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
  math3d::Inverse_3x3(zero_row, b, ifail);
  EXPECT_EQ(ifail, 1);
  EXPECT_TRUE(Math3D_Error_State.flag);
  EXPECT_EQ(message(), "Singular Matrix: inversion imposible");
  // b is the adjugate (transposed cofactors), not divided.
  EXPECT_EQ(b, Matrix3<float>::from_rows({{0, 1, 0}, {0, -5, 0}, {0, 3, 0}}));

  // Follows the singular call deliberately: a successful inversion has to clear the flag and
  // message left by it.
  math3d::Inverse_3x3(Matrix3<float>::from_rows({{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5f}}), b, ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_FALSE(Math3D_Error_State.flag);
  EXPECT_EQ(Math3D_Error_State.message.trimmed_length(), 0);
  EXPECT_EQ(b, Matrix3<float>::from_rows({{0.5f, 0, 0}, {0, 0.25f, 0}, {0, 0, 2}}));

  // The threshold 1.0e-20 on the determinant, strict.
  const struct { float d; int ifail; } cases[] = {{1.0e-19f, 0}, {1.0e-20f, 0}, {9.9e-21f, 1}, {1.0e-21f, 1}};
  for (const auto& c : cases) {
    math3d::Inverse_3x3(Matrix3<float>::from_rows({{c.d, 0, 0}, {0, 1, 0}, {0, 0, 1}}), b, ifail);
    EXPECT_EQ(ifail, c.ifail) << c.d;
    EXPECT_EQ(Math3D_Error_State.flag, c.ifail == 1) << c.d;
    if (c.ifail == 0) {
      EXPECT_FLOAT_EQ(b(1, 1), 1.0f / c.d);
    } else {
      // The adjugate's (2,2) entry is d * 1 - 0 * 0 = d, whereas the true inverse would have 1
      // there.
      EXPECT_EQ(b(2, 2), c.d);  // adjugate
    }
  }
  // A NaN entry is refused, not divided through.
  math3d::Inverse_3x3(Matrix3<float>::from_rows({{NAN, 0, 0}, {0, 1, 0}, {0, 0, 1}}), b, ifail);
  EXPECT_EQ(ifail, 1);
}

TEST(Math3D, InverseOrZeroLeavesTheStateAlone) {
  // An error is planted first so that the refusal below can be seen to leave it alone. Row 2 is
  // twice row 1, which makes the determinant exactly zero.
  lib::Set_Error(Math3D_Error_State, "earlier");
  const auto z = math3d::Inverse_3x3_Or_Zero(Matrix3<float>::from_rows({{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}));
  EXPECT_EQ(z, Matrix3<float>{});
  EXPECT_EQ(message(), "earlier");
  // Cleared here so that the final check covers the two subnormal refusals that follow.
  math3d::Reset_Math3D_Error();
  // Above the smallest normal number inverts; a subnormal determinant does not.
  const float tiny = 1.0e-37f, sub = 1.0e-39f;
  EXPECT_FLOAT_EQ(math3d::Inverse_3x3_Or_Zero(Matrix3<float>::from_rows({{tiny, 0, 0}, {0, 1, 0}, {0, 0, 1}}))(1, 1),
                  1.0f / tiny);
  EXPECT_EQ(math3d::Inverse_3x3_Or_Zero(Matrix3<float>::from_rows({{sub, 0, 0}, {0, 1, 0}, {0, 0, 1}})), Matrix3<float>{});
  // The same pair for double, on either side of its smallest normal number, about 2.2e-308.
  const double dtiny = 1.0e-300, dsub = 1.0e-310;
  EXPECT_DOUBLE_EQ(math3d::Inverse_3x3_Or_Zero(Matrix3<double>::from_rows({{dtiny, 0, 0}, {0, 1, 0}, {0, 0, 1}}))(1, 1),
                   1.0 / dtiny);
  EXPECT_EQ(math3d::Inverse_3x3_Or_Zero(Matrix3<double>::from_rows({{dsub, 0, 0}, {0, 1, 0}, {0, 0, 1}})),
            Matrix3<double>{});
  EXPECT_FALSE(Math3D_Error_State.flag);
}

TEST(Math3D, LengthsAndRotationsByHand) {
  EXPECT_EQ(math3d::Transformed_Length(Matrix3<float>::identity(), {3, 4, 0}), 5.0f);
  const struct {
    char axis;
    // Angles are in degrees and positive turns are right-handed: x goes to y about z, y to z about
    // x, and z to x about y. A flipped sign in one routine would show as -1 instead of 1.
    Vector3<float> v, want;
  } cases[] = {{'z', {1, 0, 0}, {0, 1, 0}}, {'x', {0, 1, 0}, {0, 0, 1}}, {'y', {0, 0, 1}, {1, 0, 0}}};
  for (const auto& c : cases) {
    const auto w = c.axis == 'x' ? math3d::Rotate_About_X(c.v, 90) : c.axis == 'y' ? math3d::Rotate_About_Y(c.v, 90)
                                                                                   : math3d::Rotate_About_Z(c.v, 90);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.want[i], 1e-7) << c.axis;
  }
}

TEST(Math3D, ConversionModesAndTolerance) {
  float rho, phi, z, r, theta;
  // Both x and y are within the default tolerance of 1e-5, so phi is set to 0 instead of -pi/4,
  // while rho keeps its small value.
  math3d::Cylindrical_From_Cartesian({1e-6f, -1e-6f, 5}, rho, phi, z);
  EXPECT_EQ(phi, 0.0f);
  EXPECT_NEAR(rho, 1.41421e-6f, 1e-11f);
  EXPECT_EQ(z, 5.0f);
  // Only a first character D or d selects degrees.
  const struct { const char* mode; float phi; } modes[] = {
      {"D", 90}, {"d", 90}, {"degrees", 90}, {"", 1.5707964f}, {"Rad", 1.5707964f}, {"xD", 1.5707964f}, {" D", 1.5707964f}};
  for (const auto& m : modes) {
    math3d::Cylindrical_From_Cartesian({0, 1, 0}, rho, phi, z, m.mode);
    EXPECT_FLOAT_EQ(phi, m.phi) << '"' << m.mode << '"';
  }
  // On the negative z axis theta is half a turn and phi has no direction to measure, so 0 is
  // expected.
  math3d::Spherical_From_Cartesian({0, 0, -2}, r, theta, phi, "d");
  EXPECT_EQ(r, 2.0f);
  EXPECT_FLOAT_EQ(theta, 180.0f);
  EXPECT_EQ(phi, 0.0f);
  math3d::Spherical_From_Cartesian({0, 0, 0}, r, theta, phi);
  EXPECT_EQ(r + theta + phi, 0.0f);
  math3d::Spherical_From_Cartesian({1, 1, 0}, r, theta, phi, "D");
  EXPECT_FLOAT_EQ(theta, 90.0f);
  EXPECT_FLOAT_EQ(phi, 45.0f);
  double rd, td, pd;
  // Theta is about 3e-7, under the 1e-5 tolerance, so phi is 0 although the point leans towards y
  // and would otherwise give pi/2.
  math3d::Spherical_From_Cartesian(Vector3<double>{0, 3e-7, 1}, rd, td, pd);  // theta within the tolerance
  EXPECT_EQ(pd, 0.0);
  Vector3<float> xyz;
  math3d::Cartesian_From_Spherical(2.0f, 90.0f, 180.0f, xyz, "Deg");
  EXPECT_NEAR(xyz[0], -2.0f, 1e-6f);
  EXPECT_NEAR(xyz[1], 0.0f, 1e-6f);
  EXPECT_NEAR(xyz[2], 0.0f, 1e-6f);
  math3d::Cartesian_From_Cylindrical(2.0f, 90.0f, 7.0f, xyz, "d");
  EXPECT_NEAR(xyz[0], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(xyz[1], 2.0f);
  EXPECT_EQ(xyz[2], 7.0f);

  // The module's tolerance is its own.
  math3d::Set_Math3D_Tolerance(0.01f);
  EXPECT_EQ(math::Math_Tolerance, 1.0e-5f);
  // With the tolerance at 0.01 this point counts as lying on the axis. After the reset the same
  // point gives phi = pi/4, so the setting and not the point decides.
  math3d::Cylindrical_From_Cartesian({0.005f, 0.005f, 0}, rho, phi, z);
  EXPECT_EQ(phi, 0.0f);
  math3d::Reset_Math3D_Tolerance();
  EXPECT_EQ(math3d::Math3D_Tolerance, 1.0e-5f);
  math3d::Cylindrical_From_Cartesian({0.005f, 0.005f, 0}, rho, phi, z);
  EXPECT_FLOAT_EQ(phi, 0.78539819f);
  // The reverse direction: changing the general tolerance must not reach this module's. It is
  // restored at the end because later tests on this thread would inherit 0.5.
  math::Set_Math_Tolerance(0.5f);
  EXPECT_EQ(math3d::Math3D_Tolerance, 1.0e-5f);
  math::Reset_Math_Tolerance();
}

TEST(Math3D, StateIsPerThread) {
  lib::Set_Error(Math3D_Error_State, "main thread");
  math3d::Set_Math3D_Tolerance(0.25f);
  // Both start at values the new thread should not report, so the checks also show that it wrote
  // them.
  bool other_flag = true;
  float other_tol = 0;
  std::thread t([&] {
    other_flag = Math3D_Error_State.flag;
    other_tol = math3d::Math3D_Tolerance;
    Matrix3<float> b;
    int ifail = 0;
    // A zero matrix is singular and raises an error in the new thread; with shared state it would
    // overwrite the planted message.
    math3d::Inverse_3x3(Matrix3<float>{}, b, ifail);  // sets this thread's state only
  });
  // The join must come before the checks, since the new thread writes other_flag and other_tol by
  // reference.
  t.join();
  EXPECT_FALSE(other_flag);
  EXPECT_EQ(other_tol, 1.0e-5f);
  EXPECT_EQ(message(), "main thread");
  EXPECT_EQ(math3d::Math3D_Tolerance, 0.25f);
  math3d::Reset_Math3D_Tolerance();
  math3d::Reset_Math3D_Error();
}
