// What the kit's drawing files share: the making, conversion and emission of
// display-list items for the current drawing state. Internal to the kit.
// Uses: kit_state.h.
#pragma once
#include "platform/guikit/kit_state.h"

namespace qv::guikit::detail {

inline Draw_State& ds() { return kit().draw; }

// Tick marks of the presentation axes are 1.5 % of the graphics area long,
// outside the frame.
constexpr double tick_fraction = 0.015;

// Restores the parts of the drawing state that a plot call changes.
struct State_Keeper {
  Draw_State saved = ds();
  ~State_Keeper() {
    Draw_State& s = ds();
    s.colour = saved.colour;
    s.colour2 = saved.colour2;
    s.style = saved.style;
    s.line_width = saved.line_width;
    s.fill = saved.fill;
    s.justify = saved.justify;
    s.angle = saved.angle;
  }
};

// An item of the kind with the drawing state's colours, line, fill and hatch.
Draw_Item item_of(Item_Kind kind);
// Graphics units to pixels of the target; on failure false with Error_Bad_Units.
bool to_pixels(const Target& t, double gx, double gy, Pixel_Point& p);
// The graphics area of the target in pixels (width, height).
void area_size(const Target& t, double& w, double& h);
// Pixels per graphics unit along x and y for the target (signed: y grows down).
bool unit_scale(const Target& t, double& sx, double& sy);
// Records the item on the target and paints it, with the clipping rectangle
// of the drawing state when it is on.
bool emit(Target& t, Draw_Item it);

}  // namespace guikit::detail
