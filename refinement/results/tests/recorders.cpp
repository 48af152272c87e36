#include "recorders.h"

#include <string>

#include "refinement/results/cell_results.h"
#include "refinement/results/later_parts.h"

namespace {
std::string b(bool v) { return v ? "T" : "F"; }
void rec(const std::string& s) { qv::test::Calls.push_back(s); }
std::string i(int v) { return std::to_string(v); }
}  // namespace

namespace qv::results {
void Update_Anisotropic_Parameters(int p, int offset, bool m, bool s) {
  rec("aniso(" + i(p) + "," + i(offset) + "," + b(m) + b(s) + ")");
}
void Update_Form_Factor_Parameters(int p, int offset, bool m, bool s) {
  rec("formfactor(" + i(p) + "," + i(offset) + "," + b(m) + b(s) + ")");
}
void Write_Phase_Restraints(int p, bool m, bool s) { rec("restraints(" + i(p) + "," + b(m) + b(s) + ")"); }
void Write_Linear_Restraints(bool m, bool s) { rec("linear(" + b(m) + b(s) + ")"); }
void Update_Magnetic_Parameters(int nat, int p, int offset, int&, int spherical, bool m, bool s, bool*) {
  rec("magnetic(" + i(nat) + "," + i(p) + "," + i(offset) + "," + i(spherical) + "," + b(m) + b(s) + ")");
}
void Write_Laue_Global_Parameters(int n, bool m, bool s) { rec("laue(" + i(n) + "," + b(m) + b(s) + ")"); }
void Update_Further_Parameters(int n, int p, bool m, bool s) {
  rec("further(" + i(n) + "," + i(p) + "," + b(m) + b(s) + ")");
}
void Write_Profile_Main_Listing(int n, int p) { rec("profile_main(" + i(n) + "," + i(p) + ")"); }
void Write_Profile_Summary_Listing(int n, int p) { rec("profile_summary(" + i(n) + "," + i(p) + ")"); }
void Write_Phase_Shift_Listing(int n, int p, bool m, bool s) {
  rec("phase_shift(" + i(n) + "," + i(p) + "," + b(m) + b(s) + ")");
}
void Write_Multiaxial_Listing(int n, int p, bool m, bool s) {
  rec("multiaxial(" + i(n) + "," + i(p) + "," + b(m) + b(s) + ")");
}
void Write_Microstructure_Listings(int n, int p, bool m, bool s) {
  rec("microstructure(" + i(n) + "," + i(p) + "," + b(m) + b(s) + ")");
}
#ifndef QV_RESULTS_HAVE_CELL
void Update_Propagation_Vectors(int n, int p) { rec("vectors(" + i(n) + "," + i(p) + ")"); }
void Update_Cell(int n, int p) { rec("cell(" + i(n) + "," + i(p) + ")"); }
void Write_Vector_Listing(int p) { rec("vector_listing(" + i(p) + ")"); }
void Write_Cell_Summary(int n, int p) { rec("cell_summary(" + i(n) + "," + i(p) + ")"); }
#endif
}  // namespace qv::results

namespace qv::reflections {
void Calc_Pattern_Statistics(int n) { rec("statistics(" + i(n) + ")"); }
void Calc_Conventional_R(int n, bool m, bool s, int cycle, const char* labels) {
  rec("conventional_r(" + i(n) + "," + b(m) + b(s) + "," + i(cycle) + "," + std::string(labels, 4) + ")");
}
}  // namespace qv::reflections

namespace qv::cycle {
void Calc_Bragg_R_Factors(bool m, int cycle) { rec("bragg(" + b(m) + "," + i(cycle) + ")"); }
void Filter_Background_Fourier(int n, int m) { rec("fourier(" + i(n) + "," + i(m) + ")"); }
}  // namespace qv::cycle
