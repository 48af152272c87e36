// The resources of the Refinement Information dialog, its pattern and phase
// pages and the dialogs they open (104 with its pages, 127, 128, 131, 132,
// 170, 172), built from resources/refinement_dialogs.kitrc; a program adds
// them to its own set.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& refinement_dialogs_resources();
