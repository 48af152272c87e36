// Painting display-list items with cairo, on raster and vector surfaces, and
// the exact exclusive-or mode. Internal to the kit and its OpenGL side (the
// fonts of the 3-D text).
// Uses: display_list.h; cairo.
#pragma once
#include <cairo.h>

#include "platform/guikit/display_list.h"

namespace qv::guikit::detail {

// The fontconfig family of a kit font code: 101 DejaVu Sans Mono, 103
// DejaVu Serif, DejaVu Sans for the others (102, and 104 whose letters are
// mapped to it).
const char* font_family(int font);
// Paints one item in its colour (an exclusive-or item too, as a plain one).
void paint_item(cairo_t* cr, const Draw_Item& item);
// Paints the item by exclusive-or into an opaque ARGB32 surface: the red,
// green and blue bytes of every pixel that the item covers (by at least half,
// without antialiasing) are XORed with the item's colour; alpha is kept.
void paint_xor(cairo_surface_t* surface, const Draw_Item& item);
// Markers on raster surfaces, and small solid ellipses drawn straight onto
// them, are stamped from a cache of pictures drawn once for each sub-pixel
// phase (see paint.cpp); off, they are drawn in place like on vector
// surfaces (for the checks of the stamps).
void set_marker_stamps(bool on);
// Paints a marker item's stamp over an ARGB32 image surface at a whole pixel,
// byte for byte as paint_item would; false, painting nothing, where
// paint_item must do it (vector surfaces, stamps off, a stamp that would
// touch the surface's edge or the item's clipping rectangle).
bool paint_marker_direct(cairo_surface_t* surface, const Draw_Item& item);
// The same for one marker of the item's run, at `at` (the item's own points
// are not looked at).
bool paint_marker_direct(cairo_surface_t* surface, const Draw_Item& item, Pixel_Point at);
// The same for a small solid-filled ellipse (a dot of a scatter plot): its
// stamp, the ellipse filled once for each sub-pixel phase, is composited;
// false where paint_item must draw it (not solid, too large, at an edge).
bool paint_disc_direct(cairo_surface_t* surface, const Draw_Item& item);
// To be called before cairo draws text outside paint_item: gives the font
// caches back at exit, so that leak checkers see only real leaks.
void use_fonts();
// Paints a whole list onto a cairo context, white first, leaving out
// exclusive-or items.
void replay(cairo_t* cr, const Display_List& list, int width, int height);

}  // namespace guikit::detail
