// The data of the generic-graphics window and the keyword data file (.gdf)
// that fills it; the file chooser that opens a .gdf or .seq file.
// Uses: the library's keyword search, line reading and number splitting,
// its message boxes, and the kit's file chooser.
//
// Every reader shows its own message in the error box ("Error Message")
// and returns error 1; the box's first line is the message itself, a
// second line names the file, the line and the field where there is one.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/text/key_search.h"
#include "platform/runtime/fixed_text.h"

namespace qv::generic_graphics {

constexpr int Max_Generic_Plots = 40;
// The lines of both readers are cut at this length.
constexpr int Generic_Line_Length = 132;

struct Generic_Plot {
  runtime::Fixed_Text<40> label;  // a pie chart keeps its slice labels here, slice i in plot i
  int n_points = 0;
  bool show_legend = false;
  bool error_bars = false;
  bool markers = false;
  bool scatter = false;
};

struct Generic_Graph_Data_Type {
  // "polyl", "scatt", "histo", "polar" or "piech"; anything else draws nothing.
  runtime::Fixed_Text<5> plot_type = "polyl";
  int n_plots = 0;
  runtime::Fixed_Text<132> title;
  runtime::Fixed_Text<132> legend_x;
  runtime::Fixed_Text<132> legend_y;
  runtime::Fixed_Text<255> file_name;
  std::array<Generic_Plot, Max_Generic_Plots> plots{};
  // x, y and sigma: max_points x columns, column k after column k - 1.
  int max_points = 0;
  int columns = 0;
  std::vector<float> x, y, sigma;

  // Point i of plot k, both from 1.
  float& X(int i, int k) { return x[index(i, k)]; }
  float& Y(int i, int k) { return y[index(i, k)]; }
  float& S(int i, int k) { return sigma[index(i, k)]; }
  float X(int i, int k) const { return x[index(i, k)]; }
  float Y(int i, int k) const { return y[index(i, k)]; }
  float S(int i, int k) const { return sigma[index(i, k)]; }
  // Releases the arrays and makes them rows x cols of zeros.
  void size_arrays(int rows, int cols);

 private:
  std::size_t index(int i, int k) const {
    return static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(max_points) + static_cast<std::size_t>(i - 1);
  }
};

inline Generic_Graph_Data_Type Generic_Graph_Data;

// What the two readers keep between calls: the lines of the file last read
// (its text once, each line cut at Generic_Line_Length) and the .gdf block
// table (first and last line of each block, 0 unseen).
struct Generic_Reader_State {
  text::Text_Lines lines;
  int n_lines = 0;
  std::array<int, Max_Generic_Plots> block_first{};
  std::array<int, Max_Generic_Plots> block_last{};
};
inline Generic_Reader_State Generic_Reader;

// plot_type "polyl", every flag false, labels blank, n_plots and every
// n_points 0, the texts and file_name blank. The arrays stay.
void Reset_Generic_Graph_Data();

// The chooser "Generic Data Files" (filter "Generic Data Files|*.gdf;*.seq|",
// starting at the current directory), the path into file_name, then the
// reader of its extension. error 0: the data are ready to draw; 1: cancelled,
// refused ("Incompatible format for Graphics representation!") or the reader
// failed.
void Open_Generic_Data_File(int& error);

// The reader of a path by the four characters from its last ".", lower
// case: ".gdf" or ".seq" (read_file as Read_Sequential_Summary takes it);
// another kind is refused with the box above. error as the readers give it.
void Read_By_Extension(std::string_view path, bool read_file, int& error);

// Reads a .gdf file into Generic_Graph_Data: error 0, or 1 with its message
// shown. The per-plot options, labels and point counts are cleared first;
// on an error the fields stored before it stay, except that a file of more
// than 40 blocks, or a pie chart of more than 40 slices, keeps nothing.
// Data lines must lie inside their block (before its "/}").
void Read_Generic_Data_File(std::string_view path, int& error);

// Frees the lines of the file last read (Close and Exit of the window).
void Free_Generic_Reader();

}  // namespace qv::generic_graphics
