#include "recorders.h"

#include <string>

#include "refinement/results/results_stages.h"

namespace {

std::string b(bool v) { return v ? "T" : "F"; }
void rec(const std::string& s) { qv::test::Calls.push_back(s); }
std::string a(int v) { return std::to_string(v); }

// The steps of the cycle results that lie above them: the magnetic ones.
void install_cycle_steps(qv::results::Results_Stages& s) {
  s.Update_Form_Factor_Parameters = [](int p, int offset, bool m, bool sum) {
    rec("formfactor(" + a(p) + "," + a(offset) + "," + b(m) + b(sum) + ")");
  };
  s.Update_Magnetic_Parameters = [](int nat, int p, int offset, int&, int spherical, bool m, bool sum, bool*) {
    rec("magnetic(" + a(nat) + "," + a(p) + "," + a(offset) + "," + a(spherical) + "," + b(m) + b(sum) + ")");
  };
}

// Linked into a test program, the recorders take the places of the stages.
[[maybe_unused]] const bool installed = [] {
  install_cycle_steps(qv::results::Stages);
  return true;
}();

}  // namespace
