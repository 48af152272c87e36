// The searches of a starting configuration.
#pragma once
#include "refinement/searches/anneal_frames.h"
#include "refinement/searches/config_cost.h"
#include "refinement/searches/kept_solutions.h"
#include "refinement/searches/parameter_places.h"
#include "refinement/searches/solution_files.h"
#include "refinement/searches/start_config.h"
