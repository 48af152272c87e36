// Test helper: phases and atoms of the scene-file tests put into the run
// tables, and a phase's scene file written to memory and read back by lines.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "platform/runtime/units.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::test {

struct Scene_Atom {
  const char* label;
  const char* typ;
  float x, y, z;
  const char* comment = "";
  int n_t = 0, mag = 0, vek = 0;
  std::vector<float> moment = {};  // parameters 6, 7, ... in order
};

class Scene_Tables : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    tables::Reset_Phase_Line_Tables();
    tables::Reset_Phase_Symmetry_Tables();
    tables::Reset_Mode_Tables();
    tables::Magnetic_Moment_Table.Clear();
    for (auto& g : tables::Phase_Magnetic_Groups) g.reset();
    tables::Run_File_Names.File_Code() = "scene";
    tables::Job_Controls.Nph = 0;
    next_atom_ = 0;
    structure_exports::Get_Moment_Op_Text_Entry = structure_exports::Moment_Op_Text_Of_Operator;
  }
  void TearDown() override {
    structure_exports::Get_Moment_Op_Text_Entry = structure_exports::Moment_Op_Text_Of_Operator;
  }

  // Phase n with its name line, symbol, cell and cell remark; its atoms
  // follow those of the phases added before it.
  tables::Phase_Entry& phase(int n, const std::string& name, const char* symbol, std::array<float, 6> c,
                             const char* cell_info = "", int jbt = 0) {
    tables::Job_Controls.Nph = std::max(tables::Job_Controls.Nph, n);
    auto& ph = tables::Phase_Tables(n);
    ph.Name = name;
    ph.Spg_Symbol = symbol;
    ph.Jbt = jbt;
    ph.Nat = 0;
    cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[static_cast<std::size_t>(n)],
                          "A");
    tables::Phase_Line_Tables(n).Cell_Info = cell_info;
    return ph;
  }
  void atom(int n, const Scene_Atom& a) {
    auto& e = tables::Atom_Tables(++next_atom_);
    e.Label = a.label;
    e.Typ = a.typ;
    e.Value[1] = a.x;
    e.Value[2] = a.y;
    e.Value[3] = a.z;
    e.Atom_Comment = a.comment;
    e.N_t = a.n_t;
    e.Mag = a.mag;
    e.Vek = a.vek;
    for (std::size_t i = 0; i < a.moment.size(); ++i) e.Value[6 + i] = a.moment[i];
    ++tables::Phase_Tables(n).Nat;
  }
  void stored_lines(int n, std::initializer_list<const char*> lines) {
    auto& ph = tables::Phase_Tables(n);
    ph.Magnetic_Group_Text.clear();
    for (const char* l : lines) ph.Magnetic_Group_Text.emplace_back(l);
    ph.Magnetic_Group_Lines = static_cast<int>(lines.size());
  }

  // The file of phase n written in `mode` after `offset` atoms.
  static std::vector<std::string> scene(int n, int offset, int mode, int unit = 131) {
    runtime::Connect_Unit_To_Memory(unit);
    structure_exports::Write_Phase_Scene_File(n, offset, unit, mode);
    const std::string text = runtime::Memory_Unit_Output(unit);
    runtime::Close_Unit(unit);
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  int next_atom_ = 0;
};

// Blank-padded to n characters.
inline std::string pad(std::string s, std::size_t n) {
  s.resize(std::max(n, s.size()), ' ');
  return s;
}

}  // namespace qv::test
