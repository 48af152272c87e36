/*
 * Builds a one-phase, one-pattern job in the editor model from a SHELX, CIF or plain text
 * structure file. Each import loads the lines, resets the model through fresh_model, fills in
 * title, cell, space group and atoms, and ends with finish_import. The reset has to come before
 * any model field is set. The CIF import parses and checks its file before the reset, so a refused
 * CIF leaves the model alone, while the other two parse after it. The library parsers report
 * through shared error states, which are read and cleared between the steps.
 */
#include "editor/editor_shell/structure_imports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "editor/editor_model/allocation.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/dimension_file.h"
#include "editor/editor_model/error_state.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/model_reset.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_shell/main_window.h"
#include "library/atoms/atom_records.h"
#include "library/core/module_error_state.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/identify_setting.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/cif_radiation.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/control_phase.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/os/file_info.h"

namespace qv::editor_shell {

namespace em = editor_model;
namespace es = editor_settings;
namespace sf = structure_files;

namespace {

constexpr std::size_t Shelx_Line_Length = 80;
constexpr std::size_t Cif_Line_Length = 132;
constexpr std::size_t Text_Line_Length = 80;

// The file's lines, each cut to `length`; empty when there are none.
std::vector<std::string> file_lines(const std::string& file, std::size_t length) {
  // The text error state is reset after the read, so callers judge by the lines alone: an empty
  // result means that there is nothing to import.
  int n = 0;
  text::Count_File_Lines(file, n);
  std::vector<std::string> lines;
  if (n <= 0) return lines;
  text::Read_File_Lines(file, n, lines);
  text::Reset_Text_Error();
  for (auto& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > length) l.resize(length);
  }
  return lines;
}

// The model arrays (allocated once) and the items every import sets.
bool fresh_model() {
  // Allocation comes first because the rest writes into these arrays. If it fails, the function
  // returns before the current job is touched.
  if (!em::Model_Arrays_Allocated) {
    em::Editor_Read_Dimension_File();
    if (!em::Editor_Allocate_Refinement_Arrays() || em::Editor_Error_State.Flag) {
      messages::Show_Error(em::Editor_Error_State.Message.trimmed());
      return false;
    }
  }
  // The job is no control file's now: Save asks before it replaces one.
  es::Editor_Shell_State.Own_File.clear();
  em::Job_Controls.File_Code = "";
  em::Editor_Reset_Whole_Job();
  // One pattern and one phase that contributes to it. These are set after the reset, so that it
  // cannot overwrite them.
  em::Job_Controls.Single_Pattern_Layout = true;
  Code_Numbering_Flag = true;
  em::Pattern_Tables.Data_File_Code(1) = "";
  em::Job_Controls.Nph = 1;
  em::Run_Dimensions.NPATT = 1;
  em::Job_Controls.Pcr = 1;
  em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
  editor_code_cells::Note_Codewords_Changed();
  return true;
}

void set_title(std::string_view title) {
  em::Phase_Tables.Phase_Name(1) = title;
  em::Job_Controls.Job_Title = "COMM " + std::string(title);
}

// Writes the six values, lengths then angles, into the model and also builds `cell`, which the
// callers need to convert displacement tensors. The cell error state is cleared, so a cell that
// could not be built is not reported from here.
void set_cell(const float c[6], cell::Cell_Type& cell) {
  for (int k = 1; k <= 6; ++k) em::Phase_Pattern_Tables.Cell_Params(1, k, 1) = c[k - 1];
  cell::Set_Cell_Params(cell::Vector3{c[0], c[1], c[2]}, cell::Vector3{c[3], c[4], c[5]}, cell);
  lib::Clear_Error(cell::Cell_Error_State);
}

// The group from a symbol (blank: from the operator texts); a group that
// cannot be built is told, naming the symbol or the operators.
bool build_group(const std::string& symbol, const std::vector<std::string>& ops, symmetry::SpaceGroup_Type& group) {
  // The error state is cleared and the group emptied first, so the test for failure below sees
  // only what this build did. The callers go on with the import whatever the result, leaving the
  // symbol to be corrected in the editor.
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  group = symmetry::SpaceGroup_Type{};
  if (!symbol.empty()) {
    symmetry::Set_SpaceGroup(symbol, group);
  } else {
    // The table has at least one entry: with no operators it holds the identity "X,Y,Z", which
    // gives a group without further symmetry instead of an empty list.
    std::vector<runtime::Fixed_Text<60>> table(std::max<std::size_t>(ops.size(), 1));
    for (std::size_t k = 0; k < ops.size(); ++k) table[k] = ops[k];
    if (ops.empty()) table[0] = "X,Y,Z";
    symmetry::Set_SpaceGroup(" ", group, text::Const_Text_Array(table), static_cast<int>(table.size()), "gen");
    // Looked up only for a group that was built. An error raised here still counts as a failure,
    // because the flag is read afterwards.
    if (!symmetry::Symmetry_Error_State.flag) symmetry::Identify_Tabulated_Setting(group);
  }
  const bool failed = symmetry::Symmetry_Error_State.flag || group.Multiplicity < 1;
  if (failed) {
    // Copied before the error state is cleared at the end.
    const std::string why(symmetry::Symmetry_Error_State.message.trimmed());
    messages::Show_Error((symbol.empty() ? std::string("The space group could not be built from the operators")
                                         : "The space group \"" + symbol + "\" could not be built") +
                         (why.empty() ? std::string() : ":" + why) + std::string(Group_Not_Built_Tail));
  }
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  return !failed;
}

// Blanks are removed at both ends, not just the left; tabs stay. A text of blanks gives an empty
// string, which the callers use as their test for a missing value.
std::string left_trimmed(std::string_view s) {
  const std::size_t i = s.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  s.remove_prefix(i);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// The common start of the SHELX and CIF imports: the lines of the file, or
// none (with its message) when there is nothing to import.
bool common_start(const std::string& file, std::size_t length, std::vector<std::string>& lines) {
  auto& st = es::Editor_Shell_State;
  if (!os::file_info(file).exists) {
    messages::Show_Error("The required input file wasn't found: " + file);
    // A missing file also clears the job path, whereas a file without lines keeps it. In both
    // cases the model is still untouched, as the reset is the last step.
    st.Job_Path.clear();
    return false;
  }
  lines = file_lines(file, length);
  if (lines.empty()) {
    messages::Show_Error("No lines could be read");
    return false;
  }
  return fresh_model();
}

// Model atoms count from 1. Parameters 1 to 3 hold the position, 4 the isotropic displacement, 5
// the occupancy and 13 to 18 the anisotropic betas; the callers fill in all but the position.
void store_atom(int i, const atoms::Atom_Site_Type& a, std::string_view typ) {
  auto& at = em::Atom_Tables;
  at.Atom_Label(i) = cut(a.Label.trimmed(), 6);
  at.Typ(i) = typ;
  for (int k = 0; k < 3; ++k) at.Atom_Param_Value(k + 1, i) = a.X[k];
}

// Called at the end of each import, once the model is filled, so an import that gives up earlier
// does not mark the job as changed.
void finish_import() {
  es::Editor_Shell_State.Job_Changed = true;
  Set_File_Menu_State(true);
}

}  // namespace

void Import_Shelx_Structure() {
  auto& st = es::Editor_Shell_State;
  if (st.Job_Path.empty()) return;
  std::string file = st.Job_Path + ".ins";
  // The .ins file is preferred and .res is the fallback, so when neither exists the message names
  // the .res file.
  if (!os::file_info(file).exists) file = st.Job_Path + ".res";
  std::vector<std::string> lines;
  if (!common_start(file, Shelx_Line_Length, lines)) return;
  const int n = static_cast<int>(lines.size());
  lib::Clear_Error(sf::Structure_Files_Error_State);

  // The parsers take `first` by reference, so it goes back to 1 before each call and each search
  // covers the whole file, whatever the order of its instructions.
  int first = 1;
  std::string title;
  sf::Parse_SHX_Title(lines, first, n, title);
  title = cut(left_trimmed(title), 150);
  set_title(title);

  std::array<float, 6> par{};
  float wave = 0.0f;
  first = 1;
  sf::Parse_SHX_Cell(lines, first, n, par, nullptr, &wave);
  // Cleared so that a flag from the title or the cell is not taken for one from the atoms further
  // down.
  lib::Clear_Error(sf::Structure_Files_Error_State);
  cell::Cell_Type cell;
  set_cell(par.data(), cell);
  auto& pt = em::Pattern_Tables;
  // The file gives a single wavelength, so it is stored as both the first and the second.
  pt.Lambda1(1) = wave;
  pt.Lambda2(1) = wave;
  pt.Lambda_Weights(2, 1) = 1.0f;

  int latt = 0;
  first = 1;
  sf::Parse_SHX_Latt(lines, first, n, latt);
  lib::Clear_Error(sf::Structure_Files_Error_State);
  std::vector<std::string> ops;
  int n_ops = 0;
  first = 1;
  sf::Parse_SHX_Symm(lines, first, n, n_ops, ops);
  // In SHELX a positive LATT number means a centrosymmetric structure and its absolute value gives
  // the lattice type. LATT 4 therefore adds the inversion and the three face-centring
  // translations, four operators in all, while LATT -7 adds only the C centring.
  if (latt > 0) ops.emplace_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2: ops.emplace_back("X+1/2,Y+1/2,Z+1/2"); break;
    case 3:
      // Rhombohedral lattice on hexagonal axes in the obverse setting, which needs two
      // translations.
      ops.emplace_back("X+2/3,Y+1/3,Z+1/3");
      ops.emplace_back("X+1/3,Y+2/3,Z+2/3");
      break;
    case 4:
      ops.emplace_back("X,Y+1/2,Z+1/2");
      ops.emplace_back("X+1/2,Y,Z+1/2");
      ops.emplace_back("X+1/2,Y+1/2,Z");
      break;
    case 5: ops.emplace_back("X,Y+1/2,Z+1/2"); break;
    case 6: ops.emplace_back("X+1/2,Y,Z+1/2"); break;
    case 7: ops.emplace_back("X+1/2,Y+1/2,Z"); break;
    default: break;
  }
  if (ops.size() > static_cast<std::size_t>(sf::Max_SHX_Generators)) ops.resize(sf::Max_SHX_Generators);
  // A reference into the model, so build_group fills the phase's group directly.
  auto& group = em::Phase_Space_Group(1);
  build_group("", ops, group);
  // The file gives operators and no symbol, so the symbol is taken back from the group that was
  // built.
  em::Phase_Tables.Spg_Symbol(1) = group.HM_Symbol.trimmed();

  std::vector<std::string> symbols;
  int n_symbols = 0;
  first = 1;
  sf::Parse_SHX_Sfac(lines, first, n, n_symbols, symbols);
  if (symbols.size() > 15) symbols.resize(15);
  std::vector<float> fvar;
  int n_fvar = 0;
  first = 1;
  sf::Parse_SHX_Fvar(lines, first, n, n_fvar, fvar);
  // Cut before the atoms are read; the size of the cut vector is passed on, not n_fvar, so the
  // count always matches the values.
  if (fvar.size() > 10) fvar.resize(10);
  atoms::Atom_Site_List_Type list;
  // Comes last of the parsers because it needs the cell, the element symbols and the free
  // variables.
  sf::Read_SHX_Atoms(lines, 1, n, static_cast<int>(fvar.size()), fvar, symbols, cell, list);
  // An error is shown, but the atoms that reached the list are still imported.
  if (sf::Structure_Files_Error_State.flag) {
    messages::Show_Error(sf::Structure_Files_Error_State.message.trimmed());
    lib::Clear_Error(sf::Structure_Files_Error_State);
  }
  // The model tables are of fixed size, so atoms beyond Max_Atoms are left out.
  const int nat = std::min<int>(static_cast<int>(list.Atoms.size()), em::Max_Atoms);
  em::Phase_Tables.Nat(1) = nat;
  auto& at = em::Atom_Tables;
  for (int i = 1; i <= nat; ++i) {
    const atoms::Atom_Site_Type& a = list.Atoms[static_cast<std::size_t>(i - 1)];
    store_atom(i, a, cut(a.Chem_Symbol.trimmed(), 2));
    at.Atom_Param_Value(5, i) = a.Occ;
    if (a.Thermal_Type.trimmed() == "aniso") {
      at.N_type(i) = 2;
      // The file gives U values and the model keeps betas, a conversion that depends on the cell
      // built above.
      const cell::Tensor6 beta = cell::Change_U_To_Beta(a.U, cell);
      for (int k = 0; k < 6; ++k) at.Atom_Param_Value(13 + k, i) = beta[static_cast<std::size_t>(k)];
    } else {
      at.N_type(i) = 0;
    }
    // B = 8 pi^2 U, so a U of 0.05 gives about 3.95. A negative U cannot be used as it stands:
    // -1.2 would give about -94.7 and is stored as 1.0 instead. Anisotropic atoms get this value
    // as well as their betas.
    const float b = 78.956825f * a.U_Equiv;
    at.Atom_Param_Value(4, i) = b < 0.0f ? 1.0f : b;
  }
  atoms::Free_Atom_List(list);
  finish_import();
}

namespace {

// The CIF's radiation into pattern 1: its wavelengths, and neutrons for a
// neutron probe (a calculation stays a calculation).
void set_cif_radiation(const sf::CIF_Radiation& r) {
  auto& pt = em::Pattern_Tables;
  // Returns before anything is set, so electron data or a CIF without wavelengths keep the job
  // type and wavelengths of the reset model, even with a neutron probe.
  if (r.Probe == sf::CIF_Probe::Electron || r.N_Wavelengths == 0) return;
  // Job 2 becomes 3 and any other becomes 1.
  if (r.Probe == sf::CIF_Probe::Neutron) pt.Job(1) = pt.Job(1) == 2 ? 3 : 1;
  pt.Lambda1(1) = r.Lambda1;
  pt.Lambda2(1) = r.Lambda2;
  pt.Lambda_Weights(1, 1) = 1.0f;
  // The second wavelength's weight is relative to the first, which is set to 1.
  pt.Lambda_Weights(2, 1) = r.Ratio;
}

// The phase as the structure converter writes it (structure_files::
// Make_Control_Phase), so that both give the same control file.
void set_phase(const sf::Control_Phase& phase, const symmetry::SpaceGroup_Type& group) {
  auto& ph = em::Phase_Tables;
  auto& at = em::Atom_Tables;
  for (int k = 1; k <= 6; ++k) em::Phase_Pattern_Tables.Cell_Params(1, k, 1) = phase.Cell[static_cast<std::size_t>(k - 1)];
  em::Phase_Space_Group(1) = group;
  ph.Spg_Symbol(1) = phase.Symbol;
  // Tells a Hall symbol (1) from a Hermann-Mauguin one (0).
  ph.Spg_Kind(1) = phase.Hall ? 1 : 0;
  const int nat = std::min<int>(static_cast<int>(phase.Atoms.size()), em::Max_Atoms);
  ph.Nat(1) = nat;
  for (int i = 1; i <= nat; ++i) {
    const sf::Control_Atom& a = phase.Atoms[static_cast<std::size_t>(i - 1)];
    at.Atom_Label(i) = a.Label;
    at.Typ(i) = a.Typ;
    for (int k = 0; k < 3; ++k) at.Atom_Param_Value(k + 1, i) = a.X[static_cast<std::size_t>(k)];
    at.Atom_Param_Value(4, i) = a.Biso;
    at.Atom_Param_Value(5, i) = a.Occ;
    at.N_type(i) = a.N_t;
    // Betas are copied only for anisotropic atoms; for the others the model keeps what the reset
    // left there.
    if (a.N_t == 2)
      for (int k = 0; k < 6; ++k) at.Atom_Param_Value(13 + k, i) = a.Beta[static_cast<std::size_t>(k)];
  }
}

// A CIF whose group cannot be built: the cell the reader took, the atoms as
// read, the symbol as given, for the Symmetry dialog to mend.
void import_without_group(const std::vector<std::string>& lines, const cell::Cell_Type& read_cell,
                          const std::string& why) {
  const int n = static_cast<int>(lines.size());
  const float par[6] = {read_cell.Lengths[0], read_cell.Lengths[1], read_cell.Lengths[2],
                        read_cell.Angles[0],  read_cell.Angles[1],  read_cell.Angles[2]};
  cell::Cell_Type cell;
  set_cell(par, cell);
  std::string symbol;
  int first = 1;
  sf::Parse_CIF_HM(lines, first, n, symbol);
  symbol = left_trimmed(symbol);
  // The Hermann-Mauguin symbol is preferred, and the Hall symbol is looked for only when that one
  // is blank.
  if (symbol.empty()) {
    first = 1;
    sf::Parse_CIF_Hall(lines, first, n, symbol);
    symbol = left_trimmed(symbol);
  }
  // Emptied so that no partly built group stays beside the symbol.
  em::Phase_Space_Group(1) = symmetry::SpaceGroup_Type{};
  // The model gets at most 20 characters of the symbol, while the message shows all of it.
  em::Phase_Tables.Spg_Symbol(1) = cut(symbol, 20);
  messages::Show_Error((symbol.empty() ? std::string("The space group could not be built")
                                       : "The space group \"" + symbol + "\" could not be built") +
                       ":" + why + std::string(Group_Not_Built_Tail));
  atoms::Atom_Site_List_Type list;
  int position = 1, n_atoms = 0;
  lib::Clear_Error(sf::Structure_Files_Error_State);
  // The atoms are read again from the lines, because the list of the full reader is not passed in.
  // As in the SHELX import, an error is shown and the atoms in the list are kept.
  sf::Read_CIF_Atoms(lines, position, n, n_atoms, list);
  if (sf::Structure_Files_Error_State.flag) {
    messages::Show_Error(sf::Structure_Files_Error_State.message.trimmed());
    lib::Clear_Error(sf::Structure_Files_Error_State);
  }
  const int nat = std::min<int>(static_cast<int>(list.Atoms.size()), em::Max_Atoms);
  em::Phase_Tables.Nat(1) = nat;
  auto& at = em::Atom_Tables;
  for (int i = 1; i <= nat; ++i) {
    const atoms::Atom_Site_Type& a = list.Atoms[static_cast<std::size_t>(i - 1)];
    store_atom(i, a, a.Chem_Symbol.trimmed());
    at.Atom_Param_Value(5, i) = a.Occ;
    if (a.Thermal_Type.trimmed() == "aniso") {
      at.N_type(i) = 2;
      const cell::Tensor6 beta = cell::Change_U_To_Beta(a.U, cell);
      for (int k = 0; k < 6; ++k) at.Atom_Param_Value(13 + k, i) = beta[static_cast<std::size_t>(k)];
      // The betas carry the whole displacement here, so the isotropic value is zero, unlike in the
      // SHELX import.
      at.Atom_Param_Value(4, i) = 0.0f;
    } else {
      at.N_type(i) = 0;
      at.Atom_Param_Value(4, i) = a.Biso;
    }
  }
}

}  // namespace

void Import_Cif_Structure() {
  auto& st = es::Editor_Shell_State;
  if (st.Job_Path.empty()) return;
  const std::string file = st.Job_Path + ".cif";
  if (!os::file_info(file).exists) {
    messages::Show_Error("The required input file wasn't found: " + file);
    st.Job_Path.clear();
    return;
  }
  // Whole lines: a long loop row is not cut.
  std::vector<std::string> lines;
  sf::Load_Whole_Lines(file, lines);
  lib::Clear_Error(sf::Structure_Files_Error_State);
  if (lines.empty()) {
    messages::Show_Error("No lines could be read");
    return;
  }
  const int n = static_cast<int>(lines.size());
  // A wavelength that is no wavelength, or two spellings of one name that
  // disagree: told, and the model is left as it is.
  sf::CIF_Radiation radiation;
  // Checked before the structure, and well before the reset, so returning here changes nothing in
  // the model.
  if (!sf::Read_CIF_Radiation(lines, n, radiation)) {
    messages::Show_Error(file + ":" + std::string(sf::Structure_Files_Error_State.message.trimmed()));
    lib::Clear_Error(sf::Structure_Files_Error_State);
    return;
  }
  cell::Cell_Type cell;  // no volume until the reader builds it
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type list;
  sf::Read_CIF_Structure(lines, n, cell, group, list);
  // The reason and the flag are both copied before the shared state is cleared, as they decide
  // below between refusing the file and importing it without a group.
  std::string why(sf::Structure_Files_Error_State.message.trimmed());
  bool made = !sf::Structure_Files_Error_State.flag;
  lib::Clear_Error(sf::Structure_Files_Error_State);
  // What the reader refuses but for the group (a text that cannot be read
  // as it was meant, a cell missing or not read, atoms that do not read)
  // is told with its line, and nothing is imported: the phase is never
  // built on a default cell or on the atoms of a broken loop. A good file
  // whose group cannot be built (the reader took its cell and its atoms, or
  // says "No space group from ...") is imported for the Symmetry dialog.
  const bool group_only =
      cell.Volume > 0.0f && (list.N_Atoms > 0 || left_trimmed(why).starts_with("=> No space group from"));
  if (!made && !group_only) {
    messages::Show_Error(file + ":" + why);
    return;
  }
  sf::Control_Phase phase;
  // Runs only when the reader succeeded. If it fails, `made` turns false after the refusal test
  // above, so the file is still imported, by way of import_without_group and with the new reason.
  if (made) made = sf::Make_Control_Phase(cell, group, list, "N", phase, why, sf::CIF_Group_Symbols(lines, n));
  // From here on the old model is gone; everything that can refuse the file has already run.
  if (!fresh_model()) return;

  int first = 1;
  std::string title;
  sf::Parse_CIF_Title(lines, first, n, title);
  title = cut(left_trimmed(title), 150);
  set_title(title);
  set_cif_radiation(radiation);
  if (made) {
    cell::Cell_Type c;
    set_cell(phase.Cell.data(), c);
    set_phase(phase, group);
  } else {
    // The leading blank separates the reason from the colon that the message puts before it.
    import_without_group(lines, cell, " " + why);
  }
  finish_import();
}

void Import_Text_Structure(std::string_view file_name) {
  const std::string file(file_name);
  const std::vector<std::string> lines = file_lines(file, Text_Line_Length);
  if (lines.empty()) {
    messages::Show_Error("No lines could be read");
    return;
  }
  if (!fresh_model()) return;
  const int n = static_cast<int>(lines.size());

  int first = 1;
  std::string rest;
  // Only the job title is set here, cut to 80 characters; the phase name is not, unlike in the
  // other two imports.
  text::Find_Key_Text(lines, first, n, "title", rest);
  em::Job_Controls.Job_Title = "COMM " + cut(left_trimmed(rest), 80);

  float cv[10] = {};
  int iv[10] = {};
  int count = 0;
  first = 1;
  text::Find_Key_Values(lines, first, n, "cell", lib::Vector_View<float>(cv), lib::Vector_View<int>(iv), count);
  // Exactly six finite numbers are required: three lengths and three angles. With fewer or more
  // the import stops with the title set, and finish_import is not reached.
  const bool cell_read = !text::Text_Error_State.flag && count == 6 &&
                         std::all_of(cv, cv + 6, [](float v) { return std::isfinite(v); });
  text::Reset_Text_Error();
  if (!cell_read) {
    messages::Show_Error("Cannot read Cell parameters!");
    return;
  }
  cell::Cell_Type cell;
  set_cell(cv, cell);

  first = 1;
  text::Find_Key_Text(lines, first, n, "spgr", rest);
  const std::string symbol = cut(left_trimmed(rest), 20);
  em::Phase_Tables.Spg_Symbol(1) = symbol;
  // Without a symbol the import still goes on to the atoms after the message, so the group can be
  // given later in the editor.
  if (!symbol.empty()) build_group(symbol, {}, em::Phase_Space_Group(1));
  else messages::Show_Error("The file " + file + " gives no space group (spgr)" + std::string(Group_Not_Built_Tail));

  auto& at = em::Atom_Tables;
  int nat = 0;
  for (int i = 1; i <= n && nat < em::Max_Atoms; ++i) {
    // Each line is searched alone, so every line holding atom is taken.
    int found = i;
    text::Find_Key_Text(lines, found, i, "atom", rest);
    if (left_trimmed(rest).empty()) continue;
    std::string line = rest;
    std::string label, species;
    {
      runtime::Fixed_Text<80> w;
      // Each call takes one word off the front of `line`: first the label, then the species,
      // leaving only numbers. "Fe1 Fe 0 0.25 0.5 0.4" leaves "0 0.25 0.5 0.4", a position followed
      // by a B of 0.4.
      text::Cut_First_Word(line, nullptr, w.ref());
      label = std::string(w.trimmed());
      text::Cut_First_Word(line, nullptr, w.ref());
      species = std::string(w.trimmed());
    }
    float v[10] = {};
    int ivals[10] = {};
    int nv = 0;
    text::GETNUM(line, lib::Vector_View<float>(v), lib::Vector_View<int>(ivals), nv);
    // An error is forgiven once three numbers were read, so text after the coordinates does not
    // cost the atom.
    const bool bad = text::Text_Error_State.flag && nv < 3;
    text::Reset_Text_Error();
    if (bad || nv < 3 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) continue;
    // Counted only after the checks, so skipped lines leave no gaps in the atom table. They are
    // skipped without a message.
    ++nat;
    at.Atom_Label(nat) = cut(label, 6);
    at.Typ(nat) = cut(species, 2);
    for (int k = 0; k < 3; ++k) at.Atom_Param_Value(k + 1, nat) = v[k];
    at.N_type(nat) = 0;
    // The fourth number is B and the fifth the occupancy; each is 1.0 when the line does not reach
    // that far.
    at.Atom_Param_Value(4, nat) = nv >= 4 ? v[3] : 1.0f;
    at.Atom_Param_Value(5, nat) = nv >= 5 ? v[4] : 1.0f;
  }
  // Stored after the loop, so the count covers just the atoms that were accepted.
  em::Phase_Tables.Nat(1) = nat;
  finish_import();
}

}  // namespace qv::editor_shell
