// What the readers of the calculated-profile kinds share: the file as
// lines with a cursor, the failure text with its line and file, the
// allocations of one reading and the reflection texts. Private to the
// calculated-profile reader.
// Uses: the run time's units and edit formats, the plotter's records.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::datafiles::prf {

constexpr int Max_Phases = 16;

// A file read whole, line by line; `taken` lines have been read.
struct Line_Source {
  std::string name;  // for the messages: the file name without its directory
  std::vector<std::string> lines;
  std::size_t taken = 0;
  bool hit_end = false;
  std::int64_t bytes = 0;  // the size of every line with its end
  std::int64_t bytes_taken = 0;

  // False when the file cannot be opened.
  bool load(std::string_view path);
  // False at the end of the file.
  bool get(std::string& line);
  std::size_t remaining_lines() const { return lines.size() - taken; }
  std::int64_t remaining_bytes() const { return bytes - bytes_taken; }
  // The source of one formatted or list-directed read.
  runtime::Record_Source source();
};

// One reading: the records being filled and the failure text.
struct Reading {
  Line_Source& in;
  plot_state::Diffraction_Pattern_Type& p;
  plot_state::Profile_Info_Type& info;
  std::string message;
  std::string line2;  // as read, cut to 256 characters

  // Sets the message to `what` followed by where it happened and returns
  // false: " in line N of NAME", N the last line taken (one past the last
  // line at the end of the file).
  bool fail(std::string_view what);
  bool fail_at(std::string_view what, std::size_t line);
  // Formatted and list-directed reads from the cursor; false on any
  // failure and on a real that is not finite.
  bool read(const runtime::Edit_Format& f, std::span<const runtime::In_Item> items);
  bool read(const runtime::Edit_Format& f, std::initializer_list<runtime::In_Item> items) {
    return read(f, std::span<const runtime::In_Item>(items.begin(), items.size()));
  }
  bool read_list(std::span<const runtime::In_Item> items);
  bool read_list(std::initializer_list<runtime::In_Item> items) {
    return read_list(std::span<const runtime::In_Item>(items.begin(), items.size()));
  }
};

// A parsed format of a literal text, made once.
const runtime::Edit_Format& format(std::string_view text);
// True when every value read into a real of `items` is finite.
bool all_finite(std::span<const runtime::In_Item> items);
bool all_finite(std::span<const float> values);

// x, y, y_calc and, as asked, the background or sigma: npts zeros each,
// their flags set.
void allocate_points(plot_state::Diffraction_Pattern_Type& p, int npts, bool background, bool sigma);
// The reflection arrays of n entries (code, vector index, phase, position,
// text), zero and blank; n_refl := n.
void allocate_reflections(plot_state::Profile_Info_Type& info, int n);
// The largest and smallest of y and y_calc over points 1..n; with
// `excluded`, ymax over the points outside every excluded region and at
// least 0.
void set_y_range(plot_state::Diffraction_Pattern_Type& p, const plot_state::Profile_Info_Type& info, int n,
                 bool excluded);

// The reflection texts.
runtime::Fixed_Text<80> plain_label(int h, int k, int l, int phase, int wavelength);
runtime::Fixed_Text<80> vector_label(int h, int k, int l, int phase, const float* vector, int wavelength,
                                     bool fixed_column);
runtime::Fixed_Text<80> contribution_label(int h, int k, int l, int phase, int contribution);
runtime::Fixed_Text<80> phase_label(int h, int k, int l, int phase);

// The kinds; each fills the records from the line after line 2 and returns
// false after setting the message.
bool Read_Fixed_Column(Reading& r);
bool Read_Tab_Separated(Reading& r);
bool Read_QKX(Reading& r);
bool Read_Intensity_List(Reading& r);
bool Read_PDF_Profile(Reading& r, std::string_view profile_dir);

}  // namespace qv::datafiles::prf
