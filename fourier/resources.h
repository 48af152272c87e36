// The program's resources (menu 30001, toolbars 30101 to 30103, the string
// table and the dialogs), compiled from resources/vlumeria.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& fourier_resources();
