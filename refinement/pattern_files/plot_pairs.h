// The plot-file pairs of a pattern (Prf 4, 5 and 6): the profile in .pl1 and
// the reflection marks in .pl2, in free format with the excluded regions cut
// out (4), in fixed columns with integer (5) or real (6) intensities.
// Uses: the run tables and arrays, the bisection search, the edit formats,
// the files of this folder.
#pragma once

namespace qv::pattern_files {

// The member of the pattern's Prf. Bmin is the smallest background of the
// pattern, Ymax its largest intensity. The run arrays are left as they are
// (option 4 writes zeros in the excluded regions of the file only), and
// both files are closed before the return.
void Write_Plot_Pl_Files(int n, int nref, float Bmin, float Ymax);
void Write_Plot_Pl_Files_4(int n, int nref, float Bmin, float Ymax);
void Write_Plot_Pl_Files_5(int n, int nref, float Bmin, float Ymax);
void Write_Plot_Pl_Files_6(int n, int nref, float Bmin, float Ymax);

}  // namespace qv::pattern_files
