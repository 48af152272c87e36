// The geometry of a single-crystal diffractometer with an area detector:
// the detector description, the scattering vector of a pixel of a frame, and
// the scattering vectors of Eulerian and normal-beam setting angles.
// Uses: the numor records and the current instrument of this module, its
// error state, the 3-D vectors of the mathematics module.
//
// Angles are in degrees and scattering vectors in reciprocal angstrom,
// referred to the frame of the phi axis, so that (h, k, l) = UB^-1 z1. The
// laboratory frame has y along the incident beam and z vertical. The
// rotations, applied in this order, are
//   omega:  (z1 cos w - z2 sin w, z1 sin w + z2 cos w, z3)
//   chi:    (z1 cos c - z3 sin c, z2, z1 sin c + z3 cos c)
//   phi:    (z1 cos p - z2 sin p, z1 sin p + z2 cos p, z3)
#pragma once
#include <optional>

#include "library/instruments/numor_records.h"
#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::instruments {

// The detector description of the pixel conversions, with the symbols of
// Pixel_To_Z1 beside each field. p1 runs along the vertical, p2 along the
// horizontal. The defaults describe the Y74 detector.
struct PSD_Geometry_Type {
  runtime::Fixed_Text<12> name = "Y74";  // instrument name
  float h_offset = 0;          // ox, horizontal offset (mm)
  float v_offset = 0;          // oz, vertical offset (mm)
  float distance = 764;        // D, sample to detector distance (mm)
  float distance_offset = 0;   // oy, added to the distance (mm)
  float h_pixel = 2.5f;        // s2, horizontal pixel size (mm)
  float v_pixel = 1.5625f;     // s1, vertical pixel size (mm)
  int n_h = 640;               // N2, horizontal pixels (along p2)
  int n_v = 256;               // N1, vertical pixels (along p1)
  int type = 3;                // 1 curved along p1 (an arc of radius D), 2 flat, 3 flat, small angles
  bool geometry_set = false;   // set by Set_SXTAL_Geometry
};

inline thread_local PSD_Geometry_Type SXTAL_Geometry_Data;

// With all six arguments given they are stored as D, s2, s1, N2, N1 and the
// type (so dim1 is the horizontal and dim2 the vertical pixel size), with
// the three offsets 0. Otherwise every value comes from Current_Instrm: D
// from DIST_DET, s1 and s2 from the first and second values of GAPS_DET, N2
// and N1 from the third and fourth values of DIM_XY, ox, oy, oz from DET_OFF,
// the name from the first 12 characters of NAME, and the type from DET_TYPE:
// 2 unless its text holds "ipsd" (any case) followed by a number, which is
// then the type ("ipsd 3", "IPSD1"). Sets the geometry-set flag. Taking the
// values from an instrument that was never read sets Numor_Error_State to
// "Set_SXTAL_Geometry: no instrument definition has been read" and changes
// nothing.
void Set_SXTAL_Geometry(std::optional<float> distance = std::nullopt, std::optional<float> dim1 = std::nullopt,
                        std::optional<float> dim2 = std::nullopt, std::optional<int> pix1 = std::nullopt,
                        std::optional<int> pix2 = std::nullopt, std::optional<int> type = std::nullopt);

// The scattering vector of pixel (p1, p2) of frame f (all from 1) of the
// numor, with SXTAL_Geometry_Data and the wavelength stored with the current
// UB matrix:
//  - gamma, omega, chi, phi of the numor; for an "omega" scan omega is value
//     5 of frame f, for "phi" phi is value 5, for "q-scan" the four are values
//     5 to 8;
//  - with ca = (N2 - 1)/2, cb = (N1 - 1)/2, the pixel offsets u = p2 - 1 and
//     v = p1 - 1 (the centre of the detector is at u = ca, v = cb) and
//     X = (ca - u) s2 + ox:
//       type 1: t = (cb - v) s1 / D (radians), Y = D cos t + oy, Z = D sin t + oz,
//               g = gamma + atan2(X, Y), n = atan2(Z, sqrt(X^2 + Y^2));
//       type 2: Z = -s1 (cb - v) + oz, Y = D + oy, g = gamma + atan2(X, Y),
//               n = atan2(Z, sqrt(X^2 + Y^2));
//       type 3: Z = (cb - v) s1 + oz, Y = D + oy, g = gamma + (X / Y) 180/pi,
//               n = atan2(Z, Y);
//  - z = (sin g cos n, cos g cos n - 1, sin n) / lambda;
//  4-6. z turned by omega, chi and phi.
// Computed in double precision, with the algebra of atan2 folded in (types 1
// and 2 take one square root a pixel; type 3 tables over p1 and p2). The
// error state is cleared when its flag is set (the module leaves a clear
// flag with a blank message). On failure z1 = (0, 0, 0) and
// Numor_Error_State says which of these was wrong:
//   "Pixel_To_Z1: detector type 4 is not 1, 2 or 3"
//   "Pixel_To_Z1: frame 7 outside 1..5"      "Pixel_To_Z1: pixel (0, 12) outside (1..256, 1..640)"
//   "Pixel_To_Z1: frame 2 has 4 values; the q-scan needs 8"
//   "Pixel_To_Z1: no wavelength is stored with the current UB matrix"
//   "Pixel_To_Z1: the detector distance is zero"      (type 1; type 3: "the distance plus its offset is zero")
//   "Pixel_To_Z1: pixel counts 256 x 0 outside 1..1000000"
//   "Pixel_To_Z1: the angles of frame 2 are not finite"
// The tables of the last detector and the rotation of the last frame's
// angles are kept between calls (per thread), so a loop over the pixels of a
// frame costs a few products a pixel.
void Pixel_To_Z1(int p1, int p2, int frame, const Numor_SXTAL_Type& numor, math3d::Vector3<float>& z1);

// (sin gamma, cos gamma - 1, 0) / wave turned by omega, chi and phi.
void Z1_From_Eulerian_Angles(float wave, float gamma, float omega, float chi, float phi,
                             math3d::Vector3<float>& z1);

// (sin gamma cos nu, cos gamma cos nu - 1, sin nu) / wave turned by omega
// about the vertical axis.
void Z1_From_Normal_Beam_Angles(float wave, float gamma, float omega, float nu, math3d::Vector3<float>& z1);

}  // namespace qv::instruments
