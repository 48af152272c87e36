// The modeless dialogs of the viewer, as far as this version has them: they
// are loaded and shown by their menu commands; the main dialog 101 sets the
// mouse mode and the continuous reading; the file name, the group symbol,
// the box and the cell are filled in. The other dialogs' actions (atoms,
// bonds, propagation vectors, graphics, lamp, moments) are not built yet and
// refuse with a message.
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
// not read.
bool Dialog_Box_Limits(float limits[6]);

}  // namespace qv::viewer3d
