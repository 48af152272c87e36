// Zandilo, the converter of molecules to rigid-body blocks.
#pragma once
#include "converters/rigid_bodies/rigid_body_run.h"
