// The viewer's resources, compiled from resources/zq_studio.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& zq_studio_resources();
