// The editor's atoms dialogs, chosen by |Jbt| of the phase: 0 or 2 nuclear,
// 1 magnetic, 4 free atoms and rigid blocks, 5 moment, cone and phase, 6
// symmetry modes, 10 Fourier components with form factors, 15 Fourier
// components with dependent vectors; their resources
// (atom_dialogs_resources()).
#pragma once
#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_atom_dialogs/fourier_atoms.h"
#include "editor/editor_atom_dialogs/magnetic_atoms.h"
#include "editor/editor_atom_dialogs/nuclear_atoms.h"
#include "editor/editor_atom_dialogs/resources.h"
#include "editor/editor_atom_dialogs/rigid_blocks.h"
#include "editor/editor_atom_dialogs/symmetry_modes.h"
