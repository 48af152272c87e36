// The start-parameter dialogs of the constant-wavelength (170) and the
// time-of-flight (178) fitters,
// compiled from resources/peak_fitting.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& peak_fitting_resources();
