// The marks of the cursor read-out, drawn straight into the target selected
// (the main window, over the picture copied from Plot_Bitmap, so that the
// next copy wipes them out): red ticks on reflections of the PRF profile,
// magenta sticks on entries of the generator's list, and the read-out box.
// Uses: the plotter's tables, the kit's drawing.
#pragma once
#include <span>
#include <string>

namespace qv::plot_engine {

// Red ticks, thickness 3, on the listed reflections (indices from 1) of
// the PRF profile, each over its own phase's tick row. Indices outside the
// reflection arrays, and reflections of a phase without a row, are passed
// over. Nothing for an empty list.
void Mark_PRF_Reflections(int n, std::span<const int> list);
// Magenta sticks, thickness 3, from y_min up to the height of the listed
// entries (from 1) of HKLGen_Reflection_List.
void Draw_HKLGen_Sticks(int n, std::span<const int> list);
// The box of n lines of `width` characters beside the cursor (x, y in the
// units of the graph last drawn): 10 window units a character, 20 a line,
// moved once left by half the window when it passes the right edge and
// down by half when it passes the top; light grey, raised edges, black
// Courier text, line 1 at the bottom. Nothing for n < 1.
void Draw_Readout_Box(float x, float y, int n, int width, std::span<const std::string> lines);

}  // namespace qv::plot_engine
