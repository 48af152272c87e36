#include "recorders.h"

#include <string>

#include "refinement/results/cell_results.h"
#include "refinement/cycle/background_fourier.h"
#include "refinement/cycle/bragg_r_factors.h"
#include "refinement/cycle/pattern_statistics.h"
#include "refinement/results/later_parts.h"

namespace {
std::string b(bool v) { return v ? "T" : "F"; }
void rec(const std::string& s) { qv::test::Calls.push_back(s); }
std::string i(int v) { return std::to_string(v); }
}  // namespace

namespace qv::results {
void Update_Form_Factor_Parameters(int p, int offset, bool m, bool s) {
  rec("formfactor(" + i(p) + "," + i(offset) + "," + b(m) + b(s) + ")");
}
void Update_Magnetic_Parameters(int nat, int p, int offset, int&, int spherical, bool m, bool s, bool*) {
  rec("magnetic(" + i(nat) + "," + i(p) + "," + i(offset) + "," + i(spherical) + "," + b(m) + b(s) + ")");
}
void Update_Further_Parameters(int n, int p, bool m, bool s) {
  rec("further(" + i(n) + "," + i(p) + "," + b(m) + b(s) + ")");
}
}  // namespace qv::results

// The agreement factors of the cycle stage, recorded in place of the real
// ones (which need whole patterns) so that the listings here are the
// results' own.
namespace qv::cycle {
void Calc_Pattern_Statistics(int n) { rec("statistics(" + i(n) + ")"); }
void Calc_Conventional_R(int n, int m, int s, int cycle, const Refinement_Labels& labels) {
  rec("conventional_r(" + i(n) + "," + b(m != 0) + b(s != 0) + "," + i(cycle) + "," +
      std::string(labels[static_cast<std::size_t>(n)].view()) + ")");
}
void Calc_Bragg_R_Factors(bool m, int cycle) { rec("bragg(" + b(m) + "," + i(cycle) + ")"); }
void Filter_Background_Fourier(int n, int m) { rec("fourier(" + i(n) + "," + i(m) + ")"); }
}  // namespace qv::cycle
