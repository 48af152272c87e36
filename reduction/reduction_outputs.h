// The lines of the listing (code.out), the reflection file for the
// refinement program (code.int) and the run statistics.
// Uses: the run records, the edit-format layer, the library's reflection
// routines.
#pragma once
#include <array>

#include "reduction/reduction_data.h"
#include "reduction/twin_law.h"

namespace qv::reduction {

// The counters of the domain treatment that the statistics list.
struct Domain_Counts {
  int n_dom_avg = 0;
  int n_dom_rejected = 0;
  double rejected_inten_sum = 0;
};

// Banner, file summary, layout description and the number of reflections.
void Write_Listing_Header(const Reduction_Settings& s);
// Scale, real indices, the input propagation vector, the sigma mode, the
// transformation matrix (and the transformed k, `kvec_transformed`).
void Write_Treatment_Settings(const Reduction_Settings& s);
// The heading of the detailed treatment and its column heading.
void Write_Treatment_Heading(const Reduction_Settings& s);

// The scattering vector of a reflection measured with a lifting detector
// (angles in degrees).
std::array<double, 3> Normal_Beam_Scattering_Vector(double lambda, double gamma, double omega, double nu);

// code.int for a run without domain averaging and without twin law.
// Returns the number of powder-list groups whose average was 0 or below.
int Write_Int_File(const Reduction_Settings& s, const Reflection_Table& t, const Merge_Work& w,
                   const Run_Symmetry& sym);

// The header lines of code.int (not for layout 7), with `twin` for the
// wavelength line of a twin run.
void Write_Int_Header(const Reduction_Settings& s, bool twin);

// The run statistics on the listing and the console.
void Write_Run_Statistics(const Reduction_Settings& s, const Merge_Work& w, const Domain_Counts& d);

// The data line of one group in layout 7, with run_format ending ",a)".
void Write_Layout7_Line(const Reduction_Settings& s, const Reflection_Table& t, int row, const std::array<int, 3>& h,
                        int ivk, float inten, float sigma, const char* mark);

}  // namespace qv::reduction
