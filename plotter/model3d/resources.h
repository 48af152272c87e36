// The 3-D model window's menu 30002 and dialogs 123, 130, 131 and 132,
// compiled from resources/model3d.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& model3d_resources();
