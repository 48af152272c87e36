// What the fuzz targets and benchmarks of the run-file readers share: a
// scratch folder to work in, run arrays for one small pattern, message boxes
// caught instead of shown, and a stop turned into an exception.
// Uses: the run tables, the refinement arrays, the message sinks, the stop.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/stop.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/run_state.h"

namespace qv::reader_harness {

// Thrown by the exit handler Stop_By_Throwing installs.
struct Stopped {};

// Makes <temp>/<name> and works there from now on.
inline void Enter_Scratch_Folder(std::string_view name) {
  const auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

// One pattern of at most max_point points (ten reflections, parameters and
// overlaps), the refinement arrays allocated to it.
inline void Allocate_One_Pattern(int max_point) {
  tables::Run_Dimensions.MaxPOINT = max_point;
  tables::Run_Dimensions.MaxREFLX = 10;
  tables::Run_Dimensions.MaxPARAM = 10;
  tables::Run_Dimensions.MaxOVERL = 10;
  tables::Run_Dimensions.NPATT = 1;
  dimensions::Allocate_Refinement_Arrays();
}

// Messages are dropped; the text of each message box goes to *last_box
// when it is given, and is dropped otherwise.
inline void Catch_Message_Boxes(std::string* last_box) {
  if (last_box == nullptr) {
    run_services::Set_Message_Sink(
        {[](std::string_view) {}, [](run_services::Box_Kind, std::string_view, std::string_view) {}});
    return;
  }
  run_services::Set_Message_Sink({[](std::string_view) {},
                                  [last_box](run_services::Box_Kind, std::string_view, std::string_view t) {
                                    *last_box = std::string(t);
                                  }});
}

// A stop of the run throws Stopped.
inline void Stop_By_Throwing() {
  runtime::Set_Exit_Handler([](int) { throw Stopped{}; });
}

}  // namespace qv::reader_harness
