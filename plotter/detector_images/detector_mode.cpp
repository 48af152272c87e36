#include "plotter/detector_images/detector_mode.h"

#include "library/messages/message_windows.h"

namespace qv::detector_images {

void Detector2D_Main() { messages::Show_Error("Detector2D_Main is not built yet"); }

}  // namespace qv::detector_images
