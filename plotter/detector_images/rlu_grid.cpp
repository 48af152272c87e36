/*
 * Turns the frames of one numor into a regular grid in h, k, l and draws sections or projections
 * of it. Setup_Rlu_Grid finds the box and the steps, sorts the counts into cells and leaves the
 * result in Detector2D_State; Build_Rlu_Image later cuts the image of the current view out of that
 * grid. Redraw_Frame_Or_Map chooses between this map and the plain frame. The detector geometry
 * and the inverse UB matrix of the current instrument must be set before the grid is built, and a
 * refused build leaves the grid empty.
 */
#include "plotter/detector_images/rlu_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/ub_info.h"
#include "platform/runtime/edit_format.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/frame_image.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::detector_images {

namespace in = instruments;
using V3 = math3d::Vector3<float>;

namespace {

// Nearest integer, halves away from zero, of a finite value.
double nint(double x) { return std::round(x); }

// The product of the inverse UB matrix and z, in double precision although both are stored as
// float. The matrix counts its elements from 1, the vector from 0.
std::array<double, 3> hkl_of(const math3d::Matrix3<float>& ubi, const V3& z) {
  std::array<double, 3> h{};
  for (int i = 1; i <= 3; ++i)
    h[static_cast<std::size_t>(i - 1)] = static_cast<double>(ubi(i, 1)) * z[0] + static_cast<double>(ubi(i, 2)) * z[1] +
                                         static_cast<double>(ubi(i, 3)) * z[2];
  return h;
}

// Pixels and frames count from 1. A failure shows in Numor_Error_State and not in the result, so a
// caller that tests the flag resets it beforehand.
std::array<double, 3> pixel_hkl(int p1, int p2, int f, const in::Numor_SXTAL_Type& n, const math3d::Matrix3<float>& ubi) {
  V3 z{};
  in::Pixel_To_Z1(p1, p2, f, n, z);
  return hkl_of(ubi, z);
}

std::string values_line(const char* label, const std::array<float, 3>& v) {
  std::string s = label;
  for (float x : v) s += " " + runtime::List_Directed_Text(x);
  return s;
}
std::string values_line(const char* label, const std::array<int, 3>& v) {
  std::string s = label;
  for (int x : v) s += " " + runtime::List_Directed_Text(x);
  return s;
}

// Counts and vectors go to empty together, so a later Build_Rlu_Image finds them in agreement and
// makes an empty image.
void clear_grid() {
  auto& s = Detector2D_State;
  s.N_Grid_H = s.N_Grid_K = s.N_Grid_L = 0;
  s.Grid_Ndiv = {0, 0, 0};
  s.Rlu_Grid.clear();
  s.Axis_H.clear();
  s.Axis_K.clear();
  s.Axis_L.clear();
}

// Returns false in every case, so a check can hand its result straight on. Clearing the grid here
// means that no refusal leaves a half-built one.
bool refuse(std::string& message, int numor, const std::string& why) {
  clear_grid();
  message = "Numor " + std::to_string(numor) + ": " + why;
  return false;
}

const char* axis_name(int i) { return i == 0 ? "h" : i == 1 ? "k" : "l"; }

// The numbers of grid points of the range over the steps; false when any is
// not finite or the product passes the limit.
bool divisions(const std::array<float, 3>& range, const std::array<float, 3>& step, long long max_cells,
               std::array<int, 3>& ndiv, std::string& why) {
  // The product is formed as a real, so large counts cannot overflow before they are compared with
  // the limit. A range of 2.0 at a step of 0.05 gives 40 points.
  double cells = 1;
  std::array<double, 3> d{};
  for (int i = 0; i < 3; ++i) {
    d[static_cast<std::size_t>(i)] = nint(static_cast<double>(range[static_cast<std::size_t>(i)]) / step[static_cast<std::size_t>(i)]);
    if (!std::isfinite(d[static_cast<std::size_t>(i)])) {
      why = std::string("the number of grid points along ") + axis_name(i) + " is not finite";
      return false;
    }
    // A negative count is taken as 0 here and in the result, so it cannot turn the sign of the
    // product.
    cells *= std::max(d[static_cast<std::size_t>(i)], 0.0);
  }
  if (cells > static_cast<double>(max_cells)) {
    why = "the grid of " + std::to_string(static_cast<long long>(d[0])) + " x " + std::to_string(static_cast<long long>(d[1])) +
          " x " + std::to_string(static_cast<long long>(d[2])) + " cells is larger than " + std::to_string(max_cells) +
          " cells";
    return false;
  }
  for (int i = 0; i < 3; ++i) ndiv[static_cast<std::size_t>(i)] = static_cast<int>(std::max(d[static_cast<std::size_t>(i)], 0.0));
  return true;
}

bool steps_valid(const std::array<float, 3>& step, std::string& why) {
  for (int i = 0; i < 3; ++i) {
    const float v = step[static_cast<std::size_t>(i)];
    // Written as a negated test so that NaN, for which v > 0 is false, is refused as well.
    if (!(std::isfinite(v) && v > 0)) {
      why = std::string("the grid step along ") + axis_name(i) + " is not a positive finite number (" +
            runtime::List_Directed_Text(v) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

bool Setup_Rlu_Grid(std::string& message, long long max_cells) {
  // Works on the numor shown, with the geometry and inverse UB matrix set last. On false the grid
  // is empty and message holds the reason; on true the counts, axes and cells agree with each
  // other.
  auto& s = Detector2D_State;
  message.clear();
  if (s.Numor_Index < 1 || s.Numor_Index > static_cast<int>(s.SXTAL_Numors.size())) {
    clear_grid();
    message = "No numor is shown: the reciprocal-space grid needs one";
    return false;
  }
  const in::Numor_SXTAL_Type& n = s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)];
  const int nf = n.n_frames;
  const int N1 = in::SXTAL_Geometry_Data.n_v, N2 = in::SXTAL_Geometry_Data.n_h;
  const std::int64_t samples = static_cast<std::int64_t>(nf) * N2 * N1;
  // Besides matching the detector, the counts must really be there: the sorting loop reads them
  // through a plain pointer, without a bounds check.
  if (nf < 1 || N1 < 1 || N2 < 1 || static_cast<std::int64_t>(n.n_counts) != static_cast<std::int64_t>(N1) * N2 ||
      n.counts.size() < static_cast<std::size_t>(samples))
    return refuse(message, n.numor, "its " + std::to_string(n.n_frames) + " frames of " + std::to_string(n.n_counts) +
                                        " counts do not fit the detector of " + std::to_string(N1) + " x " +
                                        std::to_string(N2) + " pixels");
  const auto& ubi = in::Current_Instrm.ub_inverse;
  // One element that is not finite would spoil the box and the steps, so it is caught before the
  // first h, k, l is computed.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (!std::isfinite(ubi(i, j))) return refuse(message, n.numor, "the inverse UB matrix is not finite");

  // The box in h, k, l: the numor's limits widened to the corners of the detector in the first and last frames.
  std::array<double, 3> lo{}, hi{};
  for (int i = 0; i < 3; ++i) {
    lo[static_cast<std::size_t>(i)] = n.hkl_min[static_cast<std::size_t>(i)];
    hi[static_cast<std::size_t>(i)] = n.hkl_max[static_cast<std::size_t>(i)];
  }
  // Cleared first, so that the test after the loops reports an error of these corner pixels and
  // not an older one.
  in::Reset_Numor_Error();
  for (int p1 : {1, N1})
    for (int p2 : {1, N2})
      for (int f : {1, nf}) {
        const auto h = pixel_hkl(p1, p2, f, n, ubi);
        for (int i = 0; i < 3; ++i) {
          lo[static_cast<std::size_t>(i)] = std::min(lo[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(i)]);
          hi[static_cast<std::size_t>(i)] = std::max(hi[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(i)]);
        }
      }
  if (in::Numor_Error_State.flag) return refuse(message, n.numor, std::string(in::Numor_Error_State.message.trimmed()));
  // The step on each axis: the largest change of h, k, l from the central pixel to a neighbour.
  const int c1 = std::max(N1 / 2, 1), c2 = std::max(N2 / 2, 1), cf = std::max(nf / 2, 1);
  // The central pixel and frame are the reference for the steps; halving 32 gives 16, and the
  // lower bound of 1 serves a detector or numor of size 1.
  const auto h0 = pixel_hkl(c1, c2, cf, n, ubi);
  std::array<double, 3> step{};
  const int nb[3][3] = {{c1 + 1, c2, cf}, {c1, c2 + 1, cf}, {c1, c2, cf + 1}};
  for (const auto& b : nb) {
    // A neighbour beyond the detector or the last frame (one pixel or one
    // frame) is taken on the other side.
    const int q1 = b[0] > N1 ? c1 - 1 : b[0], q2 = b[1] > N2 ? c2 - 1 : b[1], qf = b[2] > nf ? cf - 1 : b[2];
    // With a single frame cf is 1, frame 2 is too far and the other side would be 0, so this
    // direction adds nothing to the steps.
    if (q1 < 1 || q2 < 1 || qf < 1) continue;
    in::Reset_Numor_Error();
    const auto h = pixel_hkl(q1, q2, qf, n, ubi);
    if (in::Numor_Error_State.flag) return refuse(message, n.numor, std::string(in::Numor_Error_State.message.trimmed()));
    // Each axis keeps its own largest change. If h changes by 0.01, 0.002 and 0.03 towards the
    // three neighbours, the step of h is 0.03.
    for (int i = 0; i < 3; ++i)
      step[static_cast<std::size_t>(i)] =
          std::max(step[static_cast<std::size_t>(i)], std::abs(h[static_cast<std::size_t>(i)] - h0[static_cast<std::size_t>(i)]));
  }
  for (int i = 0; i < 3; ++i) {
    s.Grid_Min[static_cast<std::size_t>(i)] = static_cast<float>(lo[static_cast<std::size_t>(i)]);
    s.Grid_Max[static_cast<std::size_t>(i)] = static_cast<float>(hi[static_cast<std::size_t>(i)]);
    s.Grid_Step[static_cast<std::size_t>(i)] = static_cast<float>(step[static_cast<std::size_t>(i)]);
    s.Grid_Range[static_cast<std::size_t>(i)] = s.Grid_Max[static_cast<std::size_t>(i)] - s.Grid_Min[static_cast<std::size_t>(i)];
  }
  std::string why;
  // An index that does not change towards any neighbour has step 0. It is refused here, before the
  // range is divided by it.
  if (!steps_valid(s.Grid_Step, why)) return refuse(message, n.numor, why);
  // The divisions of the box at those steps.
  std::array<int, 3> ndiv{};
  // The initial divisions only feed the rescale; they may be large.
  std::array<double, 3> d0{};
  for (int i = 0; i < 3; ++i) {
    d0[static_cast<std::size_t>(i)] = nint(static_cast<double>(s.Grid_Range[static_cast<std::size_t>(i)]) / s.Grid_Step[static_cast<std::size_t>(i)]);
    if (!std::isfinite(d0[static_cast<std::size_t>(i)])) return refuse(message, n.numor, "the grid box is not finite");
    // The clamp keeps the cast to int in range. These numbers are printed, while the scaling below
    // uses the unclamped d0.
    ndiv[static_cast<std::size_t>(i)] = static_cast<int>(std::clamp(d0[static_cast<std::size_t>(i)], 0.0, 2147483647.0));
  }
  s.Grid_Ndiv = ndiv;
  // The box, the divisions and the steps on the standard output; then the steps
  // scaled so that the grid has about as many cells as there are samples.
  std::array<float, 6> direct{}, recip{};
  in::Write_UB_Info(in::Current_Instrm.ub, std::nullopt, &direct, &recip);
  // The matrix information serves the printed lines only, so an error raised while writing it must
  // not reach a later test of the flag.
  in::Reset_Numor_Error();
  std::printf("%s\n", values_line("       h-min(r.l.u.) : ", s.Grid_Min).c_str());
  std::printf("%s\n", values_line("       h-max(r.l.u.) : ", s.Grid_Max).c_str());
  std::printf("%s\n", values_line("     h-range(r.l.u.) : ", s.Grid_Range).c_str());
  std::printf("%s\n", values_line("   Initial divisions : ", s.Grid_Ndiv).c_str());
  std::printf("%s\n", values_line("     h-steps(r.l.u.) : ", s.Grid_Step).c_str());
  std::printf("%s\n", values_line("   h-steps(1/angstr) : ", std::array<float, 3>{s.Grid_Step[0] * recip[0], s.Grid_Step[1] * recip[1],
                                                                                  s.Grid_Step[2] * recip[2]})
                          .c_str());
  std::fflush(stdout);
  // Products in 64 bits (640 x 256 x 13108 frames passes 2^31), and as
  // reals where the initial divisions could overflow them.
  const double r = std::cbrt((std::max(d0[0], 0.0) * std::max(d0[1], 0.0) * std::max(d0[2], 0.0)) / static_cast<double>(samples));
  // One factor for the three steps keeps their proportions. Initial divisions of 200 x 200 x 50
  // are 2000000 cells; with 250000 samples the ratio is 8, r is 2, and the doubled steps give 100
  // x 100 x 25 = 250000 cells.
  for (auto& v : s.Grid_Step) v = static_cast<float>(r * v);
  // If an axis had 0 initial divisions, r is 0 and so are the steps; the second test catches this
  // before they are used as divisors.
  if (!steps_valid(s.Grid_Step, why)) return refuse(message, n.numor, why);
  if (!divisions(s.Grid_Range, s.Grid_Step, max_cells, ndiv, why)) return refuse(message, n.numor, why);
  s.Grid_Ndiv = ndiv;
  // The axes of the grid.
  s.N_Grid_H = ndiv[0];
  s.N_Grid_K = ndiv[1];
  s.N_Grid_L = ndiv[2];
  const auto axis = [&](std::vector<float>& a, int i) {
    // Uses the final divisions, so each axis has as many points as the grid has cells in that
    // direction. The points start at Grid_Min and go up by one step.
    a.assign(static_cast<std::size_t>(ndiv[static_cast<std::size_t>(i)]), 0.0f);
    for (int k = 1; k <= ndiv[static_cast<std::size_t>(i)]; ++k)
      a[static_cast<std::size_t>(k - 1)] = s.Grid_Min[static_cast<std::size_t>(i)] + static_cast<float>(k - 1) * s.Grid_Step[static_cast<std::size_t>(i)];
  };
  axis(s.Axis_H, 0);
  axis(s.Axis_K, 1);
  axis(s.Axis_L, 2);
  // The grid and its hit counts, all zero.
  const std::size_t nh = static_cast<std::size_t>(ndiv[0]), nk = static_cast<std::size_t>(ndiv[1]),
                    nl = static_cast<std::size_t>(ndiv[2]);
  const std::size_t cells = nh * nk * nl;
  s.Rlu_Grid.assign(cells, 0.0f);
  std::vector<float> hits(cells, 0.0f);
  // Every pixel of every frame into the cell of its h, k, l.
  const auto& gmin = s.Grid_Min;
  const auto& gstep = s.Grid_Step;
  for (int f = 1; f <= nf; ++f) {
    // Frames lie one after another, with n_counts values each, and p1 runs fastest within a frame.
    // Frame 3 therefore starts at 2 * n_counts.
    const float* counts = n.counts.data() + static_cast<std::size_t>(f - 1) * static_cast<std::size_t>(n.n_counts);
    for (int p2 = 1; p2 <= N2; ++p2)
      for (int p1 = 1; p1 <= N1; ++p1) {
        const float raw = counts[static_cast<std::size_t>(p2 - 1) * static_cast<std::size_t>(N1) + static_cast<std::size_t>(p1 - 1)];
        // Fractions are cut off. A count that is not finite adds 0, but its pixel still counts as
        // a hit and so lowers the mean of the cell.
        const float c = std::isfinite(raw) ? std::trunc(raw) : 0.0f;
        const auto h = pixel_hkl(p1, p2, f, n, ubi);
        std::array<long long, 3> idx{};
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
          const double x = nint((h[static_cast<std::size_t>(i)] - gmin[static_cast<std::size_t>(i)]) / gstep[static_cast<std::size_t>(i)]);
          // Tested on the real value before the cast: a huge number fails one of the comparisons
          // and NaN fails both, so only an index from 1 to the division count is converted.
          inside = x >= 1 && x <= ndiv[static_cast<std::size_t>(i)];
          if (inside) idx[static_cast<std::size_t>(i)] = static_cast<long long>(x);
        }
        if (!inside) continue;
        // H runs fastest, then K, then L. With nh 4 and nk 3 the indices 3, 3, 2 give 2 + 4 * (2 +
        // 3 * 1) = 22. Section_Of_Maximum and Build_Rlu_Image depend on this layout.
        const std::size_t at = static_cast<std::size_t>(idx[0] - 1) + nh * (static_cast<std::size_t>(idx[1] - 1) + nk * static_cast<std::size_t>(idx[2] - 1));
        hits[at] += 1;
        s.Rlu_Grid[at] += c;
      }
  }
  // Each cell the mean of its hits; an inner cell still near 0 takes the mean of its six neighbours.
  for (std::size_t k = 0; k < cells; ++k)
    if (hits[k] != 0) s.Rlu_Grid[k] /= hits[k];
  // One pass: the fill reads only the copy.
  if (nh >= 3 && nk >= 3 && nl >= 3) {
    const std::vector<float>& copy = hits;  // reused as the copy
    // The hit counts are no longer needed once the means are taken, so their memory holds the copy
    // and no second array of this size is allocated.
    std::copy(s.Rlu_Grid.begin(), s.Rlu_Grid.end(), hits.begin());
    const auto at = [&](std::size_t i, std::size_t j, std::size_t k) { return i + nh * (j + nk * k); };
    // The loops leave out the outer layer, so each cell visited has six neighbours. The fill goes
    // by the mean and not by the hits: a cell that was hit but has a mean below 0.001 is filled as
    // well.
    for (std::size_t k = 1; k + 1 < nl; ++k)
      for (std::size_t j = 1; j + 1 < nk; ++j)
        for (std::size_t i = 1; i + 1 < nh; ++i)
          if (copy[at(i, j, k)] < 0.001f)
            s.Rlu_Grid[at(i, j, k)] = (copy[at(i - 1, j, k)] + copy[at(i + 1, j, k)] + copy[at(i, j - 1, k)] +
                                       copy[at(i, j + 1, k)] + copy[at(i, j, k - 1)] + copy[at(i, j, k + 1)]) /
                                      6.0f;
  }
  return true;
}

void Build_Rlu_Image() {
  auto& s = Detector2D_State;
  const std::size_t nh = static_cast<std::size_t>(s.N_Grid_H), nk = static_cast<std::size_t>(s.N_Grid_K),
                    nl = static_cast<std::size_t>(s.N_Grid_L);
  // If the counts and the stored cells disagree, the image stays zero and no cell is read.
  const bool grid_ok = s.Rlu_Grid.size() == nh * nk * nl;
  const auto g = [&](std::size_t i, std::size_t j, std::size_t k) { return s.Rlu_Grid[i + nh * (j + nk * k)]; };
  // K across and L upwards with the sections along H is the starting case; the two flags below
  // replace it for the other views.
  const std::vector<float>* ax = &s.Axis_K;
  const std::vector<float>* ay = &s.Axis_L;
  std::size_t nx = nk, ny = nl, nz = nh;
  if (s.View_HK) {
    ax = &s.Axis_H, ay = &s.Axis_K, nx = nh, ny = nk, nz = nl;
  } else if (s.View_HL) {
    ax = &s.Axis_H, ay = &s.Axis_L, nx = nh, ny = nl, nz = nk;
  }
  s.Frame_Image.assign(nx * ny, 0.0f);
  s.Image_Nx = static_cast<int>(nx);
  s.Image_Ny = static_cast<int>(ny);
  const std::size_t sec = static_cast<std::size_t>(std::max(s.Frame_Current, 0));
  if (grid_ok)
    for (std::size_t j = 0; j < ny; ++j)
      for (std::size_t i = 0; i < nx; ++i) {
        float v = 0;
        // t runs along the axis that is not drawn, while i and j follow the image axes. In the H-L
        // view, for example, i is h, t is k and j is l.
        const auto cell = [&](std::size_t t) {
          return s.View_HK ? g(i, j, t) : s.View_HL ? g(i, t, j) : g(t, i, j);
        };
        // A projection adds up the cells along t; otherwise the section number, counted from 1,
        // picks one. A number outside the grid leaves the pixel at 0.
        if (s.Projection_Mode) {
          for (std::size_t t = 0; t < nz; ++t) v += cell(t);
        } else if (sec >= 1 && sec <= nz) {
          v = cell(sec - 1);
        }
        s.Frame_Image[i + nx * j] = v;
      }
  // The grid axes take the place of the pixel axes in the shared state. Setup_Pixel_Axes has to
  // run before frames are drawn in pixels again.
  s.Axis_X = *ax;
  s.Axis_Y = *ay;
  s.Npix_Frame = static_cast<int>(nx * ny);
  // An empty axis gives the limits 0 and 0, because front and back must not be called on an empty
  // vector.
  s.Image_Limits = {nx > 0 ? s.Axis_X.front() : 0.0f, nx > 0 ? s.Axis_X.back() : 0.0f, ny > 0 ? s.Axis_Y.front() : 0.0f,
                    ny > 0 ? s.Axis_Y.back() : 0.0f};
  // The scale changes the image only. The grid keeps its means, so another section or scale can be
  // built from it without sorting the counts again.
  Apply_Intensity_Scale(s.Frame_Image, s.Intensity_Scale);
}

std::string Frame_Or_Map_Title() {
  const auto& s = Detector2D_State;
  if (!s.Rlu_Axes) {
    if (s.Projection_Mode) return "2D contour plot of projection for all frames";
    const int numor = s.Numor_Index >= 1 && s.Numor_Index <= static_cast<int>(s.SXTAL_Numors.size())
                          ? s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)].numor
                          : 0;
    return runtime::Format_Text("(a,i7,a,i3)", {"2D contour plot, Numor: ", numor, "  Frame: ", s.Frame_Current});
  }
  // The letter names the axis that is not drawn, along which the cut or projection is made.
  const char* axis = s.View_HK ? "L" : s.View_HL ? "K" : "H";
  if (s.Projection_Mode) return std::string("Reciprocal Space contour plot projection along ") + axis + ":";
  const std::vector<float>& a = s.View_HK ? s.Axis_L : s.View_HL ? s.Axis_K : s.Axis_H;
  // Shows the position of the section on its axis and not its number; a section outside the axis
  // shows as 0.
  const float v = s.Frame_Current >= 1 && s.Frame_Current <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(s.Frame_Current - 1)] : 0.0f;
  return runtime::Format_Text("(a,f8.3)", {std::string("Reciprocal Space contour plot cut at q") + axis + ":", v});
}

void Redraw_Frame_Or_Map() {
  auto& s = Detector2D_State;
  plot_state::Plot_Preferences.contour2d.title = Frame_Or_Map_Title();
  // The image is built before it is drawn because building the map also sets Image_Limits, which
  // the drawing call reads.
  if (s.Rlu_Axes) Build_Rlu_Image();
  else Build_Frame_Image();
  Draw_Frame_Image(s.Image_Limits[0], s.Image_Limits[1], s.Image_Limits[2], s.Image_Limits[3]);
  s.Plot2D_Shown = true;
}

}  // namespace qv::detector_images
