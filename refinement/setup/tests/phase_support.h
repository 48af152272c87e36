// What the phase-stage tests share: the observed-data fixture (listings,
// messages and the stop path captured), the symmetry file on a memory unit,
// phases built directly in the run tables, and the reference file of the
// generated data.
#pragma once
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/control_file/phase_symmetry.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/setup/phase_state.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace phase_test {

using namespace qv;

struct Atom {
  std::string label, typ;
  float x, y, z, b, occ;
  int n_t = 0;
};

inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::stringstream in(s);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

inline std::vector<float> numbers(const std::string& s) {
  std::vector<float> v;
  std::stringstream in(s);
  for (float x; in >> x;) v.push_back(x);
  return v;
}

// The rows of the reference file that start with `kind`, split at '|'.
inline std::vector<std::vector<std::string>> reference_rows(const std::string& kind) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/phase_setup_reference.txt");
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kind + "|", 0) == 0) rows.push_back(split(line, '|'));
  return rows;
}

class Phase_Fixture : public obs_test::Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    reset_phases();
  }
  // Empty phase tables and listings, no phase in the job.
  void reset_phases() {
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Phase_Pattern_Tables = tables::Phase_Pattern_Tables_Type{};
    tables::Reset_Phase_Line_Tables();
    tables::Reset_Phase_Symmetry_Tables();
    tables::Phase_Parameters = tables::Phase_Parameters_Type{};
    tables::Atom_Tables = tables::Atom_Tables_Type{};
    tables::Sequential_Mode = 0;
    setup::Phase_Setup = {};
    for (int u : {3, 7, 8}) runtime::Connect_Unit_To_Memory(u, "");
    messages.clear();
    tables::Job_Controls.Nph = 0;
  }
  void TearDown() override {
    runtime::Close_Unit(3);
    tables::Sequential_Mode = 0;
    Obs_Fixture::TearDown();
  }
  // Phase p (the next one) of the job with its group, cell and atoms,
  // contributing to pattern 1.
  int add_phase(const std::string& symbol, std::array<float, 6> c, const std::vector<Atom>& atoms, int jbt = 0) {
    auto& jc = tables::Job_Controls;
    const int p = ++jc.Nph;
    int n0 = 0;
    for (int q = 1; q < p; ++q) n0 += tables::Phase_Tables(q).Nat;
    auto& ph = tables::Phase_Tables(p);
    ph.Name = "Test phase " + std::to_string(p);
    ph.Jbt = jbt;
    ph.Nat = static_cast<int>(atoms.size());
    ph.Spg_Symbol = symbol;
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
    tables::Phase_Symmetry_Tables(p).Nsym = ph.Space_Group.Num_Reduced_Ops;
    control_file::Read_Phase_Symmetry(p, symbol, 8);  // the operator table the reader keeps
    cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[static_cast<std::size_t>(p)], "A");
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) {
      tables::Phase_Pattern_Tables(p, n).Contribution = 1;
      tables::Phase_Line_Tables(p, n).Pattern_Cell = c;
    }
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      auto& a = tables::Atom_Tables(n0 + static_cast<int>(i) + 1);
      a.Label = atoms[i].label;
      a.Typ = atoms[i].typ;
      a.Value[1] = atoms[i].x;
      a.Value[2] = atoms[i].y;
      a.Value[3] = atoms[i].z;
      a.Value[4] = atoms[i].b;
      a.Value[5] = atoms[i].occ;
      a.N_t = atoms[i].n_t;
    }
    return p;
  }
  static std::vector<std::string> unit_lines(int unit) { return obs_test::split_lines(runtime::Memory_Unit_Output(unit)); }
  static std::string unit_text(int unit) { return runtime::Memory_Unit_Output(unit); }
};

}  // namespace phase_test
