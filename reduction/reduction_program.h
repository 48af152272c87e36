// VenoKal, the single-crystal data-reduction program: its run from the
// command line to the three output files.
// Uses: every step of this folder.
#pragma once
#include <memory>

#include "reduction/reduction_data.h"
#include "reduction/reduction_io.h"
#include "reduction/twin_law.h"

namespace qv::reduction {

// Everything one run holds; it stays readable after the run.
struct Reduction_Run {
  std::unique_ptr<Reflection_Table> table = std::make_unique<Reflection_Table>();
  std::unique_ptr<Merge_Work> work = std::make_unique<Merge_Work>();
  std::unique_ptr<Run_Symmetry> sym = std::make_unique<Run_Symmetry>();
  std::unique_ptr<symmetry::SpaceGroup_Type> twin_group = std::make_unique<symmetry::SpaceGroup_Type>();
  std::unique_ptr<Twin_Law> twin = std::make_unique<Twin_Law>();
  Reduction_Settings s;
  Output_Names names;
  bool outputs_open = false;

  // The run sequence, from the command-line arguments; the exit status.
  int run();
  int stop(int status);
};

// The whole run; returns the exit status (0 done, 1 stopped on an error,
// 4 the console input ended at a question).
int Data_Reduction_Main();

}  // namespace qv::reduction
