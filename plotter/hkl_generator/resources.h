// The reflection generator's dialogs 156 and 157, compiled from
// resources/hkl_generator.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& hkl_generator_resources();
