/*
 * Re-lays the operator table when it must grow, and resets the calling thread's run record by
 * assigning a fresh one.
 */
#include "pdf/pdf_run_data/run_data.h"

#include <algorithm>

namespace qv::pdf_run_data {

void Op_Index_Table::grow(int new_rows, int new_cols) {
  new_rows = std::max(new_rows, rows);
  new_cols = std::max(new_cols, cols);
  if (new_rows == rows && new_cols == cols) return;
  std::vector<int> w(static_cast<std::size_t>(new_rows) * static_cast<std::size_t>(new_cols), 0);
  // The row count is the stride: going from 2 to 3 rows moves (1, 2) from v[2] to v[3].
  for (int j = 0; j < cols; ++j)
    for (int i = 0; i < rows; ++i)
      w[static_cast<std::size_t>(j) * static_cast<std::size_t>(new_rows) + static_cast<std::size_t>(i)] =
          v[static_cast<std::size_t>(j) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i)];
  v = std::move(w);
  rows = new_rows;
  cols = new_cols;
}

void Reset_Pdf_Run_Data() { Pdf_Run_Data = Pdf_Run_Data_Type{}; }

}  // namespace qv::pdf_run_data
