// The per-pattern tables of the stages from the observed data to the set-up,
// handed to the dimensions' Copy_Pattern: the observed data of each pattern,
// its intensity-correction data, its calculation mode and the cell volume
// of every phase in it.
// Uses: the dimensions' copier registry, the observed data, the intensity
// corrections, this folder's run checks and phase state.
#pragma once

namespace qv::setup {

// Registers the copiers (again, each replacing its earlier registration).
void Register_Pattern_Copiers();

}  // namespace qv::setup
