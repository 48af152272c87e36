// The x-space dialogs 124, 129, 134 and 135, compiled from
// resources/scattering_variables.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& scattering_variables_resources();
