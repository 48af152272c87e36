#include "recorders.h"

#include <string>

#include "refinement/results/final_output.h"
#include "refinement/results/results_stages.h"

namespace {

using qv::results::Trace_Final_Output;

std::string b(bool v) { return v ? "T" : "F"; }
void rec(const std::string& s) { qv::test::Calls.push_back(s); }
std::string a(int v) { return std::to_string(v); }
std::string a(float v) { return std::to_string(v); }
std::string a(const std::string& v) { return v; }
template <class... T>
void trace(const char* name, const T&... args) {
  std::string s = std::string(name) + "(";
  const char* sep = "";
  ((s += sep + a(args), sep = ","), ...);
  Trace_Final_Output(s + ")");
}

// The steps of the cycle results: the magnetic ones and the further
// parameters, and the agreement factors of the cycle stage (the real ones
// need whole patterns), recorded so that the listings here are the results'
// own.
void install_cycle_steps(qv::results::Results_Stages& s) {
  s.Update_Form_Factor_Parameters = [](int p, int offset, bool m, bool sum) {
    rec("formfactor(" + a(p) + "," + a(offset) + "," + b(m) + b(sum) + ")");
  };
  s.Update_Magnetic_Parameters = [](int nat, int p, int offset, int&, int spherical, bool m, bool sum, bool*) {
    rec("magnetic(" + a(nat) + "," + a(p) + "," + a(offset) + "," + a(spherical) + "," + b(m) + b(sum) + ")");
  };
  s.Update_Further_Parameters = [](int n, int p, bool m, bool sum) {
    rec("further(" + a(n) + "," + a(p) + "," + b(m) + b(sum) + ")");
  };
  s.Calc_Pattern_Statistics = [](int n) { rec("statistics(" + a(n) + ")"); };
  s.Calc_Conventional_R = [](int n, int m, int sum, int cycle, const qv::cycle::Refinement_Labels& labels) {
    rec("conventional_r(" + a(n) + "," + b(m != 0) + b(sum != 0) + "," + a(cycle) + "," +
        std::string(labels[static_cast<std::size_t>(n)].view()) + ")");
  };
  s.Calc_Bragg_R_Factors = [](bool m, int cycle) { rec("bragg(" + b(m) + "," + a(cycle) + ")"); };
  s.Filter_Background_Fourier = [](int n, int m) { rec("fourier(" + a(n) + "," + a(m) + ")"); };
}

// The exporters that their stages do not write yet: each records its call in
// the final output's trace in place of its stand-in.
void install_exporters(qv::results::Results_Stages& s) {
  s.Write_Anomalous_Difference = [](int j, int r, int nj, int nr) { trace("Write_Anomalous_Difference", j, r, nj, nr); };
  s.Write_Anomalous_Simulation = [](int j, int r, int nj) { trace("Write_Anomalous_Simulation", j, r, nj); };
  s.Write_Mode_Structures = [](int k, int nat) { trace("Write_Mode_Structures", k, nat); };
  s.Write_Domain_Scene_Files = [](int k) { trace("Write_Domain_Scene_Files", k); };
  s.Write_Profile_Spr = [](int i, int npts) { trace("Write_Profile_Spr", i, npts); };
  s.Write_Vesta_Scene = [](const std::string& mode, int k) { trace("Write_Vesta_Scene", mode, k); };
  s.Write_Phase_MCIF = [](const std::string& name, int k, int flag) { trace("Write_Phase_MCIF", name, k, flag); };
  s.Write_MCIF_P1 = [](int k, int offset) { trace("Write_MCIF_P1", k, offset); };
  s.Open_Phase_Scene_File = [](int k, bool) {
    trace("Open_Phase_Scene_File", k);
    return true;
  };
  s.Write_Phase_Scene_File = [](int k, int offset, int unit, int mode) {
    trace("Write_Phase_Scene_File", k, offset, unit, mode);
  };
  s.Write_Phase_Bond_Analysis = [](int k) { trace("Write_Phase_Bond_Analysis", k); };
  s.Write_Shelx_Ins = [](int i) { trace("Write_Shelx_Ins", i); };
  s.Write_Fourier_Template = [](int i) { trace("Write_Fourier_Template", i); };
  s.Write_Superflip_Input = [](int i) { trace("Write_Superflip_Input", i); };
  s.Write_EDMA_Input = [](int i) { trace("Write_EDMA_Input", i); };
  s.Write_Laue_Intensity_Summary = [](int n, int k, int f, int c) { trace("Write_Laue_Intensity_Summary", n, k, f, c); };
  s.Write_Intensity_Summary = [](int n, int k, int f, int c) { trace("Write_Intensity_Summary", n, k, f, c); };
  s.Write_Spin_Density_File = [](int i, int k, int offset, int nat) { trace("Write_Spin_Density_File", i, k, offset, nat); };
  s.Write_Magnetic_Atoms_File = [](int k, int offset) { trace("Write_Magnetic_Atoms_File", k, offset); };
  s.Write_Calc_Pattern = [](int i, float ymax) { trace("Write_Calc_Pattern", i, ymax); };
  s.Write_Plot_Pl_Files = [](int i, int nref, float bmin, float ymax) {
    trace("Write_Plot_Pl_Files", i, nref, bmin, ymax);
  };
  s.Write_Grace_Project = [](int i, int nref, float ymax, int npts) { trace("Write_Grace_Project", i, nref, ymax, npts); };
  s.Write_Igor_Waves = [](int i, int nref, int nph, int npts) { trace("Write_Igor_Waves", i, nref, nph, npts); };
  s.Write_Pattern_Blocks = [](int i) { trace("Write_Pattern_Blocks", i); };
  s.Write_Vesta_Scene_All = [] { trace("Write_Vesta_Scene_All"); };
  s.Write_Structure_CIF = [](int nph, int pattern, const std::string& name) {
    trace("Write_Structure_CIF", nph, pattern, name);
  };
  s.Write_Profile_CIF = [](const std::string& name, int pattern) { trace("Write_Profile_CIF", name, pattern); };
  s.Write_Array_Dimensions = [](int unit) { trace("Write_Array_Dimensions", unit); };
}

// Linked into a test program, the recorders take the places of the stages.
[[maybe_unused]] const bool installed = [] {
  install_cycle_steps(qv::results::Stages);
  install_exporters(qv::results::Stages);
  return true;
}();

}  // namespace
