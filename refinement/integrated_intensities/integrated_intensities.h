// Integrated-intensity refinement.
#pragma once
#include "refinement/integrated_intensities/profile_params.h"
