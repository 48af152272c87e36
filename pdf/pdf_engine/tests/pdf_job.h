// A small job for the engine's tests: one pattern and one or more phases
// set up in the run data as the program's reader leaves them (occupancies
// as m / M times the chemical one, super-cell atoms generated), and the
// console and the stop path caught.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine::testing {

namespace prd = pdf_run_data;

// Builds a complete run in the shared Pdf_Run_Data from plain input records, so that the engine
// can be called without reading a job from text. setup_job resets that data, fills the pattern,
// then works through the phases; scattering gives it the power of each element for the mean and
// may in turn use run_caught, which turns a program stop into a status. Since the run data are
// global, each setup_job replaces the job before it.
struct Atom_In {
  std::string label, element;
  float x, y, z, occ, biso;
  bool aniso = false;
  std::array<float, 6> u{};
};

struct Phase_In {
  std::string group = "P 1";
  std::array<float, 6> cell{4, 4, 4, 90, 90, 90};
  std::vector<Atom_In> atoms;
  std::array<int, 3> supcel{1, 1, 1};
  float fraction = 1, delta1 = 0, delta2 = 0, rcut = 0, sratio = 1, size = 0, sharpf = 1;
  int order = 0;
  float bmean = 0;  // 0: from the atoms of the cell
  float rho0 = -1;  // < 0: the atoms of the cell over its volume
  std::string model = "Factor";
  int mode = 4;
  bool pairs_file = false;
};

struct Pattern_In {
  int radiation = 0;
  float rmin = 0.5f, step = 0.01f;
  int npts = 951;
  std::vector<float> r;  // when given, the grid itself
  float scale = 1, qdamp = 0, qbroad = 0, qmax = 0;
};

// Thrown by the exit handler in place of ending the process, so that a stop unwinds out of f and
// back to run_caught.
struct Stopped {
  int status;
};

// Runs f with the console and the keyboard in memory; the console text and
// the exit status (-1 when the program did not stop).
inline int run_caught(const std::function<void()>& f, std::string& out) {
  // Calls cannot be nested: an inner one would close both units and clear the handler that the
  // outer one still needs.
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5, "\n");
  runtime::Set_Exit_Handler([](int s) { throw Stopped{s}; });
  int status = -1;
  try {
    f();
  } catch (const Stopped& s) {
    status = s.status;
  }
  out = runtime::Memory_Unit_Output(6);
  runtime::Close_Unit(6);
  runtime::Close_Unit(5);
  runtime::Set_Exit_Handler({});
  return status;
}

inline float scattering(int radiation, const std::string& element) {
  if (radiation == 0) {
    // Atomic numbers serve as powers here; an element absent from the table falls through to the
    // engine's own lookup.
    static const std::vector<std::pair<std::string, int>> z{{"Ni", 28}, {"Ti", 22}, {"O", 8},  {"Na", 11},
                                                            {"Cl", 17}, {"C", 6},   {"N", 7},  {"Fe", 26}};
    for (const auto& [s, v] : z)
      if (s == element) return static_cast<float>(v);
  }
  std::string out;
  float b = 0;
  // Should the lookup stop, b keeps its 0 and the console text is dropped.
  run_caught([&] { b = Get_Scattering_Power(radiation, element); }, out);
  return b;
}

// Sets up the run data with the pattern and the phases; the pattern is
// run.patterns[0].
inline void setup_job(const Pattern_In& pin, const std::vector<Phase_In>& phases) {
  auto& run = prd::Pdf_Run_Data;
  prd::Reset_Pdf_Run_Data();
  run.npatt = 1;
  run.nphase = static_cast<int>(phases.size());
  run.patterns.assign(1, {});
  run.pattern_active.assign(1, true);
  prd::PDF_Pattern_Type& p = run.patterns[0];
  std::vector<float> r = pin.r;
  if (r.empty())
    for (int k = 0; k < pin.npts; ++k) r.push_back(pin.rmin + static_cast<float>(k) * pin.step);
  prd::Allocate_PDF_Pattern(p, static_cast<int>(r.size()));
  p.r = r;
  // The range comes from the points, so a grid given in r overrides rmin and npts; step is still
  // taken from pin and has to match that grid.
  p.rmin = r.front();
  p.rmax = r.back();
  p.step = pin.step;
  p.radiation = pin.radiation;
  p.scalef = pin.scale;
  p.qdamp = pin.qdamp;
  p.qbroad = pin.qbroad;
  p.qmax = pin.qmax;
  p.use_qmax = pin.qmax > 3.0f;
  const std::size_t nph = phases.size();
  run.phases.assign(nph, {});
  run.cells.assign(nph, {});
  run.groups.assign(nph, {});
  run.asym_atoms.assign(nph, {});
  run.cell_atoms.assign(nph, {});
  run.model_sharpf.assign(nph, {});
  run.dist_kind.assign(nph, 4);
  run.sharpf_given.assign(nph, false);
  run.dist_restraint_counts.assign(nph, 0);
  for (std::size_t f = 0; f < nph; ++f) {
    const Phase_In& in = phases[f];
    prd::PDF_Phase_Type& ph = run.phases[f];
    symmetry::Set_SpaceGroup(in.group, run.groups[f]);
    const symmetry::SpaceGroup_Type& g = run.groups[f];
    const float mgp = static_cast<float>(g.Multiplicity);
    atoms::Atom_Site_List_Type& asym = run.asym_atoms[f];
    atoms::Allocate_Atom_List(static_cast<int>(in.atoms.size()), asym);
    double qb = 0, qsum = 0;
    for (std::size_t k = 0; k < in.atoms.size(); ++k) {
      const Atom_In& a = in.atoms[k];
      atoms::Atom_Site_Type& at = asym.Atoms[k];
      at.Label = a.label;
      at.Chem_Symbol = a.element;
      at.Species = a.element;
      at.X = {a.x, a.y, a.z};
      at.Mult = symmetry::Count_Position_Multiplicity(at.X, g);
      // For Ti at the origin of P 42/m n m, multiplicity 2 of 16, full occupancy is stored as 2 /
      // 16 = 0.125.
      at.Occ = a.occ * static_cast<float>(at.Mult) / mgp;
      at.Biso = a.biso;
      if (a.aniso) {
        at.Thermal_Type = "aniso";
        at.U = a.u;
        at.U_Type = "u_ij";
      }
      // Weighted by the atoms in one unit cell, hence the chemical occupancy and not at.Occ. Full
      // rutile at radiation 0 gives a mean of (2 x 22 + 4 x 8) / 6 = 12.67.
      qb += static_cast<double>(a.occ) * at.Mult * scattering(pin.radiation, a.element);
      qsum += static_cast<double>(a.occ) * at.Mult;
    }
    // Unordered pairs, like with like included: 2 atoms give 3 kinds, 3 give 6.
    ph.npair_kinds = static_cast<int>(in.atoms.size() * (in.atoms.size() + 1) / 2);
    ph.b_mean = {in.bmean != 0 ? in.bmean : static_cast<float>(qb / qsum)};
    ph.xfract = in.fraction;
    ph.delta1 = in.delta1;
    ph.delta2 = in.delta2;
    ph.rcut = in.rcut;
    ph.sratio = in.sratio;
    ph.size = in.size;
    ph.size_order = in.order;
    ph.sharpf = in.sharpf;
    ph.supcel = in.supcel;
    ph.write_pairs = in.pairs_file;
    cell::Set_Cell_Params({in.cell[0] * static_cast<float>(in.supcel[0]), in.cell[1] * static_cast<float>(in.supcel[1]),
                           in.cell[2] * static_cast<float>(in.supcel[2])},
                          {in.cell[3], in.cell[4], in.cell[5]}, run.cells[f]);
    // qsum counts the atoms of one unit cell, so the density needs that cell's volume and not the
    // enlarged one in run.cells.
    cell::Cell_Type unit;
    cell::Set_Cell_Params({in.cell[0], in.cell[1], in.cell[2]}, {in.cell[3], in.cell[4], in.cell[5]}, unit);
    ph.number_density = in.rho0 >= 0 ? in.rho0 : static_cast<float>(qsum / unit.Volume);
    // Comes after the steps above because it takes the filled asym list, the group and supcel;
    // phases are numbered from 1 here.
    prd::Generate_Supercell_Atoms(static_cast<int>(f + 1), asym, g, ph, run.cell_atoms[f]);
    run.model_sharpf[f] = in.model;
    run.dist_kind[f] = in.mode;
    run.sharpf_given[f] = in.mode != 4;
  }
}

}  // namespace qv::pdf_engine::testing
