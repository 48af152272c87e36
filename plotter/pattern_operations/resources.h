// The dialogs of the smoothing, summation, difference and multiply-shift
// commands (140, 141, 139, 159), of the detection (148, 149) and of the
// excluded regions (110, 121), of the profile list (138, 142, 119, 193) and
// of the offsets, scalings, shift and normalisation (105, 154, 152, 143, 146)
// and of the spectral lines (191), the player (147) and the sequential
// batch (151),
// compiled from
// resources/pattern_operations.kitrc.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& pattern_operations_resources();
