#include "plotter/datafiles/preferences_file.h"

#include <array>
#include <algorithm>
#include <span>
#include <vector>

#include "platform/os/directories.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/prf_reading.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::datafiles {

namespace ps = plot_state;
using runtime::In_Item;
using runtime::Out_Item;

namespace {

constexpr std::string_view Banner = "<<<<< Preferences setting file (do not edit and modify) >>>>>";

std::string joined(std::string_view dir, std::string_view name) {
  return std::string(runtime::Trim_Right(dir)) + ps::Plotter_Configuration.Dir_Sep + std::string(name);
}

std::string home_settings_dir() {
  const std::string home = os::environment_text("HOME");
  if (runtime::Trim_Right(home).empty()) return {};
  return joined(home, ".zqs");
}

std::string text_of(std::string_view fmt, std::initializer_list<Out_Item> items) {
  return runtime::Format_Text(prf::format(fmt), items);
}

}  // namespace

std::string Preferences_File_Path(std::string_view scope) {
  const auto& c = ps::Plotter_Configuration;
  const std::string name(c.Prefs_File_Name.trimmed());
  if (!runtime::Text_Equal(c.OS_Code.view(), "WIND")) {
    const std::string dir = home_settings_dir();
    return dir.empty() ? std::string() : joined(dir, name);
  }
  if (runtime::Text_Equal(scope, "local")) return joined(os::current_directory(), name);
  const auto& suite = ps::Plot_Preferences.environment.Install_Dir;
  return joined(suite.is_blank() ? c.Start_Dir.view() : suite.view(), name);
}

void Write_Preferences_File(bool& failed, std::string& message, std::string_view scope) {
  failed = true;
  const auto& c = ps::Plotter_Configuration;
  const std::string path =
      runtime::Text_Equal(scope, "local") || runtime::Text_Equal(scope, "global") ? Preferences_File_Path(scope) : "";
  if (!path.empty() && !runtime::Text_Equal(c.OS_Code.view(), "WIND")) {
    const std::string dir = home_settings_dir();
    if (!runtime::File_Exists(dir)) os::make_directory(dir);
  }
  Text_File_Writer w;
  if (path.empty() || !w.open(path)) {
    message = "Unable to write setting file";
    return;
  }
  const auto& p = ps::Plot_Preferences;
  const auto& mw = p.main_window;
  const auto& env = p.environment;
  auto size = [](int v) { return std::clamp(v, 1, 99999); };
  auto trimmed = [](std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); };
  w.line(Banner);
  w.line(trimmed(c.Program_Name.view()) + " " + trimmed(c.Version_Text.view()) + " " + trimmed(c.Version_Date.view()));
  w.line("<-- Main window Preferences -->");
  w.line(text_of("(I5,I5,I10,I10,L3)",
                 {size(mw.Window_Width), size(mw.Window_Height), mw.background, mw.foreground, mw.save_recent_files}));
  w.line("<-- Environment Preferences -->");
  w.line(text_of("(L3,L3)", {env.always_save_context, env.use_internal_editor}));
  w.line(env.Install_Dir.trimmed());
  for (const auto* t : {&env.editor_program, &env.browser_program, &env.pdf_reader, &env.cif_viewer, &env.ps_viewer,
                        &env.compression_program})
    w.line(t->view());
  w.line(env.refinement_program.trimmed());
  w.line(env.console_prefix.trimmed());
  w.line("<-- Profile Data Preferences -->");
  for (const auto& s : p.profile_styles)
    w.line(text_of("(6I10,L3)", {s.line_colour, s.line_style, s.line_width, s.marker_colour, s.marker_type,
                                 s.marker_size, s.match_colour}));
  const auto& g = p.graph2d;
  const auto& f = p.prf;
  w.line("<-- Graph 2D Preferences -->");
  w.line(g.title_single.view());
  w.line(g.title_multi.view());
  w.line(text_of("(3I10,L3)", {g.frame_background, g.frame_foreground, f.excluded_colour, f.show_excluded}));
  for (const auto* t : {&g.title, &g.label_x, &g.label_y})
    w.line(text_of("(5I10)", {t->colour, t->placement, t->font, t->style, t->size}));
  w.line(text_of("(4I10)", {g.legend.placement, g.legend.font, g.legend.style, g.legend.size}));
  for (const auto* s : {&g.scale_x, &g.scale_y})
    w.line(text_of("(5I10)", {s->colour, s->format, s->font, s->style, s->size}));
  w.line("<-- Preferences Profile PRF-->");
  for (const auto* cv : {&f.ycalc, &f.ydif})
    w.line(text_of("(5I10)", {cv->colour, cv->line_style, cv->line_width, cv->marker_type, cv->marker_size}));
  w.line(text_of("(I10,I10,L3)", {f.reflections_colour, f.reflections_width, f.live_reflections}));
  w.line(text_of("(I10,4L3)", {f.excluded_colour, f.show_excluded, f.ignore_excluded_at_sides,
                               f.excluded_match_foreground, f.hide_negative}));
  const auto& ct = p.contour2d;
  w.line("<-- Graph 2D Contour Preferences -->");
  w.line(ct.title.view());
  w.line(text_of("(4I10)", {ct.background, ct.foreground, ct.min_z_colour, ct.max_z_colour}));
  w.line(text_of("(3I10)", {ct.graph_type, ct.granularity, ct.n_levels}));
  {
    std::vector<Out_Item> colours(ct.custom_colours.begin(), ct.custom_colours.end());
    w.line(runtime::Format_Text(prf::format("(20I10)"), colours));
  }
  w.line("<-- Graph 3D Preferences -->");
  w.line(p.graph3d.title.view());
  w.line(text_of("(I10)", {p.graph3d.background}));
  const auto& sf = p.surface3d;
  w.line("<-- Graph 3D Surface Preferences -->");
  w.line(sf.title.view());
  w.line(text_of("(4I10)", {sf.background, sf.lattice_colour, sf.min_z_colour, sf.max_z_colour}));
  w.line(text_of("(I10)", {sf.graph_type}));
  const auto& q = p.quickview;
  w.line("<-- QuickView PRF Preferences -->");
  w.line(text_of("(I10,I10)", {q.background, q.foreground}));
  w.line(text_of("(L3)", {q.show_excluded}));
  w.line(text_of("(I10)", {q.excluded_colour}));
  if (!w.commit()) {
    message = "Unable to write setting file";
    return;
  }
  failed = false;
}

namespace {

// The file line by line; a value line is one record read with its format.
struct Prefs_Reader {
  prf::Line_Source in;
  std::string line;

  bool title() {
    if (!in.get(line)) return false;
    if (line.size() > 100) line.resize(100);
    return true;
  }
  bool values(std::string_view fmt, std::initializer_list<In_Item> items) {
    if (!in.get(line)) return false;
    return runtime::Read_Internal(line, prf::format(fmt), items) == runtime::Io_Ok;
  }
  bool values(std::string_view fmt, std::span<const In_Item> items) {
    if (!in.get(line)) return false;
    return runtime::Read_Internal(line, prf::format(fmt), items) == runtime::Io_Ok;
  }
  template <int N>
  bool text(runtime::Fixed_Text<N>& t) {
    if (!in.get(line)) return false;
    t = line;
    return true;
  }
  void back() {
    --in.taken;
    in.hit_end = false;
  }
};

}  // namespace

void Read_Preferences_File(std::string_view path, bool& failed, std::string& message) {
  failed = true;
  Prefs_Reader rd;
  const std::string name(runtime::Trim_Right(path));
  if (!runtime::File_Exists(name) || !rd.in.load(name)) {
    message = "Unable to read setting file";
    return;
  }
  auto stop = [&](std::string_view text) { message = std::string(text); };
  auto& p = ps::Plot_Preferences;
  auto& mw = p.main_window;
  auto& env = p.environment;
  if (!rd.title()) return stop("Error reading line 1 of header");
  if (!rd.title()) return stop("Error reading line 2 of header");
  if (!rd.title()) return stop("Error reading line 1 of main window preferences values");
  if (!rd.values("(I5,I5,I10,I10,L3)", {mw.Window_Width, mw.Window_Height, mw.background, mw.foreground,
                                         mw.save_recent_files}))
    return stop("Error reading main window preferences values");
  if (!rd.title()) return stop("Error reading title section environment");
  rd.values("(L3,L3)", {env.always_save_context, env.use_internal_editor});
  rd.text(env.Install_Dir);
  rd.text(env.editor_program);
  rd.text(env.browser_program);
  rd.text(env.pdf_reader);
  rd.text(env.cif_viewer);
  rd.text(env.ps_viewer);
  constexpr std::string_view environment_error = "Error reading enviroment preferences values";
  if (!rd.text(env.compression_program)) return stop(environment_error);
  // Lines 14 and 15 came later: older files lack both, and the title after
  // them holds "<". A file with both is read as written (the writer's blank
  // or other program names included); of a single line, the one naming
  // "zq2k" is line 14, any other line 15.
  std::array<std::string, 2> later;
  int n_later = 0;
  while (n_later < 2) {
    if (!rd.title()) return stop(environment_error);
    if (rd.line.find('<') != std::string::npos) {
      rd.back();
      break;
    }
    later[static_cast<std::size_t>(n_later++)] = std::string(runtime::Trim_Right(rd.line));
  }
  const bool line_14 = n_later == 2 || (n_later == 1 && later[0].find("zq2k") != std::string::npos);
  if (line_14 && !later[0].empty()) env.refinement_program = later[0];
  const std::string& line_15 = n_later == 2 ? later[1] : later[0];
  if ((n_later == 2 || (n_later == 1 && !line_14)) && !line_15.empty()) env.console_prefix = line_15;
  if (!rd.title()) return stop("Error reading title section profiles data");
  for (auto& s : p.profile_styles)
    if (!rd.values("(6I10,L3)", {s.line_colour, s.line_style, s.line_width, s.marker_colour, s.marker_type,
                                 s.marker_size, s.match_colour}))
      return stop("Error reading setting of profiles data");
  auto& g = p.graph2d;
  auto& f = p.prf;
  if (!rd.title()) return stop("Error reading title section graphic 2D");
  rd.text(g.title_single);
  rd.text(g.title_multi);
  rd.values("(3I10,L3)", {g.frame_background, g.frame_foreground, f.excluded_colour, f.show_excluded});
  for (auto* t : {&g.title, &g.label_x, &g.label_y})
    rd.values("(5I10)", {t->colour, t->placement, t->font, t->style, t->size});
  rd.values("(4I10)", {g.legend.placement, g.legend.font, g.legend.style, g.legend.size});
  rd.values("(5I10)", {g.scale_x.colour, g.scale_x.format, g.scale_x.font, g.scale_x.style, g.scale_x.size});
  if (!rd.values("(5I10)", {g.scale_y.colour, g.scale_y.format, g.scale_y.font, g.scale_y.style, g.scale_y.size}))
    return stop("Error reading graphic 2D preferences values");
  rd.title();
  for (auto* cv : {&f.ycalc, &f.ydif})
    rd.values("(5I10)", {cv->colour, cv->line_style, cv->line_width, cv->marker_type, cv->marker_size});
  rd.values("(I10,I10,L3)", {f.reflections_colour, f.reflections_width, f.live_reflections});
  if (!rd.values("(I10,4L3)", {f.excluded_colour, f.show_excluded, f.ignore_excluded_at_sides,
                               f.excluded_match_foreground, f.hide_negative}))
    return stop("Error reading PRF preferences values");
  auto& ct = p.contour2d;
  rd.title();
  rd.text(ct.title);
  rd.values("(4I10)", {ct.background, ct.foreground, ct.min_z_colour, ct.max_z_colour});
  rd.values("(3I10)", {ct.graph_type, ct.granularity, ct.n_levels});
  {
    std::vector<In_Item> colours(ct.custom_colours.begin(), ct.custom_colours.end());
    if (!rd.values("(20I10)", colours)) return stop("Error reading graphic 2D contour preferences values");
  }
  rd.title();
  rd.text(p.graph3d.title);
  if (!rd.values("(I10)", {p.graph3d.background})) return stop("Error reading graphic 3D preferences values");
  auto& sf = p.surface3d;
  rd.title();
  rd.text(sf.title);
  rd.values("(4I10)", {sf.background, sf.lattice_colour, sf.min_z_colour, sf.max_z_colour});
  if (!rd.values("(I10)", {sf.graph_type})) return stop("Error reading graphic 3D Surface preferences values");
  auto& q = p.quickview;
  rd.title();
  rd.values("(I10,I10)", {q.background, q.foreground});
  rd.values("(L3)", {q.show_excluded});
  if (!rd.values("(I10)", {q.excluded_colour})) return stop("Error reading QuickView preferences values");
  failed = false;
}

}  // namespace qv::datafiles
