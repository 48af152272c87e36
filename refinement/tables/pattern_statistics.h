// The agreement statistics of every powder pattern after a cycle: the sums
// over the points and the factors formed from them, over all non-excluded
// points (A) and over the points with Bragg contribution (B). Written by the
// cycle's statistics routines, read by the cycle driver, the results
// writers, the CIF writers, the live plot and the sequential mode.
// Data only. Uses: the run tables' limits.
#pragma once
#include <array>
#include <cstdint>

#include "refinement/tables/run_files_table.h"

namespace qv::tables {

struct Pattern_Statistics_Set {
  int Count = 0;  // N or N_B, from the cycle driver's counts
  float SumYdif = 0, Residual = 0, SumYcal = 0, SumYobs = 0, SumwYobsSQ = 0;
  float SumYnet = 0, SumwYnetSQ = 0, Deviance_Correction = 0;
  float Rp = 0, Rwp = 0, Conv_Rp = 0, Conv_Rwp = 0, Deviance = 0, DW_Stat = 0;
  float Rexp = 0, DW_Exp = 0, Dev_Star = 0, Dof = 0, Chi2 = 0, N_Sigma_GoF = 0;
  float Conv_Rexp = 0;
  // Items whose divisor was zero or whose value was not finite: stored as 0,
  // one bit per item (Statistics_Item), set until the item is defined again.
  std::uint32_t Undefined = 0;
};

// The bits of Pattern_Statistics_Set::Undefined.
enum Statistics_Item : int {
  Item_Rp, Item_Rwp, Item_Conv_Rp, Item_Conv_Rwp, Item_Deviance, Item_DW_Stat, Item_Dev_Correction,
  Item_Rexp, Item_DW_Exp, Item_Dev_Star, Item_Chi2, Item_N_Sigma, Item_Conv_Rexp, Item_Conv_Chi2,
  Item_Residual, Item_Scor, Statistics_Item_Count
};

struct Pattern_Statistics_Entry {
  Pattern_Statistics_Set A, B;
  float Scor = 0;            // Berar-Lelann factor of the last final pass
  bool Variance_Warned = false;  // a point with variance <= 0 was reported
};

inline std::array<Pattern_Statistics_Entry, Max_Patterns + 1> Pattern_Statistics;

}  // namespace qv::tables
