// The quick view of calculated-profile files.
#pragma once
#include "plotter/quick_view/quick_view_window.h"
