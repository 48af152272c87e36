// The input-editing dialog 116: the title and eight tab pages, each driven
// by a page routine that takes a mode ("init", "write", "read", "modify",
// "button"; only the first letter counts, in any case).
// Uses: the input model, the space-group settings table, the kit's
// dialogs, controls, grids, tabs and choosers, the message windows.
#pragma once
#include <optional>
#include <string_view>

namespace qv::fourier {

// -1 the Title command, a page dialog number (an Edit command), or none (New).
void Edit_Fourier_Input(std::optional<int> page);

void Data_Files_Page(std::string_view mode);
void Cell_Page(std::string_view mode);
void Space_Group_Page(std::string_view mode);
void Fourier_Page(std::string_view mode);
void Atoms_Page(std::string_view mode);
void Reflections_Page(std::string_view mode);
void Peaks_Page(std::string_view mode);
void List_Page(std::string_view mode);

// The field whose change the "modify" mode reacts to.
inline int Changed_Field = 0;

}  // namespace qv::fourier
