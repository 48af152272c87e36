// The scattering set-up of each phase in each pattern.
#include "refinement/setup/phase_scattering.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "refinement/run_services/run_messages.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/multipole_radial.h"
#include "refinement/structure_factors/magnetic_factors/phase_occupancy.h"
#include "refinement/structure_factors/scattering_coeffs.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

std::array<Calculation_Range, tables::Max_Patterns + 1> ranges;

}  // namespace

int Anomalous_Slot(float lambda) {
  // The five wavelengths of the table: Ag, Mo, Cu, Co and Cr K-alpha1 in
  // reverse order, each 0.1 angstrom of margin.
  const float l = lambda + 0.1f;
  if (l > 2.28962f) return 1;
  if (l > 1.93597f) return 2;
  if (l > 1.54051f) return 3;
  if (l > 0.70926f) return 4;
  return 5;
}

Calculation_Range& Pattern_Calculation_Range(int n) {
  return ranges[static_cast<std::size_t>(std::clamp(n, 0, tables::Max_Patterns))];
}

void Set_Phase_Scattering(int p, int n) {
  Trace_Entry("Set_Phase_Scattering", p, n);
  const auto& pat = tables::Pattern_Tables(n);
  const auto& ph = tables::Phase_Tables(p);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  // Working range: excluded regions at the ends of the data cut it.
  float lo = pat.Thmin, hi = pat.Thmax;
  const int nex = std::clamp(pat.Nex, 0, tables::Max_Excluded_Regions);
  if (nex > 0) {
    const auto e1 = static_cast<std::size_t>(1), el = static_cast<std::size_t>(nex);
    if (pat.LowT[e1] <= lo && lo < pat.HighT[e1]) lo = pat.HighT[e1];
    if (pat.LowT[el] < hi && hi <= pat.HighT[el]) hi = pat.LowT[el];
  }
  auto& r = Pattern_Calculation_Range(n);
  if (r.High - r.Low < 0.01f * pat.Thmax) {
    r.Low = lo;
    r.High = hi;
  }
  if (r.Low <= 0.0f || r.Low < lo) r.Low = lo;
  if (r.High <= 0.0f || r.High > hi) r.High = hi;

  const int jtyp = std::abs(pn.Jtyp);
  const float lambda = (std::abs(pn.Irf) == 4 && (jtyp == 0 || jtyp == 2)) ? tables::Job_Controls.Lambda : pat.Lambda1;
  const int slot = std::min(Anomalous_Slot(lambda), 5);
  const int j = std::abs(ph.Jbt);
  if (!(j == 3 || (j == 2 && ph.Nat == 0)))
    structure_factors::Get_Scattering_Coeffs(n, p, ph.Nat, std::abs(pat.Nsc), slot, jtyp);
  List_Initial_Form_Factors(p, n);
}

void List_Initial_Form_Factors(int p, int n) {
  const float f = Phase_Setup[static_cast<std::size_t>(p)].First_Site_Factor;
  magnetic_factors::Occupancy_Factor[static_cast<std::size_t>(p)] = f > 0.0f ? f : 1.0f;
  const int n0 = First_Atom_Offset(p);
  for (int i = 1; i <= tables::Phase_Tables(p).Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    const std::string_view t = a.Typ.view();
    const bool mpol = t == "MPOL";
    if (!(mpol || t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP")) continue;
    Put(Out_Unit, "(/,4a)", {" => Initial magnetic form-factor for atom: ", a.Label.trimmed(), "  ", a.Typ.trimmed()});
    Put(Out_Unit, "(a,/)", {"    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): "});
    std::vector<runtime::Out_Item> values;
    for (int j = 1; j <= 100; ++j) {
      const float s = 0.01f * static_cast<float>(j), s2 = s * s;
      float F1 = 0.0f, F2 = 0.0f;
      if (mpol)
        magnetic_factors::Calc_Multipole_Radial_FF(n, -tables::Scattering_Tables.Atom_Mag_Species(k, n), k, s2, F1, F2);
      else
        magnetic_factors::Calc_Orbital_Form_Factor_Deriv(n, k, s2, {1.0f, 0.0f, 0.0f}, F1, F2);
      values.emplace_back(F1);
    }
    Put(Out_Unit, "(10f12.5)", values);
  }
}

const char* Energy_Dispersive_Line() { return " => Energy Dispersive X-ray data"; }

void List_Low_Angle_Scale(int n) {
  Trace_Entry("List_Low_Angle_Scale", n);
  const auto& pat = tables::Pattern_Tables(n);
  const float t0 = pat.Sent0;
  if (pat.Int_Pattern || !(t0 > 0.0f) || !(pat.Ilo == 0 || pat.Ilo == 3 || pat.Ilo == -1) || pat.Xray_Pattern != 1) return;
  Put(Out_Unit, "(a,f8.2)", {" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", t0});
}

void List_Electron_Scattering(int n) {
  Trace_Entry("List_Electron_Scattering", n);
  const auto& pat = tables::Pattern_Tables(n);
  if (pat.Nsc <= 0 || std::abs(pat.Job) != 4) return;
  Put(Out_Unit, "(a)", {" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2"});
  Put(Out_Unit, "(a)", {"    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  "});
  for (int k = 1; k <= std::min(pat.Nsc, tables::Max_Scattering_Entries); ++k) {
    auto& e = tables::Scattering_Tables(k, n);
    e.Real1 = 0.0f;
    e.Real2 = 0.0f;
  }
}

void List_Interpolation_Tables(int n) {
  Trace_Entry("List_Interpolation_Tables", n);
  const auto& pat = tables::Pattern_Tables(n);
  if (pat.Nsc > 0) return;
  Put(Out_Unit, "(/,a,/)", {"     *(Tables for Linear Interpolation)*"});
  for (int k = 1; k <= std::min(std::abs(pat.Nsc), tables::Max_Scattering_Entries); ++k) {
    const auto& e = tables::Scattering_Tables(k, n);
    Put(Out_Unit, "(\" => For \",a,\" Dfp=\",f10.6,\" Dfpp=\",f10.6,/,\" =>  R*=1000/d       F(R*)   \",/)",
        {e.Name, e.Real1, e.Real2});
    for (int i = 1; i <= std::min(e.N_Points, tables::Max_Scattering_Points); ++i)
      Put(Out_Unit, "(2(4x,f10.5))", {e.Table_X[static_cast<std::size_t>(i)], e.Table_Y[static_cast<std::size_t>(i)]});
    Put(Out_Unit, "(a)", {" "});
  }
}

}  // namespace qv::setup
