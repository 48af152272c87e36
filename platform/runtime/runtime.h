// The run-time layer: what the programs expect of their language run time
// (units and files, edit formats, stop, the wall and monotonic clocks, the
// uniform random source, the command line, the processor's features and the
// thread team of the heavy sweeps).
#pragma once
#include "platform/runtime/arguments.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cpu_features.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/elapsed.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/thread_team.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"
