// The optional instrument file of the magnetic templates ("inst_pcr.inf"
// in the working directory): the wavelength, the angular range and the
// profile coefficients written into each template.
// Uses: the text module's case conversion and the run time's list reads.
#pragma once
#include <string>

namespace qv::magnetic_template {

// The instrument file of the working directory that the templates read.
inline constexpr const char* Instrument_File_Name = "inst_pcr.inf";

struct Instrument_Values {
  float Lambda = 1.56f;
  float Thmin = 2.0f, Step = 0.02f, Thmax = 130.0f;
  float U = 0.176002f, V = -0.197806f, W = 0.091452f, X = 0.0f, Y = 0.030076f;
  int Instrm = 0;
};

// Reads `file` line by line when it exists: each line left-adjusted and in
// lower case; its keyword is the text before the first blank, its values
// are read in free format from the rest. Keywords lambda (one real),
// thrange (thmin, step, thmax), uvwxy (U, V, W, X, Y) and instrm (one
// integer); other lines are ignored, later lines override earlier ones. A
// keyword whose values do not read, or read as a NaN or an infinity, puts
// that keyword's values back to their defaults. No file: the defaults.
// Lines are taken whole, whatever their length.
Instrument_Values Read_Instrument_File(const std::string& file);

}  // namespace qv::magnetic_template
