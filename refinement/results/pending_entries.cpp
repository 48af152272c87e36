// Empty bodies of the entry points that other stages fill (see
// final_output_entries.h): each records its call and does nothing else;
// the integrated-intensity and maximum-entropy files are written by their
// own stage, after the record.
#include "refinement/results/final_output_entries.h"

#include <string>

#include "refinement/integrated_intensities/output_files.h"
#include "refinement/results/final_output.h"

namespace qv::results {
namespace {
// Three overloads turn an argument into record text, so the calls below can join numbers and names
// in one way. Integers print plainly, with a leading minus when negative.
std::string a(int v) { return std::to_string(v); }
// Floats take the fixed six decimals of std::to_string: 1.5 becomes 1.500000, and a magnitude
// below half a millionth prints as zero.
std::string a(float v) { return std::to_string(v); }
// Text passes through without quotes or escapes, so a comma inside a name looks like an argument
// separator in the record.
std::string a(const std::string& v) { return v; }
}  // namespace

// The record has the form of the call: arguments 1, 2, 500 and 480 give
// Write_Anomalous_Difference(1,2,500,480). The bodies below build theirs by the same pattern, so
// the name in the text must be kept equal to the function name.
void Write_Anomalous_Difference(int j, int resonant, int npts_j, int npts_resonant) {
  Trace_Final_Output("Write_Anomalous_Difference(" + a(j) + "," + a(resonant) + "," + a(npts_j) + "," + a(npts_resonant) + ")");
}
void Write_Anomalous_Simulation(int j, int resonant, int npts_j) {
  Trace_Final_Output("Write_Anomalous_Simulation(" + a(j) + "," + a(resonant) + "," + a(npts_j) + ")");
}
void Write_Mode_Structures(int k, int nat) {
  Trace_Final_Output("Write_Mode_Structures(" + a(k) + "," + a(nat) + ")");
}
void Write_Domain_Scene_Files(int k) {
  Trace_Final_Output("Write_Domain_Scene_Files(" + a(k) + ")");
}
void Write_Profile_Spr(int i, int npts) {
  Trace_Final_Output("Write_Profile_Spr(" + a(i) + "," + a(npts) + ")");
}
void Write_Vesta_Scene(const std::string& mode, int k) {
  Trace_Final_Output("Write_Vesta_Scene(" + a(mode) + "," + a(k) + ")");
}
void Write_Phase_MCIF(const std::string& name, int k, int flag) {
  Trace_Final_Output("Write_Phase_MCIF(" + a(name) + "," + a(k) + "," + a(flag) + ")");
}
void Write_MCIF_P1(int k, int offset) {
  Trace_Final_Output("Write_MCIF_P1(" + a(k) + "," + a(offset) + ")");
}
// The three scene-file entries only note the unit number. They neither open nor close it, so a
// caller cannot count on that unit being connected afterwards.
void Open_Phase_Scene_File(int unit, const std::string& name) {
  Trace_Final_Output("Open_Phase_Scene_File(" + a(unit) + "," + a(name) + ")");
}
void Write_Phase_Scene_File(int offset, int unit, int mode) {
  Trace_Final_Output("Write_Phase_Scene_File(" + a(offset) + "," + a(unit) + "," + a(mode) + ")");
}
void Close_Phase_Scene_File(int unit) {
  Trace_Final_Output("Close_Phase_Scene_File(" + a(unit) + ")");
}
void Write_Phase_Bond_Analysis(int k) {
  Trace_Final_Output("Write_Phase_Bond_Analysis(" + a(k) + ")");
}
void Write_Shelx_Ins(int i) {
  Trace_Final_Output("Write_Shelx_Ins(" + a(i) + ")");
}
void Write_Fourier_Template(int i) {
  Trace_Final_Output("Write_Fourier_Template(" + a(i) + ")");
}
void Write_Superflip_Input(int i) {
  Trace_Final_Output("Write_Superflip_Input(" + a(i) + ")");
}
void Write_EDMA_Input(int i) {
  Trace_Final_Output("Write_EDMA_Input(" + a(i) + ")");
}
// The call is recorded before the work is handed on, so the record is there even if the writing
// stops part way.
void Write_MEM_Preferences(int i) {
  Trace_Final_Output("Write_MEM_Preferences(" + a(i) + ")");
  integrated_intensities::Write_MEM_Preferences(i);
}
// The phase comes first and the pattern second, in the record and in the call handed on.
int Write_MEM_Input(int k, int i) {
  Trace_Final_Output("Write_MEM_Input(" + a(k) + "," + a(i) + ")");
  // The unit comes back through the third argument. Starting from 0 gives the caller a defined
  // result when that argument is left untouched.
  int unit = 0;
  integrated_intensities::Write_MEM_Input(k, i, unit);
  return unit;
}
void Write_Laue_Intensity_Summary(int k, int first, int second) {
  Trace_Final_Output("Write_Laue_Intensity_Summary(" + a(k) + "," + a(first) + "," + a(second) + ")");
}
void Write_Final_Intensity_Summary(int k, int first, int second) {
  Trace_Final_Output("Write_Final_Intensity_Summary(" + a(k) + "," + a(first) + "," + a(second) + ")");
}
// The record holds n and k only; the pattern i is passed on to the writer but does not appear in
// the text.
void Write_Int_File(int n, int k, int i) {
  Trace_Final_Output("Write_Int_File(" + a(n) + "," + a(k) + ")");
  integrated_intensities::Write_Int_File(n, k, i);
}
// Here the pattern precedes the phase, the reverse of Write_MEM_Input. Both are plain ints, so the
// compiler will not notice swapped arguments.
void Write_Spin_Density_File(int i, int k, int offset, int nat) {
  Trace_Final_Output("Write_Spin_Density_File(" + a(i) + "," + a(k) + "," + a(offset) + "," + a(nat) + ")");
}
void Write_Magnetic_Atoms_File(int k, int offset) {
  Trace_Final_Output("Write_Magnetic_Atoms_File(" + a(k) + "," + a(offset) + ")");
}
void Write_Calc_Pattern(int i, float ymax) {
  Trace_Final_Output("Write_Calc_Pattern(" + a(i) + "," + a(ymax) + ")");
}
// nref is recorded as an integer, while bmin and ymax get six decimals: 120, 0 and 1500 read as
// 120,0.000000,1500.000000.
void Write_Plot_Pl_Files(int nref, float bmin, float ymax) {
  Trace_Final_Output("Write_Plot_Pl_Files(" + a(nref) + "," + a(bmin) + "," + a(ymax) + ")");
}
void Write_Grace_Project(int nref, float ymax, int npts) {
  Trace_Final_Output("Write_Grace_Project(" + a(nref) + "," + a(ymax) + "," + a(npts) + ")");
}
void Write_Igor_Waves(int nref, int nph, int npts) {
  Trace_Final_Output("Write_Igor_Waves(" + a(nref) + "," + a(nph) + "," + a(npts) + ")");
}
void Write_Pattern_Blocks(int i) {
  Trace_Final_Output("Write_Pattern_Blocks(" + a(i) + ")");
}
// With no arguments the record is the name and an empty pair of brackets.
void Write_Vesta_Scene_All() {
  Trace_Final_Output(std::string("Write_Vesta_Scene_All(") + ")");
}
// The name is the last argument here but the first in Write_Profile_CIF.
void Write_Structure_CIF(int nph, int pattern, const std::string& name) {
  Trace_Final_Output("Write_Structure_CIF(" + a(nph) + "," + a(pattern) + "," + a(name) + ")");
}
void Write_Profile_CIF(const std::string& name, int pattern) {
  Trace_Final_Output("Write_Profile_CIF(" + a(name) + "," + a(pattern) + ")");
}
void Write_Array_Dimensions(int unit) {
  Trace_Final_Output("Write_Array_Dimensions(" + a(unit) + ")");
}

}  // namespace qv::results
