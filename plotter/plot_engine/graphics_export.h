// The picture of the main window written to a graphics file of a chosen
// format ("Save Graphic into file...") and printed ("Print..."): redrawn
// through Plot_Redraw into the kit's hard copy, overlays included, with the
// program's signature in the lower right corner.
// Uses: the plotter's tables, the redraw, the kit's dialogs, choosers and
// hard copies, the library's error box.
//
// Each file is written under a temporary name beside the one chosen and
// renamed when complete: a file that cannot be written leaves the chosen
// name as it was, and the error box names it. The bitmap format writes PNG,
// or BMP for a name ending in ".bmp" (PCX is not written).
#pragma once
#include <functional>
#include <string>

#include "platform/guikit/hardcopy.h"
#include "platform/runtime/fixed_text.h"

namespace qv::plot_engine {

// The name of the last export, "filename" before each; the last print's,
// "filename.ps" before each.
inline runtime::Fixed_Text<250> Export_File_Name;
inline runtime::Fixed_Text<250> Print_File_Name;

// Dialog 122 (the Windows-metafile radio 1285 disabled off Windows), the save
// chooser "Exporting Graphics" proposing "filename", the driver's options
// dialog (which gives the name back), "Incorrect Filename " for a blank
// name, then the picture and the signature into the file.
void Save_Plot_File();
// A hard copy of `path` that `draw` draws into the window `window` (selected
// when it exists), written under a temporary name beside the file, with the
// extension the device reads its kind from, and renamed over it when
// complete; the plotter's windows all save their pictures through it.
// Failures in the error box, naming the file; the file is then as it was.
void Hard_Copy_File(guikit::Hardcopy_Device device, const std::string& path, int window,
                    const std::function<void()>& draw);
// "Serapont-2006 Version: 0.50" (Program_Name, a blank, Version_Text) in
// blue Courier, right-justified at (1188, 16) of the whole target.
void Draw_Corner_Title();
// On Linux and macOS the PostScript file device with "filename.ps" proposed,
// "Incorrect Filename" for a blank name; on Windows the printer; the
// picture and the footer (as the signature) into the hard copy; another
// system "Error detecting the Operating System".
void Print_Plot();

}  // namespace qv::plot_engine
