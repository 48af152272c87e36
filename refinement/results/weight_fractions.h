// Weight fractions of the phases of a pattern, the block of Bragg R-factors
// and weight fractions on .out and .sum with the BRAG records of .rpa, and
// the sequential summary file .seq.
// Uses: the run tables (phases, scales, volumes, Brindley coefficients,
// temperatures), the run arrays (NAMPAR, VALX, SVALX), the edit formats.
#pragma once
#include <vector>

namespace qv::results {

// W(k) in percent and its standard deviation σW(k), phases 1..Nph at [k].
struct Weight_Fractions_Type {
  std::vector<float> W, sW;
};

// Weight fractions of pattern i (Brindley coefficients below 1.0E-4 become
// 1.0 in the table). A phase whose scale or volume is 0 adds no variance
// term and gets σW 0.
void Calc_Weight_Fractions(int i, Weight_Fractions_Type& w);

// The Bragg block of pattern i on units 7 and 8, and with Rpa > 0 the BRAG
// records on unit 2 (phases 10 to 16 with two digits).
void Write_Bragg_Block(int i, const Weight_Fractions_Type& w);

// The block of this run in code.seq (unit 35): Rpa -5 or -3 replaces the
// file and becomes -2, so that the next runs of the series append.
void Write_Sequential_File(const Weight_Fractions_Type& w);

}  // namespace qv::results
