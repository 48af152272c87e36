// Hard copies: the picture of the moment redrawn into a file of a chosen
// kind by the same drawing calls that draw it on screen, or a target (a
// window's picture, a bitmap) written straight to one; the printer; and
// text files printed.
// Uses: graphics.h, dxf.h, cgm.h, image_files.h; cairo's PDF, PostScript
// and SVG surfaces.
//
// Between hardcopy_begin and hardcopy_end every primitive is drawn on the
// hard copy's page, whatever window, bitmap or field the program selects,
// and copying a bitmap into a window draws nothing: a routine that draws
// into a bitmap and then copies it into its window draws its picture into
// the hard copy once. The page has the requested size, or that of the
// target selected at hardcopy_begin; graphics areas and units apply to it
// as to any target.
//
// On this platform:
// - "the printer" is a PDF file chosen by a save chooser ("Print to PDF
//   file") when the hard copy starts with a blank name;
// - the Windows metafile (.emf) is written as an SVG file (under the name
//   the program gives): the file says so in a comment after its XML
//   declaration;
// - the bitmap device writes PNG, BMP or JPEG by the extension of the name.
// Without the background option, what clear_target painted becomes white
// paper; with it, the page keeps the picture's background colour.
#pragma once
#include <string>
#include <string_view>

#include "platform/guikit/graphics.h"

namespace qv::guikit {

// The devices, numbered by their driver codes; Pdf has no code of its own
// (the printer writes PDF too, after asking for the file).
enum class Hardcopy_Device { PostScript = 2, Svg = 3, Bitmap = 6, Dxf = 8, Cgm = 9, Printer = 10, Metafile = 11, Pdf = 100 };
// Codes 2, 3, 6, 8, 9, 10 and 11; another code gives the printer and false.
bool hardcopy_device_from_code(int code, Hardcopy_Device& device);
const char* hardcopy_device_name(Hardcopy_Device device);  // "PostScript", "SVG", ...

struct Hardcopy_Options {
  int width = 0;   // pixels (points in PDF and PostScript); 0: the size of the selected target
  int height = 0;
  bool background = false;  // keep the background colour instead of white paper
};

// The kit's hard-copy options dialog of a device: a save chooser titled
// "Hard copy options" with the device's file filter, proposing `path`
// (printer: a PDF file). Returns true with the chosen name in `path`;
// cancelled, `path` becomes blank and the result is false.
bool hardcopy_options_dialog(Hardcopy_Device device, std::string& path);

// Opens a hard copy to `path` (printer and blank path: asks with the save
// chooser and returns false when that is cancelled). A hard copy already
// open, a size outside 1 to 16384 or a name without a usable extension for
// the bitmap device sets Error_Bad_Argument.
bool hardcopy_begin(Hardcopy_Device device, std::string_view path, const Hardcopy_Options& options = {});
bool hardcopy_is_open();
// Writes the file and selects again what was selected at hardcopy_begin.
// A file that cannot be written sets Error_File; the hard copy is closed
// either way.
bool hardcopy_end();

// What a target shows, written at once to a file of the device (its own
// size unless one is asked for; a larger or smaller size scales it).
bool write_hardcopy(const Target_Ref& target, Hardcopy_Device device, std::string_view path,
                    const Hardcopy_Options& options = {});

// Prints a text file: a save chooser ("Print to PDF file", proposing the
// file's name with .pdf) and a PDF of its lines in DejaVu Sans Mono, A4,
// portrait or landscape, 10 points, tabs at every 8 columns, long lines
// folded. False when the file cannot be read (Error_File), or the chooser
// is cancelled.
struct Print_Options {
  bool landscape = false;
  double font_points = 10;  // 6 to 24
};
bool print_text_file(std::string_view path, const Print_Options& options = {});

}  // namespace guikit
