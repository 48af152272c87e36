// The records of one data-reduction run: the reflection table, the run
// settings and the work data of the merging. They are allocated once, with
// their fixed capacities, and handed to every step of the run.
// Uses: the cell, space-group and propagation-vector records of the library.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"

namespace qv::reduction {

constexpr int MAX_REFL = 400000;  // rows of the reflection table
constexpr int MAX_KVEC_LIST = 48; // propagation vectors of a layout-7 header

// Units of the run. The console is 6 (output) and 5 (input).
constexpr int Console_Unit = 6;
constexpr int Console_Input_Unit = 5;
constexpr int Control_Unit = 1;
constexpr int Reflection_Unit = 7;
constexpr int Listing_Unit = 2;
constexpr int Int_Unit = 3;
constexpr int Rej_Unit = 4;

// Exit statuses of the program.
constexpr int Status_Done = 0;
constexpr int Status_Error = 1;
constexpr int Status_Input_Ended = 4;  // the console input ended at a question

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<std::array<float, 3>, 3>;  // m[row][column]

// The reflection columns, indexed 1..n_refl (entry 0 unused).
struct Reflection_Table {
  std::vector<int> numor;
  std::vector<Vec3> hkl;
  std::vector<float> inten, sigma;
  std::vector<float> angle1, angle2, angle3, angle4;
  std::vector<int> ivk, cod;
  std::vector<float> lambda, twotheta, absorpt, tbar;
  Reflection_Table();
};

struct Reduction_Settings {
  std::string title;
  std::string control_file;
  std::string input_file;
  std::string output_code;
  bool control_mode = false;
  int hkl_type = 1;
  bool kvec_given = false;
  Vec3 kvec{};
  bool trans_given = false;
  Mat3 trans{};
  bool scale_given = false;
  float scale = 1.0f;
  bool stats_given = false;
  std::string spg_symbol;  // at most 20 characters
  bool epsilon_given = false;
  float epsilon = 0.01f;
  bool friedel = true;
  bool cell_given = false;
  std::array<float, 6> cell_params{};
  cell::Cell_Type cell;
  bool wave_given = false;
  float wavelength = 0.0f;
  float warn_threshold = 0.25f;
  bool powder_given = false;
  bool twin_given = false;
  bool domains_given = false;
  bool real_indices = false;
  int n_refl = 0;
  std::string run_format;  // at most 50 characters
  int n_kvec_list = 0;
  std::array<Vec3, MAX_KVEC_LIST + 1> kvec_list{};  // 1..n_kvec_list
  // The last line read through the reader's line buffer (the count check shows it).
  std::string line_buffer;
};

// Work data of the ordering and the merging; groups are numbered 1..n_indep.
struct Merge_Work {
  std::vector<int> sort_order;
  std::vector<int> row_group;
  std::vector<int> group_first, group_last, group_count;
  std::vector<float> group_inten, group_sigma;
  std::vector<int> group_dubious, group_ivk;
  std::vector<std::array<int, 3>> group_hkl;
  int n_indep = 0;
  int n_absent = 0;
  int n_with_equiv = 0;
  bool real_output = false;
  double sum_group_sigma = 0;
  // The statistics of the run.
  float r_internal = 0, r_weighted = 0, average_inten = 0, average_sigma = 0;
  std::vector<double> weights;  // grows with the largest group
  // The family of each row's indices under the Laue class (the largest of
  // the images +-h R), so that the candidate scan tests only rows of one
  // family; used when every index is integral and there is no k.
  std::vector<std::array<int, 3>> row_family;
  std::vector<int> next_in_family;  // the next row of the same family, 0 after the last
  bool family_scan = false;
  Merge_Work();
};

// The symmetry of the run: the space group and, with a propagation vector,
// its group of k.
struct Run_Symmetry {
  symmetry::SpaceGroup_Type group;
  kvectors::Propagation_Vector_Group_Type kgroup;
};

}  // namespace qv::reduction
