// The least-squares cycle of the refinement.
#pragma once
#include "refinement/cycle/background.h"
#include "refinement/cycle/cycle_driver.h"
#include "refinement/cycle/gamma_ratio_table.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/later_stages.h"
#include "refinement/cycle/microstructure_forms.h"
#include "refinement/cycle/normal_equations.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
