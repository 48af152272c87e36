// The import of one structure file as a phase of the editor's model.
#include "converters/structure_to_control/import_phase.h"

#include <string>

#include "editor/editor_model/editor_model.h"
#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"

namespace qv::structure_to_control {

namespace em = editor_model;

namespace {

void fail(std::string_view message) {
  Import_Error_State.Flag = true;
  Import_Error_State.Message.assign(message);
}

}  // namespace

std::string Label_Without_Digits(std::string_view label) {
  std::string s(label.substr(0, 20));
  for (char d = '1'; d <= '9'; ++d)
    if (const std::size_t at = s.find(d); at != std::string::npos) s.erase(at, 1);
  s = s.substr(0, 6);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void Import_Phase_Structure(int i, std::string_view file, std::string_view label_mode) {
  Import_Error_State.Flag = false;
  Import_Error_State.Message.blank();
  if (i < 1 || i > em::Max_Phases) {
    fail("Phase number " + std::to_string(i) + " outside 1 to " + std::to_string(em::Max_Phases));
    return;
  }
  const std::size_t dot = os::extension_dot(file);
  if (dot == std::string_view::npos) {
    fail("Impossible to detect the type of atoms data");
    return;
  }
  std::string ext(file.substr(dot + 1, 3));
  ext.resize(3, ' ');
  const std::string lower = text::Lower_Case(ext);
  std::string mode;
  if (lower == "cfl" || lower == "cif" || lower == "pcr")
    mode = ext;
  else if (lower == "ins" || lower == "res")
    mode = "shx";
  else {
    // Any other extension: the file is not read and the phase is a failure
    // like a name without extension (never the cell of an earlier phase).
    fail("Impossible to detect the type of atoms data");
    return;
  }
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::Read_Structure_File(file, Import_Cell, group, atoms, std::string_view(mode));
  if (structure_files::Structure_Files_Error_State.flag) {
    fail(structure_files::Structure_Files_Error_State.message.trimmed());
    atoms::Free_Atom_List(atoms);
    return;
  }
  const int nat = atoms::atom_count(atoms);
  int h = 0;
  for (int k = 1; k < i; ++k) h += em::Phase_Tables.Nat(k);
  if (h + nat > em::Max_Atoms) {
    fail("The " + std::to_string(nat) + " atoms of " + std::string(file) + " would take the model past its " +
         std::to_string(em::Max_Atoms) + " atoms (" + std::to_string(h) + " held by the phases before it)");
    atoms::Free_Atom_List(atoms);
    return;
  }
  const std::string mode_char = text::Upper_Case(label_mode.substr(0, 1));
  auto& ph = em::Phase_Tables;
  auto& at = em::Atom_Tables;
  ph.Phase_Name(i) = file.substr(0, 164);
  ph.Nat(i) = nat;
  for (int k = 1; k <= nat; ++k) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(k - 1)];
    const int m = h + k;
    if (mode_char == "N")
      at.Atom_Label(m) = a.Label.view().substr(0, 6);
    else if (mode_char == "F")
      at.Atom_Label(m) = Label_Without_Digits(a.Label.view());
    at.Typ(m) = a.Chem_Symbol.view();
    for (int c = 0; c < 3; ++c) at.Atom_Param_Value(c + 1, m) = a.X[static_cast<std::size_t>(c)];
    at.Atom_Param_Value(5, m) = a.Occ;
    if (a.Thermal_Type.trimmed() == "aniso") {
      at.N_type(m) = 2;
      for (int c = 0; c < 6; ++c) at.Atom_Param_Value(13 + c, m) = a.U[static_cast<std::size_t>(c)];
      at.Atom_Param_Value(4, m) = 0.0f;
    } else {
      at.N_type(m) = 0;
      at.Atom_Param_Value(4, m) = a.Biso < 0.005f ? 1.0f : a.Biso;
    }
  }
  for (int n = 1; n <= em::Max_Patterns; ++n) {
    auto& pp = em::Phase_Pattern_Tables;
    for (int c = 0; c < 3; ++c) {
      pp.Cell_Params(i, c + 1, n) = Import_Cell.Lengths[static_cast<std::size_t>(c)];
      pp.Cell_Params(i, c + 4, n) = Import_Cell.Angles[static_cast<std::size_t>(c)];
    }
  }
  ph.Spg_Symbol(i) = group.HM_Symbol.view();
  atoms::Free_Atom_List(atoms);
}

}  // namespace qv::structure_to_control
