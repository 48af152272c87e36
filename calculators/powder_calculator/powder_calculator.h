// Grelland, the powder-pattern calculator.
#pragma once
#include "calculators/powder_calculator/peak_profiles.h"
#include "calculators/powder_calculator/powder_calculation.h"
#include "calculators/powder_calculator/powder_input.h"
#include "calculators/powder_calculator/powder_job.h"
#include "calculators/powder_calculator/powder_output.h"
#include "calculators/powder_calculator/powder_shell.h"
#include "calculators/powder_calculator/profile_sum.h"
