// The operations on the loaded profiles.
#pragma once
#include "plotter/pattern_operations/profile_operations.h"
