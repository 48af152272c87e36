// Instrument data and single-crystal geometry: so far the distance and angle
// listing that fills the coordination tables.
#pragma once
#include "library/instruments/distances_angles.h"
