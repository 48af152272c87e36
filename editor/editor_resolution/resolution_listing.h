// The resolution data of a pattern listed, and the instrumental profile
// values of one reflection from them: for constant-wavelength and
// energy-dispersive patterns by the resolution model, for time-of-flight
// patterns by interpolation in the lookup lists.
// Uses: the editor's model (resolution, pattern and per-reflection tables),
// the Thompson-Cox-Hastings width split of the peak-shape library, the run
// time's edit formats.
#pragma once

namespace qv::editor_resolution {

// The resolution data of `pattern` on `unit` (the editor keeps no run
// listing of its own: the caller names the unit). With a lookup list the
// instrumental coefficients it replaces are cleared in the model.
void Editor_Write_IRF_Listing(int pattern, int unit);

// GGI and CCI (and SL_I, DL_I where the model gives them) of reflection
// `reflection` of `pattern` for the instrument set `wavelength` (1 or 2),
// at position s with t2 = tan^2(theta), t1 = tan(theta), c = cos(theta).
// Res 0, 5, 6, 7 and any other value set nothing; so does a reflection or
// pattern outside the arrays.
void Editor_Set_Refl_Profile_Params(int pattern, int wavelength, int reflection, float s, float t2, float t1, float c);

// GGI, CCI, ALFI, BETI and SL_I of the reflection at d-spacing d from the
// time-of-flight lookup lists that the pattern's flags name.
void Editor_Interpolate_Refl_Profile_Params(int pattern, int reflection, float d);

}  // namespace qv::editor_resolution
