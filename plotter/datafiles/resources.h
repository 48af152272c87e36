// The dialogs 104, 158, 183, 150, 164, 167, 168 and 182 of the plotter's files, compiled from
// resources/datafiles.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& datafiles_resources();
