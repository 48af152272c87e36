// The pattern files that the final output writes for plotting programs and
// the listings it closes with, each at its place in the final output: the
// anomalous-difference files, the calculated-pattern file of a sequential
// run, the plot-file pairs, the Grace project and the IGOR text file, the
// pattern blocks of the listing, the spin-density map and the listing of the
// array dimensions of the run.
// Uses: the run's stop box, the run dimensions and array memory, the
// series options, the edit formats.
//
// The array-dimension listing is written; none of the others is in this
// build (the README lists them). Those a job asks for by an item of its
// control file (the anomalous-difference files, the plot-file pairs, the
// Grace project, the IGOR text file) or a series by its options (the
// calculated patterns) refuse the job before its run; if reached all the
// same, each stops the run with " => Not available in this version: " and
// its file. The pattern blocks and the spin-density map, which the items
// that ask for them refuse, write nothing.
#pragma once
#include <string>

namespace qv::pattern_files {

// The refusal of a run whose series keeps its calculated patterns, or "".
std::string Unbuilt_Pattern_File_Request();

// The anomalous-difference files of pattern j against the resonant pattern
// (Anm 1), and their simulation (Anm 2).
void Write_Anomalous_Difference(int j, int resonant, int npts_j, int npts_resonant);
void Write_Anomalous_Simulation(int j, int resonant, int npts_j);
// The calculated pattern i of a sequential run that keeps them; ymax its
// largest intensity.
void Write_Calc_Pattern(int i, float ymax);
// The plot-file pairs (Prf 4 to 6), the Grace project (Prf 7) and the IGOR
// text file (Prf 2) of a pattern with nref reflections.
void Write_Plot_Pl_Files(int nref, float bmin, float ymax);
void Write_Grace_Project(int nref, float ymax, int npts);
void Write_Igor_Waves(int nref, int nph, int npts);
// The pattern blocks of pattern i in the listing (Ipr 1).
void Write_Pattern_Blocks(int i);
// The spin-density map of phase k from pattern i (its nat atoms after
// `offset`).
void Write_Spin_Density_File(int i, int k, int offset, int nat);
// The array dimensions of the run, at the end of the listing on `unit`: the
// four dynamic dimensions, the approximate memory of the run's tables and
// arrays, and the fixed dimensions of the release.
void Write_Array_Dimensions(int unit);

}  // namespace qv::pattern_files
