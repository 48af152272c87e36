#include "recorders.h"

#include <string>

#include "refinement/results/results_stages.h"

namespace {

std::string b(bool v) { return v ? "T" : "F"; }
void rec(const std::string& s) { qv::test::Calls.push_back(s); }
std::string a(int v) { return std::to_string(v); }

// The steps of the cycle results: the magnetic ones, and the agreement factors of the cycle stage (the real ones
// need whole patterns), recorded so that the listings here are the results'
// own.
void install_cycle_steps(qv::results::Results_Stages& s) {
  s.Update_Form_Factor_Parameters = [](int p, int offset, bool m, bool sum) {
    rec("formfactor(" + a(p) + "," + a(offset) + "," + b(m) + b(sum) + ")");
  };
  s.Update_Magnetic_Parameters = [](int nat, int p, int offset, int&, int spherical, bool m, bool sum, bool*) {
    rec("magnetic(" + a(nat) + "," + a(p) + "," + a(offset) + "," + a(spherical) + "," + b(m) + b(sum) + ")");
  };
  s.Calc_Pattern_Statistics = [](int n) { rec("statistics(" + a(n) + ")"); };
  s.Calc_Conventional_R = [](int n, int m, int sum, int cycle, const qv::cycle::Refinement_Labels& labels) {
    rec("conventional_r(" + a(n) + "," + b(m != 0) + b(sum != 0) + "," + a(cycle) + "," +
        std::string(labels[static_cast<std::size_t>(n)].view()) + ")");
  };
  s.Calc_Bragg_R_Factors = [](bool m, int cycle) { rec("bragg(" + b(m) + "," + a(cycle) + ")"); };
  s.Filter_Background_Fourier = [](int n, int m) { rec("fourier(" + a(n) + "," + a(m) + ")"); };
}

// Linked into a test program, the recorders take the places of the stages.
[[maybe_unused]] const bool installed = [] {
  install_cycle_steps(qv::results::Stages);
  return true;
}();

}  // namespace
