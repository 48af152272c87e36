// The modeless dialogs of the viewer: loaded at start, filled from the scene
// and the view, and turned into scene operations by their buttons and field
// changes. Three editable lists (atoms 1069, bond definitions 1139,
// propagation vectors 1113) end with a new-entry item; the atoms and bonds
// dialogs have tab pages (109, 114, 113; 115, 116). Every routine selects
// the dialog it works on and selects the main dialog 101 again before it
// returns.
// Uses: platform/guikit, scene_frame.h, scene_atoms.h, bonds.h,
// magnetic_model.h, view.h, viewer_main.h.
//
// Removing a propagation vector that a magnetic atom's term uses (or one
// before such a vector, which would renumber it) is refused with a message
// naming the atom.
#pragma once
#include <string>

namespace qv::viewer3d {

void Load_Viewer_Dialogs();
void Fill_Viewer_Dialogs();
// Field 1006 of dialog 101: the file name.
void Show_File_Name();
void Apply_Dialog(int dialog, int button, bool& continuous_read);
void Dialog_Field_Changed(int dialog, int field, bool& continuous_read);
// The box limits of dialog 103 (fields 1015 to 1025); false when they do
// not read, or when a minimum is not below its maximum (a box of no width
// or an empty one: nothing would be drawn), which `why` then says ("x min
// 1.20 is above x max 0.50", "x min 1.00 equals x max 1.00").
bool Dialog_Box_Limits(float limits[6], std::string* why = nullptr);
// The fault of a box with a minimum above or at its maximum, "" for a sound
// one.
std::string Box_Limits_Fault(const float limits[6]);
// The box dialog shown (menu Box limits, its spinners stepping by 0.1); the
// limits it opens with (those of the scene) are what Cancel gives back. An
// open dialog keeps them; a scene read anew replaces them.
void Open_Box_Dialog();
// Cancel (or closing) the box dialog: the scene's box and the dialog's
// fields back to the limits it opened with, however often they changed.
void Cancel_Box_Dialog();

void Fill_Symmetry_Dialog();
void Fill_Atom_List();
void Fill_Atom_Pages();
void Insert_Atom();
void Delete_Atom();
void Fill_Bond_List();
void Fill_Bond_Pages();
void Insert_Bond_Def();
void Delete_Bond_Def();
void Fill_Magnetic_Lattice();
void Fill_K_Vector_List();
void Insert_K_Vector();
// False (with the message shown) when a magnetic atom uses the vector.
bool Delete_K_Vector();

}  // namespace qv::viewer3d
