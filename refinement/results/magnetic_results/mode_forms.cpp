/*
 * Builds positions and moments from symmetry modes by adding amplitude times coefficient times
 * vector to an atom's starting values, for each mode record that carries its label.
 * Find_Linked_Positions does this for the displacements of an earlier phase, and
 * Take_Linked_Position copies the result into an atom. Mode_Moments does it for the magnetic
 * vectors, fills the moment table and prints the lines.
 */
#include "refinement/results/magnetic_results/mode_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/listing_lines.h"
#include "refinement/structure_exports/parameter_limits.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"

namespace qv::magnetic_results {
namespace {

// Some phase of the job has mode blocks.
bool symmetry_modes_in_use() {
  const int nph = std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases);
  for (int q = 1; q <= nph; ++q) {
    if (tables::Vector_Count(q) > 0 || tables::Magnetic_Vector_Count(q) > 0) return true;
  }
  return false;
}

// The marker of phase q in a later phase's name: "magph" and q, one digit
// followed by a blank below 10.
std::string marker(int q) { return "magph" + std::to_string(q) + (q < 10 ? " " : ""); }

}  // namespace

bool Magnetic_Mode_Switch(int p) {
  // The range test comes first so that the mode tables are not indexed with a phase number outside
  // 1 to Max_Phases.
  return p >= 1 && p <= tables::Max_Phases && tables::Mode_Tables(p).Magnetic_Amplitudes_Active;
}

Linked_Positions Find_Linked_Positions(int p) {
  Linked_Positions out;
  if (p <= 1 || p > tables::Max_Phases || !symmetry_modes_in_use()) return out;
  int offset = 0;
  for (int q = 1; q < p; ++q) {
    const auto& ph = tables::Phase_Tables(q);
    const int here = offset;
    // The offset advances before a phase can be skipped, because the phases share one atom
    // numbering: with 4 atoms in phase 1 and 6 in phase 2, those of phase 2 are 5 to 10.
    offset += ph.Nat;
    if (std::abs(ph.Jbt) != 6) continue;
    // The blank in the marker keeps phase 1 from matching a name that holds magph12.
    if (tables::Phase_Tables(p).Name.view().find(marker(q)) == std::string_view::npos) continue;
    const int nv = tables::Vector_Count(q);
    for (int k = here + 1; k <= std::min(here + ph.Nat, tables::Max_Atoms); ++k) {
      const auto& a = tables::Atom_Tables(k);
      Vec3 x{a.Value[1], a.Value[2], a.Value[3]};
      for (int i = 1; i <= nv; ++i) {
        const auto& r = tables::Mode_Tables.Polarisation_Vectors(i, q);
        if (!(r.Atm == a.Label)) continue;
        // With amplitude 0.1, coefficient 0.5 and a vector component of 0.4, a coordinate of 0.25
        // becomes 0.27.
        const float f = tables::Mode_Amplitude(q, r.Nm) * r.Coeff;
        for (std::size_t c = 0; c < 3; ++c) x[c] += f * r.V[c];
      }
      out.label.push_back(a.Label);
      out.position.push_back(x);
    }
    return out;
  }
  return out;
}

void Take_Linked_Position(const Linked_Positions& linked, tables::Atom_Entry& a) {
  // An atom whose label is not listed keeps its position.
  for (std::size_t i = 0; i < linked.label.size(); ++i) {
    if (linked.label[i] == a.Label) {
      for (std::size_t c = 0; c < 3; ++c) a.Value[c + 1] = linked.position[i][c];
      return;
    }
  }
}

int Mode_Moments(int p, int offset, int nat, const Moment_Cell& cell, bool main_switch, bool summary_switch) {
  const auto& R = dimensions::Refinement_Arrays;
  const int nm = tables::Magnetic_Vector_Count(p);
  // Magnetic amplitudes are numbered after the first Mode_Count ones, so record number 2 with a
  // Mode_Count of 5 uses amplitude 7.
  const int base = tables::Mode_Tables(p).Mode_Count;
  int n = 0;
  for (int k = offset + 1; k <= std::min(offset + std::max(nat, 0), tables::Max_Atoms); ++k) {
    const auto& a = tables::Atom_Tables(k);
    if (a.N_t != 1 && a.N_t != 3) continue;
    // Counting just the atoms that pass the test keeps the table entries contiguous from 1, as
    // Cell_Magnetization reads them.
    ++n;
    Vec3 M{a.Value[6], a.Value[7], a.Value[8]}, var{};
    for (int i = 1; i <= nm; ++i) {
      const auto& r = tables::Mode_Tables.Magnetic_Polarisation_Vectors(i, p);
      if (!(r.Atm == a.Label)) continue;
      const int j = base + r.Nm;
      const float f = tables::Mode_Amplitude(p, j) * r.Coeff;
      for (std::size_t c = 0; c < 3; ++c) M[c] += f * r.V[c] * cell.length[c];
      const int kk = tables::Mode_Amplitude_Number(p, j);
      const float m = tables::Mode_Amplitude_Code(p, j);
      // An amplitude without a parameter number, or one beyond the matrix, shifts the moment but
      // adds no variance.
      if (kk >= 1 && R.RJAC.allocated() && kk <= R.RJAC.extent(1) && kk <= R.RJAC.extent(2)) {
        for (std::size_t c = 0; c < 3; ++c) {
          const float t = r.Coeff * r.V[c] * cell.length[c];
          // The diagonal element alone enters: 0.0004 with a code of 1 and t of 0.4 adds 0.000064,
          // which for a single record gives a deviation of 0.008.
          var[c] += m * m * R.RJAC(kk, kk) * t * t;
        }
      }
    }
    Vec3 s{};
    for (std::size_t c = 0; c < 3; ++c) s[c] = std::sqrt(std::fabs(var[c]));
    auto& e = tables::Magnetic_Moment_Table(p, n);
    e.Moment = M;
    e.Sigma = s;
    e.Occupancy = a.Value[5];
    const float mod = Length(Cartesian_Of_Components(M, cell));
    const float smod = Length(Cartesian_Of_Components(s, cell));
    const std::vector<runtime::Out_Item> items{a.Label, M[0], s[0], M[1], s[1], M[2], s[2], mod, smod};
    if (main_switch) results::Write_Items(structure_exports::Listing_Unit, "(1X,A,2X,3(2F8.4,1X),2(F8.4,1X))", items);
    if (summary_switch)
      results::Write_Items(structure_exports::Summary_Unit, "(1X,A,2X,3(2F8.4,1X),2(F8.4,1X))", items);
  }
  return n;
}

}  // namespace qv::magnetic_results
