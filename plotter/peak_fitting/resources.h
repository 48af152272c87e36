// The start-parameter dialog of the constant-wavelength fitter (170),
// compiled from resources/peak_fitting.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& peak_fitting_resources();
