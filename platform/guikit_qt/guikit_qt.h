// The GUI kit on screen: the start-up that chooses between the Qt backend
// and the headless session, and the Qt backend itself.
#pragma once
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
