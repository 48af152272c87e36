// The searches of a starting configuration.
#pragma once
#include "refinement/searches/start_config.h"
