// The scattering variables of the loaded profiles.
#pragma once
#include "plotter/scattering_variables/conversions.h"
#include "plotter/scattering_variables/resources.h"
#include "plotter/scattering_variables/xspace.h"
