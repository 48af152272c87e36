// The quick view of calculated-profile files.
#pragma once
#include "plotter/quick_view/quick_view_drawing.h"
#include "plotter/quick_view/quick_view_state.h"
#include "plotter/quick_view/quick_view_window.h"
