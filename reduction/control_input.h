// The settings of a run: the control file (code.red) with its keyword lines,
// or the questions on the console; the two late questions at the space-group
// step.
// Uses: the run records, the text basics (upper case), the edit-format
// layer's list-directed reads, the twin-law reader.
#pragma once
#include <string>

#include "reduction/reduction_data.h"
#include "reduction/twin_law.h"

namespace qv::reduction {

// Outcome of a settings step: go on, a stop with a message already shown
// (status 1), or the console input ended at a question (status 4).
enum class Step { Go_On, Stop, Input_Ended };

// Lines 2 onward of the control file open on Control_Unit (line 1, the
// title, has been read). `line_no` is the number of the last line read.
// Every unreadable or out-of-range number stops with a message naming the
// file, the line and the keyword.
Step Read_Control_File(Reduction_Settings& s, Twin_Law& twin);

// The five questions of a run without control file.
Step Ask_Questions(Reduction_Settings& s);

// The late questions: the space-group symbol, and Friedel's law for an
// acentric group (asked by the caller once the group is built).
Step Ask_Space_Group_Symbol(Reduction_Settings& s);
Step Ask_Friedel_Law(Reduction_Settings& s);

// One line of the console input; false at its end, after the line
// " => The console input ended at the question: " and the question.
bool Read_Answer(std::string& answer, std::string_view question);

}  // namespace qv::reduction
