// The conventions every module uses: the module error state and the
// one-based vector and matrix views.
#pragma once
#include "library/core/module_error_state.h"
#include "library/core/views.h"
