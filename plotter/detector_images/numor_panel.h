// The numor panel (dialog 165, the left pane of the 2D window): its field
// events (instrument, instrument settings, read range, axis space), the scan
// of the data directory, and its push buttons (directory, instrument file,
// search, Read, numor and frame steps, views, projection, preferences).
// Uses: the numor readers, data directories, current instrument and detector
// geometry of the instrument library; the mode's state; the kit's dialogs,
// choosers and cursor; the library's message boxes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::detector_images {

// A field-changed message of dialog 165 (acts only when the field left and
// the field entered are the same).
void Handle_Numor_Fields(const guikit::Message& msg);
// The detector size (from the instrument file with "Load instrument
// settings"), Npix_Frame, Image_Limits, and for a non-empty detector the
// pixel axes and a zero Frame_Image.
void Setup_Pixel_Axes();
// Lists Data_Directory into Dir_Names and Dir_Numbers, shows the first and
// last numbers (1580, 1581) and, without keep_range, the read range.
void Scan_Data_Directory(bool keep_range);
// The number of a file name: a plain decimal integer of 0..2147483647
// (leading zeros allowed), -1 for any other name.
int Numor_Of_Name(std::string_view name);
// The number of each name (Numor_Of_Name), the smallest positive one
// (2147483647 when none) and the largest (-2147483648 for no names).
void Number_Directory_Names(const std::vector<std::string>& names, std::vector<int>& numbers, int& first, int& last);
// The entries (from 0, in listing order) that a Read of first..last takes:
// each number of the range once, the first name that gives it, at most
// `slots` entries.
std::vector<int> Entries_To_Read(const std::vector<int>& numbers, int first, int last, long long slots);

// A push button of dialog 165.
void Handle_Numor_Dialog(int button);
// The position of the numor in the loaded list, 0 when it is not there; on a
// match N_Frames and Frame_Current = 1 follow it.
void Find_Loaded_Numor(int numor, int& position);
void Show_Numor_Info();
void Show_Frame_Info();
void Set_Numor_Controls(bool enable);
void Redraw_2D_Views();
// The frame (pixel order within a frame, then frames) of the first largest
// count of the current numor; 1 without counts.
int Frame_Of_Maximum();
// The same over Rlu_Grid (H fastest): the section index of the view axis.
int Section_Of_Maximum();
// Closes the cross-section and surface windows when open.
void Close_Aux_Windows();

}  // namespace qv::detector_images
