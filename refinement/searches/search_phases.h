// What both searches take of a phase before its search: its rows of pattern
// 1 (phase after phase from MaxREFLX down), the checks that refuse a search
// before any move, and the lines that list a set of parameters.
// Uses: the run tables and arrays, the integrated-intensity rows, the run's
// messages and stop box.
#pragma once
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::searches::detail {

struct Search_Rows {
  int top = 0;     // ilast: the phase's highest row (the table's anchor)
  int bottom = 1;  // its lowest row
  int count = 0;   // NREF of the phase
  int natoff = 0;
};
Search_Rows Rows_Of_Search_Phase(int n, int iph);

// Σ FOBS over rows top..first with FOBS >= RMub SIGM and FOBS > 0.
float Window_Observed_Sum(int n, int iph, int top, int first);

// The observed sum the intensity reader kept for the phase.
float Phase_Observed_Sum(int n, int iph);

// Nsolu above the table is cut to it with a line saying so; a phase type
// without a cost stops the run naming the phase (flipping ratios of Jbt +-10
// phases have one). `searched(iph)` names the phases the search will take.
void Check_Search_Job(int n, bool (*searched)(int n, int iph));

// One line naming the count of the phase's rows top..bottom whose |ICOD|
// is above 25 (they take scale factor 1), when there are any.
void Note_Codes_Without_Scale(int n, int iph, int top, int bottom);

// |Irf| of the phase in the pattern is 4.
bool Searched_Phase(int n, int iph);

// The parameters 1..Nre in groups of eight: names (2x,8(1x,a8)) when asked,
// numbers (2x,8i9), then each list of values (2x,8f9.4); every line to the
// message window (when `window`) and to both listings.
void List_Parameter_Groups(bool names, const std::vector<const std::vector<float>*>& values, bool window,
                           bool listings);

// The solution values SOLUC(ILI(k), m), k = 1..Nre, as a list from 1.
std::vector<float> Solution_Values(int m);

}  // namespace qv::searches::detail
