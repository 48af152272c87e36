// The structure optimiser's run data: the job (file code, input lines, cell,
// space group, atom lists), the observations read for it (reflections,
// groups of overlapping reflections, profile points with their sums), the
// driver's keyword values and the error states of the optimiser's modules.
// Uses: the structure-file lines, the atom, cell, space-group and reflection
// records, the run time's fixed-length text.
//
// One instance per thread (one per program in practice): the driver fills
// it step by step, the cost function and the writers read it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_optimiser {

// An error flag with a message of N characters (blank-padded).
template <int N>
struct Text_Error_State {
  bool flag = false;
  runtime::Fixed_Text<N> message;
  void set(std::string_view text) {
    flag = true;
    message.assign(text);
  }
  void clear() {
    flag = false;
    message.blank();
  }
};

// A group of overlapping reflections with one observed value.
struct Observation_Group {
  int count = 0;                            // member reflections
  std::vector<reflections::Hkl> hkl;        // indices of each member as read
  std::vector<int> code;                    // the sixth column of each member line
  std::vector<int> index;                   // 1-based position of each member's reflection
  float Gobs = 0.0f;
  float SGobs = 0.0f;
};
struct Observation_Group_List {
  int N_Groups = 0;
  std::vector<Observation_Group> Groups;    // Groups[g - 1] is group g
};

// One point of a powder profile with the reflections that contribute to it.
struct Spr_Point_Type {
  float yobs = 0.0f, ycal = 0.0f, backg = 0.0f, sigma2 = 0.0f;
  float x = 0.0f;                           // 2theta or time of flight, as the file gives it
  int nref = 0;                             // NRef2 - NRef1 + 1
  int NRef1 = 0, NRef2 = 0;                 // first and last contributing reflection (1-based)
  std::vector<float> contrib;               // factor of reflection NRef1 + k at contrib[k]
};

// The observations of the job and their sums.
struct Observation_Data_Type {
  float wavelength = 0.0f;                  // from the header of an .int file; 0 when none was read
  float observed_sum = 0.0f;                // normaliser of the structure-factor terms
  std::vector<Spr_Point_Type> profile_points;
  int npoints = 0;                          // points in use
  float sum_yobs = 0.0f;
  float mean_sigma2 = 0.0f;
  // 2theta (degrees) of each reflection as the intensity file gave it, one
  // entry per reflection; empty when the file gave none.
  std::vector<float> two_theta;
};
inline thread_local Observation_Data_Type Observation_Data;

// Set by the observation readers; the message names the file, the line and
// what was expected there.
inline thread_local Text_Error_State<256> Observations_Error_State;

constexpr int Listing_Unit = 11;

// The driver's run data.
struct Optimiser_Run_Type {
  std::string file_code;
  structure_files::File_Lines_Type input_lines;
  structure_files::File_Lines_Type restraint_lines;
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type space_group;
  atoms::Atom_Site_List_Type atoms;         // the configuration the cost function evaluated last
  atoms::Atom_Site_List_Type result_atoms;  // copied after the annealing; the _sol files
  reflections::Hkl_Reflection_List_Type reflections;
  Observation_Group_List observation_groups;
  runtime::Fixed_Text<3> radiation{"NUC"};  // "NUC", "XRA" or "ELE", set by the cost commands
  std::string scene_commands = " ";
  bool scene_wanted = false;
  bool local_optimisation = false;
  bool restraint_file_used = false;
  std::string restraint_file, hkl_file, profile_file;
  std::vector<int> bvs_exclusion;
  bool weight_given = false;
  int weight_kind = 0;
  int kept_reflections = 0;                 // 0: no resolution cut applied
  runtime::Fixed_Text<80> cif_title;
  double cpu_start = 0.0;
  int listing = Listing_Unit;               // the open listing <code>.out
};
inline thread_local Optimiser_Run_Type Optimiser_Run;

// Puts the run data, the observations and their error state back to the
// state of a new process (for programs and tests that run several jobs).
void Reset_Optimiser_Run();

// The lines of a text file through the run time's units; false when it
// cannot be opened. A last line without its line end is still a line.
bool read_text_lines(std::string_view name, std::vector<std::string>& lines);

}  // namespace qv::structure_optimiser
