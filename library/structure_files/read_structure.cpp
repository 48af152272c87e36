#include "library/structure_files/read_structure.h"

#include <string>
#include <vector>

#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/shx_reader.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"

namespace qv::structure_files {

void Read_Structure_File(std::string_view file, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                         atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> mode,
                         std::optional<int> block, Job_Description_Type* job, File_Lines_Type* file_lines,
                         std::optional<std::string_view> frame) {
  if (job) *job = Job_Description_Type{};
  atoms = atoms::Atom_Site_List_Type{};
  group = symmetry::SpaceGroup_Type{};
  Reset_Structure_Files_Error();

  std::vector<runtime::Fixed_Text<Working_Line_Length>> lines;
  if (file_lines && usable_lines(*file_lines) > 0) {
    const int n = usable_lines(*file_lines);
    lines.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lines[static_cast<std::size_t>(i)] = file_lines->Lines[static_cast<std::size_t>(i)].view();
  } else {
    File_Lines_Type loaded;
    Load_File_Lines(file, loaded);
    if (Structure_Files_Error_State.flag) {
      if (file_lines) *file_lines = File_Lines_Type{};
      return;
    }
    lines.resize(loaded.Lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = loaded.Lines[i].view();
    if (file_lines) {
      file_lines->Lines.assign(lines.size(), {});
      for (std::size_t i = 0; i < lines.size(); ++i) file_lines->Lines[i] = lines[i].view();
      file_lines->N_Lines = loaded.N_Lines;
    }
  }
  const int n = static_cast<int>(lines.size());

  std::string m;
  if (mode) m = text::Lower_Case(mode->substr(0, 3));
  m.resize(3, ' ');
  if (m == "cif")
    Read_CIF_Structure(lines, n, cell, group, atoms, frame, block);
  else if (m == "pcr")
    Read_PCR_Phase(lines, n, cell, group, atoms, frame, block);
  else if (m == "shx")
    Read_SHX_Structure(lines, n, cell, group, atoms, frame);
  else
    Read_CFL_Structure(lines, n, cell, group, atoms, frame, block, job, file);
}

}  // namespace qv::structure_files
