// The twin law of a run: the block of twin-law commands that follows the
// TWIN line of the control file, and its listing with the final matrices of
// every domain.
// Uses: the run records, the cell record.
#pragma once
#include <array>
#include <string>

#include "library/structure/cell.h"
#include "reduction/reduction_data.h"

namespace qv::reduction {

constexpr int MAX_DOMAINS = 24;

struct Twin_Law {
  std::string twin_name;  // at most 80 characters
  int twin_type = 0;
  int n_domains = 0;
  std::array<Mat3, MAX_DOMAINS + 1> domain_matrix{}, domain_inverse{};  // 1..n_domains
  std::array<Vec3, MAX_DOMAINS + 1> rot_axis{};
  std::array<float, MAX_DOMAINS + 1> rot_angle{};
  std::array<Mat3, MAX_DOMAINS + 1> rot_matrix{};
  Mat3 ub_matrix{}, ub_inverse{}, trf_matrix{};
  float twin_lambda = 0;
  std::string twin_machine;     // at most 6 characters
  std::string twin_spg_symbol;  // at most 20 characters
  bool twin_complete = false, ub_given = false, trf_given = false, twin_spg_given = false;
};

// Reads the commands from the control file open on `unit`, from the line
// after TWIN; `line_no` counts the lines read. `file` names the control file
// in messages. Returns false when the run must stop (a refused domain beyond
// MAX_DOMAINS is not a stop: it is reported and skipped).
bool Read_Twin_Law(int unit, Twin_Law& twin, int& line_no, std::string_view file);

// Lists the twin law on `unit` and computes the final matrices; `cell` when
// the run has one. Does nothing unless the law is complete.
void Write_Twin_Law(int unit, Twin_Law& twin, const cell::Cell_Type* cell);

}  // namespace qv::reduction
