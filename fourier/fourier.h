// The Fourier-map program VLumeria: its state, input file, density files,
// settings, runs of the outside program, dialogs, main program and map window.
#pragma once
#include "fourier/density_file.h"
#include "fourier/input_dialog.h"
#include "fourier/input_file.h"
#include "fourier/main_program.h"
#include "fourier/map_atoms.h"
#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_layers.h"
#include "fourier/map_levels.h"
#include "fourier/map_sections.h"
#include "fourier/map_window.h"
#include "fourier/menu_states.h"
#include "fourier/program_state.h"
#include "fourier/resources.h"
#include "fourier/run_files.h"
#include "fourier/settings.h"
