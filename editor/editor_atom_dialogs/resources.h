// The resources of the atoms dialogs (dialogs 115, 167, 174, 178, 183, 185
// and 189 with their grids), built from resources/atom_dialogs.kitrc; a
// program adds them to its own set.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& atom_dialogs_resources();
