// 3-D outline text: the glyph outlines of the kit's fonts (DejaVu, through
// cairo and fontconfig), tessellated with GLU's tessellator and drawn with
// the current OpenGL transformation, flat or extruded.
// Uses: the kit's fonts and error state; GLU.
//
// A text lies in the x-y plane: its baseline on y = 0, one em of the font
// one unit high, the first glyph starting at x = 0 (left justified; a
// centred text is shifted by minus half its width, a right-justified one by
// minus its width). The front faces lie at z = 0 facing +z; with a depth d
// the glyphs are solids reaching back to z = -d, with side walls whose
// normals point out of the letters. Drawing needs a current context; inside
// a display list being compiled the glyphs are compiled into it.
#pragma once
#include <string_view>

#include "platform/guikit/display_list.h"

namespace qv::guikit_gl {

struct Gl_Text_Font {
  int family = 102;     // the kit's codes: 101 DejaVu Sans Mono, 102 DejaVu
                        // Sans, 103 DejaVu Serif, 104 Symbol
  bool bold = false;
  double depth = 0;     // extrusion in em units, 0 for flat letters
};

// Fonts by the names the programs give: "Arial", "Helvetica" and other
// sans-serif names are 102, "Courier" 101, "Times" 103, "Symbol" 104 (any
// case); an unknown name is refused. A depth below 0 or above 10 is
// refused. Sets the font of the following texts.
bool set_gl_text_font(std::string_view name, bool bold, double depth);
bool set_gl_text_font(const Gl_Text_Font& font);
const Gl_Text_Font& gl_text_font();

// The advance width of the text in em units.
double gl_text_width(std::string_view text, const Gl_Text_Font& font);
// Draws the text with the current font; false (Error_OpenGL) without a
// current context. Texts that are not UTF-8 are taken as Latin-1.
bool draw_gl_text(std::string_view text, guikit::Justify justify = guikit::Justify::Left);
bool draw_gl_text(std::string_view text, const Gl_Text_Font& font, guikit::Justify justify);

}  // namespace guikit_gl
