#include "library/instruments/detector_geometry.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // Angle key (gamma, omega, chi, phi and the wavelength, compared as
  // bytes) and rotation.
  bool angles_ok = false;
  float key[5] = {};
  double sg = 0, cg = 0;
  M3 r{};
  // Type 3, once a frame's angles have served Frame_Table_Calls calls in a
  // row: z = cos n(p1) A(p2) + B(p1), with A = R (sin g, cos g, 0) and
  // B = R (0, -1, sin n), R the rotation over lambda.
  int same_angle_calls = 0;
  bool frame_tables = false;
  std::vector<double> a, b;  // 3 a p2, 3 a p1
  // Scan type of the last numor.
  char scan_text[8] = {};
  Scan scan = Scan::Other;
};

// The rotation of a frame's angles, kept with 1/lambda folded in.
[[gnu::noinline]] void set_angles(Pixel_Cache& c, const float (&key)[5]) {
  sin_cos(key[0], c.sg, c.cg);
  frame_rotation(key[1], key[2], key[3], c.r);
  for (auto& row : c.r)
    for (double& x : row) x /= key[4];
  std::memcpy(c.key, key, sizeof key);
  c.angles_ok = true;
  c.same_angle_calls = 0;
  c.frame_tables = false;
}

constexpr int Frame_Table_Calls = 64;

[[gnu::noinline]] void make_frame_tables(Pixel_Cache& c) {
  const std::size_t nh = c.sb.size(), nv = c.sn.size();
  c.a.resize(3 * nh);
  c.b.resize(3 * nv);
  for (std::size_t u = 0; u < nh; ++u) {
    const double sgb = c.sg * c.cb[u] + c.cg * c.sb[u], cgb = c.cg * c.cb[u] - c.sg * c.sb[u];
    for (int i = 0; i < 3; ++i) c.a[3 * u + static_cast<std::size_t>(i)] = c.r[i][0] * sgb + c.r[i][1] * cgb;
  }
  for (std::size_t v = 0; v < nv; ++v)
    for (int i = 0; i < 3; ++i) c.b[3 * v + static_cast<std::size_t>(i)] = c.r[i][2] * c.sn[v] - c.r[i][1];
  c.frame_tables = true;
}

// The cache and the module objects a call reads, reached through one
// constant-initialised thread-local pointer: the objects themselves have
// constructors, and every access to them would go through the run time's
// thread-local initialisation check.
struct Pixel_State {
  Pixel_Cache cache;
  lib::Module_Error_State* error;
  const PSD_Geometry_Type* geometry;
  const Instrm_Geometry_Type* instrument;
};
thread_local std::unique_ptr<Pixel_State> pixel_state_owner;
thread_local Pixel_State* pixel_state = nullptr;

[[gnu::noinline]] Pixel_State& make_pixel_state() {
  pixel_state_owner = std::make_unique<Pixel_State>();
  pixel_state_owner->error = &Numor_Error_State;
  pixel_state_owner->geometry = &SXTAL_Geometry_Data;
  pixel_state_owner->instrument = &Current_Instrm;
  pixel_state = pixel_state_owner.get();
  return *pixel_state;
}

// The failures of Pixel_To_Z1, out of its way.
enum class Pixel_Failure { Frame, Pixel, Wave, Row_Length, Row_Missing, Angles };

[[gnu::cold]] [[gnu::noinline]] void pixel_failure(Pixel_Failure what, int p1, int p2, int frame,
                                                   const Numor_SXTAL_Type& numor, const PSD_Geometry_Type& g,
                                                   int need, math3d::Vector3<float>& z1) {
  const std::string f = std::to_string(frame);
  switch (what) {
    case Pixel_Failure::Frame:
      fail(z1, "Pixel_To_Z1: frame " + f + " outside 1.." + std::to_string(numor.n_frames));
      break;
    case Pixel_Failure::Pixel:
      fail(z1, "Pixel_To_Z1: pixel (" + std::to_string(p1) + ", " + std::to_string(p2) + ") outside (1.." +
                   std::to_string(g.n_v) + ", 1.." + std::to_string(g.n_h) + ")");
      break;
    case Pixel_Failure::Wave: fail(z1, "Pixel_To_Z1: no wavelength is stored with the current UB matrix"); break;
    case Pixel_Failure::Row_Length:
      fail(z1, "Pixel_To_Z1: frame " + f + " has " + std::to_string(numor.n_values) + " values; the " +
                   std::string(runtime::Trim_Right(numor.scan_type.view())) + " scan needs " + std::to_string(need));
      break;
    case Pixel_Failure::Row_Missing: fail(z1, "Pixel_To_Z1: the per-frame table holds no row for frame " + f); break;
    case Pixel_Failure::Angles: fail(z1, "Pixel_To_Z1: the angles of frame " + f + " are not finite"); break;
  }
}

// The numbers of the geometry, compared as bytes: a changed bit of any of
// them (even 0.0 for -0.0) makes the tables again, which is never wrong.
constexpr std::size_t geometry_first = offsetof(PSD_Geometry_Type, h_offset);
constexpr std::size_t geometry_bytes = offsetof(PSD_Geometry_Type, type) + sizeof(int) - geometry_first;
static_assert(geometry_bytes == 6 * sizeof(float) + 3 * sizeof(int), "the geometry's numbers lie side by side");

// Equal bytes, compared a 32-bit word at a time without a branch.
template <std::size_t N>
bool same_words(const void* a, const void* b) {
  static_assert(N % 4 == 0);
  std::uint32_t diff = 0;
  for (std::size_t k = 0; k < N; k += 4) {
    std::uint32_t x, y;
    std::memcpy(&x, static_cast<const char*>(a) + k, 4);
    std::memcpy(&y, static_cast<const char*>(b) + k, 4);
    diff |= x ^ y;
  }
  return diff == 0;
}

bool same_geometry(const PSD_Geometry_Type& a, const PSD_Geometry_Type& b) {
  return same_words<geometry_bytes>(reinterpret_cast<const char*>(&a) + geometry_first,
                                    reinterpret_cast<const char*>(&b) + geometry_first);
}

[[gnu::noinline]] bool prepare_geometry(Pixel_Cache& cache, const PSD_Geometry_Type& g, math3d::Vector3<float>& z1) {
  cache.geometry_ok = false;
  cache.angles_ok = false;
  cache.frame_tables = false;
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

namespace {

[[gnu::noinline]] void pixel_to_z1_full(int p1, int p2, int frame, const Numor_SXTAL_Type& numor,
                                        math3d::Vector3<float>& z1) {
  Pixel_State& st = pixel_state ? *pixel_state : make_pixel_state();
  // Cleared when its flag is set: every routine leaves a clear flag with a
  // blank message, and writing the 150 blanks on every call would cost as
  // much as the conversion itself.
  if (st.error->flag) lib::Clear_Error(*st.error);
  Pixel_Cache& c = st.cache;
  const PSD_Geometry_Type& g = *st.geometry;
  if (!(c.geometry_ok && same_geometry(c.geometry, g)) && !prepare_geometry(c, g, z1)) return;
  if (frame < 1 || frame > numor.n_frames) return pixel_failure(Pixel_Failure::Frame, p1, p2, frame, numor, g, 0, z1);
  if (p1 < 1 || p1 > g.n_v || p2 < 1 || p2 > g.n_h)
    return pixel_failure(Pixel_Failure::Pixel, p1, p2, frame, numor, g, 0, z1);
  // No stored UB matrix counts as no wavelength; the wavelength is part of
  // the angles' key and checked with them.
  const float wave = st.instrument->ub_set ? st.instrument->wave : 0.0f;
  // The angles of the frame.
  if (!same_words<8>(c.scan_text, numor.scan_type.data())) {
    std::memcpy(c.scan_text, numor.scan_type.data(), 8);
    c.scan = scan_kind(numor.scan_type);
  }
  float gamma = numor.angles[0], omega = numor.angles[1], chi = numor.angles[2], phi = numor.angles[3];
  if (c.scan != Scan::Other) {
    const int need = c.scan == Scan::Q ? 8 : 5;
    if (numor.n_values < need) return pixel_failure(Pixel_Failure::Row_Length, p1, p2, frame, numor, g, need, z1);
    if (numor.frames.size() < static_cast<std::size_t>(frame) * static_cast<std::size_t>(numor.n_values))
      return pixel_failure(Pixel_Failure::Row_Missing, p1, p2, frame, numor, g, need, z1);
    const float* row = numor.frames.data() + static_cast<std::ptrdiff_t>(frame - 1) * numor.n_values;
    switch (c.scan) {
      case Scan::Omega: omega = row[4]; break;
      case Scan::Phi: phi = row[4]; break;
      default:
        gamma = row[4];
        omega = row[5];
        chi = row[6];
        phi = row[7];
        break;
    }
  }
  // The angles are compared bit for bit, one by one in registers (a key
  // gathered in memory would wait on the stores just made).
  auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
  const std::uint32_t diff = (bits(gamma) ^ bits(c.key[0])) | (bits(omega) ^ bits(c.key[1])) |
                             (bits(chi) ^ bits(c.key[2])) | (bits(phi) ^ bits(c.key[3])) |
                             (bits(wave) ^ bits(c.key[4]));
  if (!c.angles_ok || diff != 0) {
    if (!(wave > 0) || !std::isfinite(wave)) return pixel_failure(Pixel_Failure::Wave, p1, p2, frame, numor, g, 0, z1);
    if (!std::isfinite(gamma) || !std::isfinite(omega) || !std::isfinite(chi) || !std::isfinite(phi))
      return pixel_failure(Pixel_Failure::Angles, p1, p2, frame, numor, g, 0, z1);
    const float key[5] = {gamma, omega, chi, phi, wave};
    set_angles(c, key);
  }
  // The diffracted beam of the pixel turned by gamma (without the
  // 1/lambda, which the rotation holds).
  const auto u = static_cast<std::size_t>(p2 - 1), v = static_cast<std::size_t>(p1 - 1);
  const double sg = c.sg, cg = c.cg;
  double z[3];
  if (g.type == 3 && (c.frame_tables || (++c.same_angle_calls >= Frame_Table_Calls && (make_frame_tables(c), true)))) {
    const double* a = &c.a[3 * u];
    const double* b = &c.b[3 * v];
    const double cn = c.cn[v];
    z1 = {static_cast<float>(cn * a[0] + b[0]), static_cast<float>(cn * a[1] + b[1]),
          static_cast<float>(cn * a[2] + b[2])};
    return;
  }
  if (g.type == 3) {
    // g = gamma + b, n = atan2(Z, Y): sin g = sg cos b + cg sin b.
    const double sgb = sg * c.cb[u] + cg * c.sb[u], cgb = cg * c.cb[u] - sg * c.sb[u];
    z[0] = sgb * c.cn[v];
    z[1] = cgb * c.cn[v] - 1.0;
    z[2] = c.sn[v];
  } else {
    // g = gamma + atan2(X, Y) and n = atan2(Z, R), R = sqrt(X^2 + Y^2): with
    // r = |(X, Y, Z)|, sin g cos n = (sg Y + cg X) / r, cos g cos n = (cg Y - sg X) / r
    // and sin n = Z / r.
    const double x = c.x[u];
    const double y = g.type == 1 ? c.y1[v] : c.y;
    const double zz = g.type == 1 ? c.z1[v] : c.zt[v];
    const double r = std::sqrt(x * x + y * y + zz * zz);
    if (r == 0) {  // atan2(0, 0) = 0 for both angles
      z[0] = sg;
      z[1] = cg - 1.0;
      z[2] = 0;
    } else {
      const double ir = 1.0 / r;
      z[0] = (sg * y + cg * x) * ir;
      z[1] = (cg * y - sg * x) * ir - 1.0;
      z[2] = zz * ir;
    }
  }
  // z turned by the frame's rotation into z1.
  store(c.r, z, z1);
}

}  // namespace

// The common case of a detector-mode sweep, kept short: the state made, no
// error pending, the geometry, the scan kind and the frame's angles those of
// the tables, and (for a flat detector) the frame tables built. Anything else
// goes the whole way, which makes the tables again or reports the failure.
void Pixel_To_Z1(int p1, int p2, int frame, const Numor_SXTAL_Type& numor, math3d::Vector3<float>& z1) {
  Pixel_State* st = pixel_state;
  if (st && !st->error->flag) {
    const Pixel_Cache& c = st->cache;
    const PSD_Geometry_Type& g = *st->geometry;
    if (c.frame_tables && c.geometry_ok && g.type == 3 && frame >= 1 && frame <= numor.n_frames && p1 >= 1 &&
        p1 <= g.n_v && p2 >= 1 && p2 <= g.n_h && same_geometry(c.geometry, g) &&
        same_words<8>(c.scan_text, numor.scan_type.data()) && (c.scan == Scan::Omega || c.scan == Scan::Phi) &&
        numor.n_values >= 5 &&
        numor.frames.size() >= static_cast<std::size_t>(frame) * static_cast<std::size_t>(numor.n_values)) {
      const float* row = numor.frames.data() + static_cast<std::ptrdiff_t>(frame - 1) * numor.n_values;
      const float omega = c.scan == Scan::Omega ? row[4] : numor.angles[1];
      const float phi = c.scan == Scan::Phi ? row[4] : numor.angles[3];
      const float wave = st->instrument->ub_set ? st->instrument->wave : 0.0f;
      auto bits = [](float x) { return std::bit_cast<std::uint32_t>(x); };
      const std::uint32_t diff = (bits(numor.angles[0]) ^ bits(c.key[0])) | (bits(omega) ^ bits(c.key[1])) |
                                 (bits(numor.angles[2]) ^ bits(c.key[2])) | (bits(phi) ^ bits(c.key[3])) |
                                 (bits(wave) ^ bits(c.key[4]));
      if (diff == 0 && c.angles_ok) {
        const double* a = &c.a[3 * static_cast<std::size_t>(p2 - 1)];
        const double* b = &c.b[3 * static_cast<std::size_t>(p1 - 1)];
        const double cn = c.cn[static_cast<std::size_t>(p1 - 1)];
        z1 = {static_cast<float>(cn * a[0] + b[0]), static_cast<float>(cn * a[1] + b[1]),
              static_cast<float>(cn * a[2] + b[2])};
        return;
      }
    }
  }
  pixel_to_z1_full(p1, p2, frame, numor, z1);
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
