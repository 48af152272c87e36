// Test helpers: the run arrays for a few refined parameters, the message
// window recorded, and the job tables reset.
#pragma once
#include <string>

#include "recorders.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/run_state.h"

namespace qv::test {

// `npar` refined parameters with VX 0, RJAC the identity... cleared, limits off.
inline void allocate_run_arrays(int npar) {
  auto& R = dimensions::Refinement_Arrays;
  R.NAMPAR.allocate({npar});
  R.NUMPAR.allocate({npar});
  R.JPOUT.allocate({npar});
  R.IANA.allocate({npar});
  R.SHF.allocate({npar});
  R.VLIM1.allocate({npar});
  R.VLIM2.allocate({npar});
  R.VX.allocate({npar});
  R.DVX.allocate({npar});
  R.VALX.allocate({npar + 1}, 0);
  R.SVALX.allocate({npar + 1}, 0);
  R.RJAC.allocate({npar, npar});
  tables::Job_Controls.Number_Of_Refined_Parameters = npar;
}

// Parameter k: its least-squares shift, the diagonal of the inverse and its name.
inline void solution(int k, float vx, float rjac_kk, const char* name = "") {
  auto& R = dimensions::Refinement_Arrays;
  R.VX(k) = vx;
  R.RJAC(k, k) = rjac_kk;
  R.NAMPAR(k) = name;
}

inline void limits(int k, float lo, float hi) {
  auto& R = dimensions::Refinement_Arrays;
  R.NUMPAR(k) = 1;
  R.VLIM1(k) = lo;
  R.VLIM2(k) = hi;
}

// Every job table reset, one pattern in use, the message window recorded.
struct Job_Fixture {
  std::string window;
  explicit Job_Fixture(int npar = 10) {
    tables::Reset_Job_Data();
    tables::Run_Dimensions.NPATT = 1;
    tables::Pattern_Tables(1).Pattern_Used = true;
    allocate_run_arrays(npar);
    results::Start_Cycle_Results();
    Calls.clear();
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  ~Job_Fixture() { run_services::Set_Message_Sink({}); }
};

}  // namespace qv::test
