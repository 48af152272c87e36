/*
 * Moves the refinable vector into the run data that the G(r) calculation reads. The parameter list
 * is updated first, then each pattern and phase copies its coded entries, and the cell atoms are
 * rebuilt last from the new asymmetric unit. A phase's cell goes through a trial copy, which
 * replaces the stored one only when it can be built and its translation box is small enough. A
 * refusal is reported through a shared flag, while the rest of the update carries on.
 */
#include "pdf/pdf_engine/pdf_model_vector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/math_core.h"
#include "library/refinement_codes/apply_vector.h"
#include "library/structure/cell.h"
#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_run_data/run_data.h"
#include "pdf/pdf_run_data/supercell.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace rc = refinement_codes;
namespace {

rc::Global_Param_Type& entry(int i) { return Pdf_Global_Params.Params[static_cast<std::size_t>(i - 1)]; }

// The largest Rmax of the patterns: the translations of every phase reach it.
float job_rmax() {
  const auto& run = prd::Pdf_Run_Data;
  float r = run.rmax_all;
  for (const auto& p : run.patterns) r = std::max(r, p.rmax);
  return r;
}

// The translation box of Get_Lattice_Translations for the cell, as a real
// product; infinite when a length or the diagonal is not usable.
double translation_box(const cell::Cell_Type& cl, float rmax) {
  float dmax = 0;
  // Four body diagonals are enough, since the other four are their negatives and have the same
  // lengths.
  const float v[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
  for (const auto& d : v) {
    float s = 0;
    for (int i = 1; i <= 3; ++i) {
      float c = 0;
      for (int j = 1; j <= 3; ++j) c += cl.Cr_Orth_cel(i, j) * d[j - 1];
      s += c * c;
    }
    dmax = std::max(dmax, std::sqrt(s));
  }
  // For a cubic cell of 4 and an rmax of 20 the diagonal is 6.93, so big_r / a is 6.73, n is 7 + 2
  // = 9 and the box is 19 * 19 * 19 = 6859. The product is kept in double because a tiny trial
  // cell would overflow an integer.
  const double big_r = static_cast<double>(rmax) + dmax;
  double box = 1;
  for (int i = 0; i < 3; ++i) {
    const double a = cl.Lengths[static_cast<std::size_t>(i)];
    // The negated test also catches a NaN length, and the infinite result then fails the caller's
    // limit.
    if (!(a > 0) || !std::isfinite(big_r)) return INFINITY;
    const double n = std::round(big_r / a) + 2;
    box *= 2 * n + 1;
  }
  return box;
}

}  // namespace

Cell_Ties Cell_Constraints_Of(int p) {
  const auto& g = prd::Pdf_Run_Data.groups[static_cast<std::size_t>(p - 1)];
  const std::string sys(runtime::Trim_Right(g.Crystal_System.view()));
  Cell_Ties t;
  auto fix = [&](int k, float v) {
    t.fixed_angle[k] = true;
    t.angle_value[k] = v;
  };
  if (sys == "Monoclinic") {
    // The first letter found in the order b, c, a names the free angle. A setting with none of
    // them leaves all three angles free.
    const std::string_view set = g.Setting_Choice.view();
    if (set.find('b') != std::string_view::npos) {
      fix(0, 90);
      fix(2, 90);
    } else if (set.find('c') != std::string_view::npos) {
      fix(0, 90);
      fix(1, 90);
    } else if (set.find('a') != std::string_view::npos) {
      fix(1, 90);
      fix(2, 90);
    }
  } else if (sys == "Orthorhombic") {
    for (int k = 0; k < 3; ++k) fix(k, 90);
  } else if (sys == "Tetragonal") {
    t.b_follows = 1;
    for (int k = 0; k < 3; ++k) fix(k, 90);
  } else if (sys == "Trigonal" || sys == "Hexagonal") {
    t.b_follows = 1;
    fix(0, 90);
    fix(1, 90);
    fix(2, 120);
  } else if (sys == "Cubic") {
    t.b_follows = 1;
    t.c_follows = 1;
    for (int k = 0; k < 3; ++k) fix(k, 90);
  }
  return t;
}

bool Apply_Phase_Cell_Constraints(int p) {
  auto& run = prd::Pdf_Run_Data;
  const int b = Phase_Param_Index(p, 0);
  bool coded = false;
  // With no coded cell entry the stored cell and its angle tables stay as they are, and true here
  // means "not refused".
  for (int e = Ph_A; e <= Ph_Gamma; ++e) coded = coded || entry(b + e).Code != 0;
  if (!coded) return true;
  const Cell_Ties t = Cell_Constraints_Of(p);
  // The ties are written into the parameter list itself before the cell is built, so the list
  // keeps the tied values even when the trial is refused.
  if (t.b_follows) entry(b + Ph_B).Value = entry(b + Ph_A).Value;
  if (t.c_follows) entry(b + Ph_C).Value = entry(b + Ph_A).Value;
  for (int k = 0; k < 3; ++k)
    if (t.fixed_angle[k]) entry(b + Ph_Alpha + k).Value = t.angle_value[k];
  cell::Vector3 len, ang, len_std, ang_std;
  for (int k = 0; k < 3; ++k) {
    len[static_cast<std::size_t>(k)] = entry(b + Ph_A + k).Value;
    ang[static_cast<std::size_t>(k)] = entry(b + Ph_Alpha + k).Value;
    len_std[static_cast<std::size_t>(k)] = entry(b + Ph_A + k).Sigma;
    ang_std[static_cast<std::size_t>(k)] = entry(b + Ph_Alpha + k).Sigma;
  }
  cell::Cell_Type trial;
  cell::Set_Cell_Params(len, ang, trial, {}, &len_std, &ang_std);
  // The error flag is tested first, so the box is computed only for a cell that could be built.
  if (cell::Cell_Error_State.flag || !(translation_box(trial, job_rmax()) <= Max_Translation_Box)) {
    Pdf_Model_Refused = true;
    return false;
  }
  const auto ip = static_cast<std::size_t>(p - 1);
  run.cells[ip] = trial;
  // The cosine and sine tables grow on demand and are refreshed together with the cell, as they
  // must describe the same angles.
  if (Cell_Angle_Cos.size() <= ip) Cell_Angle_Cos.resize(ip + 1);
  if (Cell_Angle_Sin.size() <= ip) Cell_Angle_Sin.resize(ip + 1);
  for (int k = 0; k < 3; ++k) {
    Cell_Angle_Cos[ip][static_cast<std::size_t>(k)] = math::Cos_Degrees(ang[static_cast<std::size_t>(k)]);
    Cell_Angle_Sin[ip][static_cast<std::size_t>(k)] = math::Sin_Degrees(ang[static_cast<std::size_t>(k)]);
  }
  return true;
}

void Vector_To_Pdf_Model(std::string_view mode) {
  auto& run = prd::Pdf_Run_Data;
  // Only this entry point clears the flag. A direct call of Apply_Phase_Cell_Constraints can set
  // it but leaves an earlier refusal standing.
  Pdf_Model_Refused = false;
  const int npat = std::max(run.npatt, 0), nph = std::max(run.nphase, 0);
  // The list must hold three entries per pattern and eleven per phase before any index into it is
  // valid.
  if (refinement_codes::global_count(Pdf_Global_Params) < 3 * npat + 11 * nph) return;  // no set-up
  rc::Apply_Vector_To_Globals(Pdf_Global_Params, mode);
  for (int k = 1; k <= npat; ++k) {
    prd::PDF_Pattern_Type& pt = run.patterns[static_cast<std::size_t>(k - 1)];
    const rc::Global_Param_Type& s = entry(Pattern_Param_Index(k, Pt_Scale));
    const rc::Global_Param_Type& d = entry(Pattern_Param_Index(k, Pt_Qdamp));
    const rc::Global_Param_Type& q = entry(Pattern_Param_Index(k, Pt_Qbroad));
    if (s.Code != 0) {
      pt.scalef = s.Value;
      pt.scalef_sigma = s.Sigma;
    }
    if (d.Code != 0) {
      // The damping is applied only for a Qdamp above zero, so a negative value from the fit would
      // switch it off without the absolute value.
      pt.qdamp = std::fabs(d.Value);
      pt.qdamp_sigma = d.Sigma;
    }
    if (q.Code != 0) {
      pt.qbroad = std::fabs(q.Value);
      pt.qbroad_sigma = q.Sigma;
    }
  }
  float others = 0;
  for (int p = 1; p <= nph; ++p) {
    const auto ip = static_cast<std::size_t>(p - 1);
    prd::PDF_Phase_Type& ph = run.phases[ip];
    const int b = Phase_Param_Index(p, 0);
    if (p == nph) {
      // The fractions sum to 1 by construction: 0.5 and 0.3 leave 0.2 for a third phase, and a
      // single phase gets 1. Uncoded fractions count in the sum too, and the result goes back into
      // the list.
      ph.xfract = 1.0f - others;
      entry(b + Ph_Fraction).Value = ph.xfract;
    } else {
      if (entry(b + Ph_Fraction).Code != 0) {
        ph.xfract = entry(b + Ph_Fraction).Value;
        ph.xfract_sigma = entry(b + Ph_Fraction).Sigma;
      }
      others += ph.xfract;
    }
    if (entry(b + Ph_Delta1).Code != 0) {
      ph.delta1 = entry(b + Ph_Delta1).Value;
      ph.delta1_sigma = entry(b + Ph_Delta1).Sigma;
    }
    if (entry(b + Ph_Delta2).Code != 0) {
      ph.delta2 = entry(b + Ph_Delta2).Value;
      ph.delta2_sigma = entry(b + Ph_Delta2).Sigma;
    }
    // The result is not needed here, because a refusal is already recorded in Pdf_Model_Refused.
    Apply_Phase_Cell_Constraints(p);
    if (entry(b + Ph_Size).Code != 0) {
      ph.size = entry(b + Ph_Size).Value;
      ph.size_sigma = entry(b + Ph_Size).Sigma;
    }
    if (entry(b + Ph_Sharpf).Code != 0) {
      ph.sharpf = entry(b + Ph_Sharpf).Value;
      ph.sharpf_sigma = entry(b + Ph_Sharpf).Sigma;
    }
    rc::Apply_Vector_To_Atoms(run.asym_atoms[ip], mode);
    // This must follow both the fraction-to-sharpening updates and the atom update, since it
    // builds the cell atoms from the asymmetric unit just changed.
    prd::Generate_Supercell_Atoms(p, run.asym_atoms[ip], run.groups[ip], ph, run.cell_atoms[ip]);
  }
}

}  // namespace qv::pdf_engine
