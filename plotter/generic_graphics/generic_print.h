// Printing and export of the generic-graphics window's chart: the drawing
// of plot_type redrawn into a hard copy of the kit.
// Uses: the drawings, the kit's hard copies, choosers and message boxes,
// the library's error box.
//
// On this platform the printer is a PDF file chosen in the kit's options
// dialog, and the Enhanced Windows Metafile is written as SVG, under a name
// ending in ".svg". Each file is written under a temporary name beside the
// one chosen and renamed when complete; a file that exists is replaced
// only after the user agrees, and one that cannot be written gives an error
// box naming it.
#pragma once
#include <string>
#include <string_view>

namespace qv::generic_graphics {

// The name an export writes: the extension of the file-name part (not of a
// directory) replaced by the format's ("ps", or "svg" for "emf"), or the
// format's appended when the file name has no ".": "a.b/plot" gives
// "a.b/plot.ps", "plot.emf" gives "plot.ps".
std::string Export_Name(std::string_view chosen, std::string_view format);

// Command 40201: the options dialog of the printer; Cancel there prints
// nothing.
void Print_Generic_Graphics();
// Commands 40195 ("ps") and 40196 ("emf"): the save chooser "Export
// Graphics Files" with the filter "Graphic Plot File|*.ps; *.emf|", then
// the chart into the file of Export_Name. Cancel writes nothing.
void Export_Generic_Graphics(std::string_view format);

}  // namespace qv::generic_graphics
