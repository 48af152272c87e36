// The detector mode's resources (the numor panel 165, the progress dialog
// 166, the UB-matrix dialog 181 and toolbar 30107 with its tooltips),
// compiled from resources/detector_images.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& detector_images_resources();
