// Jobs for the fit's tests: a second pattern beside the one of pdf_job.h,
// refinement codes set by hand (each call frees one vector entry, or ties a
// field to an entry already made), and the derivative columns of the model
// against central differences of G(r) itself.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/refinement_codes/refinement_codes.h"
#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {

namespace rc = refinement_codes;

// Appends a pattern to the run set up by setup_job (pattern k = its count).
inline void add_pattern(const Pattern_In& pin) {
  auto& run = prd::Pdf_Run_Data;
  run.patterns.emplace_back();
  run.pattern_active.push_back(true);
  ++run.npatt;
  prd::PDF_Pattern_Type& p = run.patterns.back();
  std::vector<float> r = pin.r;
  if (r.empty())
    for (int k = 0; k < pin.npts; ++k) r.push_back(pin.rmin + static_cast<float>(k) * pin.step);
  prd::Allocate_PDF_Pattern(p, static_cast<int>(r.size()));
  p.r = r;
  p.rmin = r.front();
  p.rmax = r.back();
  p.step = pin.step;
  p.radiation = pin.radiation;
  p.scalef = pin.scale;
  p.qdamp = pin.qdamp;
  p.qbroad = pin.qbroad;
  p.qmax = pin.qmax;
  p.use_qmax = pin.qmax > 3.0f;
  for (std::size_t f = 0; f < run.phases.size(); ++f) {
    // <b> of the new pattern's radiation, from the atoms of the cell.
    double qb = 0, qs = 0;
    for (const auto& a : run.asym_atoms[f].Atoms) {
      const float occ = a.Occ / (static_cast<float>(a.Mult) / static_cast<float>(run.groups[f].Multiplicity));
      qb += static_cast<double>(occ) * a.Mult * scattering(pin.radiation, std::string(a.Chem_Symbol.trimmed()));
      qs += static_cast<double>(occ) * a.Mult;
    }
    run.phases[f].b_mean.push_back(static_cast<float>(qb / qs));
  }
}

// The codes start empty: the non-atomic list from the run, the vector
// sized, no entry.
inline void start_codes() {
  auto& run = prd::Pdf_Run_Data;
  int natoms = 0;
  for (const auto& a : run.asym_atoms) natoms += a.N_Atoms;
  Set_Pdf_Global_Params(3 * run.npatt + 11 * run.nphase);
  rc::Alloc_Refinable_Vector(3 * run.npatt + 11 * run.nphase + 11 * natoms);
  rc::Refinable_Vector.Vector_Count = 0;
  for (auto& a : run.asym_atoms) rc::Clear_Refinement_Codes(a);
  Cell_Angle_Cos.assign(static_cast<std::size_t>(run.nphase), {});
  Cell_Angle_Sin.assign(static_cast<std::size_t>(run.nphase), {});
  for (int p = 0; p < run.nphase; ++p)
    for (int i = 0; i < 3; ++i) {
      Cell_Angle_Cos[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
          std::cos(run.cells[static_cast<std::size_t>(p)].Angles[static_cast<std::size_t>(i)] * 0.017453292f);
      Cell_Angle_Sin[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
          std::sin(run.cells[static_cast<std::size_t>(p)].Angles[static_cast<std::size_t>(i)] * 0.017453292f);
    }
}

// A new entry of the vector with `value` and `name`; returns its code.
inline int new_entry(float value, const std::string& name) {
  auto& v = rc::Refinable_Vector;
  const int k = ++v.Vector_Count;
  v.Vector_Values[static_cast<std::size_t>(k - 1)] = value;
  v.Vector_Names[static_cast<std::size_t>(k - 1)] = name;
  return k;
}

// Frees entry i of Pdf_Global_Params (or ties it to `code`).
inline int free_global(int i, int code = 0, float mult = 1.0f) {
  rc::Global_Param_Type& g = Pdf_Global_Params.Params[static_cast<std::size_t>(i - 1)];
  if (code == 0) code = new_entry(g.Value / mult, std::string(g.Name.trimmed()));
  g.Code = code;
  g.Multiplier = mult;
  return code;
}

// Fields of an atom: 0 occupancy, 1 Biso, 2..4 x, y, z, 5..10 U11 .. U23.
inline int free_atom(int phase, int atom, int field, int code = 0, float mult = 1.0f) {
  atoms::Atom_Site_Type& a = prd::Pdf_Run_Data.asym_atoms[static_cast<std::size_t>(phase - 1)].Atoms[static_cast<std::size_t>(atom - 1)];
  float* value;
  float* m;
  int* c;
  if (field == 0) value = &a.Occ, m = &a.Occ_Mult, c = &a.Occ_Code;
  else if (field == 1) value = &a.Biso, m = &a.Biso_Mult, c = &a.Biso_Code;
  else if (field <= 4) {
    const auto k = static_cast<std::size_t>(field - 2);
    value = &a.X[k], m = &a.X_Mult[k], c = &a.X_Code[k];
  } else {
    const auto k = static_cast<std::size_t>(field - 5);
    value = &a.U[k], m = &a.U_Mult[k], c = &a.U_Code[k];
  }
  if (code == 0) code = new_entry(*value / mult, std::string(a.Label.trimmed()) + "_" + std::to_string(field));
  *c = code;
  *m = mult;
  return code;
}

// All G(r) points of the run, pattern 1 first.
inline std::vector<double> all_gcalc() {
  std::vector<double> g;
  for (const auto& p : prd::Pdf_Run_Data.patterns)
    for (int q = 0; q < p.npts; ++q) g.push_back(p.gcalc[static_cast<std::size_t>(q)]);
  return g;
}

inline int total_points() {
  int n = 0;
  for (const auto& p : prd::Pdf_Run_Data.patterns) n += p.npts;
  return n;
}

// The worst error of each column against differences of G(r) itself (the
// five-point rule, whose error goes as h^4, so that the steps can stay well
// above the rounding of the single-precision curves), as a share of the
// column's largest value. The step of each entry by its name.
struct Column_Check {
  std::string name;
  double worst = 0, largest = 0;
};

inline double step_of(const std::string& name) {
  auto has = [&](const char* s) { return name.rfind(s, 0) == 0; };
  if (has("Scalef") || has("xfract")) return 1e-2;
  if (has("Qdamp") || has("Qbroad")) return 2e-3;
  if (has("delta")) return 1e-2;
  if (has("Cell-alpha") || has("Cell-beta") || has("Cell-gamma")) return 1e-2;
  if (has("Cell-")) return 1e-3;
  if (has("Size")) return 0.2;
  if (has("Sharpf")) return 2e-3;
  const char f = name.back();
  const bool two = name.size() >= 2 && name[name.size() - 2] == '1';  // fields 10 .. : "_10"
  if (two) return 1e-4;
  if (f == '0') return 1e-2;                 // occupancy
  if (f == '1') return 1e-2;                 // Biso
  if (f >= '2' && f <= '4') return 2e-4;     // coordinates
  return 1e-4;                               // U
}

using Derivative_Routine = void (*)(std::optional<lib::Matrix_View<float>>);

inline std::vector<Column_Check> check_columns(double scale = 1.0, Derivative_Routine calc = Compute_Pdf_Derivatives) {
  auto& v = rc::Refinable_Vector;
  const int np = v.Vector_Count;
  const int m = total_points();
  std::vector<float> d(static_cast<std::size_t>(m) * static_cast<std::size_t>(np), 0.0f);
  Vector_To_Pdf_Model("v");
  calc(lib::Matrix_View<float>(d.data(), m, np));
  std::vector<Column_Check> out;
  for (int c = 1; c <= np; ++c) {
    const auto uc = static_cast<std::size_t>(c - 1);
    const float v0 = v.Vector_Values[uc];
    Column_Check k;
    k.name = std::string(v.Vector_Names[uc].trimmed());
    const double h = scale * step_of(k.name);
    auto at = [&](double t) {
      v.Vector_Values[uc] = static_cast<float>(v0 + t);
      Vector_To_Pdf_Model("v");
      calc(std::nullopt);
      return all_gcalc();
    };
    const std::vector<double> p1 = at(h), m1 = at(-h), p2 = at(2 * h), m2 = at(-2 * h);
    v.Vector_Values[uc] = v0;
    for (int i = 0; i < m; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      const double fd = (8 * (p1[ui] - m1[ui]) - (p2[ui] - m2[ui])) / (12 * h);
      k.largest = std::max(k.largest, std::fabs(fd));
      k.worst = std::max(k.worst, std::fabs(fd - d[uc * static_cast<std::size_t>(m) + ui]));
    }
    out.push_back(k);
  }
  Vector_To_Pdf_Model("v");
  return out;
}

inline void expect_columns(const std::vector<Column_Check>& cols, const std::string& job, double tol = 1e-3) {
  for (const Column_Check& k : cols) {
    EXPECT_GT(k.largest, 0.0) << job << ": column " << k.name << " is zero";
    EXPECT_LE(k.worst, tol * k.largest) << job << ": column " << k.name << " off by " << k.worst << " of "
                                        << k.largest;
  }
}

}  // namespace qv::pdf_engine::testing
