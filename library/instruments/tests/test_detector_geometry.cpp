// The detector geometry: scattering vectors of setting angles against the
// bisecting-geometry reference, pixels against the numpy evaluation of the
// six steps, the central pixel of every detector type, the scan types'
// angles, whole turns, and the refusals.
#include "library/instruments/detector_geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/instruments/instrument_definition.h"

namespace qv::instruments {
namespace {

using math3d::Matrix3;
using math3d::Vector3;

// The file is read once, at the first call, and the tests then share it as a constant. A test may
// therefore run alone or in any order.
const test_data::Reference& reference() {
  static const test_data::Reference r("geometry_reference.txt");
  return r;
}

// Both sides count rows and columns from 1. The reference is in double and is narrowed here to the
// float the library takes.
Matrix3<float> ub_of(const test_data::Block& b) {
  Matrix3<float> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(b(i, j));
  return m;
}

// Each product is formed in double, so rounding in the length itself does not use up the tolerance
// of the checks.
double norm(const Vector3<float>& z) { return std::sqrt(double(z[0]) * z[0] + double(z[1]) * z[1] + double(z[2]) * z[2]); }

// A numor of `frames` frames whose rows hold `values` values; row f value k
// is given by `value`.
Numor_SXTAL_Type numor_with(const char* scan, std::array<float, 4> angles, int frames, int values,
                            float (*value)(int k, int f) = nullptr) {
  Numor_SXTAL_Type r;
  r.scan_type = scan;
  r.angles = angles;
  r.n_frames = frames;
  r.n_values = values;
  r.frames.assign(static_cast<std::size_t>(frames * values), 0.0f);
  // Frames and values count from 1 and are stored row after row: value k of frame f is at (f - 1)
  // * values + k - 1. With 5 values a row, value 5 of frame 2 is at index 9, which later tests
  // write as 5 + 4.
  for (int f = 1; f <= frames; ++f)
    for (int k = 1; k <= values; ++k)
      r.frames[static_cast<std::size_t>((f - 1) * values + k - 1)] = value ? value(k, f) : 0.0f;
  return r;
}

// The wavelength can only be stored along with a UB matrix, so the identity goes with it. A failed
// ASSERT here ends this helper, not the test that called it.
void set_wave(float wave) {
  Update_Current_UB(wave, Matrix3<float>::identity());
  ASSERT_FALSE(Numor_Error_State.flag);
}

TEST(DetectorGeometry, EulerianAnglesOfBisectingReflectionsGiveUBTimesH) {
  const auto& ref = reference();
  const auto& hkl = ref["bisect_hkl"];
  const auto& ang = ref["bisect_angles"];
  const auto& z = ref["bisect_z"];
  const float wave = static_cast<float>(ref["bisect_wave"].scalar());
  ASSERT_EQ(hkl.rows, 50);
  for (int n = 1; n <= hkl.rows; ++n) {
    Vector3<float> z1;
    Z1_From_Eulerian_Angles(wave, float(ang(n, 1)), float(ang(n, 2)), float(ang(n, 3)), float(ang(n, 4)), z1);
    // The tolerance scales with the vector's length, so short and long reflections are held to the
    // same relative error of 1e-5.
    const double len = std::sqrt(z(n, 1) * z(n, 1) + z(n, 2) * z(n, 2) + z(n, 3) * z(n, 3));
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(z1[static_cast<std::size_t>(i - 1)], z(n, i), 1e-5 * len) << "reflection " << n;
  }
}

TEST(DetectorGeometry, NormalBeamAnglesFollowTheirDefinition) {
  // gamma 90, nu 0, omega 0: (1, -1, 0)/wave; omega turns it about z, nu lifts it.
  Vector3<float> z;
  // The arguments run wavelength, gamma, omega, nu. Here (1, -1, 0) divided by 2 gives (0.5, -0.5,
  // 0).
  Z1_From_Normal_Beam_Angles(2.0f, 90.0f, 0.0f, 0.0f, z);
  EXPECT_NEAR(z[0], 0.5, 1e-7);
  EXPECT_NEAR(z[1], -0.5, 1e-7);
  EXPECT_NEAR(z[2], 0.0, 1e-7);
  Z1_From_Normal_Beam_Angles(2.0f, 90.0f, 90.0f, 0.0f, z);  // (x, y) -> (-y, x)
  EXPECT_NEAR(z[0], 0.5, 1e-7);
  EXPECT_NEAR(z[1], 0.5, 1e-7);
  Z1_From_Normal_Beam_Angles(1.0f, 0.0f, 33.0f, 30.0f, z);  // (0, cos 30 - 1, sin 30), omega leaves z
  EXPECT_NEAR(z[2], 0.5, 1e-7);
  // The squared length is (cos 30 - 1)^2 + sin^2 30 = 2 - 2 cos 30, about 0.268, so the length is
  // about 0.518. The omega of 33 turns the vector without changing this.
  EXPECT_NEAR(norm(z), std::sqrt(2 - 2 * std::cos(M_PI / 6)), 1e-6);
}

TEST(DetectorGeometry, PixelsAgreeWithTheSixStepsEvaluatedByNumpy) {
  const auto& ref = reference();
  // The block's first four values are the setting angles gamma, omega, chi and phi; the fifth is
  // the wavelength.
  const auto& s = ref["pixel_setting"];
  set_wave(float(s.v[4]));
  // An empty scan type makes the frame use the numor's own angles, so its zero-filled row plays no
  // part.
  const Numor_SXTAL_Type r = numor_with("", {float(s.v[0]), float(s.v[1]), float(s.v[2]), float(s.v[3])}, 1, 5);
  for (int type = 1; type <= 3; ++type)
    for (int geom = 1; geom <= 2; ++geom) {
      // Starting again from the defaults also drops the offsets that the second geometry wrote on
      // the pass before.
      SXTAL_Geometry_Data = PSD_Geometry_Type{};  // the Y74 defaults
      // Distance, horizontal and vertical pixel size, horizontal and vertical pixel count, type.
      // The counts come in the opposite order to the pixel arguments of Pixel_To_Z1, which takes
      // the vertical one first.
      Set_SXTAL_Geometry(764.0f, 2.5f, 1.5625f, 640, 256, type);
      if (geom == 2) {
        SXTAL_Geometry_Data.h_offset = 1.5f;
        SXTAL_Geometry_Data.distance_offset = -2.0f;
        SXTAL_Geometry_Data.v_offset = 0.25f;
      }
      const auto& want = ref["pixel_" + std::to_string(type) + "_" + std::to_string(geom)];
      // Two opposite corners, where the detector's shape and the offsets count most. The vertical
      // index comes first, so 256 goes with the 256 rows and 640 with the 640 columns.
      const int pixels[2][2] = {{1, 1}, {256, 640}};
      for (int p = 0; p < 2; ++p) {
        Vector3<float> z1;
        Pixel_To_Z1(pixels[p][0], pixels[p][1], 1, r, z1);
        ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
        for (int i = 1; i <= 3; ++i)
          EXPECT_NEAR(z1[static_cast<std::size_t>(i - 1)], want(p + 1, i), 1e-6)
              << "type " << type << " geometry " << geom << " pixel " << p;
      }
    }
}

TEST(DetectorGeometry, CentralPixelOfEveryTypeLiesOnTheEwaldCircleOfGamma) {
  set_wave(1.3f);
  for (int type = 1; type <= 3; ++type)
    for (const auto& a : {std::array<float, 4>{40, 0, 0, 0}, std::array<float, 4>{72.5f, -31, 58, 199},
                          std::array<float, 4>{-15, 170, -95, 12}}) {
      Set_SXTAL_Geometry(500.0f, 2.0f, 1.0f, 65, 33, type);  // N2 = 65, N1 = 33: ca = 32, cb = 16
      const Numor_SXTAL_Type r = numor_with("", a, 1, 5);
      Vector3<float> z1, e;
      // Odd counts put a pixel exactly in the middle: (33 + 1) / 2 = 17 and (65 + 1) / 2 = 33.
      // There the detector's shape drops out and all three types must agree.
      Pixel_To_Z1(17, 33, 1, r, z1);
      ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
      // The length of a scattering vector is 2 sin(gamma / 2) / wavelength: for gamma 40 and 1.3
      // it is 2 * 0.3420 / 1.3, about 0.526. The absolute value is for the setting with gamma -15.
      EXPECT_NEAR(norm(z1), 2 * std::fabs(std::sin(a[0] / 2 * M_PI / 180)) / 1.3, 1e-6) << "type " << type;
      // ... and it is the scattering vector of the angles themselves.
      Z1_From_Eulerian_Angles(1.3f, a[0], a[1], a[2], a[3], e);
      for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(z1[i], e[i], 1e-6);
    }
}

TEST(DetectorGeometry, CentralPixelGivesIntegerIndicesThroughTheInverseUB) {
  const auto& ref = reference();
  const Matrix3<float> ub = ub_of(ref["ub_1_1"]);
  Update_Current_UB(1.0f, ub);
  ASSERT_FALSE(Numor_Error_State.flag);
  // One pixel more each way than 640 by 256, so that the centre falls on a pixel: 129 of 257 and
  // 321 of 641.
  Set_SXTAL_Geometry(764.0f, 2.5f, 1.5625f, 641, 257, 3);
  const auto& hkl = ref["bisect_hkl"];
  const auto& ang = ref["bisect_angles"];
  for (int n = 1; n <= hkl.rows; n += 7) {
    // An omega scan whose frame 2 sits at the reflection's omega.
    Numor_SXTAL_Type r = numor_with("omega", {float(ang(n, 1)), 0.0f, float(ang(n, 3)), float(ang(n, 4))}, 3, 5);
    r.frames[static_cast<std::size_t>(5 + 4)] = float(ang(n, 2));
    Vector3<float> z1;
    Pixel_To_Z1(129, 321, 2, r, z1);
    ASSERT_FALSE(Numor_Error_State.flag);
    for (int i = 1; i <= 3; ++i) {
      // The indices are the inverse UB matrix times the scattering vector, summed in double. This
      // ties the stored inverse, the angles and the pixel conversion together in one check.
      double h = 0;
      for (int j = 1; j <= 3; ++j) h += double(Current_Instrm.ub_inverse(i, j)) * z1[static_cast<std::size_t>(j - 1)];
      EXPECT_NEAR(h, hkl(n, i), 1e-4) << "reflection " << n;
    }
  }
}

TEST(DetectorGeometry, ScanTypesTakeTheirAnglesFromTheFrameRow) {
  set_wave(1.0f);
  Set_SXTAL_Geometry(500.0f, 2.0f, 1.0f, 9, 9, 2);
  const std::array<float, 4> header{30, 5, 10, 20};
  // Row f: value 5..8 = 40 + f, 7 + f, -12 + f, 100 + f.
  auto row = [](int k, int f) -> float {
    const float base[] = {0, 0, 0, 0, 40, 7, -12, 100};
    return base[k - 1] + (k >= 5 ? float(f) : 0.0f);
  };
  // For frame 2 the row's values 5 to 8 are 42, 9, -10 and 102. An omega or phi scan takes only
  // the 42, as its one moving angle, while a q-scan takes all four as gamma, omega, chi and phi.
  const struct {
    const char* scan;
    std::array<float, 4> angles;  // gamma, omega, chi, phi of frame 2
  } cases[] = {
      {"omega", {30, 42, 10, 20}},
      {"phi", {30, 5, 10, 42}},
      {"q-scan", {42, 9, -10, 102}},
      {"2theta", {30, 5, 10, 20}},  // any other scan keeps the numor's angles
  };
  for (const auto& c : cases) {
    const Numor_SXTAL_Type r = numor_with(c.scan, header, 3, 8, row);
    Vector3<float> z1, e;
    // Pixel (5, 5) is the centre of the 9 by 9 detector, so its vector depends on the angles alone
    // and can be compared with the one computed straight from them.
    Pixel_To_Z1(5, 5, 2, r, z1);
    ASSERT_FALSE(Numor_Error_State.flag) << c.scan;
    Z1_From_Eulerian_Angles(1.0f, c.angles[0], c.angles[1], c.angles[2], c.angles[3], e);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(z1[i], e[i], 1e-6) << c.scan;
  }
}

TEST(DetectorGeometry, AWholeTurnOnAnyAngleChangesNothing) {
  set_wave(0.9f);
  Set_SXTAL_Geometry(600.0f, 2.5f, 1.5f, 40, 20, 1);
  // The angles are multiples of 1/8, so adding 360 is exact in float. Any difference then comes
  // from the trigonometry and not from the sum.
  const std::array<float, 4> a{47.25f, -13.5f, 71.75f, 203.125f};
  const Numor_SXTAL_Type r0 = numor_with("", a, 1, 5);
  Vector3<float> z0, z1;
  // A pixel away from the centre, so the detector's geometry takes part as well as the angles.
  Pixel_To_Z1(3, 37, 1, r0, z0);
  for (std::size_t k = 0; k < 4; ++k) {
    std::array<float, 4> b = a;
    b[k] += 360.0f;
    Pixel_To_Z1(3, 37, 1, numor_with("", b, 1, 5), z1);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(z1[i], z0[i], 1e-6) << "angle " << k;
  }
  Vector3<float> e0, e1;
  Z1_From_Eulerian_Angles(0.9f, a[0], a[1], a[2], a[3], e0);
  // Turns in both directions, and a double one, since angles may arrive well outside a single
  // circle.
  Z1_From_Eulerian_Angles(0.9f, a[0] - 360, a[1] + 720, a[2] - 360, a[3] + 360, e1);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(e1[i], e0[i], 1e-6);
}

// A sweep over a flat detector, frame by frame and pixel by pixel, builds
// per-frame tables after a few dozen calls with one set of angles. Every
// value must still be the one a fresh state gives, however the geometry,
// the wavelength, the scan or the frame's row change under it in place.
std::vector<Vector3<float>> fresh_sweep(const PSD_Geometry_Type& g, float wave, const Numor_SXTAL_Type& r) {
  // Laid out by frame, then column, then row, the order in which expect_sweep_as_fresh walks. The
  // thread is joined before the return, so the references it holds stay valid and the results are
  // complete.
  std::vector<Vector3<float>> out(static_cast<std::size_t>(r.n_frames * g.n_h * g.n_v));
  std::thread([&] {
    // A new thread has a new cache; the frame changes on every call, so
    // no tables are ever built here.
    Update_Current_UB(wave, Matrix3<float>::identity());
    // The reference g names the caller's geometry, and this assignment hands that to the new
    // thread, just as the wavelength is passed in as an argument.
    SXTAL_Geometry_Data = g;
    // The frame loop has to stay innermost and the numor needs more than one frame. With a single
    // frame the angles would not change between calls and this side could build tables too.
    for (int p2 = 1; p2 <= g.n_h; ++p2)
      for (int p1 = 1; p1 <= g.n_v; ++p1)
        for (int f = 1; f <= r.n_frames; ++f)
          Pixel_To_Z1(p1, p2, f, r, out[static_cast<std::size_t>(((f - 1) * g.n_h + p2 - 1) * g.n_v + p1 - 1)]);
  }).join();
  return out;
}

void expect_sweep_as_fresh(const Numor_SXTAL_Type& r, const char* what) {
  const PSD_Geometry_Type& g = SXTAL_Geometry_Data;
  // Computed anew for every sweep from the state as it is now, so it always includes the latest
  // change.
  const std::vector<Vector3<float>> want = fresh_sweep(g, Current_Instrm.wave, r);
  std::size_t k = 0;
  // Here the frame is the outermost loop, so all pixels of a frame follow one another with the
  // same angles: 16 * 9 = 144 calls for the detector below, enough for the tables to come into
  // use.
  for (int f = 1; f <= r.n_frames; ++f)
    for (int p2 = 1; p2 <= g.n_h; ++p2)
      for (int p1 = 1; p1 <= g.n_v; ++p1, ++k) {
        Vector3<float> z1;
        Pixel_To_Z1(p1, p2, f, r, z1);
        ASSERT_FALSE(Numor_Error_State.flag) << what;
        for (std::size_t i = 0; i < 3; ++i)
          ASSERT_NEAR(z1[i], want[k][i], 2e-7) << what << ": frame " << f << " pixel " << p1 << ", " << p2;
      }
}

TEST(DetectorGeometry, SweepsFollowEveryChangeMadeInPlace) {
  set_wave(1.25f);
  SXTAL_Geometry_Data = PSD_Geometry_Type{};
  Set_SXTAL_Geometry(500.0f, 2.0f, 1.5f, 16, 9, 3);
  // Omega for frames 1 to 3 is 6.5, 9 and 11.5. The same numor and the same geometry variable are
  // then edited between sweeps, so a change shows only in their contents, never in an address.
  Numor_SXTAL_Type r = numor_with("omega", {38.0f, 0.0f, -21.5f, 117.0f}, 3, 5,
                                  [](int k, int f) { return k == 5 ? 4.0f + 2.5f * float(f) : 0.0f; });
  expect_sweep_as_fresh(r, "first sweep");
  r.frames[static_cast<std::size_t>(5 + 4)] = -33.0f;  // frame 2's omega
  expect_sweep_as_fresh(r, "a frame's omega changed");
  SXTAL_Geometry_Data.distance = 420.0f;
  expect_sweep_as_fresh(r, "the distance changed");
  SXTAL_Geometry_Data.h_offset = 3.0f;
  expect_sweep_as_fresh(r, "an offset changed");
  set_wave(0.8f);
  expect_sweep_as_fresh(r, "the wavelength changed");
  r.angles[0] = 52.0f;
  expect_sweep_as_fresh(r, "gamma changed");
  // The rows stay as they are, but value 5 now means phi: frame 2 goes from omega -33 to phi -33,
  // with omega from the numor's own angles.
  r.scan_type = "phi";
  expect_sweep_as_fresh(r, "the scan became a phi scan");
  r.scan_type = "q-scan";
  // The row length and the rows must change together, because the length sets where each frame
  // starts. Gamma of frames 1 to 3 goes to indices 4, 12 and 20 as 31, 32 and 33.
  r.n_values = 8;
  r.frames.assign(static_cast<std::size_t>(3 * 8), 7.0f);
  for (int f = 1; f <= 3; ++f) r.frames[static_cast<std::size_t>(8 * (f - 1) + 4)] = 30.0f + float(f);
  expect_sweep_as_fresh(r, "the scan became a q-scan");
}

TEST(DetectorGeometry, BadArgumentsGiveZeroAndTheError) {
  set_wave(1.0f);
  const Numor_SXTAL_Type r = numor_with("q-scan", {1, 2, 3, 4}, 2, 8);
  const Numor_SXTAL_Type short_row = numor_with("q-scan", {1, 2, 3, 4}, 2, 5);
  // The limits in the messages show which index is which: the first pixel index runs to the
  // vertical count of 8, the second to the horizontal count of 16.
  const struct {
    int type, p1, p2, frame;
    const Numor_SXTAL_Type* numor;
    const char* message;
  } cases[] = {
      {4, 1, 1, 1, &r, "Pixel_To_Z1: detector type 4 is not 1, 2 or 3"},
      {0, 1, 1, 1, &r, "Pixel_To_Z1: detector type 0 is not 1, 2 or 3"},
      {2, 1, 1, 0, &r, "Pixel_To_Z1: frame 0 outside 1..2"},
      {2, 1, 1, 3, &r, "Pixel_To_Z1: frame 3 outside 1..2"},
      {2, 0, 12, 1, &r, "Pixel_To_Z1: pixel (0, 12) outside (1..8, 1..16)"},
      {2, 9, 1, 1, &r, "Pixel_To_Z1: pixel (9, 1) outside (1..8, 1..16)"},
      {2, 1, 17, 1, &r, "Pixel_To_Z1: pixel (1, 17) outside (1..8, 1..16)"},
      {2, 1, 1, 2, &short_row, "Pixel_To_Z1: frame 2 has 5 values; the q-scan scan needs 8"},
  };
  for (const auto& c : cases) {
    // Types 4 and 0 are stored as given; it is Pixel_To_Z1 that refuses them.
    Set_SXTAL_Geometry(100.0f, 1.0f, 1.0f, 16, 8, c.type);
    // Starting from nines shows that a refusal writes zeros and does not leave the caller's vector
    // as it was.
    Vector3<float> z1{9, 9, 9};
    Pixel_To_Z1(c.p1, c.p2, c.frame, *c.numor, z1);
    EXPECT_TRUE(Numor_Error_State.flag) << c.message;
    EXPECT_EQ(Numor_Error_State.message.trimmed(), c.message);
    EXPECT_EQ(z1, (Vector3<float>{0, 0, 0})) << c.message;
  }
  // A good call afterwards clears the error.
  Set_SXTAL_Geometry(100.0f, 1.0f, 1.0f, 16, 8, 2);
  Vector3<float> z1;
  Pixel_To_Z1(1, 1, 1, r, z1);
  EXPECT_FALSE(Numor_Error_State.flag);
  // No wavelength stored with a UB matrix.
  Current_Instrm = Instrm_Geometry_Type{};
  Pixel_To_Z1(1, 1, 1, r, z1);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Pixel_To_Z1: no wavelength is stored with the current UB matrix");
  EXPECT_EQ(z1, (Vector3<float>{0, 0, 0}));
}

TEST(DetectorGeometry, GeometryFromTheCurrentInstrument) {
  Current_Instrm = Instrm_Geometry_Type{};
  SXTAL_Geometry_Data = PSD_Geometry_Type{};
  Set_SXTAL_Geometry();
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Set_SXTAL_Geometry: no instrument definition has been read");
  EXPECT_FALSE(SXTAL_Geometry_Data.geometry_set);

  Read_Current_Instrm(std::string(QV_TEST_DATA_DIR) + "/numors/inst_y74.def");
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  Set_SXTAL_Geometry(764.0f);  // one argument is not all six: the instrument's values
  const PSD_Geometry_Type& g = SXTAL_Geometry_Data;
  EXPECT_TRUE(g.geometry_set);
  // The geometry keeps only the first twelve characters of the instrument's name.
  EXPECT_EQ(g.name.trimmed(), "Y74 four-cir");
  EXPECT_EQ(g.distance, 760.0f);
  EXPECT_EQ(g.v_pixel, 1.5625f);  // s1, the first value of GAPS_DET
  EXPECT_EQ(g.h_pixel, 2.5f);
  EXPECT_EQ(g.n_h, 640);  // N2, the third value of DIM_XY
  EXPECT_EQ(g.n_v, 256);
  EXPECT_EQ(g.h_offset, 1.5f);
  EXPECT_EQ(g.distance_offset, -2.0f);
  EXPECT_EQ(g.v_offset, 0.25f);
  EXPECT_EQ(g.type, 3);

  // The detector type from DET_TYPE's text.
  const struct {
    const char* text;
    int type;
  } types[] = {{"ipsd 3", 3}, {"IPSD1", 1}, {"banana ipsd  2 more", 2}, {"flat", 2}, {"ipsd", 2}, {"ipsdx 3", 2},
               {"ipsd 7", 7}};
  for (const auto& t : types) {
    Current_Instrm.det_type = t.text;
    Set_SXTAL_Geometry();
    EXPECT_EQ(SXTAL_Geometry_Data.type, t.type) << t.text;
  }
}

}  // namespace
}  // namespace qv::instruments
