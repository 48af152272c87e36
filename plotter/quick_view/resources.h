// The quick view's resources (toolbar 30105 with its tooltips, dialog 120
// "Analizing directory for PRF files"), compiled from
// resources/quick_view.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& quick_view_resources();
