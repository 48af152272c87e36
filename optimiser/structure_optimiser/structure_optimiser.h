// The structure optimiser Trevalon: its run data, cost commands and terms,
// observation readers, output files and driver.
#pragma once
#include "optimiser/structure_optimiser/cost_function.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "optimiser/structure_optimiser/observations.h"
#include "optimiser/structure_optimiser/optimiser_data.h"
#include "optimiser/structure_optimiser/optimiser_driver.h"
#include "optimiser/structure_optimiser/output_files.h"
