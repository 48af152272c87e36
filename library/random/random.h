// Random deviates of the common distributions, drawn from the run time's
// uniform source.
#pragma once
#include "library/random/random_deviates.h"
#include "library/random/random_discrete.h"
#include "library/random/random_kept.h"
#include "library/random/random_shaped.h"
#include "library/random/random_support.h"
