// The PDF program's run: its phases (PDF_Phase_Type) and everything the
// input file, the engine and the writers share (Pdf_Run_Data), one instance
// per program.
// Uses: the pattern record, the structure-file lines, cells, space groups
// and atom lists.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/file_lines.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/fixed_text.h"

namespace qv::pdf_run_data {

constexpr int Max_Patterns = 10;
// The most points the r grid of a pattern may hold (PDF_RANGE).
constexpr int Max_Pattern_Points = 200000;
constexpr int Max_Phases = 20;
constexpr int Max_Kvs_Commands = 15;
// The unit-cell label of a super-cell atom is the asymmetric-unit label, "_"
// and three digits in 12 characters, so the reader refuses longer labels.
constexpr int Max_Asym_Label = 8;

struct PDF_Phase_Type {
  runtime::Fixed_Text<140> title;
  runtime::Fixed_Text<140> pairs_file;
  runtime::Fixed_Text<140> debug_file;
  runtime::Fixed_Text<140> formula;
  int npair_kinds = 0;
  int debug_unit = 6;
  int size_order = 0;
  std::array<int, 3> supcel{1, 1, 1};
  float xfract = 1.0f;
  float xfract_sigma = 0;
  float dns = -1.0f;  // g/cm^3; -1 when not given
  float number_density = 0;  // atoms per cubic angstrom
  std::vector<float> b_mean;  // one per pattern
  float delta1 = 0, delta2 = 0;
  float rcut = 0;
  float sratio = 1.0f;
  float delta1_sigma = 0, delta2_sigma = 0;
  float size = 0, size_sigma = 0;
  float sharpf = 1.0f, sharpf_sigma = 0;
  bool write_pairs = false;
  bool debug = false;
};

// The operator that produced each super-cell atom, by (atom, phase), both
// 1-based; growing keeps the entries held.
struct Op_Index_Table {
  int rows = 0, cols = 0;
  std::vector<int> v;  // column-major
  int& operator()(int atom, int phase) {
    return v[static_cast<std::size_t>(phase - 1) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(atom - 1)];
  }
  int operator()(int atom, int phase) const {
    return v[static_cast<std::size_t>(phase - 1) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(atom - 1)];
  }
  void grow(int new_rows, int new_cols);
};

// Per-phase tables are sized by nphase; element c - 1 belongs to phase c.
struct Pdf_Run_Data_Type {
  structure_files::File_Lines_Type cfl_lines;
  int npatt = 0, nphase = 0;
  std::array<int, Max_Patterns + 1> pattern_start{};  // 1-based line numbers
  std::array<int, Max_Phases + 1> phase_start{};
  std::vector<PDF_Pattern_Type> patterns;
  std::vector<bool> pattern_active;
  std::vector<cell::Cell_Type> cells;
  std::vector<symmetry::SpaceGroup_Type> groups;
  std::vector<atoms::Atom_Site_List_Type> asym_atoms;
  std::vector<atoms::Atom_Site_List_Type> cell_atoms;
  Op_Index_Table op_index;
  std::vector<PDF_Phase_Type> phases;
  std::vector<runtime::Fixed_Text<10>> model_sharpf;
  std::vector<int> dist_kind;
  std::vector<bool> sharpf_given;
  std::vector<runtime::Fixed_Text<512>> restr_file;
  std::vector<structure_files::File_Lines_Type> restr_lines;
  std::vector<bool> restr_given;
  std::vector<bool> norest_angl, norest_dist;
  // Per phase, the restraints its restraint file contributes, counted by the
  // least-squares set-up; NOREST_DIST and NOREST_ANGL set them to 0.
  std::vector<int> dist_restraint_counts, angle_restraint_counts, torsion_restraint_counts;
  std::array<runtime::Fixed_Text<80>, Max_Kvs_Commands> kvs_cmd{};
  int nkvs_cmd = 0;
  int global_iterations = 1;
  bool no_write_sigma = false;
  bool just_calc = false;
  bool write_sharp_distances = false;
  bool write_cell_atoms = false;
  float rmin_all = 0, rmax_all = 0;
};

inline thread_local Pdf_Run_Data_Type Pdf_Run_Data;

// Everything back to the state before the input file is read.
void Reset_Pdf_Run_Data();

}  // namespace qv::pdf_run_data
