// The job-wide controls of the control file that the run driver, the cycles
// and the stop request read, and the extinction warning of a run. The
// control-file reader fills Job_Controls; its other items join it there.
// Uses: the run time's fixed-length texts.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::tables {

struct Job_Controls_Type {
  // The search switch: |Cry| 3 simulated annealing, 2 Monte Carlo or grid
  // search, any other value the least-squares cycles.
  int Cry = 0;
  int NCY = 0;                      // number of cycles of the job
  int Current_Cycle = 0;            // written by the cycle driver at each cycle
  int Nre = 0;                      // the count handed to the annealing search
  int Refined_Parameter_Count = 0;  // the job's number of refined parameters
  int Sequential_Count = 0;         // the file of a sequential series (0 in a single run)
};

inline Job_Controls_Type Job_Controls;

// Set by the extinction correction when it has to fix a correction to 1.0;
// the run driver writes the text at the end of a run.
struct Extinction_Warning_Type {
  bool flag = false;
  runtime::Fixed_Text<120> text;
};

inline Extinction_Warning_Type Extinction_Warning;

// Both to their values before the first run.
void Reset_Job_Controls();

}  // namespace qv::tables
