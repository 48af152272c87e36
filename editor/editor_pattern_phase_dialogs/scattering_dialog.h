// The User Scattering Sets dialog of one pattern: sets of coefficients
// (anomalous terms, form-factor coefficients, neutron lengths, analytical
// functions) in one grid and tabulated form factors in another.
// Uses: the editor's model, the kit, the message windows and the help pages.
#pragma once

namespace qv::editor_pattern_phase_dialogs {

// Dialog 122 for pattern p. Grid row r of the coefficient sets is record r;
// the tabulated sets take the records after them, each point list closed by
// -100.0. OK reads both grids whole before storing anything: more than 16
// sets, a tabulated set of more than 59 points, a tabulated set without
// points or with a cell that is not a number, tabulated sets in a neutron
// pattern and coefficient sets beside tabulated ones (which the control file
// cannot hold) are refused with a message and the dialog stays open. A row
// of coefficients whose filled cells are not 2, 3, 10 or 12 shows "Format is
// incompatible" and keeps its record.
void Edit_User_Scattering(int p);

}  // namespace qv::editor_pattern_phase_dialogs
