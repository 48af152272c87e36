// The launcher's resources (menu 30001, toolbar 30101 with its string
// table, the dialogs 101, 102, 103 and 108), compiled from
// resources/toolbar.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& launcher_resources();
