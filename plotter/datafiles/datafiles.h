// The plotter's data files.
#pragma once
#include "plotter/datafiles/plotter_files.h"
