// The windowed refinement program's resources (menu 30001), compiled from
// wzq2k.kitrc at build time.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& wzq2k_resources();
