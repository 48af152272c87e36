// Test helpers of the magnetic results: one magnetic phase in one pattern
// with the reference cell, its atoms, the run arrays and the listing units.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/results/magnetic_results/form_factor_parameters.h"
#include "refinement/results/magnetic_results/magnetic_parameters.h"
#include "refinement/results/shift_rule.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::test {

// The lines of moment_reference.txt by key.
inline std::map<std::string, std::vector<double>> Moment_Reference() {
  // The key is added only when a number is read, so a line holding just a key or nothing leaves no
  // entry, and a later ref.at(key) throws instead of comparing against nothing. A key that occurs
  // on several lines collects the numbers of them in order.
  std::map<std::string, std::vector<double>> out;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/moment_reference.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream ss(line);
    std::string key;
    ss >> key;
    for (double v; ss >> v;) out[key].push_back(v);
  }
  return out;
}

// The tables and run arrays are global, so a test builds one of these first, then calls atom(),
// refine() and solution(), then run(), and reads the listing lines and `window` last. Constructing
// a second fixture wipes what the first one set up.
struct Moment_Fixture {
  std::string window;
  Listing_Files files;
  explicit Moment_Fixture(int npar = 12, std::array<float, 6> c = {5, 6, 7, 80, 95, 100}) {
    tables::Reset_Job_Data();
    tables::Magnetic_Moment_Table.Clear();
    tables::Reset_Mode_Tables();
    tables::Run_Dimensions.NPATT = 1;
    tables::Pattern_Tables(1).Pattern_Used = true;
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
    tables::Job_Controls.Nph = 1;
    results::Start_Cycle_Results();
    // The sink captures `this`, so the destructor has to replace it; a message sent after the
    // fixture is gone would otherwise write into a dead string.
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
    cell(c);
    auto& ph = tables::Phase_Tables(1);
    ph.Jbt = 1;
    ph.Nat = 0;
    tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
  }
  ~Moment_Fixture() { run_services::Set_Message_Sink({}); }
  static void cell(std::array<float, 6> c) {
    // The cell is stored in two places, in the phase and in its first pattern, and both must
    // describe the same axes.
    cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[1], "A");
    tables::Phase_Line_Tables(1, 1).Pattern_Cell = c;
  }
  // A moment atom appended to phase 1.
  tables::Atom_Entry& atom(const char* label, int n_t = 1) {
    auto& ph = tables::Phase_Tables(1);
    // Nat is raised before it is used as an index, so the first atom is entry 1. The entry is
    // overwritten with defaults because the table may still hold an atom of an earlier test.
    ++ph.Nat;
    auto& a = tables::Atom_Tables(ph.Nat);
    a = tables::Atom_Entry{};
    a.Label = label;
    a.N_t = n_t;
    a.Value[5] = 1.0f;
    return a;
  }
  // Ties a slot to refined parameter k with multiplier m; the slot then moves by m VX(k). Two
  // slots may share one k.
  static void refine(tables::Atom_Entry& a, int slot, int k, float m = 1.0f) {
    a.Number[static_cast<std::size_t>(slot)] = k;
    a.Code[static_cast<std::size_t>(slot)] = m;
  }
  // Sets the shift and the variance of one parameter. The off-diagonal covariances stay as they
  // are; a variance of 0.0004 with multiplier 1 gives a standard deviation of 0.02.
  static void solution(int k, float vx, float rjac) {
    auto& R = dimensions::Refinement_Arrays;
    R.VX(k) = vx;
    R.RJAC(k, k) = rjac;
  }
  // `main` controls the listing on unit 7 and `sum` the summary on unit 8. The first-use flags are
  // started in the constructor, so a second run() on the same fixture counts as the same cycle.
  void run(int spherical = 0, bool main = true, bool sum = true) {
    auto& S = results::Cycle_Results_State;
    magnetic_results::Update_Magnetic_Parameters(tables::Phase_Tables(1).Nat, 1, 0, S.Limit_Count, spherical, main, sum,
                                        S.First_Use_Flags.data());
  }
};

}  // namespace qv::test
