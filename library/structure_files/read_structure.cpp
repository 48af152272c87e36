/*
 * Reads a structure or a molecular crystal by choosing a reader from the mode and giving it the
 * lines of the file. The lines come from the caller's record when it has usable ones, otherwise
 * from the file, and then fill the record. A CIF taken from its file is held as whole lines, while
 * the other inputs go through working lines of fixed length. Loaders and readers report through
 * the shared error state, which both entry points clear first and test between steps.
 */
#include "library/structure_files/read_structure.h"

#include <string>
#include <vector>

#include "library/molecules/molecule_records.h"
#include "library/structure_files/cfl_molecules.h"
#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"

namespace qv::structure_files {

namespace {

// The working lines: those of `file_lines` when it holds any, else the
// file's, handed back to `file_lines` when given. False (with the state
// set and `file_lines` emptied) when the file holds nothing.
bool working_lines(std::string_view file, File_Lines_Type* file_lines,
                   std::vector<runtime::Fixed_Text<Working_Line_Length>>& lines) {
  // The record wins over the file, which is not opened in this branch.
  if (file_lines && usable_lines(*file_lines) > 0) {
    const int n = usable_lines(*file_lines);
    lines.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lines[static_cast<std::size_t>(i)] = file_lines->Lines[static_cast<std::size_t>(i)].view();
  } else {
    File_Lines_Type loaded;
    Load_File_Lines(file, loaded);
    if (Structure_Files_Error_State.flag) {
      if (file_lines) *file_lines = File_Lines_Type{};
      return false;
    }
    lines.resize(loaded.Lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = loaded.Lines[i].view();
    if (file_lines) {
      // The record gets the same texts the readers see. While it has usable lines, a later call
      // given this record takes the first branch and does not load the file again.
      file_lines->Lines.assign(lines.size(), {});
      for (std::size_t i = 0; i < lines.size(); ++i) file_lines->Lines[i] = lines[i].view();
      file_lines->N_Lines = loaded.N_Lines;
    }
  }
  return true;
}

// Three lower-case characters, padded with blanks: "PCR_2" gives "pcr". An absent mode gives three
// blanks, which match no named reader and so lead to the CFL reader.
std::string mode_of(std::optional<std::string_view> mode) {
  std::string m;
  if (mode) m = text::Lower_Case(mode->substr(0, 3));
  m.resize(3, ' ');
  return m;
}

// A CIF read from its file: every line whole, so that no row is cut, held as
// views into the file's bytes; the record, when given, receives the lines as
// Load_File_Lines gives them (with its count of lines).
bool whole_cif_lines(std::string_view file, File_Lines_Type* file_lines, Whole_Text_Lines& lines) {
  Load_Whole_Text_Lines(file, lines);
  if (file_lines) {
    *file_lines = File_Lines_Type{};
    // The limit belongs to the record, so it is tested only when one is given. The record was
    // emptied just before and stays empty on failure.
    if (!Structure_Files_Error_State.flag && static_cast<std::size_t>(lines.size()) > Max_File_Lines) {
      lib::Set_Error(Structure_Files_Error_State, "The file " + std::string(runtime::Trim_Right(file)) +
                                                      " has more than " + std::to_string(Max_File_Lines) +
                                                      " lines: it is not read");
      return false;
    }
    if (!Structure_Files_Error_State.flag) {
      file_lines->Lines.resize(static_cast<std::size_t>(lines.size()));
      for (int i = 1; i <= lines.size(); ++i) file_lines->Lines[static_cast<std::size_t>(i - 1)] = lines.line(i);
      file_lines->N_Lines = lines.size();
    }
  }
  return !Structure_Files_Error_State.flag;
}

}  // namespace

// The cell is not reset here, unlike the job, atoms and group, so a reader that finds no cell
// leaves the caller's values in place.
void Read_Structure_File(std::string_view file, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                         atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode,
                         std::optional<int> block, Job_Description_Type* job, File_Lines_Type* file_lines,
                         std::optional<std::string_view> frame) {
  if (job) *job = Job_Description_Type{};
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  // Has to come before the readers: Read_PCR_Phase does not clear the state, so an old message
  // would pass for its own.
  Reset_Structure_Files_Error();

  const std::string m = mode_of(mode);
  // whole owns the text its lines point into, so it has to live until the reader returns.
  if (m == "cif" && !(file_lines && usable_lines(*file_lines) > 0)) {
    Whole_Text_Lines whole;
    if (!whole_cif_lines(file, file_lines, whole)) return;
    Read_CIF_Structure(whole, whole.size(), cell, group, atoms, frame, block);
    return;
  }
  std::vector<runtime::Fixed_Text<Working_Line_Length>> lines;
  if (!working_lines(file, file_lines, lines)) return;
  const int n = static_cast<int>(lines.size());

  if (m == "cif")
    Read_CIF_Structure(lines, n, cell, group, atoms, frame, block);
  else if (m == "pcr")
    Read_PCR_Phase(lines, n, cell, group, atoms, frame, block);
  else if (m == "shx")
    Read_SHX_Structure(lines, n, cell, group, atoms, frame);
  else
    Read_CFL_Structure(lines, n, cell, group, atoms, frame, block, job, file);
}

// Works like Read_Structure_File, but the readers fill the crystal's own cell and group. The atoms
// go through a local list and become the free atoms only at the end, if no step failed.
void Read_Molecular_Crystal_File(std::string_view file, molecules::Molecular_Crystal_Record_Type& crystal,
                                 std::optional<std::string_view> mode, std::optional<int> block,
                                 Job_Description_Type* job, File_Lines_Type* file_lines,
                                 std::optional<std::string_view> frame) {
  if (job) *job = Job_Description_Type{};
  molecules::Reset_Molecular_Crystal(crystal);
  Reset_Structure_Files_Error();

  const std::string m = mode_of(mode);
  std::vector<runtime::Fixed_Text<Working_Line_Length>> lines;
  Whole_Text_Lines whole;
  // Decides which of the two line holders is filled. When it is true, lines stays empty and n is
  // 0, so that branch has to use whole.size().
  const bool cif_file = m == "cif" && !(file_lines && usable_lines(*file_lines) > 0);
  if (cif_file ? !whole_cif_lines(file, file_lines, whole) : !working_lines(file, file_lines, lines)) return;
  const int n = static_cast<int>(lines.size());

  atoms::Atom_Site_List_Type list;
  if (cif_file) {
    Read_CIF_Structure(whole, whole.size(), crystal.Crystal_Cell, crystal.Space_Group, list, frame, block);
  } else if (m == "cif") {
    Read_CIF_Structure(lines, n, crystal.Crystal_Cell, crystal.Space_Group, list, frame, block);
  } else if (m == "pcr") {
    Read_PCR_Phase(lines, n, crystal.Crystal_Cell, crystal.Space_Group, list, frame, block);
  } else if (m == "shx") {
    Read_SHX_Structure(lines, n, crystal.Crystal_Cell, crystal.Space_Group, list, frame);
  } else {
    Read_CFL_Structure(lines, n, crystal.Crystal_Cell, crystal.Space_Group, list, frame, block, job, file);
    // The molecules are read whatever the first reader gave; a failure of
    // the first reader is not undone by molecules read without one.
    const lib::Module_Error_State first = Structure_Files_Error_State;
    Read_CFL_Molecules(lines, n, crystal, block, file);
    // The saved state is put back only if the molecules were read without an error; otherwise the
    // message standing after the second reader is kept.
    if (first.flag && !Structure_Files_Error_State.flag) Structure_Files_Error_State = first;
  }

  // A list cut short by an error is not handed over: if a control file announces 5 atoms and 3 are
  // found, N_Free_Atoms is not set from those 3. Read_Structure_File does return them.
  if (!Structure_Files_Error_State.flag) {
    const int na = atoms::atom_count(list);
    crystal.N_Free_Atoms = na;
    if (na >= 1) crystal.Free_Atoms.assign(list.Atoms.begin(), list.Atoms.begin() + na);
  }
  atoms::Free_Atom_List(list);
  const cell::Vector3& abc = crystal.Crystal_Cell.Lengths;
  // Molecules count as placed only with three positive cell lengths and no error; the mark then
  // goes to every molecule of the crystal.
  if (!Structure_Files_Error_State.flag && abc[0] > 0.0f && abc[1] > 0.0f && abc[2] > 0.0f &&
      crystal.N_Molecules >= 1)
    for (molecules::Molecule_Record_Type& mol : crystal.Molecules) mol.Placed_In_Crystal = true;
}

}  // namespace qv::structure_files
