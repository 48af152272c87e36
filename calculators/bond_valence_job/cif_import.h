// File > Import CIF: a new bond-valence job from a CIF.
// Uses: the structure-file readers and writer, the GUI kit's file chooser,
// the message windows, this folder's job.
#pragma once

namespace qv::bond_valence_job {

// The chooser, the structure read from the chosen file by its own name,
// then <code>_cfl.cfl written (one there replaced only when the user
// answers Yes to "<code>_cfl.cfl already exists. Do you want to replace
// it?"; No imports nothing and leaves the code blank): a title line naming
// the CIF, the library's keyword structure lines, "DISTANCE" and
// "DMAX   3.200  0.000". The job code and path become <code>_cfl, the
// file the job's own. A cancel leaves the code blank; a failed read shows
// its message and leaves the CIF's code and path.
void Import_Cif_To_Cfl();

}  // namespace qv::bond_valence_job
