/*
 * Samples a phase's size or strain model over the grid of directions, writes the rows as text and
 * turns the same values into a voxel body. Both writers take one path: they read values and sigmas
 * from the run tables, write the header, then pass a per-direction function to direction_grid.
 * That helper writes the rows, closes the file and leaves the normalised values in last_surface,
 * which the diagram writer then reads. The text file must be closed before the diagram starts,
 * because both use unit 29. last_surface is shared, so a later writer call replaces the earlier
 * surface.
 */
#include "refinement/pattern_files/size_strain_files.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/atoms/atom_binary.h"
#include "library/atoms/atom_records.h"
#include "library/math/math3d.h"
#include "library/spacegroups/spacegroup_binary.h"
#include "library/structure/cell.h"
#include "library/structure_files/grid_export.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/pattern_files/output_file.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "library/peaks/tch_widths.h"

namespace qv::pattern_files {
namespace {

constexpr int File_Unit = 29;
// Root_Pi_Ln2 is sqrt(pi / ln 2). A unit-area profile of width H peaks at 2 / (Pi H) when
// Lorentzian and at 2 / (Root_Pi_Ln2 H) when Gaussian. Eta_Slope is 1 / Root_Pi_Ln2 - 1 / Pi =
// 0.46972 - 0.31831, the amount by which D in both writers falls as eta goes from 0 to 1.
constexpr float Pi = 3.14159265f, Root_Pi_Ln2 = 2.1289341f, Eta_Slope = 0.15140873f;
// The fifteen strain terms fill slots 18 to 32, right below Z_Slot, and the nine size terms fill
// 51 to 59; the counts passed to parameter_lines rely on this.
constexpr int U_Slot = 3, V_Slot = 4, Metric_Slot = 6, X_Slot = 15, Y_Slot = 16, Strain1_Slot = 18, Z_Slot = 33,
              IG_Slot = 34, Tof_LStrain1_Slot = 48, Tof_LStrain2_Slot = 50, Size1_Slot = 51;

// All zero until a writer has run; a writer that cannot open its text file leaves it unchanged.
Direction_Surface last_surface{};

struct Param {
  float value = 0, sigma = 0;
  std::string name = std::string(20, ' ');
};

// A positive Number is the parameter's index in the sigma and name arrays. With no such number, or
// before the arrays are allocated, the value comes back with sigma 0 and a blank name, so it adds
// nothing to the propagated sigmas.
Param param(int p, int slot, int n) {
  const auto& R = dimensions::Refinement_Arrays;
  Param q;
  q.value = tables::Phase_Parameters.Value(p, slot, n);
  const int k = tables::Phase_Parameters.Number(p, slot, n);
  // SVALX carries its own lower bound, so its last index is lower + extent - 1.
  if (k > 0 && R.SVALX.allocated() && k <= R.SVALX.lower() + R.SVALX.extent(1) - 1) q.sigma = R.SVALX(k);
  if (k > 0 && R.NAMPAR.allocated() && k <= R.NAMPAR.extent(1)) q.name = std::string(R.NAMPAR(k).view());
  q.name.resize(20, ' ');
  return q;
}

bool refined(int p, int slot, int n) { return tables::Phase_Parameters.Number(p, slot, n) > 0; }

reflections::Reciprocal_Form metric(int p, int n) {
  auto v = [&](int s) { return tables::Phase_Parameters.Value(p, Metric_Slot + s, n); };
  return reflections::Make_Reciprocal_Form(v(0), v(1), v(2), v(3), v(4), v(5));
}

// File code "job" with "_size_" and phase 2 gives "job_size_2"; the code is blank-padded, hence
// the trim.
std::string base_name(int p, const char* what) {
  return std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())) + what + std::to_string(p);
}

// C = GD . Orth_Cr_cel: Cartesian components of a reciprocal direction to
// h, k, l.
std::array<std::array<float, 3>, 3> conversion(int p) {
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  std::array<std::array<float, 3>, 3> C{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // The cell matrices are read with indices from 1 while C counts from 0, hence the shift when
      // the sum is stored.
      float s = 0.0f;
      for (int m = 1; m <= 3; ++m) s += cell.GD(i, m) * cell.Orth_Cr_cel(m, j);
      C[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] = s;
    }
  return C;
}

void cell_header(Output_File& f, int p, const char* l1, const char* l2) {
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  f.line(l1);
  f.line(l2);
  f.line("  ");
  f.line(" => Unit cell parameters: ");
  f.write("(6F10.4)", {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1],
                       cell.Angles[2]});
}

void parameter_lines(Output_File& f, int p, int n, int first, int count) {
  for (int i = 1; i <= count; ++i) {
    const Param q = param(p, first + i - 1, n);
    f.write("(A,I2,A,F12.6,A,F12.6,A)", {"             P(", i, ")  : ", q.value, "   +/-", q.sigma, "    " + q.name});
  }
}

void matrix_and_titles(Output_File& f, const std::array<std::array<float, 3>, 3>& C, const char* titles) {
  f.write("(/,A)", {"    Matrix converting Cartesian to Reciprocal components : "});
  for (const auto& row : C) f.write("(5X,3F14.6)", {row[0], row[1], row[2]});
  f.write("(/,A)", {titles});
  f.line(" --------------------------------------------------------------------------------------------");
}

// The TCH width and mixing of (HG, HL) with their propagated sigmas.
struct Profile_Sigma {
  float H = 0, eta = 0, sH = 0, seta = 0;
};
Profile_Sigma tch_with_sigmas(float HG, float HL, float sHG, float sHL) {
  Profile_Sigma r;
  // With both widths zero there is no profile to mix, so all fields stay 0. The callers cope: D is
  // then 1 / Root_Pi_Ln2, not 0, which gives the size its upper limit and the strain 0.
  if (std::fabs(HL) + std::fabs(HG) < 1.0e-6f) return r;
  peaks::Calc_TCH_Fwhm_Eta(HG, HL, r.H, r.eta);
  float H = r.H, dHG = 0, dHL = 0, deG = 0, deL = 0;
  peaks::Calc_TCH_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
  // The two widths count as independent, without a covariance term: contributions of 0.3 and 0.4
  // give 0.5.
  r.sH = std::sqrt((dHG * sHG) * (dHG * sHG) + (dHL * sHL) * (dHL * sHL));
  r.seta = std::sqrt((deG * sHG) * (deG * sHG) + (deL * sHL) * (deL * sHL));
  return r;
}

// Calls value(hkl, V, sV) for each direction, theta outermost, and stores V in S. The size
// function carries state from one call to the next, so changing the loop order can change its
// results.
template <class Value>
void direction_grid(Output_File& f, const std::array<std::array<float, 3>, 3>& C, Value value,
                    Direction_Surface& S) {
  // Parsed once here, not again for each of the 91 x 361 = 32851 rows.
  const runtime::Edit_Format fmt = Parsed_Format("(2F8.2,2F10.4,3F8.3,6X,3F9.5)");
  float vmax = 0.0f;
  bool any = false;
  for (int it = 0; it < N_Theta; ++it)
    for (int ip = 0; ip < N_Phi; ++ip) {
      const float th = static_cast<float>(it), ph = static_cast<float>(ip);
      const float st = std::sin(th / 57.29578f), u[3] = {st * std::cos(ph / 57.29578f),
                                                          st * std::sin(ph / 57.29578f), std::cos(th / 57.29578f)};
      float hkl[3];
      // These indices are real numbers, the reciprocal components of the unit vector u: theta 90
      // and phi 0 give u = (1, 0, 0) and hence the first column of C.
      for (int i = 0; i < 3; ++i) hkl[i] = C[i][0] * u[0] + C[i][1] * u[1] + C[i][2] * u[2];
      float V = 0, sV = 0;
      value(hkl, V, sV);
      const runtime::Out_Item items[] = {th, ph, V, sV, hkl[0], hkl[1], hkl[2], u[0], u[1], u[2]};
      f.write(fmt, items);
      // Theta runs fastest in storage although phi runs fastest in the file: theta 90, phi 1 goes
      // to 90 + 91 = 181.
      S[static_cast<std::size_t>(it + N_Theta * ip)] = V;
      // The flag makes the first value the starting maximum even when it is negative.
      if (!any || V > vmax) vmax = V;
      any = true;
    }
  f.close();
  // The largest value becomes 1 / 1.05 = 0.952, so the surface stays inside the [-1, 1] cube of
  // the diagram. A maximum of 0 or less would be no usable divisor, and the values are then left
  // as they are.
  if (vmax > 0.0f)
    for (float& v : S) v /= 1.05f * vmax;
}

}  // namespace

const Direction_Surface& Last_Direction_Surface() { return last_surface; }

void Write_Size_File(int p, int n, float max_size) {
  const std::string base = base_name(p, "_size_");
  Output_File f;
  if (!f.open(base + ".siz", File_Unit)) return;
  const auto G = metric(p, n);
  const auto C = conversion(p);
  cell_header(f, p, "  FILE containing size/correlation length (Angstroms) along any direction in space",
              "  --------------------------------------------------------------------------------");
  f.line(" => Size parameters:  ");
  const Param IG = param(p, IG_Slot, n), Y = param(p, Y_Slot, n);
  f.write("(2(A,F10.6))", {"        Isotropic   Gaussian size parameter: ", IG.value, "   +/-", IG.sigma});
  f.write("(2(A,F10.6))", {"        Isotropic Lorentzian size parameter: ", Y.value, "   +/-", Y.sigma});
  f.line("    Anisotropic size parameters  : ");
  parameter_lines(f, p, n, Size1_Slot, 9);
  matrix_and_titles(f, C,
                    "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  std::array<float, 9> sig{};
  for (int i = 0; i < 9; ++i) sig[static_cast<std::size_t>(i)] = param(p, Size1_Slot + i, n).sigma;
  const float lambda = tables::Pattern_Tables(n).Lambda1;
  // The factor is pi / 360, so kappa * H / D is the integral breadth H / (2 D), taken from degrees
  // to radians, over lambda. Its inverse is the size: lambda 1.54, H 0.1 and eta 1 give beta
  // 0.00178 and about 562 Angstroms.
  const float kappa = 0.008726646f / lambda;
  // The Gaussian parameter is a squared width, so its sigma is divided by twice the root: 0.04 +/-
  // 0.004 gives 0.2 +/- 0.01. fabs admits a negative refined value, and a vanishing root gets
  // sigma 0 instead of a division by zero.
  const float HG = std::sqrt(std::fabs(IG.value));
  const float sHG = HG > 1.0e-9f ? 0.5f * IG.sigma / HG : 0.0f;
  // A negative broadening is replaced by the last non-negative one met on the grid, or by 10 if
  // there has been none yet.
  float last_F = 10.0f;
  auto value = [&](const float* h, float& V, float& sV) {
    cycle::Microstructure_Derivatives d{};
    float F = 0.0f;
    cycle::Calc_Size_Broadening(n, 1, 1, h[0], h[1], h[2], p, F, 1.0f, G, &d);
    if (F < 0.0f)
      F = last_F;
    else
      last_F = F;
    const float HL = Y.value + F;
    float s2 = Y.sigma * Y.sigma;
    for (int i = 0; i < 9; ++i) {
      const float t = d[static_cast<std::size_t>(i)] * sig[static_cast<std::size_t>(i)];
      s2 += t * t;
    }
    const Profile_Sigma t = tch_with_sigmas(HG, HL, sHG, std::sqrt(s2));
    const float D = t.eta / Pi + (1.0f - t.eta) / Root_Pi_Ln2;
    const float beta = t.H > 0.0f ? kappa * t.H / D : 0.0f;
    // Below this breadth the size would exceed 100000, so a fixed 99999 with sigma 0 stands in;
    // this also covers zero width.
    if (beta < 1.0e-5f) {
      V = 99999.0f;
      sV = 0.0f;
    } else {
      V = 1.0f / beta;
      // With V = D / (kappa H), a and b are the magnitudes of dV/dH and dV/deta; the signs vanish
      // in the squares.
      const float a = D / (kappa * t.H * t.H), b = Eta_Slope / (kappa * t.H);
      sV = std::sqrt(t.sH * t.sH * a * a + t.seta * t.seta * b * b);
    }
    // Sigma is overwritten too, so equal size and sigma columns mark a clipped direction.
    if (V > max_size) V = sV = max_size;
  };
  direction_grid(f, C, value, last_surface);
  Write_Size_Strain_Diagram(p, last_surface, base, "size");
}

void Write_Strain_File(int p, int n) {
  const std::string base = base_name(p, "_strain_");
  Output_File f;
  if (!f.open(base + ".str", File_Unit)) return;
  const auto G = metric(p, n);
  const auto C = conversion(p);
  const int uni = tables::Pattern_Tables(n).Uni;
  cell_header(f, p, "  FILE containing strain along any direction in space",
              "  ---------------------------------------------------");
  f.line(" => Strain parameters:  ");
  Param Giso, Liso;
  // For a Uni other than 0 and 1 both factors stay 0, so the strain is 0 in all directions and the
  // surface is not normalised.
  float Fc = 0.0f, Gc = 0.0f;
  if (uni == 0) {
    Giso = param(p, U_Slot, n);
    Liso = param(p, X_Slot, n);
    Fc = 21.816616f;
    Gc = 1.0f;
  } else {
    const Param a = param(p, Tof_LStrain1_Slot, n), b = param(p, Tof_LStrain2_Slot, n);
    Liso.value = a.value + b.value;
    // Only one sigma is carried over for the sum of the two terms: that of the second if it is
    // refined, else that of the first.
    Liso.sigma = refined(p, Tof_LStrain2_Slot, n) ? b.sigma : refined(p, Tof_LStrain1_Slot, n) ? a.sigma : 0.0f;
    if (uni == 1) {
      Giso = param(p, V_Slot, n);
      // 1250 is the factor of the other branch without its pi / 180, and 2.35482 is sqrt(8 ln 2),
      // which takes a Gaussian standard deviation to its full width at half maximum.
      Fc = 1250.0f;
      Gc = 2.35482f;
    }
  }
  const Param Xi = param(p, Z_Slot, n);
  f.write("(2(A,F10.6))", {"        Isotropic   Gaussian strain: ", Giso.value, "   +/-", Giso.sigma});
  f.write("(2(A,F10.6))", {"        Isotropic Lorentzian strain: ", Liso.value, "   +/-", Liso.sigma});
  f.write("(2(A,F10.6))", {"    Anisotropic mixing parameter Xi: ", Xi.value, "   +/-", Xi.sigma});
  f.line("    Anisotropic strain parameters  : ");
  parameter_lines(f, p, n, Strain1_Slot, 15);
  matrix_and_titles(f, C,
                    "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  std::array<float, 15> sig{};
  for (int i = 0; i < 15; ++i) sig[static_cast<std::size_t>(i)] = param(p, Strain1_Slot + i, n).sigma;
  const float z = Xi.value, sz = Xi.sigma;
  auto value = [&](const float* h, float& V, float& sV) {
    cycle::Microstructure_Derivatives d{};
    float DST2 = 0.0f;
    cycle::STRAIN(n, 1, h[0], h[1], h[2], p, DST2, 1.0f, G, &d);
    float v = 0.0f;
    // v first sums the variance of DST2, then becomes that of its square root by division by 4
    // DST2: DST2 = 4 with variance 1 gives 0.0625, a sigma of 0.25. Without a positive DST2 it
    // stays 0.
    if (DST2 > 0.0f) {
      for (int i = 0; i < 15; ++i) {
        const float t = d[static_cast<std::size_t>(i)] * sig[static_cast<std::size_t>(i)];
        v += t * t;
      }
      v = 0.25f * v / DST2;
    }
    // Xi shares the anisotropic part between the two widths: at 1 all of it is Lorentzian, at 0
    // all of it enters the Gaussian width, where it adds to the isotropic term as a square.
    const float HL = Liso.value + z * std::sqrt(std::fabs(DST2));
    const float sHL = std::sqrt(std::fabs(DST2 * sz * sz + Liso.sigma * Liso.sigma + z * z * v));
    const float w = 1.0f - z;
    const float HG = Gc * std::sqrt(std::fabs(Giso.value + w * w * DST2));
    const float sHG =
        HG > 0.0f ? 0.5f * Gc *
                        std::sqrt(std::fabs(Giso.sigma * Giso.sigma + w * w * (4.0f * sz * sz * DST2 * DST2 + w * w * v))) /
                        HG
                  : 0.0f;
    const Profile_Sigma t = tch_with_sigmas(HG, HL, sHG, sHL);
    const float D = t.eta / Pi + (1.0f - t.eta) / Root_Pi_Ln2;
    V = Fc * t.H / D;
    // Here D is a divisor, so the eta derivative carries D squared, unlike in the size file.
    const float a = Fc / D, b = Eta_Slope * Fc * t.H / (D * D);
    sV = std::sqrt(a * a * t.sH * t.sH + b * b * t.seta * t.seta);
  };
  direction_grid(f, C, value, last_surface);
  Write_Size_Strain_Diagram(p, last_surface, base, "strain");
}

float Diagram_Value(const Direction_Surface& S, int i, int j, int k) {
  // Sixty steps span the cube: index 1 lies at -1, 31 at the centre and 61 at +1.
  const float step = 2.0f / 60.0f;
  const math3d::Vector3<float> xyz{-1.0f + static_cast<float>(i - 1) * step, -1.0f + static_cast<float>(j - 1) * step,
                                   -1.0f + static_cast<float>(k - 1) * step};
  float r = 0, th = 0, ph = 0;
  math3d::Spherical_From_Cartesian(xyz, r, th, ph, "D");
  // The surface holds the upper half only. Theta 120 reads theta 60 at the same phi, a mirror in
  // the xy plane and not an inversion.
  if (th > 90.0f) th = 180.0f - th;
  if (ph < 0.0f) ph += 360.0f;
  const int it = std::clamp(static_cast<int>(std::lround(th)), 0, N_Theta - 1);
  const int ip = std::clamp(static_cast<int>(std::lround(ph)), 0, N_Phi - 1);
  // The stored value serves as the radius of the body in that direction, taken at the nearest
  // whole degree; a cube corner, at r = 1.73, is outside any normalised surface.
  return r <= S[static_cast<std::size_t>(it + N_Theta * ip)] ? 20.0f : 0.0f;
}

void Write_Size_Strain_Diagram(int p, const Direction_Surface& S, const std::string& base_name,
                               const std::string& kind) {
  constexpr int N = 61;
  // The cubic cell and the single atom are placeholders: they give the body a box and fill the
  // structure records, and do not describe phase p.
  cell::Cell_Type cell;
  cell::Set_Cell_Params({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cell, "A");
  atoms::Atom_Site_List_Type atoms;
  atoms::Allocate_Atom_List(1, atoms);
  atoms.Atoms[0].Label = "Fedum";
  atoms.Atoms[0].Chem_Symbol = "Fe";
  atoms.Atoms[0].Species = "Fe";
  // The width of 80 matches the 80 bytes written from this title below.
  runtime::Fixed_Text<80> title(kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram");
  // The body, first index fastest for the grid exports.
  std::vector<float> rho(static_cast<std::size_t>(N) * N * N, 0.0f);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      for (int k = 1; k <= N; ++k)
        rho[static_cast<std::size_t>((i - 1) + N * ((j - 1) + N * (k - 1)))] = Diagram_Value(S, i, j, k);
  const std::string name(runtime::Trim_Right(base_name));
  {
    Output_File f;
    // If this file cannot be opened, the two grid exports further down still run.
    if (f.open(name + ".bin", File_Unit, true)) {
      auto put = [&](const void* data, std::size_t n) { f.bytes(data, n); };
      // Values are packed as little-endian bytes first, so the file does not depend on the byte
      // order of the machine.
      auto ints = [&](std::initializer_list<std::int32_t> v) {
        std::string b;
        for (auto x : v) runtime::Put_Int32_LE(b, x);
        put(b.data(), b.size());
      };
      auto reals = [&](std::initializer_list<float> v) {
        std::string b;
        for (auto x : v) runtime::Put_Float32_LE(b, x);
        put(b.data(), b.size());
      };
      put(title.view().data(), 80);
      put("04.06", 5);
      bool failed = cell::Write_Cell_Binary(cell, f.unit()) != runtime::Io_Ok;
      // The write stands left of the || so that it still runs after an earlier failure; swapping
      // the operands would skip the record.
      failed = symmetry::Write_SpaceGroup_Binary(tables::Phase_Tables(p).Space_Group, f.unit()) != runtime::Io_Ok ||
               failed;
      failed = atoms::Write_Atom_List_Binary(atoms, f.unit()) != runtime::Io_Ok || failed;
      const std::string blanks(600, ' ');
      put(blanks.data(), blanks.size());
      ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
      reals({2.0f, 2.0f, 0.0f, 0.0f, 0.0f});
      ints({1});
      reals({0.0f, 1.0f, 2.0f});
      ints({0, N, N, N});
      reals({0.0f, 20.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f / (N - 1), 1.0f / (N - 1), 1.0f / (N - 1), 5.0f,
             0.0f});
      std::string grid;
      grid.reserve(static_cast<std::size_t>(N) * N * N * 4);
      // The last index runs fastest here, the reverse of rho: the second value written is
      // rho[3721], since 61 x 61 = 3721.
      for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
          for (int k = 0; k < N; ++k)
            runtime::Put_Float32_LE(grid, rho[static_cast<std::size_t>(i + N * (j + N * k))]);
      put(grid.data(), grid.size());
      if (failed) run_services::Write_Message("Error writing file: " + name + ".bin (incomplete)");
      f.close();
    }
  }
  const structure_files::Grid_Extents ext{N, N, N};
  // The error state is shared by the exports, so it is cleared to keep an earlier failure from
  // being reported for these files.
  structure_files::Export_Error_State = {};
  structure_files::Write_VTS_Grid(rho, ext, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, name);
  structure_files::Write_Binary_Grid(rho, ext, cell, tables::Control_File_Head.Title.view(), name, "G");
  if (structure_files::Export_Error_State.code != 0)
    run_services::Write_Message(std::string(runtime::Trim_Right(structure_files::Export_Error_State.message.view())));
}

}  // namespace qv::pattern_files
