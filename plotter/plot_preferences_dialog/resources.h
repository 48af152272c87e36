// The preferences dialog 115 and its tab pages 118, 111, 112, 114, 116, 117,
// 113 and 125, compiled from resources/plot_preferences_dialog.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& plot_preferences_dialog_resources();
