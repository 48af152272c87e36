/*
 * Carries a cycle's result for the cell and the propagation vectors of a phase from the refined
 * parameters to the tables and listings. The two update functions compute values, shifts and
 * sigmas and leave them in Cell_Results; the two writers read them from there, so they must run
 * after the updates of the same phase and before those of another. Updating the cell also
 * refreshes the stored cell, the volume record and the orthogonalisation matrices. It relies on
 * the metric parameters and Profile_Sigma[1] having been brought up to date beforehand.
 */
#include "refinement/results/cell_results.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/structure/cell.h"
#include "platform/runtime/edit_format.h"
#include "refinement/cycle/cell_sigmas.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/archive_records.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

using runtime::Out_Item;
constexpr int Out = structure_exports::Listing_Unit;
constexpr int Sum = structure_exports::Summary_Unit;

void write(int unit, std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(unit, fmt, items); }

// The sign of Nvk is dropped, so -2 counts as two vectors, and the upper limit keeps the loops
// inside the listing arrays.
int vector_count(int i) { return std::clamp(std::abs(tables::Phase_Tables(i).Nvk), 0, Max_Listed_Vectors); }

// Laue classes -3, -3m1, -31m, 6/m and 6/mmm: a and c alone carry the cell.
bool hexagonal_laue(int i) {
  const int laue = tables::Phase_Symmetry_Tables(i).Laue_Class_Number;
  return laue >= 8 && laue <= 12;
}

// The highest valid index is extent - 1 + lower, as these arrays need not start at 1. Both must be
// allocated and long enough, because value and sigma are stored as a pair.
bool valx_holds(int k) {
  const auto& R = dimensions::Refinement_Arrays;
  return k >= 1 && R.VALX.allocated() && k <= R.VALX.extent(1) - 1 + R.VALX.lower() && R.SVALX.allocated() &&
         k <= R.SVALX.extent(1) - 1 + R.SVALX.lower();
}

bool rjac_holds(int k) {
  const auto& R = dimensions::Refinement_Arrays;
  return k >= 1 && R.RJAC.allocated() && k <= R.RJAC.extent(1) && k <= R.RJAC.extent(2);
}

// sigma^2(V) = g'Sg over the metric parameters A..F of slots 6 to 11, with S
// their covariance (multipliers included) and g = dV/d(A..F) at V.
float volume_variance(const cycle::Cell_Matrix& covariance, int n, int i, float volume) {
  // Works on a copy of the covariance whose diagonal is rebuilt: the caller takes the cell sigmas
  // from that diagonal, so it does not hold the variances of A..F needed here. A slot without a
  // parameter number contributes no variance of its own.
  auto& PP = tables::Phase_Parameters;
  const auto& R = dimensions::Refinement_Arrays;
  cycle::Cell_Matrix s = covariance;
  for (int k = 0; k < 6; ++k) {
    const int nk = PP.Number(i, 6 + k, n);
    const float mk = PP.Code(i, 6 + k, n);
    s[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)] =
        nk != 0 && rjac_holds(nk) ? mk * mk * R.RJAC(nk, nk) : 0.0f;
  }
  // Double precision limits the loss when the products nearly cancel. For a cubic cell with edge
  // 2, A = B = C = 0.25 and D = E = F = 0, so delta is 0.0625 and V = 2 / 0.25 = 8.
  const double A = PP.Value(i, 6, n), B = PP.Value(i, 7, n), C = PP.Value(i, 8, n);
  const double D = PP.Value(i, 9, n), E = PP.Value(i, 10, n), F = PP.Value(i, 11, n);
  const double delta = 4.0 * A * B * C + D * E * F - A * D * D - B * E * E - C * F * F;
  // Written as a negated comparison so that a NaN is caught along with zero; infinity is caught by
  // the second test. The variance is then reported as 0.
  if (!(std::fabs(delta) > 0.0) || !std::isfinite(delta)) return 0.0f;
  // V = 2 / sqrt(delta): dV/dx = -V / (2 delta) * d(delta)/dx.
  const double f = -static_cast<double>(volume) / (2.0 * delta);
  // In the cubic example f is -64 and the first component is -64 * 4 * 0.0625 = -16, which equals
  // -V / (2A).
  const std::array<float, 6> g{
      static_cast<float>(f * (4.0 * B * C - D * D)), static_cast<float>(f * (4.0 * A * C - E * E)),
      static_cast<float>(f * (4.0 * A * B - F * F)), static_cast<float>(f * (E * F - 2.0 * A * D)),
      static_cast<float>(f * (D * F - 2.0 * B * E)), static_cast<float>(f * (D * E - 2.0 * C * F))};
  const float sigma = cycle::Calc_Sigma_Gradient(s, g, 1.0f);
  return sigma * sigma;
}

const char* equivalence_text(int i, int v, bool summary) {
  // Phases with |Jbt| 5 get a blank in place of a statement about K and -K.
  if (std::abs(tables::Phase_Tables(i).Jbt) == 5) return " ";
  const int flag = tables::Vector_Equivalence[static_cast<std::size_t>(i)][static_cast<std::size_t>(v)];
  if (summary) return flag == 0 ? "K non-equivalent to -K (1/2 * Fourier_C)" : " K equivalent to -K ";
  return flag == 0 ? " -> K non-equivalent to -K (1/2 * Fourier_C)" : " -> K equivalent to -K ";
}

}  // namespace

// Removes rounding noise from angles that are 90 or 120 in effect: 90.00001 becomes 90, while
// 90.0001 is kept as a real deviation. Elements 0 to 2 are lengths and stay untouched.
void Snap_Cell_Angles(std::array<float, 6>& cell) {
  for (std::size_t k = 3; k < 6; ++k) {
    if (std::fabs(cell[k] - 90.0f) < 2.0e-5f) cell[k] = 90.0f;
  }
  for (std::size_t k = 3; k < 6; ++k) {
    if (std::fabs(cell[k] - 120.0f) < 2.0e-5f) cell[k] = 120.0f;
  }
}

void Update_Propagation_Vectors(int n, int i) {
  (void)n;
  auto& L = tables::Phase_Line_Tables(i);
  auto& C = Cell_Results;
  const auto& R = dimensions::Refinement_Arrays;
  // Cleared over the whole arrays, so entries beyond this phase's vectors hold zeros and not those
  // of the phase handled before.
  for (auto& v : C.vector_shift) v.fill(0.0f);
  for (auto& v : C.vector_sigma) v.fill(0.0f);
  for (int v = 1; v <= vector_count(i); ++v) {
    const auto V = static_cast<std::size_t>(v);
    for (std::size_t c = 0; c < 3; ++c) {
      const int k = L.Vk_Number[V][c];
      const float m = L.Vk_Code[V][c];
      const Slot_Move move = Move_Slot(L.Vk[V][c], m, k, tables::Job_Controls.R_pr);
      Slot_Move listed = move;
      // The listed sigma is the root of the diagonal term without the multiplier m, and replaces
      // the one returned by the shift rule. The absolute value keeps the root real if the diagonal
      // is negative. RJAC is read for moved components alone, since k is a usable index there.
      if (move.moved) listed.sigma = std::sqrt(std::fabs(R.RJAC(k, k)));
      C.vector_shift[V][c] = listed.shift;
      C.vector_sigma[V][c] = listed.sigma;
      Record_First_Use(k, m, L.Vk[V][c], listed);
    }
  }
}

void Update_Cell(int n, int i) {
  auto& C = Cell_Results;
  auto& S = Cycle_Results_State;
  auto& PP = tables::Phase_Parameters;
  cycle::Cell_Matrix cov{};
  cycle::Cell_Vector cell{};
  cycle::Calc_Cell_Covariance(n, cov, cell, i);
  // Snapping comes before the shift is formed, so noise in an angle does not show up as a shift.
  Snap_Cell_Angles(cell);
  auto& stored = tables::Cycle_Cell_Tables.Stored_Cell(i, n);
  for (std::size_t k = 0; k < 6; ++k) {
    C.cell[k] = cell[k];
    C.sigma[k] = cov[k][k];
    // The shift needs the previous cell, so it must be taken before the next line overwrites it:
    // 10.002 against a stored 10.000 gives 0.002. Slots 6 to 11 hold the lengths, then the angles.
    S.Profile_Shift[6 + k] = cell[k] - stored[k];
    stored[k] = cell[k];
  }
  auto& R = dimensions::Refinement_Arrays;
  const bool hexagonal = hexagonal_laue(i);
  for (int k = 0; k < 6; ++k) {
    if (hexagonal && k != 0 && k != 2) continue;
    const int number = PP.Number(i, 6 + k, n);
    if (number == 0 || !valx_holds(number)) continue;
    // The parameter vector receives the cell constant itself, not the metric coefficient of that
    // slot. When slots share a number, as equal edges can, the last one visited stays.
    R.VALX(number) = C.cell[static_cast<std::size_t>(k)];
    R.SVALX(number) = C.sigma[static_cast<std::size_t>(k)];
  }
  const float ca = math::Cos_Degrees(stored[3]), cb = math::Cos_Degrees(stored[4]), cg = math::Cos_Degrees(stored[5]);
  // The limit at 0 keeps the root real for angles that form no cell. With angles 90, 90 and 120
  // the root is 0.8660, so edges 3, 3 and 5 give a volume of about 38.97.
  const float root = std::sqrt(std::max(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  C.volume = stored[0] * stored[1] * stored[2] * root;
  C.volume_variance = volume_variance(cov, n, i, C.volume);
  const float s1 = S.Profile_Sigma[1];
  tables::Cycle_Cell_Tables.Volume_Record(i, n) = {C.volume, C.volume_variance, s1 * s1};

  auto& rec = tables::Phase_Cell[static_cast<std::size_t>(i)];
  cell::Set_Cell_Params({stored[0], stored[1], stored[2]}, {stored[3], stored[4], stored[5]}, rec, "A");
  // The failure is passed on through Cycle_Results_Failed, as this function returns nothing to its
  // caller.
  if (cell::Cell_Error_State.flag) {
    tables::Cycle_Results_Failed = true;
    run_services::Write_Message_Int(" Bad cell parameters, the cycles stop: phase", i, 0.0f, 1);
    runtime::Write_Formatted(Out, "(A,I3,A)",
                             {" => Bad cell parameters for phase", i, ": the cell can no longer be formed"});
  }
  rec.Length_Std = {C.sigma[0], C.sigma[1], C.sigma[2]};
  // In the hexagonal classes the angles are fixed by symmetry and so carry no uncertainty.
  rec.Angle_Std = hexagonal ? cell::Vector3{0.0f, 0.0f, 0.0f} : cell::Vector3{C.sigma[3], C.sigma[4], C.sigma[5]};
  auto& M = tables::Phase_Matrix_Tables[static_cast<std::size_t>(i)];
  // Copies from 1-based to 0-based indices. The record must already have been rebuilt from the new
  // cell, otherwise these tables would keep the old geometry.
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      const auto R0 = static_cast<std::size_t>(r - 1), C0 = static_cast<std::size_t>(c - 1);
      M.Cr_Orth[R0][C0] = rec.Cr_Orth_cel(r, c);
      M.Orth_Cr[R0][C0] = rec.Orth_Cr_cel(r, c);
      M.Orth_Cr_Copy[R0][C0] = rec.Orth_Cr_cel(r, c);
    }
  }
}

void Write_Vector_Listing(int i) {
  const auto& L = tables::Phase_Line_Tables(i);
  const auto& C = Cell_Results;
  const int nvk = vector_count(i);
  bool heading = false;
  for (int v = 1; v <= nvk; ++v) {
    const auto V = static_cast<std::size_t>(v);
    // Vectors in the second half are passed over when flagged equivalent to -K: of four vectors, 3
    // and 4 are dropped if their flag is 1 and listed if it is 0.
    if (v > nvk / 2 && tables::Vector_Equivalence[static_cast<std::size_t>(i)][V] == 1) continue;
    // The heading waits for the first vector that is really listed, so a phase without one leaves
    // no empty table.
    if (!heading) {
      write(Out, "(/,35X,A)", {"Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz"});
      heading = true;
    }
    std::vector<Out_Item> items{" => Propagation Vector", v, " [K]="};
    for (std::size_t c = 0; c < 3; ++c) {
      items.emplace_back(L.Vk[V][c]);
      items.emplace_back(C.vector_shift[V][c]);
      items.emplace_back(C.vector_sigma[V][c]);
    }
    items.emplace_back(equivalence_text(i, v, false));
    write(Out, "(A,I3,A,3(3F8.4,1X),A)", items);
  }
}

void Write_Cell_Summary(int n, int i) {
  (void)n;
  const auto& C = Cell_Results;
  const auto& L = tables::Phase_Line_Tables(i);
  const bool rpa = tables::Job_Controls.Rpa > 0;
  write(Sum, "(/,A)", {" => Cell parameters      :"});
  std::vector<Out_Item> items;
  for (std::size_t k = 0; k < 6; ++k) {
    items.emplace_back(C.cell[k]);
    items.emplace_back(C.sigma[k]);
  }
  // The format takes one pair at a time and starts a new line on each repeat, so the twelve items
  // give six lines of value and sigma.
  write(Sum, "(1(27X,2F10.5))", items);
  write(Sum, "(A)", {" "});
  const int nvk = vector_count(i);
  if (rpa) {
    write(Archive_Unit, "(A,6F10.5)", {"CELL ", C.cell[0], C.cell[1], C.cell[2], C.cell[3], C.cell[4], C.cell[5]});
    write(Archive_Unit, "(A,6F10.5)",
          {"SIGM ", C.sigma[0], C.sigma[1], C.sigma[2], C.sigma[3], C.sigma[4], C.sigma[5]});
    // The count is written even when it is 0, so a reader knows how many VECK records follow.
    write(Archive_Unit, "(A,I5)", {"NNVK ", nvk});
  }
  if (nvk != 0) {
    write(Sum, "(/,A,/)", {" => Propagation vectors [K]:"});
    // Lists the full set of vectors, including equivalent ones that the main listing passes over,
    // so the records agree with the NNVK count.
    for (int v = 1; v <= nvk; ++v) {
      const auto V = static_cast<std::size_t>(v);
      const auto& k = L.Vk[V];
      const auto& s = C.vector_sigma[V];
      write(Sum, "(I5,3F10.5,' ->',A,/,5X,3F10.5)", {v, k[0], k[1], k[2], equivalence_text(i, v, true), s[0], s[1], s[2]});
      if (rpa) write(Archive_Unit, "(A,I2,3F10.5,/,A,3F10.5)", {"VECK", v, k[0], k[1], k[2], "SIGM ", s[0], s[1], s[2]});
    }
  }
  write(Sum, "(A)", {" "});
}

}  // namespace qv::results
