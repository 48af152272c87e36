// The atom step of the cycle results: the phase headers, the shifts of the
// first atom slots (positions, isotropic displacement, occupancy and, in
// rigid-body phases, the two orientation angles) and their listings in the
// main listing (unit 7), the summary (unit 8) and the archive (unit 2).
// Uses: the run tables, the shift rule, the archive records, the run time's
// edit formats.
#pragma once

namespace qv::results {

// What the phase loop derives for phase p at the start of its turn.
struct Phase_Kind {
  bool structure = false;         // a refinable atomic structure
  bool profile_matching = false;  // |Jbt| 2 or 3
  bool rigid_body = false;        // |Jbt| 4
  int slot_count = 5;             // 8 with a structure and a pattern in use, else 5
  int spherical = 0;              // handed to Update_Magnetic_Parameters
};
Phase_Kind Classify_Phase(int p);

// The whole atom step of phase p, whose atoms follow `offset` atoms of the
// earlier phases. Listed sigmas of 1.0 or more show as 0.999999 (the
// summary's integer sigmas then 99999 and 999); SVALX keeps the true value.
void Update_Atom_Parameters(int p, int offset);

}  // namespace qv::results
