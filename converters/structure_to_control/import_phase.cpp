// The import of one structure file as a phase of the editor's model.
#include "converters/structure_to_control/import_phase.h"

#include <string>

#include "editor/editor_model/editor_model.h"
#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::structure_to_control {

namespace em = editor_model;

namespace {

// Only records the failure and does not leave the import, so a caller must return right after it.
void fail(std::string_view message) {
  Import_Error_State.Flag = true;
  Import_Error_State.Message.assign(message);
}

}  // namespace

// Works in two stages: everything that can refuse the file comes first, and the tables of phase
// `i` and its atoms are written only once the last check has passed. A refused file therefore
// leaves those tables as they were, though Import_Cell may already hold what the reader put there.
// A new check belongs before the first table write.
void Import_Phase_Structure(int i, std::string_view file, std::string_view label_mode, Phase_Report* report) {
  Import_Error_State.Flag = false;
  Import_Error_State.Message.blank();
  if (report) *report = Phase_Report{};
  if (i < 1 || i > em::Max_Phases) {
    fail("Phase number " + std::to_string(i) + " outside 1 to " + std::to_string(em::Max_Phases));
    return;
  }
  const std::size_t dot = os::extension_dot(file);
  if (dot == std::string_view::npos) {
    fail("Impossible to detect the type of atoms data");
    return;
  }
  // Three characters at most are kept and a shorter extension is padded with blanks, so "q.cif"
  // and "q.cifx" both give "cif". `mode` keeps the spelling of the name; only the comparison is in
  // lower case.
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
  // A file that is not there is said to be missing, not empty.
  if (!runtime::File_Exists(std::string(runtime::Trim_Right(file)))) {
    fail("The file " + std::string(runtime::Trim_Right(file)) + " does not exist");
    return;
  }
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  // A CIF is read from disk once, its lines whole and held as views into its
  // bytes, and parsed once for the structure, radiation, group-symbol and
  // unused-item readers and the list of its departures from the syntax.
  structure_files::Whole_Text_Lines cif_lines;
  // Declared outside the CIF branch because the radiation, symbol and unused-item readers below
  // still need it; for other formats it stays empty.
  structure_files::cif::Document doc;
  std::vector<structure_files::cif::Problem> problems;
  if (lower == "cif") {
    structure_files::Load_Whole_Text_Lines(file, cif_lines);
    // After a failed load nothing is parsed, and the check after both branches passes the loader's
    // message on.
    if (!structure_files::Structure_Files_Error_State.flag) {
      doc = structure_files::cif::Parse_CIF(cif_lines, 1, cif_lines.size(), &problems);
      structure_files::Read_CIF_Structure(doc, problems, Import_Cell, group, atoms);
    }
  } else {
    structure_files::Read_Structure_File(file, Import_Cell, group, atoms, std::string_view(mode));
  }
  if (structure_files::Structure_Files_Error_State.flag) {
    fail(structure_files::Structure_Files_Error_State.message.trimmed());
    return;
  }
  std::vector<std::string> symbols;
  // Stays without a value for a format other than CIF, which tells the report that no radiation
  // was looked for.
  std::optional<structure_files::CIF_Radiation> radiation;
  if (lower == "cif") {
    structure_files::CIF_Radiation r;
    if (!structure_files::Read_CIF_Radiation(doc, r)) {
      fail(structure_files::Structure_Files_Error_State.message.trimmed());
      return;
    }
    radiation = r;
    symbols = structure_files::CIF_Group_Symbols(doc);
  }
  structure_files::Control_Phase phase;
  std::string why;
  if (!structure_files::Make_Control_Phase(Import_Cell, group, atoms, label_mode, phase, why, symbols)) {
    fail(std::string(file) + ": " + why);
    return;
  }
  const int nat = static_cast<int>(phase.Atoms.size());
  // The atoms of all phases lie one after another in one table, so `h` is the number held by
  // phases 1 to i - 1. With 5 and 3 atoms in phases 1 and 2, phase 3 has h = 8 and its first atom
  // goes to place 9.
  int h = 0;
  for (int k = 1; k < i; ++k) h += em::Phase_Tables.Nat(k);
  if (h + nat > em::Max_Atoms) {
    fail("The " + std::to_string(nat) + " atoms of " + std::string(file) + " would take the model past its " +
         std::to_string(em::Max_Atoms) + " atoms (" + std::to_string(h) + " held by the phases before it)");
    return;
  }
  const std::string mode_char = text::Upper_Case(label_mode.substr(0, 1));
  auto& ph = em::Phase_Tables;
  auto& at = em::Atom_Tables;
  ph.Phase_Name(i) = file.substr(0, 164);
  ph.Nat(i) = nat;
  for (int k = 1; k <= nat; ++k) {
    const structure_files::Control_Atom& a = phase.Atoms[static_cast<std::size_t>(k - 1)];
    const int m = h + k;
    // In any other label mode the label already in the table is left alone.
    if (mode_char == "N" || mode_char == "F") at.Atom_Label(m) = a.Label;
    at.Typ(m) = a.Typ;
    // The tables count from 1 and the arrays from 0: x, y, z go to parameters 1 to 3.
    for (int c = 0; c < 3; ++c) at.Atom_Param_Value(c + 1, m) = a.X[static_cast<std::size_t>(c)];
    at.Atom_Param_Value(5, m) = a.Occ;
    at.N_type(m) = a.N_t;
    at.Atom_Param_Value(4, m) = a.Biso;
    // The six values go to parameters 13 to 18.
    if (a.N_t == 2)
      for (int c = 0; c < 6; ++c) at.Atom_Param_Value(13 + c, m) = a.Beta[static_cast<std::size_t>(c)];
    // The note takes the label as read from the file, which relies on `phase.Atoms` and
    // `atoms.Atoms` having the same order.
    if (report && a.Biso_Taken)
      report->Notes.push_back("atom " + std::string(atoms.Atoms[static_cast<std::size_t>(k - 1)].Label.trimmed()) +
                              ": no displacement parameter above 0.005: Biso 1.0 taken");
  }
  // The cell is stored per pattern, so the one cell read is written to every pattern up to the
  // maximum, whether in use or not.
  for (int n = 1; n <= em::Max_Patterns; ++n)
    for (int c = 1; c <= 6; ++c) em::Phase_Pattern_Tables.Cell_Params(i, c, n) = phase.Cell[static_cast<std::size_t>(c - 1)];
  ph.Spg_Symbol(i) = phase.Symbol;
  ph.Spg_Kind(i) = phase.Hall ? 1 : 0;
  if (report) {
    report->Symbol = phase.Symbol;
    report->N_Anisotropic = phase.N_Anisotropic;
    report->N_Isotropic = phase.N_Isotropic;
    report->Radiation = radiation;
    if (lower == "cif") {
      report->Unused = structure_files::CIF_Unused_Items(doc);
      for (const structure_files::cif::Problem& p : problems)
        if (!p.fatal) report->Syntax.push_back(p.text());
      report->Taken = structure_files::CIF_Structure_Notes;
    }
  }
}

}  // namespace qv::structure_to_control
