/*
 * Builds a real-space density grid from calculated amplitudes and exports it.
 * Write_Spin_Density_File generates the unique reflections, computes their amplitudes, picks grid
 * extents that hold the largest index, spreads each amplitude over its symmetry equivalents and
 * transforms the grid. The order matters: the extents need the indices found in the amplitude
 * loop, and the grids are allocated only after their size has been checked. Failures end in a run
 * message and an early return, before any file is written.
 */
#include "refinement/pattern_files/spin_density_map.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "library/fft/grid_3d.h"
#include "library/structure/reflections.h"
#include "library/structure_files/grid_export.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/magnetic_factors/spin_density_amplitudes.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::pattern_files {
namespace {

constexpr int Max_Extent = 1 << 20;
// Beyond this many grid points (2 GB of complex work grid) the map is
// refused as an allocation it cannot make.
constexpr std::int64_t Max_Grid_Points = std::int64_t(1) << 28;

// Atoms are numbered through all phases in turn, so this is the count before phase p: with 5 and 3
// atoms in phases 1 and 2, phase 3 starts after 8.
int first_atom(int p) {
  int n0 = 0;
  for (int q = 1; q < p; ++q) n0 += tables::Phase_Tables(q).Nat;
  return n0;
}

}  // namespace

int Spin_Density_Grid_Extent(float length, float step, int hmax) {
  int N = static_cast<int>(length / step + 0.5f);
  // Indices h and -h need separate grid points; with N = 2 hmax the two extremes would wrap onto
  // the same one.
  if (N <= 2 * hmax) N = 2 * hmax + 1;
  if (N < 8) return 8;
  // Length 10, step 0.2 and hmax 12 give 50, then 64. An N above the limit is returned unrounded,
  // so that the caller's test against Max_Extent refuses it.
  int p2 = 8;
  while (p2 < N && p2 < Max_Extent) p2 *= 2;
  return N > Max_Extent ? N : p2;
}

namespace {

// The C++ remainder takes the sign of h, so negative indices are moved up by N: -3 on 64 points
// becomes 61.
int wrap(int h, int N) {
  const int m = h % N;
  return m < 0 ? m + N : m;
}

}  // namespace

bool Spin_Density_Map_Asked(int p) {
  const int fou = std::abs(tables::Pattern_Tables(1).Fou);
  return fou == 6 || (fou == 4 && tables::Integrated_Intensity_Tables(p, 1).Itypdata == 2);
}

bool Phase_Has_Density_Models(int p) {
  const int n0 = first_atom(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat; ++i) {
    const std::string_view t = tables::Atom_Tables(n0 + i).Typ.view();
    if (t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP" || t == "MPOL") return true;
  }
  return false;
}

void Write_Spin_Density_File(int n, int p, int off, int nat) {
  if (!Phase_Has_Density_Models(p)) {
    run_services::Write_Message(runtime::Format_Text(
        "(a,i0,a)", {" => Phase ", p, ": no orbital or multipole magnetic atom, no spin-density map written"}));
    return;
  }
  const auto& ph = tables::Phase_Tables(p);
  const auto& sym = tables::Phase_Symmetry_Tables(p);
  const auto& cell = tables::Phase_Cell[static_cast<std::size_t>(p)];
  const auto& grp = ph.Space_Group;

  // The reflections up to sin(theta)/lambda = 1.
  std::vector<reflections::Hkl_Entry_Type> list(static_cast<std::size_t>(std::max(tables::Run_Dimensions.MaxREFLX, 1)));
  int nref = 0;
  reflections::Gen_Reflection_List(cell, grp, true, 0.0f, 1.0f, "s", nref, list);

  // Their amplitudes, per unit volume.
  std::vector<std::complex<float>> F(static_cast<std::size_t>(std::max(nref, 0)));
  // Collects the largest absolute index along each axis, from which the lower limits of the
  // extents are set.
  std::array<int, 3> hmax{};
  for (int r = 0; r < nref; ++r) {
    const auto& e = list[static_cast<std::size_t>(r)];
    const float h[3] = {float(e.H[0]), float(e.H[1]), float(e.H[2])};
    float A[2], C[2];
    magnetic_factors::Calc_Spin_Density_Amplitudes(n, p, sym.Nsym, nat, off, sym.Cen, h, e.S * e.S, A, C);
    F[static_cast<std::size_t>(r)] = std::complex<float>(C[0], C[1]) / cell.Volume;
    for (int j = 0; j < 3; ++j) hmax[static_cast<std::size_t>(j)] = std::max(hmax[static_cast<std::size_t>(j)], std::abs(e.H[j]));
  }

  // The grid step and extents.
  const auto& g = ph.NN_GRID;
  float step = 0.2f;
  if (g[0] + g[1] + g[2] != 0) {
    // One step serves all three axes, the finest asked for: 10 A over 50 points and 8 A over 64
    // give min(0.2, 0.125) = 0.125. Axes with a count of 0 or less are passed over, and if none is
    // left the 0.2 default returns.
    step = 1.0e30f;
    for (int j = 0; j < 3; ++j)
      if (g[static_cast<std::size_t>(j)] > 0) step = std::min(step, cell.Lengths[j] / float(g[static_cast<std::size_t>(j)]));
    if (!(step < 1.0e30f)) step = 0.2f;
  }
  const int N1 = Spin_Density_Grid_Extent(cell.Lengths[0], step, hmax[0]),
            N2 = Spin_Density_Grid_Extent(cell.Lengths[1], step, hmax[1]),
            N3 = Spin_Density_Grid_Extent(cell.Lengths[2], step, hmax[2]);

  // The grids.
  const std::int64_t points = std::int64_t(N1) * N2 * N3;
  std::vector<float> rho;
  std::vector<fft::Complex> grid;
  if (N1 > Max_Extent || N2 > Max_Extent || N3 > Max_Extent || points > Max_Grid_Points) {
    run_services::Write_Message(" => Error Allocating memory for RHO array");
    return;
  }
  try {
    rho.assign(static_cast<std::size_t>(points), 0.0f);
  } catch (const std::bad_alloc&) {
    run_services::Write_Message(" => Error Allocating memory for RHO array");
    return;
  }
  try {
    grid.assign(static_cast<std::size_t>(points), fft::Complex(0.0f, 0.0f));
  } catch (const std::bad_alloc&) {
    run_services::Write_Message(" => Error Allocating memory for Re[RHO]");
    return;
  }
  auto at = [&](int h, int k, int l) -> fft::Complex& {
    return grid[static_cast<std::size_t>(wrap(h, N1) + std::int64_t(N1) * (wrap(k, N2) + std::int64_t(N2) * wrap(l, N3)))];
  };

  // Every equivalent of every reflection, with its conjugate opposite.
  for (int r = 0; r < nref; ++r) {
    const auto& e = list[static_cast<std::size_t>(r)];
    const int h[3] = {e.H[0], e.H[1], e.H[2]};
    for (const auto& op : grp.Ops) {
      int hp[3];
      // The index row vector is multiplied from the left onto the rotation, and the translation
      // adds the phase -2 pi h.t, taken with the original h and not the rotated one.
      for (int c = 1; c <= 3; ++c) hp[c - 1] = h[0] * op.Rotation(1, c) + h[1] * op.Rotation(2, c) + h[2] * op.Rotation(3, c);
      const double th = -6.283185307179586 * (double(op.Translation[0]) * h[0] + double(op.Translation[1]) * h[1] +
                                              double(op.Translation[2]) * h[2]);
      fft::Complex f = F[static_cast<std::size_t>(r)] * fft::Complex(float(std::cos(th)), float(std::sin(th)));
      // Brings the equivalent into the half space with l > 0, then h > 0, then k >= 0; changing
      // the sign of the indices conjugates the amplitude. (1, 0, -2) becomes (-1, 0, 2).
      if (hp[2] < 0 || (hp[2] == 0 && hp[0] < 0) || (hp[2] == 0 && hp[0] == 0 && hp[1] < 0)) {
        for (int& x : hp) x = -x;
        f = std::conj(f);
      }
      // Assigned, not added: several operators can lead to the same indices, and summing would
      // count that reflection more than once.
      at(hp[0], hp[1], hp[2]) = f;
      at(-hp[0], -hp[1], -hp[2]) = std::conj(f);
    }
  }

  // The synthesis.
  int flag = 0;
  fft::Transform_FFT_3D(fft::Contiguous_View<fft::Complex, 3>(grid.data(), {N1, N2, N3}), -1, flag);
  if (flag != 0) {
    run_services::Write_Message(" => Error Allocating memory for RHO array");
    return;
  }
  const float scale = float(points);
  // The conjugate pairs make the synthesis real, so the imaginary part is dropped.
  for (std::size_t i = 0; i < rho.size(); ++i) rho[i] = grid[i].real() * scale;

  // The file.
  int writers = 0;
  // Counts the phases that will write a map with the same two tests, so the name gets a phase
  // number only when files would otherwise collide: "job_dens" for one, "job_dens_2" for phase 2
  // of several.
  for (int q = 1; q <= tables::Job_Controls.Nph; ++q)
    if (Spin_Density_Map_Asked(q) && Phase_Has_Density_Models(q)) ++writers;
  std::string name = std::string(runtime::Trim_Right(tables::Run_File_Names.File_Code().view())) + "_dens";
  if (writers > 1) name += "_" + std::to_string(p);
  structure_files::Export_Error_State = {};
  structure_files::Write_Binary_Grid(rho, {N1, N2, N3}, cell, "Spin Density Generated by Quorvane", name, "P");
  if (structure_files::Export_Error_State.code != 0)
    run_services::Write_Message(structure_files::Export_Error_State.message.trimmed());
}

}  // namespace qv::pattern_files
