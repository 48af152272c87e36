// The two-dimensional detector mode, with its own window and message loop.
// Uses: the library's message boxes.
//
// Not built yet: it shows the error box "Detector2D_Main is not built yet"
// and returns with the window units and plot frame untouched.
#pragma once

namespace qv::detector_images {

void Detector2D_Main();

}  // namespace qv::detector_images
