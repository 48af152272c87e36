// The refinement-code cells of the editor's parameter grids.
#pragma once
#include "editor/editor_code_cells/code_cells.h"
