#include "refinement/integrated_intensities/intensity_summaries.h"

namespace qv::integrated_intensities {

// Not written in this build; the run goes on.
void Write_Intensity_Summary(int, int, int, int) {}
void Write_Laue_Intensity_Summary(int, int, int, int) {}

}  // namespace qv::integrated_intensities
