#include "plotter/generic_graphics/generic_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/system.h"
#include "platform/os/files.h"
#include "plotter/generic_graphics/sequential_summary.h"
#include "plotter/generic_graphics/reader_support.h"

namespace qv::generic_graphics {

namespace {

using detail::fail;

// Numbers behind a keyword: more room than one, so that "exactly one" is a
// count and not the arrays' limit.
struct Key_Numbers {
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int count = 0;
  int line = 0;  // the keyword's line, 0 when not found
};

Key_Numbers key_numbers(int first, int last, std::string_view key) {
  Key_Numbers k;
  int f = first;
  text::Find_Key_Values(text::Line_Array(Generic_Reader.lines), f, last, key, lib::Vector_View<float>(k.v),
                        lib::Vector_View<int>(k.iv), k.count);
  if (k.count > 0) k.line = f;
  return k;
}

std::string key_text(int first, int last, std::string_view key) {
  std::string t;
  int f = first;
  text::Find_Key_Text(text::Line_Array(Generic_Reader.lines), f, last, key, t);
  return t;
}

std::string_view line_at(int l) { return Generic_Reader.lines(l); }

// The first seven non-blank characters of a line, lower case, trailing
// blanks dropped: "Scatter" -> "scatter", "legend on" -> "legend". Kept in
// a small buffer: every line of every block is tested.
struct Option_Word {
  char c[8] = {};
  std::size_t n = 0;
  bool is(std::string_view w) const { return std::string_view(c, n) == w; }
};
Option_Word option_word(std::string_view line) {
  Option_Word w;
  std::size_t k = 0;
  while (k < line.size() && line[k] == ' ') ++k;
  for (; k < line.size() && w.n < 7; ++k) {
    const char ch = line[k];
    w.c[w.n++] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  while (w.n > 0 && w.c[w.n - 1] == ' ') --w.n;
  return w;
}

// A line whose first two non-blank characters are `mark`.
bool opens_with(std::string_view line, std::string_view mark) {
  std::size_t k = 0;
  while (k < line.size() && line[k] == ' ') ++k;
  return line.substr(k, 2) == mark;
}

// One real of a word, the whole word a number.
bool read_real(std::string_view word, float& value) {
  std::array<float, 2> v{};
  std::array<int, 2> iv{};
  int n = 0;
  text::GETNUM(word, lib::Vector_View<float>(v), lib::Vector_View<int>(iv), n);
  if (n != 1 || text::Text_Error_State.flag) return false;
  value = v[0];
  return true;
}

// The numbers of a data line as GETNUM reads them into three places: the
// words are converted here when each of the first three is a plain decimal
// number (std::from_chars gives the float nearest to the text, as GETNUM
// does), and the line goes to GETNUM itself for anything else (a word that
// is not a number, a value beyond the single-precision range), so that the
// result and the count are GETNUM's in every case.
int data_numbers(std::string_view line, std::array<float, 3>& v) {
  int count = 0;
  std::size_t i = 0;
  const std::size_t n = line.size();
  bool plain = true;
  while (count < 3) {
    while (i < n && line[i] == ' ') ++i;
    if (i == n) break;
    std::size_t e = i;
    while (e < n && line[e] != ' ') ++e;
    const char* b = line.data() + i;
    const char* end = line.data() + e;
    bool chars_ok = *b != '+';
    for (const char* c = b; c < end && chars_ok; ++c)
      chars_ok = (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == 'E' || *c == 'e' || *c == '+';
    float x = 0;
    const auto r = chars_ok ? std::from_chars(b, end, x) : std::from_chars_result{b, std::errc::invalid_argument};
    if (r.ec != std::errc() || r.ptr != end) {
      plain = false;
      break;
    }
    v[static_cast<std::size_t>(count++)] = x;
    i = e;
  }
  if (plain) return count;
  std::array<int, 3> iv{};
  v.fill(0.0f);
  text::GETNUM(line, lib::Vector_View<float>(v), lib::Vector_View<int>(iv), count);
  return count;
}

// The fields of the record that a .gdf read stores before its blocks are
// known: kept aside so that a refused file of too many blocks leaves
// nothing behind.
struct Gdf_Head {
  runtime::Fixed_Text<5> plot_type;
  int n_plots;
  runtime::Fixed_Text<132> title, legend_x, legend_y;
  std::array<Generic_Plot, Max_Generic_Plots> plots;
};

Gdf_Head save_head() {
  const auto& g = Generic_Graph_Data;
  return {g.plot_type, g.n_plots, g.title, g.legend_x, g.legend_y, g.plots};
}
void restore_head(const Gdf_Head& h) {
  auto& g = Generic_Graph_Data;
  g.plot_type = h.plot_type.view();
  g.n_plots = h.n_plots;
  g.title = h.title.view();
  g.legend_x = h.legend_x.view();
  g.legend_y = h.legend_y.view();
  g.plots = h.plots;
}

}  // namespace

void Generic_Graph_Data_Type::size_arrays(int rows, int cols) {
  max_points = std::max(rows, 0);
  columns = std::max(cols, 0);
  const std::size_t n = static_cast<std::size_t>(max_points) * static_cast<std::size_t>(columns);
  x.assign(n, 0.0f);
  y.assign(n, 0.0f);
  sigma.assign(n, 0.0f);
  x.shrink_to_fit();
  y.shrink_to_fit();
  sigma.shrink_to_fit();
}

void Reset_Generic_Graph_Data() {
  auto& g = Generic_Graph_Data;
  g.plot_type = "polyl";
  g.n_plots = 0;
  g.title.blank();
  g.legend_x.blank();
  g.legend_y.blank();
  g.file_name.blank();
  g.plots.fill(Generic_Plot{});
}

void Free_Generic_Reader() {
  Generic_Reader.lines.clear();
  Generic_Reader.n_lines = 0;
}

namespace detail {

void fail(std::string_view message, std::string_view path, int line, std::string_view field, int& error) {
  std::string text(message);
  if (!path.empty()) {
    text += '\r';
    text += path;
    if (line > 0) text += ": line " + std::to_string(line);
    if (!field.empty()) text += ": " + std::string(field);
  }
  messages::Show_Error(text);
  error = 1;
}

bool load_lines(std::string_view path) {
  text::Read_File_Text_Lines(path, Generic_Line_Length, Generic_Reader.lines);
  Generic_Reader.n_lines = Generic_Reader.lines.size();
  return Generic_Reader.n_lines > 0;
}

std::string extension_of(std::string_view path) {
  const std::size_t dot = os::extension_dot(path);
  if (dot == std::string_view::npos) return {};
  std::string e(path.substr(dot, 4));
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

}  // namespace detail

void Read_Generic_Data_File(std::string_view path, int& error) {
  error = 0;
  auto& g = Generic_Graph_Data;
  auto& R = Generic_Reader;
  // Nothing of an earlier file carries over into this one's plots.
  for (auto& p : g.plots) p = Generic_Plot{};

  if (!detail::load_lines(path)) return fail("No lines could be read", path, 0, {}, error);
  const int n = R.n_lines;
  const Gdf_Head before = save_head();

  const std::string title = key_text(1, n, "TITLE");
  g.title = title;
  const Key_Numbers np = key_numbers(1, n, "N_PLOTS");
  if (np.count != 1) return fail("Error reading the number of Plots!", path, np.line, "N_PLOTS", error);
  g.n_plots = np.iv[0];
  if (g.n_plots < 1) return fail("Number of plots to draw is zero!", path, np.line, "N_PLOTS", error);
  g.legend_x = key_text(1, n, "LEGEND_X");
  g.legend_y = key_text(1, n, "LEGEND_Y");
  std::string type = key_text(1, n, "PLOT_TYPE");
  if (!runtime::Trim_Right(type).empty()) {
    type = type.substr(0, 7);
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    g.plot_type = std::string_view(type).substr(0, 5);
  }

  // The blocks: "{/" opens the next one, "/}" closes the one opened last.
  R.block_first.fill(0);
  R.block_last.fill(0);
  int c = 0;
  for (int l = 1; l <= n; ++l) {
    const std::string_view line = line_at(l);
    if (opens_with(line, "{/")) {
      if (++c > Max_Generic_Plots) {
        restore_head(before);
        return fail("Plot information incompatible with the number of curves!", path, l,
                    "more than 40 plot blocks", error);
      }
      R.block_first[static_cast<std::size_t>(c - 1)] = l;
    } else if (opens_with(line, "/}") && c > 0) {
      R.block_last[static_cast<std::size_t>(c - 1)] = l;
    }
  }
  int blocks = 0;
  for (int b = 0; b < Max_Generic_Plots; ++b) {
    if (R.block_first[b] == 0 && R.block_last[b] == 0) break;
    if (R.block_first[b] < R.block_last[b]) ++blocks;
  }
  if (blocks != g.n_plots)
    return fail("Plot information incompatible with the number of curves!", path, np.line,
                "N_PLOTS " + std::to_string(g.n_plots) + ", blocks " + std::to_string(blocks), error);

  const bool pie = g.plot_type.view() == "piech";
  int max_points = 0;
  for (int b = 1; b <= g.n_plots; ++b) {
    const int first = R.block_first[static_cast<std::size_t>(b - 1)];
    const int last = R.block_last[static_cast<std::size_t>(b - 1)];
    const Key_Numbers k = key_numbers(first, last, "N_POINTS");
    if (k.count < 1) continue;
    // Checked against the block before any array is sized: its data lines
    // end before its "/}".
    if (k.iv[0] > 0 && k.iv[0] > last - k.line - 1)
      return fail("Error reading data!", path, k.line,
                  "N_POINTS " + std::to_string(k.iv[0]) + " runs past the end of the block", error);
    if (pie && k.iv[0] > Max_Generic_Plots) {
      restore_head(before);
      return fail("Plot information incompatible with the number of curves!", path, k.line,
                  "a pie chart of more than 40 slices", error);
    }
    max_points = std::max(max_points, k.iv[0]);
  }
  if (max_points <= 0) return fail("Error reading the maximum points for curves!", path, 0, "N_POINTS", error);

  g.size_arrays(max_points, g.n_plots);

  for (int b = 1; b <= g.n_plots; ++b) {
    const int first = R.block_first[static_cast<std::size_t>(b - 1)];
    const int last = R.block_last[static_cast<std::size_t>(b - 1)];
    Generic_Plot& p = g.plots[static_cast<std::size_t>(b - 1)];
    // A pie chart keeps its slice labels in the labels of the plots: only
    // its first block (the one drawn) writes them.
    const bool labels = !pie || b == 1;
    if (labels) p.label = key_text(first, last - 1, "{/");
    const Key_Numbers k = key_numbers(first + 1, last - 1, "N_POINTS");
    if (k.count != 1 || k.iv[0] < 0)
      return fail("Error in the number of points for this data set", path, k.line > 0 ? k.line : first, "N_POINTS",
                  error);
    p.n_points = k.iv[0];
    // The count found here may stand on another line than the one that
    // sized the arrays ("{/ a N_POINTS 1" above "N_POINTS 60").
    if (p.n_points > g.max_points || (pie && p.n_points > Max_Generic_Plots))
      return fail("Error reading data!", path, k.line, "N_POINTS larger than the arrays sized for it", error);
    if (k.line + p.n_points >= last)
      return fail("Error reading data!", path, k.line, "N_POINTS runs past the end of the block", error);
    for (int i = 1; i <= p.n_points; ++i) {
      const int l = k.line + i;
      const std::string_view line = line_at(l);
      if (pie) {
        std::array<runtime::Fixed_Text<50>, 4> words;
        int nw = 0;
        text::Split_Into_Words(line, text::Text_Array(words), nw);
        float v1 = 0, v2 = 0;
        if (nw < 1 || !read_real(words[0].trimmed(), v1))
          return fail("Error reading data!", path, l, "field 1 (value)", error);
        if (nw < 2 || !read_real(words[1].trimmed(), v2))
          return fail("Error reading data!", path, l, "field 2 (value)", error);
        g.X(i, b) = v1;
        g.Y(i, b) = v2;
        if (labels) g.plots[static_cast<std::size_t>(i - 1)].label = nw >= 3 ? words[2].trimmed() : std::string_view{};
      } else {
        std::array<float, 3> v{};
        const int count = data_numbers(line, v);
        if (count < 1) return fail("Error reading data!", path, l, "field 1 (x)", error);
        g.X(i, b) = v[0];
        if (count >= 2) g.Y(i, b) = v[1];
        if (count >= 3) g.S(i, b) = v[2];
      }
    }
    for (int l = first + 1; l <= last - 1; ++l) {
      const Option_Word w = option_word(line_at(l));
      if (w.is("marker")) {
        p.markers = true;
      } else if (w.is("scatter")) {
        p.markers = true;
        p.scatter = true;
      } else if (w.is("errbar")) {
        p.error_bars = true;
      } else if (w.is("legend")) {
        p.show_legend = true;
      }
    }
  }
}

void Read_By_Extension(std::string_view path, bool read_file, int& error) {
  const std::string ext = detail::extension_of(path);
  if (ext == ".gdf") {
    Read_Generic_Data_File(path, error);
  } else if (ext == ".seq") {
    Read_Sequential_Summary(path, read_file, error);
  } else {
    messages::Show_Error("Incompatible format for Graphics representation!");
    error = 1;
  }
}

void Open_Generic_Data_File(int& error) {
  error = 0;
  std::string dir = os::current_directory();
  if (dir.size() > 512) dir.resize(512);
  const std::string initial = dir + guikit::directory_separator() + ".gdf";
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Generic Data Files|*.gdf;*.seq|", "Generic Data Files",
                           initial, path)) {
    error = 1;
    return;
  }
  Generic_Graph_Data.file_name = path;
  Read_By_Extension(Generic_Graph_Data.file_name.trimmed(), true, error);
}

}  // namespace qv::generic_graphics
