// The fixed descriptions of the microstructure and peak-shift models of a
// phase on the output listing: the size model (Size-Model), the
// phenomenological strain models (Strain-Model with Str 0) and the
// hkl-dependent shift model (ModS). The texts only describe the models that
// the profile calculation applies. (Write_Size_Model_Description and
// Write_Strain_Model_Description elsewhere.)
// Uses: the run time's units and edit-format layer.
#pragma once

namespace qv::setup {

// Codes without a description (size 0, -10 to -13, below -14, above 22;
// strain other than 1 to 11) write nothing; a shift code without one writes
// " ==> Sorry, no shift model available! " and the code (I3).
void Write_Size_Model_Listing(int code);
void Write_Strain_Model_Listing(int code);
void Write_Shift_Model_Listing(int code);

}  // namespace qv::setup
