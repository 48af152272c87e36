// The diffraction-pattern module: the pattern record with its allocation,
// array modes and error state.
#pragma once
#include "library/diffraction_patterns/pattern_record.h"
