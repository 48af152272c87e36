#include "plotter/model3d/model_window.h"

#include "library/messages/message_windows.h"

namespace qv::model3d {

void Model3D_Main() { messages::Show_Error("Model3D_Main is not built yet"); }

}  // namespace qv::model3d
