// The integrated-intensity file of a phase in a pattern (Irf 4 or -4):
// single-crystal F² or F, flipping ratios, integrated intensities of powder
// peak clusters (constant wavelength or time of flight). Every accepted
// reflection goes into the observation tables counting down from MaxREFLX,
// with the geometry and extinction terms the extinction correction reads;
// the header, the data type, the statistics and the weighting are listed.
// Uses: the run tables, the run arrays, the run services (files, messages,
// stops), the reflections of the structure library, the edit formats.
#pragma once

namespace qv::reflection_lists {

// The Becker-Coppens angular coefficients of c = cos 2θ.
float BC_Lorentz_A(float c);
float BC_Lorentz_B(float c);
float BC_Gauss_A(float c);
float BC_Gauss_B(float c);

// Lorentz-polarisation-absorption of a powder peak cluster: a = sin²θ, c2 =
// cos 2θ, mur = μR; X-ray phases (xray true) take the polarisation constant k
// when above 0, else cos²2θ of the monochromator (cos2_mono).
float Calc_Powder_LP_Absorption(float a, float c2, float mur, bool xray, float k, float cos2_mono);

// Reads the file of phase c for pattern n (unit 15, the pattern's .int or
// .hkl file). A format, header, k-vector or reflection line that cannot be
// read stops the run with a message naming the file, the line and the field;
// the end of the file or a 0 0 0 line ends the list. The reflections of a
// Shubnikov phase whose group Phase_Magnetic_Group holds are classified by
// it: forbidden by a centring translation (listed, code 0), magnetic only
// (IHKL 1, code negated), nuclear only (IHKL 0), else both (IHKL 2).
void Read_Int_Data(int n, int c);

}  // namespace qv::reflection_lists
