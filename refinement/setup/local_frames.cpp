// Local atom frames, orthonormal frames, local-axes rotations and cell limits.
#include "refinement/setup/local_frames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/structure/cell_conversions.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using V3 = cell::Vector3;

float norm(const V3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }
V3 scaled(const V3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// Plain product m x; the matrix counts its rows and columns from 1, the vector its components from
// 0.
V3 times(const cell::Matrix3& m, const V3& x) {
  V3 y{};
  for (int i = 1; i <= 3; ++i)
    y[static_cast<std::size_t>(i - 1)] = m(i, 1) * x[0] + m(i, 2) * x[1] + m(i, 3) * x[2];
  return y;
}

void set_column(cell::Matrix3& r, int c, const V3& x) {
  for (int i = 1; i <= 3; ++i) r(i, c) = x[static_cast<std::size_t>(i - 1)];
}

// Prints only: the caller has to set the unit matrix that the text announces.
void frame_warning(std::string_view line) {
  Put(Out_Unit, "(/,a)", {"  => WARNING! The given atom information cannot be used for calculating the rotation matrix"});
  Put(Out_Unit, "(a,/)", {"     The input line is:" + std::string(runtime::Trim_Right(line)) +
                              " -> The rotation matrix is fixed to be the unit matrix"});
}

// Cuts or pads a word to exactly six characters, since the label comparison takes blanks into
// account: "Fe1" becomes "Fe1" and three blanks.
std::string label6(std::string_view w) {
  std::string s(w.substr(0, std::min<std::size_t>(6, w.size())));
  s.resize(6, ' ');
  return s;
}

}  // namespace

void Set_Local_Axes_From_Atoms(int n0, int p, std::string_view line, cell::Matrix3& r) {
  r = cell::Matrix3::identity();
  std::vector<runtime::Fixed_Text<80>> words(10);
  int count = 0;
  text::Split_Into_Words(line, words, count);
  int i1 = 0, i2 = 0;
  // The word count is tested first, so a short line is never read for its axis numbers. Distinct
  // axes from 1 to 3 are needed because the third is found as 6 - i1 - i2: axes 1 and 3 leave 2,
  // but 1 and 1 would give 4, outside the matrix.
  bool ok = count >= 6 && runtime::List_Read_Text(words[0].view(), {i1}) == runtime::Io_Ok &&
            runtime::List_Read_Text(words[1].view(), {i2}) == runtime::Io_Ok && i1 >= 1 && i1 <= 3 && i2 >= 1 &&
            i2 <= 3 && i1 != i2;
  std::array<V3, 4> pts{};
  const int nat = tables::Phase_Tables(p).Nat;
  for (int d = 0; ok && d < 4; ++d) {
    const std::string want = label6(runtime::Trim_Right(words[static_cast<std::size_t>(d + 2)].view()));
    bool found = false;
    // The first atom of the phase with the wanted label is taken; a later one with the same label
    // is not looked at.
    for (int i = 1; i <= nat && !found; ++i) {
      const auto& a = tables::Atom_Tables(n0 + i);
      if (a.Label.view() == want) {
        pts[static_cast<std::size_t>(d)] = {a.Value[1], a.Value[2], a.Value[3]};
        found = true;
      }
    }
    // A label that names no atom of the phase would leave a point of an
    // earlier call in the frame.
    ok = found;
  }
  if (ok) {
    const auto& m = tables::Phase_Cell[static_cast<std::size_t>(p)].Cr_Orth_cel;
    // The differences are taken in crystal coordinates and then turned into Cartesian ones, so
    // that lengths and cross products below have their usual meaning.
    const V3 u = times(m, {pts[1][0] - pts[0][0], pts[1][1] - pts[0][1], pts[1][2] - pts[0][2]});
    const V3 v = times(m, {pts[3][0] - pts[2][0], pts[3][1] - pts[2][1], pts[3][2] - pts[2][2]});
    const float nu = norm(u);
    // Guards the division: the length is null when the first two labels name the same atom or two
    // atoms at one place.
    if (nu >= 1.0e-7f) {
      const V3 uh = scaled(u, 1.0f / nu);
      const V3 w = math3d::Cross_Product_Real(uh, v);
      const float nw = norm(w);
      // The product also vanishes when v is null or parallel to u, since the two then span no
      // plane.
      if (nw >= 1.0e-7f) {
        const V3 wh = scaled(w, 1.0f / nw);
        const int i3 = 6 - i1 - i2;
        set_column(r, i1, uh);
        set_column(r, i3, wh);
        // This is the direction of v with its part along u removed. With u along x and v =
        // (1,1,0), w is z and the product z x x gives y.
        set_column(r, i2, math3d::Cross_Product_Real(wh, uh));
        return;
      }
    }
  }
  // Reached by every failed test above; r is left as the unit matrix and the line is reported.
  r = cell::Matrix3::identity();
  frame_warning(line);
}

void Make_Orthonormal_Frame(cell::Vector3& u, cell::Vector3& v, cell::Vector3& w, int& fail) {
  const float nu = norm(u);
  if (nu < 1.0e-7f) {
    fail = 1;
    return;
  }
  fail = 0;
  u = scaled(u, 1.0f / nu);
  w = math3d::Cross_Product_Real(u, v);
  const float nw = norm(w);
  // fail is already 0 and u already normalised here, so fail = 0 says only that u had a usable
  // length, not that the frame is complete.
  if (nw < 1.0e-7f) return;
  w = scaled(w, 1.0f / nw);
  v = math3d::Cross_Product_Real(w, u);
}

cell::Matrix3 Local_Axes_Rotation(float phi, const cell::Vector3& u, const cell::Cell_Type& cell) {
  return cell::Make_Axis_Rotation_Matrix(u, -phi, &cell);
}

// Works in two passes for each pattern and phase: the first gathers the direct limits into two
// corner cells, the second turns those cells into coefficient limits. The passes can't be merged,
// because a coefficient depends on the whole cell and not on one direct parameter.
bool Convert_Cell_Limits() {
  auto& arr = dimensions::Refinement_Arrays;
  const int nre = tables::Job_Controls.Nre;
  // The smaller size bounds the parameter numbers, so both limit arrays can be indexed with any
  // number that passes the tests below.
  const int npar = static_cast<int>(std::min(arr.VLIM1.size(), arr.VLIM2.size()));
  bool any = false;
  // The direct limits as read: a cell refined in several patterns shares its
  // parameter numbers, and each pattern converts from these, never from a
  // value an earlier pattern has already converted.
  std::vector<float> direct1(static_cast<std::size_t>(npar) + 1), direct2(static_cast<std::size_t>(npar) + 1);
  for (int k = 1; k <= npar; ++k) {
    direct1[static_cast<std::size_t>(k)] = arr.VLIM1(k);
    direct2[static_cast<std::size_t>(k)] = arr.VLIM2(k);
  }
  for (int n = 1; n <= std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns); ++n) {
    if (tables::Control_File_Head.Pattern_Use_Flags[static_cast<std::size_t>(n)] != 1) continue;
    for (int p = 1; p <= std::min(tables::Job_Controls.Nph, tables::Max_Phases); ++p) {
      const auto& cell = tables::Phase_Line_Tables(p, n).Pattern_Cell;
      // Both corners start from the phase's cell, so a parameter without limits has the same value
      // in each.
      std::array<float, 6> lo = cell, hi = cell;
      bool limited = false;
      for (int k = 1; k <= std::min(nre, static_cast<int>(arr.ILI.size())); ++k) {
        const int par = arr.ILI(k);
        if (par < 1 || par > npar) continue;
        // Cell parameters s = 1 to 6 sit at places 6 to 11 of the phase's parameter numbers. The
        // scan does not stop at a match, so a, b and c sharing one number all receive its limits.
        for (int s = 1; s <= 6; ++s)
          if (tables::Phase_Parameters.Number(p, 5 + s, n) == par) {
            limited = true;
            lo[static_cast<std::size_t>(s - 1)] = direct1[static_cast<std::size_t>(par)];
            hi[static_cast<std::size_t>(s - 1)] = direct2[static_cast<std::size_t>(par)];
          }
      }
      if (!limited) continue;  // a later phase may limit its cell
      any = true;
      cell::Cell_Type ca, cb;
      cell::Set_Cell_Params({lo[0], lo[1], lo[2]}, {lo[3], lo[4], lo[5]}, ca, "A");
      cell::Set_Cell_Params({hi[0], hi[1], hi[2]}, {hi[3], hi[4], hi[5]}, cb, "A");
      // A, B, C, then D = 2 b* c* cos(alpha*), E = 2 a* c* cos(beta*), F = 2 a* b* cos(gamma*).
      auto coeff = [](const cell::Cell_Type& c, int s) {
        // The off-diagonal terms are doubled because each occurs twice when the metric's quadratic
        // form in h, k, l is expanded.
        switch (s) {
          case 1: return c.GR(1, 1);
          case 2: return c.GR(2, 2);
          case 3: return c.GR(3, 3);
          case 4: return 2.0f * c.GR(2, 3);
          case 5: return 2.0f * c.GR(1, 3);
          default: return 2.0f * c.GR(1, 2);
        }
      };
      for (int k = 1; k <= std::min(nre, static_cast<int>(arr.ILI.size())); ++k) {
        const int par = arr.ILI(k);
        if (par < 1 || par > npar) continue;
        for (int s = 1; s <= 6; ++s)
          if (tables::Phase_Parameters.Number(p, 5 + s, n) == par) {
            const float a = coeff(ca, s), b = coeff(cb, s);
            // The order can turn over: in a right-angled cell, with a metric term of 1/a^2, limits
            // of 4 and 5 on a give 0.0625 and 0.04, so the smaller result comes from the upper
            // corner.
            arr.VLIM1(par) = std::min(a, b);
            arr.VLIM2(par) = std::max(a, b);
          }
      }
      // Held per phase, not per pattern: when several patterns limit the same phase, the pair from
      // the last of them stays.
      auto& lim = Phase_Setup[static_cast<std::size_t>(p)].Direct_Cell_Limits;
      for (int s = 0; s < 6; ++s) lim[static_cast<std::size_t>(s)] = {lo[static_cast<std::size_t>(s)], hi[static_cast<std::size_t>(s)]};
    }
  }
  return any;
}

}  // namespace qv::setup
