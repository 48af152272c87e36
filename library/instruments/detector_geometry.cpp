#include "library/instruments/detector_geometry.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/instruments/instrument_definition.h"
#include "library/instruments/keyword_files.h"
#include "library/text/text_basics.h"

namespace qv::instruments {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Rad = Pi / 180.0;
constexpr int Max_Pixels = 1000000;

// sin and cos of an angle in degrees, reduced exactly to -180..180 first so
// that a turn more or less gives the same values.
void sin_cos(double deg, double& s, double& c) {
  const double x = std::remainder(deg, 360.0) * Rad;
  s = std::sin(x);
  c = std::cos(x);
}

using M3 = double[3][3];

// R = R_phi R_chi R_omega, with the rotations of the header.
void frame_rotation(double omega, double chi, double phi, M3& r) {
  double so, co, sc, cc, sp, cp;
  sin_cos(omega, so, co);
  sin_cos(chi, sc, cc);
  sin_cos(phi, sp, cp);
  const double w[3][3] = {{co, -so, 0}, {so, co, 0}, {0, 0, 1}};
  const double c[3][3] = {{cc, 0, -sc}, {0, 1, 0}, {sc, 0, cc}};
  const double p[3][3] = {{cp, -sp, 0}, {sp, cp, 0}, {0, 0, 1}};
  double cw[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      cw[i][j] = 0;
      for (int k = 0; k < 3; ++k) cw[i][j] += c[i][k] * w[k][j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = 0;
      for (int k = 0; k < 3; ++k) r[i][j] += p[i][k] * cw[k][j];
    }
}

void store(const M3& r, const double (&z)[3], math3d::Vector3<float>& z1) {
  for (int i = 0; i < 3; ++i) z1[static_cast<std::size_t>(i)] = static_cast<float>(r[i][0] * z[0] + r[i][1] * z[1] + r[i][2] * z[2]);
}

bool fail(math3d::Vector3<float>& z1, const std::string& message) {
  z1 = {0, 0, 0};
  lib::Set_Error(Numor_Error_State, message);
  return false;
}

enum class Scan { Other, Omega, Phi, Q };

Scan scan_kind(const runtime::Fixed_Text<8>& t) {
  const std::string s = text::Lower_Case(runtime::Trim_Right(runtime::Adjust_Left(t.view())));
  if (s == "omega") return Scan::Omega;
  if (s == "phi") return Scan::Phi;
  if (s == "q-scan") return Scan::Q;
  return Scan::Other;
}

// What the pixels of one detector share, kept between calls: the geometry's
// tables over p1 and p2, and the rotation of the last frame's angles.
struct Pixel_Cache {
  // Geometry key and tables.
  bool geometry_ok = false;
  PSD_Geometry_Type geometry;
  std::vector<double> x;            // X of each p2
  std::vector<double> y1, z1;       // type 1: Y and Z of each p1
  std::vector<double> zt;           // types 2 and 3: Z of each p1
  std::vector<double> sb, cb;       // type 3: sin and cos of X / Y (radians) for each p2
  std::vector<double> sn, cn;       // type 3: sin n and cos n for each p1
  double y = 0;                     // types 2 and 3: D + oy
  // Angle key and rotation.
  bool angles_ok = false;
  double gamma = 0, omega = 0, chi = 0, phi = 0, wave = 0;
  double sg = 0, cg = 0;
  M3 r{};
  // Scan type of the last numor.
  char scan_text[8] = {};
  Scan scan = Scan::Other;
};

thread_local Pixel_Cache cache;

bool same_geometry(const PSD_Geometry_Type& a, const PSD_Geometry_Type& b) {
  return a.h_offset == b.h_offset && a.v_offset == b.v_offset && a.distance == b.distance &&
         a.distance_offset == b.distance_offset && a.h_pixel == b.h_pixel && a.v_pixel == b.v_pixel &&
         a.n_h == b.n_h && a.n_v == b.n_v && a.type == b.type;
}

bool prepare_geometry(const PSD_Geometry_Type& g, math3d::Vector3<float>& z1) {
  if (cache.geometry_ok && same_geometry(cache.geometry, g)) return true;
  cache.geometry_ok = false;
  cache.angles_ok = false;
  if (g.type < 1 || g.type > 3) return fail(z1, "Pixel_To_Z1: detector type " + std::to_string(g.type) + " is not 1, 2 or 3");
  if (g.n_h < 1 || g.n_h > Max_Pixels || g.n_v < 1 || g.n_v > Max_Pixels)
    return fail(z1, "Pixel_To_Z1: pixel counts " + std::to_string(g.n_v) + " x " + std::to_string(g.n_h) +
                        " outside 1..1000000");
  const double vals[] = {g.h_offset, g.v_offset, g.distance, g.distance_offset, g.h_pixel, g.v_pixel};
  for (double v : vals)
    if (!std::isfinite(v)) return fail(z1, "Pixel_To_Z1: the detector geometry is not finite");
  const double d = g.distance, ox = g.h_offset, oy = g.distance_offset, oz = g.v_offset;
  const double s1 = g.v_pixel, s2 = g.h_pixel;
  const double ca = (g.n_h - 1) / 2.0, cb = (g.n_v - 1) / 2.0;
  if (g.type == 1 && d == 0) return fail(z1, "Pixel_To_Z1: the detector distance is zero");
  if (g.type == 3 && d + oy == 0) return fail(z1, "Pixel_To_Z1: the distance plus its offset is zero");
  const auto nh = static_cast<std::size_t>(g.n_h), nv = static_cast<std::size_t>(g.n_v);
  cache.x.resize(nh);
  for (std::size_t u = 0; u < nh; ++u) cache.x[u] = (ca - static_cast<double>(u)) * s2 + ox;
  cache.y = d + oy;
  if (g.type == 1) {
    cache.y1.resize(nv);
    cache.z1.resize(nv);
    for (std::size_t v = 0; v < nv; ++v) {
      const double t = (cb - static_cast<double>(v)) * s1 / d;
      cache.y1[v] = d * std::cos(t) + oy;
      cache.z1[v] = d * std::sin(t) + oz;
    }
  } else {
    cache.zt.resize(nv);
    const double sign = g.type == 2 ? -1.0 : 1.0;
    for (std::size_t v = 0; v < nv; ++v) cache.zt[v] = sign * s1 * (cb - static_cast<double>(v)) + oz;
  }
  if (g.type == 3) {
    cache.sb.resize(nh);
    cache.cb.resize(nh);
    for (std::size_t u = 0; u < nh; ++u) {
      const double b = cache.x[u] / cache.y;
      cache.sb[u] = std::sin(b);
      cache.cb[u] = std::cos(b);
    }
    cache.sn.resize(nv);
    cache.cn.resize(nv);
    for (std::size_t v = 0; v < nv; ++v) {
      const double n = std::atan2(cache.zt[v], cache.y);
      cache.sn[v] = std::sin(n);
      cache.cn[v] = std::cos(n);
    }
  }
  cache.geometry = g;
  cache.geometry_ok = true;
  return true;
}

}  // namespace

void Set_SXTAL_Geometry(std::optional<float> distance, std::optional<float> dim1, std::optional<float> dim2,
                        std::optional<int> pix1, std::optional<int> pix2, std::optional<int> type) {
  Reset_Numor_Error();
  PSD_Geometry_Type& g = SXTAL_Geometry_Data;
  if (distance && dim1 && dim2 && pix1 && pix2 && type) {
    g.distance = *distance;
    g.h_pixel = *dim1;
    g.v_pixel = *dim2;
    g.n_h = *pix1;
    g.n_v = *pix2;
    g.type = *type;
    g.h_offset = g.v_offset = g.distance_offset = 0;
    g.geometry_set = true;
    return;
  }
  const Instrm_Geometry_Type& in = Current_Instrm;
  if (!in.set) {
    lib::Set_Error(Numor_Error_State, "Set_SXTAL_Geometry: no instrument definition has been read");
    return;
  }
  g.name = in.name.view().substr(0, 12);
  g.distance = in.dist_det;
  g.v_pixel = in.gaps_det[0];
  g.h_pixel = in.gaps_det[1];
  g.n_h = static_cast<int>(in.dim_xy[2]);
  g.n_v = static_cast<int>(in.dim_xy[3]);
  g.h_offset = in.det_off[0];
  g.distance_offset = in.det_off[1];
  g.v_offset = in.det_off[2];
  g.type = 2;
  const std::string t = text::Lower_Case(in.det_type.view());
  const std::size_t k = t.find("ipsd");
  if (k != std::string::npos) {
    std::size_t i = k + 4;
    while (i < t.size() && t[i] == ' ') ++i;
    std::size_t j = i;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9' && j - i < 9) ++j;
    int n = 0;
    if (j > i && Read_Integer_Word(std::string_view(t).substr(i, j - i), n)) g.type = n;
  }
  g.geometry_set = true;
}

void Pixel_To_Z1(int p1, int p2, int frame, const Numor_SXTAL_Type& numor, math3d::Vector3<float>& z1) {
  Reset_Numor_Error();
  const PSD_Geometry_Type& g = SXTAL_Geometry_Data;
  if (!prepare_geometry(g, z1)) return;
  if (frame < 1 || frame > numor.n_frames) {
    fail(z1, "Pixel_To_Z1: frame " + std::to_string(frame) + " outside 1.." + std::to_string(numor.n_frames));
    return;
  }
  if (p1 < 1 || p1 > g.n_v || p2 < 1 || p2 > g.n_h) {
    fail(z1, "Pixel_To_Z1: pixel (" + std::to_string(p1) + ", " + std::to_string(p2) + ") outside (1.." +
                 std::to_string(g.n_v) + ", 1.." + std::to_string(g.n_h) + ")");
    return;
  }
  const double wave = Current_Instrm.wave;
  if (!Current_Instrm.ub_set || !(wave > 0)) {
    fail(z1, "Pixel_To_Z1: no wavelength is stored with the current UB matrix");
    return;
  }
  // Step 1: the angles of the frame.
  if (std::memcmp(cache.scan_text, numor.scan_type.data(), 8) != 0) {
    std::memcpy(cache.scan_text, numor.scan_type.data(), 8);
    cache.scan = scan_kind(numor.scan_type);
  }
  double gamma = numor.angles[0], omega = numor.angles[1], chi = numor.angles[2], phi = numor.angles[3];
  const int need = cache.scan == Scan::Q ? 8 : cache.scan == Scan::Other ? 0 : 5;
  if (numor.n_values < need) {
    fail(z1, "Pixel_To_Z1: frame " + std::to_string(frame) + " has " + std::to_string(numor.n_values) +
                 " values; the " + std::string(runtime::Trim_Right(numor.scan_type.view())) + " scan needs " +
                 std::to_string(need));
    return;
  }
  if (need > 0 && numor.frames.size() < static_cast<std::size_t>(frame) * static_cast<std::size_t>(numor.n_values)) {
    fail(z1, "Pixel_To_Z1: the per-frame table holds no row for frame " + std::to_string(frame));
    return;
  }
  switch (cache.scan) {
    case Scan::Omega: omega = numor.frame_value(5, frame); break;
    case Scan::Phi: phi = numor.frame_value(5, frame); break;
    case Scan::Q:
      gamma = numor.frame_value(5, frame);
      omega = numor.frame_value(6, frame);
      chi = numor.frame_value(7, frame);
      phi = numor.frame_value(8, frame);
      break;
    case Scan::Other: break;
  }
  if (!cache.angles_ok || gamma != cache.gamma || omega != cache.omega || chi != cache.chi || phi != cache.phi ||
      wave != cache.wave) {
    if (!std::isfinite(gamma) || !std::isfinite(omega) || !std::isfinite(chi) || !std::isfinite(phi)) {
      fail(z1, "Pixel_To_Z1: the angles of frame " + std::to_string(frame) + " are not finite");
      return;
    }
    sin_cos(gamma, cache.sg, cache.cg);
    frame_rotation(omega, chi, phi, cache.r);
    cache.gamma = gamma;
    cache.omega = omega;
    cache.chi = chi;
    cache.phi = phi;
    cache.wave = wave;
    cache.angles_ok = true;
  }
  // Steps 2 and 3: the diffracted beam of the pixel turned by gamma.
  const auto u = static_cast<std::size_t>(p2 - 1), v = static_cast<std::size_t>(p1 - 1);
  const double sg = cache.sg, cg = cache.cg, il = 1.0 / wave;
  double z[3];
  if (g.type == 3) {
    // g = gamma + b, n = atan2(Z, Y): sin g = sg cos b + cg sin b.
    const double sgb = sg * cache.cb[u] + cg * cache.sb[u], cgb = cg * cache.cb[u] - sg * cache.sb[u];
    z[0] = sgb * cache.cn[v] * il;
    z[1] = (cgb * cache.cn[v] - 1.0) * il;
    z[2] = cache.sn[v] * il;
  } else {
    // g = gamma + atan2(X, Y) and n = atan2(Z, R), R = sqrt(X^2 + Y^2): with
    // r = |(X, Y, Z)|, sin g cos n = (sg Y + cg X) / r, cos g cos n = (cg Y - sg X) / r
    // and sin n = Z / r.
    const double x = cache.x[u];
    const double y = g.type == 1 ? cache.y1[v] : cache.y;
    const double zz = g.type == 1 ? cache.z1[v] : cache.zt[v];
    const double r = std::sqrt(x * x + y * y + zz * zz);
    if (r == 0) {  // atan2(0, 0) = 0 for both angles
      z[0] = sg * il;
      z[1] = (cg - 1.0) * il;
      z[2] = 0;
    } else {
      z[0] = (sg * y + cg * x) / r * il;
      z[1] = ((cg * y - sg * x) / r - 1.0) * il;
      z[2] = zz / r * il;
    }
  }
  // Steps 4 to 6.
  store(cache.r, z, z1);
}

void Z1_From_Eulerian_Angles(float wave, float gamma, float omega, float chi, float phi, math3d::Vector3<float>& z1) {
  double sg, cg;
  sin_cos(gamma, sg, cg);
  M3 r;
  frame_rotation(omega, chi, phi, r);
  const double z[3] = {sg / wave, (cg - 1.0) / wave, 0.0};
  store(r, z, z1);
}

void Z1_From_Normal_Beam_Angles(float wave, float gamma, float omega, float nu, math3d::Vector3<float>& z1) {
  double sg, cg, sn, cn;
  sin_cos(gamma, sg, cg);
  sin_cos(nu, sn, cn);
  M3 r;
  frame_rotation(omega, 0.0, 0.0, r);
  const double z[3] = {sg * cn / wave, (cg * cn - 1.0) / wave, sn / wave};
  store(r, z, z1);
}

}  // namespace qv::instruments
