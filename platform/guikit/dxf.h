// Hard copies as DXF drawing files (ASCII, release 12 entities), for CAD
// programs.
// Uses: display_list.h, vector_shapes.h; the edit formats of platform/runtime.
//
// Coordinates are the picture's pixels with y turned upwards (y = height -
// row), written with 8 decimals. Every entity lies on layer 0 and takes the
// nearest of the nine basic AutoCAD colours (1 red, 2 yellow, 3 green, 4
// cyan, 5 blue, 6 magenta, 7 black or white, 8 dark grey, 9 light grey).
// Items become:
//   polyline of 2 points          LINE
//   polyline of more points       POLYLINE with its VERTEXes and a SEQEND
//   rectangle, polygon            a closed POLYLINE for each ring (outline or hatched: release
//                                 12 has no hatch, the edge stands for it); solid:
//                                 SOLIDs, one per triangle of the area
//   ellipse                       round: CIRCLE; else a closed POLYLINE of 72
//                                 points; solid: SOLIDs as well
//   marker                        its shape: LINEs, CIRCLEs, closed POLYLINEs
//                                 or a POINT (solid and two-colour ones with SOLIDs)
//   text                          TEXT (its em height, rotation and justification)
//   clear                         nothing (the drawing has no background)
//   picture                       nothing (release 12 has no raster entity)
// Line styles are the line types CONTINUOUS, DOT, DASHED, DASHDOT and DIVIDE
// (dot-dot-dash). Exclusive-or items are left out, as in every hard copy.
#pragma once
#include <string>

#include "platform/guikit/display_list.h"

namespace qv::guikit::detail {

std::string dxf_text(const Display_List& list, int width, int height);

}  // namespace guikit::detail
