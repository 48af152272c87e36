// Hard copies as Computer Graphics Metafiles: the binary encoding of CGM
// version 1 (ISO 8632-3), one picture.
// Uses: display_list.h, vector_shapes.h.
//
// The metafile declares real VDC and 64-bit floating-point reals, so the
// picture's pixel coordinates (y turned upwards: y = height - row) are
// written exactly; only VDC EXTENT, which precedes the picture body, is in
// the default 32-bit fixed point (exact for whole pixel sizes). Colours are
// direct, 8 bits a component; widths and sizes absolute.
// Items become:
//   clear        the first: BACKGROUND COLOUR; a later one: a solid RECTANGLE over the page
//   polyline     POLYLINE
//   rectangle    RECTANGLE      polygon    a POLYGON for each ring
//   ellipse      round: CIRCLE; else ELLIPSE (centre and two conjugate diameter ends)
//   marker       dot, plus, asterisk, circle and cross: POLYMARKER of marker type
//                1 to 5; the others their shape as POLYGON (CIRCLE for filled circles)
//   text         TEXT, with its height, orientation and alignment
//   picture      CELL ARRAY of its pixels
// each preceded by the attribute elements whose value changes, and by CLIP
// RECTANGLE with CLIP INDICATOR when the item is clipped. Exclusive-or
// items are left out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/guikit/display_list.h"

namespace qv::guikit::detail {

std::vector<std::uint8_t> cgm_bytes(const Display_List& list, int width, int height, std::string_view name);

}  // namespace guikit::detail
