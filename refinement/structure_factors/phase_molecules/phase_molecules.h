// The refinement program's own molecules of rigid-body phases.
#pragma once
#include "refinement/structure_factors/phase_molecules/phase_molecule.h"
