/*
 * Builds and draws the surface where the density reaches a sigma-based level, together with an
 * optional molecule model read from a bond list. Mesh vertices and model atoms become Cartesian
 * coordinates about one shared centre, and the view is turned or zoomed by changing those
 * coordinates in place. A rebuild therefore runs in a fixed order: recompute the model, mesh and
 * centre the surface, replay the stored rotation where the view is to be kept, then draw. The
 * state is shared through Molecule, Map_View, Oblique_Box and the surface records. The rest resets
 * the map view and writes it to the printer, to picture files or as text.
 */
#include "fourier/map_isosurface.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "fourier/density_file.h"
#include "fourier/map_contours.h"
#include "library/density_maps/isosurface.h"
#include "library/math/sorting.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/windows.h"

namespace qv::fourier {

namespace {

// Tolerance for two tests here: a level change smaller than this is ignored, and map limits this
// close to 0 and 1 count as the whole cell.
constexpr float Near = 1.0e-4f;
// Characters of a bond list line that are read; the rest of a longer line is dropped before the
// numbers are parsed.
constexpr int Max_Line = 150;
constexpr int Max_Numbers = 25;
// The printer's page: the smaller side of an A4 sheet in points.
constexpr double Printer_Page = 595.0;
// The packed colour red 60, green 61, blue 61: a background at or below it
// is kept on the hard copy's page.
constexpr int Dark_Background = 4013372;

// A name that starts with a slash is taken as a full path; anything else, a blank name included,
// is put in the working directory.
std::string work_file(std::string_view name) {
  const std::string n = trim(name);
  if (!n.empty() && n.front() == '/') return n;
  return in_directory(Model.Work_Dir.view(), n);
}

// Row r[i] is where unit vector i ends up, so the point (1, 0, 0) becomes r[0]. Turning the three
// rows along with the points therefore keeps a record of the whole rotation that can be replayed
// later.
Point3 turn(const Point3& p, const std::array<Point3, 3>& r) {
  Point3 q{};
  for (std::size_t k = 0; k < 3; ++k) q[k] = p[0] * r[0][k] + p[1] * r[1][k] + p[2] * r[2][k];
  return q;
}

// Every turned object (model points, surface records, rotation vectors) by f.
template <class F>
void turn_all(F f, bool vectors) {
  // Model and surface must go through the same f, or they drift apart on the screen. Pass vectors
  // as true only for a new rotation: a zoom would spoil the unit length of the rows, and a replay
  // would apply the rotation to itself.
  auto& m = Molecule;
  if (Map_View.Model_Loaded)
    for (auto& p : m.Model_Cart) p = f(p);
  // Records are numbered from 1, and their fourth value is a shape code, which is left alone.
  for (int r = 1; r <= Surface_Vertex_Count; ++r) {
    const Point3 p = f(Point3{Surface_Value(1, r), Surface_Value(2, r), Surface_Value(3, r)});
    Surface_Value(1, r) = p[0];
    Surface_Value(2, r) = p[1];
    Surface_Value(3, r) = p[2];
  }
  if (vectors)
    for (auto& v : m.Model_Rotation) v = f(v);
}

// Sets the plot box to the extent of the points plus a margin on each side, given as a fraction of
// the extent. With x from -2 to 3 and a margin of 0.2 the width is 5, so the box runs from -3 to
// 4. Without points the former box stays.
void box_of(const std::vector<std::array<float, 2>>& xy, float margin) {
  if (xy.empty()) return;
  float x0 = xy[0][0], x1 = x0, y0 = xy[0][1], y1 = y0;
  for (const auto& p : xy) x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
  const float wx = std::fabs(x1 - x0), wy = std::fabs(y1 - y0);
  auto& b = Oblique_Box;
  b.Box_X_Min = x0 - margin * wx;
  b.Box_X_Max = x1 + margin * wx;
  b.Box_Y_Min = y0 - margin * wy;
  b.Box_Y_Max = y1 + margin * wy;
  // A flat picture still gets a box of some size.
  if (!(b.Box_X_Max > b.Box_X_Min)) b.Box_X_Min -= 1.0f, b.Box_X_Max += 1.0f;
  if (!(b.Box_Y_Max > b.Box_Y_Min)) b.Box_Y_Min -= 1.0f, b.Box_Y_Max += 1.0f;
}

std::vector<std::array<float, 2>> model_xy() {
  std::vector<std::array<float, 2>> xy;
  for (const auto& p : Molecule.Model_Cart) xy.push_back({p[0], p[1]});
  return xy;
}

std::vector<std::array<float, 2>> surface_xy() {
  std::vector<std::array<float, 2>> xy;
  for (int r = 1; r <= Surface_Vertex_Count; ++r) xy.push_back({Surface_Value(1, r), Surface_Value(2, r)});
  return xy;
}

// The mesh of the threshold into the records, turned Cartesian.
void mesh(const std::optional<std::array<float, 6>>& box) {
  const auto& d = Density;
  // The level is given in sigmas above the mean: with sigma 0.2, mean 0.1 and a level of 3, the
  // threshold is 0.7.
  const float t = Map_View.Iso_Sigma_Level * d.Rho_Sigma + d.Rho_Mean;
  std::array<float, 1> levels{t};
  std::array<int, 1> counts{};
  // Cleared before the test for an empty map, so that callers see no surface instead of the former
  // one.
  Surface_Vertex_Count = 0;
  if (d.Rho.empty()) return;
  density_maps::Calc_Isosurface_Mesh(
      density_maps::Map_View<const float>(d.Rho, d.Rho_Dims[0], d.Rho_Dims[1], d.Rho_Dims[2]), d.Rho_Dims, 1,
      lib::Vector_View<const float>(levels), "TT", lib::Vector_View<int>(counts),
      lib::Matrix_View<float>(Surface_Vertices().data(), 4, Surface_Records), box);
  // The count bounds every later loop over the records, so it is held within their capacity.
  Surface_Vertex_Count = std::clamp(counts[0], 0, Surface_Records);
  // The mesh comes back in fractions of the cell. From here on the records are Cartesian but not
  // yet centred; the caller has to run centre_records.
  for (int r = 1; r <= Surface_Vertex_Count; ++r) {
    const Point3 c = Frac_To_Cart({Surface_Value(1, r), Surface_Value(2, r), Surface_Value(3, r)});
    Surface_Value(1, r) = c[0];
    Surface_Value(2, r) = c[1];
    Surface_Value(3, r) = c[2];
  }
}

void centre_records(const Point3& c) {
  for (int r = 1; r <= Surface_Vertex_Count; ++r)
    for (int k = 1; k <= 3; ++k) Surface_Value(k, r) -= c[static_cast<std::size_t>(k - 1)];
}

// Sums in double, since adding many float coordinates would lose digits. With no records the
// divisor is 1 and the result is the origin.
Point3 records_mean() {
  double s[3] = {0, 0, 0};
  for (int r = 1; r <= Surface_Vertex_Count; ++r)
    for (int k = 1; k <= 3; ++k) s[k - 1] += Surface_Value(k, r);
  const double n = std::max(Surface_Vertex_Count, 1);
  return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n)};
}

// Shared by the printer and the picture files. A null name_field means the printer: no file is
// asked for and a failure at the end gives no message. The file's extension is ext, while
// filter_ext is what the dialog offers, so the two may differ.
void export_picture(guikit::Hardcopy_Device device, std::string_view ext, std::string_view filter_ext,
                    Name_Text* name_field) {
  int W = 1, H = 1;
  guikit::window_client_size(guikit::Main_Window, 0, W, H);
  W = std::max(W, 1);
  H = std::max(H, 1);
  // Files take the window's own size; the printer's page its A4 width.
  const double s = device == guikit::Hardcopy_Device::Printer ? std::min(Printer_Page / W, Printer_Page / H) : 1.0;
  // One factor serves both sides, which keeps the shape of the window. For a printed window of
  // 1190 x 800 the factors are 0.5 and 0.74; the smaller gives a page of 595 x 400.
  guikit::Hardcopy_Options o;
  o.width = static_cast<int>(std::lround(W * s));
  o.height = static_cast<int>(std::lround(H * s));
  o.background = Map_View.Background_Colour <= Dark_Background;
  std::string path;
  if (name_field != nullptr) {
    std::string chosen;
    const std::string filter = "Fourier Graphic File|*." + std::string(filter_ext) + "|";
    const auto file_of = [ext](const std::string& c) { return Export_Name(c, ext); };
    if (!guikit::choose_save_file(3, filter, "Graphics File", Proposed_Export_Name(filter_ext), file_of, chosen, path))
      return;
    // Checked before the name is stored, so a refused name leaves the field as it was.
    if (static_cast<int>(path.size()) > Name_Length) {
      messages::Show_Error("The file name is longer than 150 characters: nothing is written\n" + path);
      return;
    }
    *name_field = path;
  }
  // The ordinary redraw produces the picture, so it has to stand between begin and end.
  if (!guikit::hardcopy_begin(device, path, o)) return;
  Redraw_Map_View();
  if (!guikit::hardcopy_end() && name_field != nullptr) messages::Show_Error("The picture could not be written\n" + path);
}

}  // namespace

// Allocated at the first call with four floats per record, and kept until the program ends. The
// mesh and the drawing rely on this fixed size.
std::vector<float>& Surface_Vertices() {
  static std::vector<float> records(4 * static_cast<std::size_t>(Surface_Records), 0.0f);
  return records;
}

// Reads the whole list into a separate model and moves it into Molecule only after every check has
// passed, so a bad file cannot leave a half-read model. An unreadable file, one with fewer than
// two lines or one without entries returns false silently; a faulty entry also shows a message
// with its line.
bool Read_Bond_List_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // The file is opened in binary mode, so the carriage return of a Windows line end has to be
    // removed here.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  if (lines.size() < 2) return false;
  // One line is set aside for the comment line, so a file of five lines may hold at most four
  // entries. Blank lines and lines starting with an exclamation mark are skipped but still count
  // here.
  const int slots = static_cast<int>(lines.size()) - 1;
  const auto& atoms = Model.Atom_List;
  const auto& sg = Density.Space_Group;
  Molecule_Model_Type next;
  std::vector<int> line_of;
  const auto refuse = [&](std::size_t line, const std::string& why) {
    messages::Show_Error("The bond list " + path + ", line " + std::to_string(line + 1) + ": " + why +
                         "; the molecule model is left as it was");
    return false;
  };
  for (std::size_t ln = 0; ln < lines.size(); ++ln) {
    std::string t = runtime::Adjust_Left(lines[ln].substr(0, Max_Line));
    if (t.empty() || t.front() == '!' || runtime::Trim_Right(t).empty()) continue;
    if (next.Model_Count >= slots)
      return refuse(ln, "more entries than the file has lines after its comment line (" + std::to_string(slots) + ")");
    std::array<float, Max_Numbers> val{};
    std::array<int, Max_Numbers> ival{};
    int count = 0;
    text::GETNUM(t, val, ival, count);
    if (text::Text_Error_State.flag) {
      // The text is copied before the error state is cleared; clearing it keeps this failure from
      // being seen by the next parse.
      const std::string why(text::Text_Error_State.message.trimmed());
      lib::Clear_Error(text::Text_Error_State);
      return refuse(ln, why);
    }
    if (count < 3) return refuse(ln, "an entry needs an atom, an operator and a count of links");
    for (int k = 0; k < count; ++k)
      if (val[static_cast<std::size_t>(k)] != static_cast<float>(ival[static_cast<std::size_t>(k)]))
        return refuse(ln, "the numbers of an entry are whole numbers");
    // An entry is atom, operator, number of links, then the linked entries. "5 1 2 3 7" is atom 5
    // under operator 1 with links to entries 3 and 7, which makes 3 + 2 = 5 numbers.
    const int a = ival[0], s = ival[1], nk = ival[2];
    if (a < 1 || a > atoms.N_Atoms || a > static_cast<int>(atoms.Atoms.size()))
      return refuse(ln, "atom " + std::to_string(a) + " is not in the atom list of " + std::to_string(atoms.N_Atoms));
    if (s < 1 || s > sg.Multiplicity || s > static_cast<int>(sg.Ops.size()))
      return refuse(ln, "operator " + std::to_string(s) + " is not in the group of " + std::to_string(sg.Multiplicity));
    if (nk < 0 || nk > Max_Model_Links)
      return refuse(ln, std::to_string(nk) + " links: an entry has at most " + std::to_string(Max_Model_Links));
    if (count != 3 + nk)
      return refuse(ln, "the entry names " + std::to_string(nk) + " links but gives " + std::to_string(count - 3));
    // Holds the atom, the link count and then the links, so "5 1 2 3 7" is stored as 5, 2, 3, 7
    // and zeros. With twelve places Max_Model_Links must not exceed ten.
    std::array<int, 12> links{};
    links[0] = a;
    links[1] = nk;
    for (int j = 0; j < nk; ++j) links[static_cast<std::size_t>(2 + j)] = ival[static_cast<std::size_t>(3 + j)];
    // Operator and atom numbers count from 1 in the file. The model keeps the position of the
    // symmetry copy, not that of the listed atom.
    const auto x = symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(s - 1)],
                                                  atoms.Atoms[static_cast<std::size_t>(a - 1)].X);
    next.Model_Links.push_back(links);
    next.Model_Frac.push_back({x[0], x[1], x[2]});
    line_of.push_back(static_cast<int>(ln));
    ++next.Model_Count;
  }
  // A link may name an entry further down, so links can be checked only once all entries are
  // known. The drawing uses them as indices without another test.
  for (int e = 0; e < next.Model_Count; ++e) {
    const auto& l = next.Model_Links[static_cast<std::size_t>(e)];
    for (int j = 0; j < l[1]; ++j) {
      const int f = l[static_cast<std::size_t>(2 + j)];
      if (f < 1 || f > next.Model_Count)
        return refuse(static_cast<std::size_t>(line_of[static_cast<std::size_t>(e)]),
                      "linked entry " + std::to_string(f) + " is not among the " + std::to_string(next.Model_Count) +
                          " entries");
    }
  }
  if (next.Model_Count == 0) return false;
  // Recompute_Model writes into Model_Cart by index and does not size it, so this must come first.
  next.Model_Cart.assign(next.Model_Frac.size(), Point3{});
  // The rotation belongs to the view and not to the file, so it survives the exchange of the
  // model.
  next.Model_Rotation = Molecule.Model_Rotation;
  Molecule = std::move(next);
  Recompute_Model();
  Map_View.Model_Loaded = true;
  return true;
}

// Takes the list named after the file code, with the extension enl. Without a code, or when
// reading fails, Model_Loaded keeps its value.
void Read_Bond_List() {
  const std::string code = trim(Model.File_Code.view());
  if (code.empty()) return;
  Read_Bond_List_File(work_file(code + ".enl"));
}

// Starts again from the fractional positions, which drops any turning and zoom from Model_Cart.
// The new centre is the mean of the atoms, and the surface must be centred on it afterwards to
// stay in register. An empty model returns early, which also avoids a division by zero.
void Recompute_Model() {
  auto& m = Molecule;
  if (m.Model_Count == 0) return;
  double s[3] = {0, 0, 0};
  for (std::size_t e = 0; e < m.Model_Frac.size(); ++e) {
    m.Model_Cart[e] = Frac_To_Cart(m.Model_Frac[e]);
    for (std::size_t k = 0; k < 3; ++k) s[k] += m.Model_Cart[e][k];
  }
  const double n = static_cast<double>(m.Model_Frac.size());
  m.Model_Centre = {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n)};
  for (auto& p : m.Model_Cart)
    for (std::size_t k = 0; k < 3; ++k) p[k] -= m.Model_Centre[k];
  box_of(model_xy(), 0.2f);
}

// Replays the stored rotation on freshly built coordinates; calling it on coordinates already
// turned would turn them twice. The zoom is not part of that record, so a rebuild goes back to the
// unscaled size.
void Rotate_Model() {
  const auto r = Molecule.Model_Rotation;
  turn_all([&](const Point3& p) { return turn(p, r); }, false);
}

// Runs linearly from palette entry 95 at zmin to 83 at zmax. For a depth range of 0 to 4, z = 1
// gives (83 + 285) / 4 = 92. A surface of a single depth gets 95, which avoids dividing by zero.
int Depth_Colour(float z, float zmin, float zmax) {
  if (!(zmax != zmin)) return 95;
  const float c = ((z - zmin) * 83.0f - (z - zmax) * 95.0f) / (zmax - zmin);
  return static_cast<int>(std::trunc(std::min(95.0f, c)));
}

// Paints into the view bitmap and copies the finished picture to the window. Links are drawn
// first, so the filled polygons of the surface cover them where they overlap.
void Draw_Isosurface() {
  const auto& m = Molecule;
  if (View_Bitmap == 0) Take_View_Bitmap();
  const auto& b = Oblique_Box;
  guikit::select_bitmap(View_Bitmap);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(b.Box_X_Min, b.Box_Y_Min, b.Box_X_Max, b.Box_Y_Max);
  guikit::clear_clip();
  guikit::set_background_colour(Palette[Palette_Background]);
  guikit::clear_target();
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(Palette[Palette_Foreground]);
  if (Map_View.Model_Loaded && m.Model_Count > 0) {
    std::vector<float> z;
    for (const auto& p : m.Model_Cart) z.push_back(p[2]);
    std::vector<int> order(z.size());
    math::SORT(lib::Vector_View<const float>(z), static_cast<int>(z.size()), lib::Vector_View<int>(order));
    // SORT returns entry numbers counted from 1, hence the subtraction.
    for (int idx : order) {
      const auto e = static_cast<std::size_t>(idx - 1);
      const auto& l = m.Model_Links[e];
      for (int j = 0; j < l[1]; ++j) {
        const auto f = static_cast<std::size_t>(l[static_cast<std::size_t>(2 + j)] - 1);
        // A link is drawn from its end with the smaller z, so one listed by both entries is
        // normally drawn once. A link listed only by the entry with the larger z is not drawn.
        if (m.Model_Cart[f][2] >= m.Model_Cart[e][2])
          guikit::draw_line(m.Model_Cart[e][0], m.Model_Cart[e][1], m.Model_Cart[f][0], m.Model_Cart[f][1]);
      }
    }
  }
  const int n = Surface_Vertex_Count;
  float zmin = 0, zmax = 0;
  for (int r = 1; r <= n; ++r) {
    const float z = Surface_Value(3, r);
    if (r == 1 || z < zmin) zmin = z;
    if (r == 1 || z > zmax) zmax = z;
  }
  guikit::set_fill(guikit::Fill_Mode::Solid);
  const auto poly = [&](int r, int count) {
    // A polygon that would run past the last record is left out, which protects the reads when the
    // mesh ends within a group.
    if (r + count - 1 > n) return;
    double xs[4], ys[4];
    for (int k = 0; k < count; ++k) xs[k] = Surface_Value(1, r + k), ys[k] = Surface_Value(2, r + k);
    guikit::draw_polygon(std::span<const double>(xs, static_cast<std::size_t>(count)),
                         std::span<const double>(ys, static_cast<std::size_t>(count)));
    // Leaves the pen at the last corner, because line() continues from the current point in codes
    // 5 and 6.
    guikit::move_to(xs[count - 1], ys[count - 1]);
  };
  const auto line = [&](int r) {
    if (r <= n) guikit::line_to(Surface_Value(1, r), Surface_Value(2, r));
  };
  // The fourth value of a group's first record tells how the group is split and how far to step.
  // Code 4, for example, is two triangles and a quadrilateral: 3 + 3 + 4 = 10 records. The whole
  // group takes the colour of its first record's depth.
  for (int r = 1; r <= n;) {
    guikit::set_colour(Palette[static_cast<std::size_t>(std::clamp(Depth_Colour(Surface_Value(3, r), zmin, zmax), 0, 255))]);
    const int c = static_cast<int>(std::lround(Surface_Value(4, r)));
    switch (c) {
      case 1: poly(r, 3); r += 3; break;
      case 2: poly(r, 4); r += 4; break;
      case 3: poly(r, 3); poly(r + 3, 4); r += 7; break;
      case 4: poly(r, 3); poly(r + 3, 3); poly(r + 6, 4); r += 10; break;
      case 5: poly(r, 3); line(r + 3); r += 4; break;
      case 6: poly(r, 3); poly(r + 3, 3); line(r + 6); r += 7; break;
      // An unknown code moves on by one record, so the loop still ends.
      default: r += 1; break;
    }
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(Palette[Palette_Foreground]);
  guikit::select_window(guikit::Main_Window);
  // The window gets the same units as the bitmap, since pointer movements are measured against
  // this box.
  guikit::set_graphics_units(b.Box_X_Min, b.Box_Y_Min, b.Box_X_Max, b.Box_Y_Max);
  guikit::copy_bitmap(View_Bitmap);
}

// Meshes and centres the surface but neither turns nor draws it. With a model loaded its centre is
// used, so Recompute_Model must have run before; otherwise the surface is centred on its own mean.
// If nothing lies at the level, a message is shown and both centre and box stay as they were.
void Build_Isosurface(const std::optional<std::array<float, 6>>& box) {
  auto& m = Molecule;
  const auto& v = Map_View;
  mesh(box);
  if (Surface_Vertex_Count == 0) {
    messages::Show_Information("no isosurface at this level");
    return;
  }
  if (!v.Model_Loaded) m.Model_Centre = records_mean();
  centre_records(m.Model_Centre);
  // A box fixed by the limits dialog, or one fitted to the model, is not replaced by the extent of
  // the surface.
  if (!v.Iso_Box_Fixed && !v.Model_Loaded) box_of(surface_xy(), 0.2f);
}

void Set_Draw_Mode_Isosurface() {
  auto& v = Map_View;
  if (v.Draw_Mode == 4) return;
  v.Draw_Mode = 4;
  Set_Item_Checked(Cmd_Contour, false);
  Set_Item_Checked(Cmd_Filled, false);
  Set_Item_Checked(Cmd_Contour_3D, false);
  Set_Item_Checked(Cmd_Isosurface, true);
  for (int c : Iso_Disabled_Items) Set_Item_Enabled(c, false);
  guikit::status_bar_put_text(1, " ");
  // The model has to be read before the surface is built, because its centre decides where the
  // surface goes.
  Read_Bond_List();
  Build_Isosurface();
  // The new mesh is unturned, so the record of the rotation starts again from the unit vectors.
  Molecule.Model_Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Turning and zooming by the pointer depend on these messages.
  guikit::enable_messages(guikit::Message_Kind::Mouse_Move, true);
  guikit::enable_messages(guikit::Message_Kind::Mouse_Up, true);
  Draw_Isosurface();
}

void Edit_Isosurface_Level() {
  auto& v = Map_View;
  if (!guikit::dialog_load(Dialog_Iso_Level)) return;
  guikit::field_put_real(1256, v.Iso_Sigma_Level);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  double level = v.Iso_Sigma_Level;
  // The field is read while the dialog is still loaded. Cancel, unreadable text or a value that is
  // not finite leaves the level alone.
  const bool ok = guikit::dialog_exit_button() == guikit::Button_Ok && guikit::field_get_real(1256, level) &&
                  std::isfinite(level);
  guikit::dialog_unload();
  if (!ok || std::fabs(static_cast<float>(level) - v.Iso_Sigma_Level) < Near) return;
  v.Iso_Sigma_Level = static_cast<float>(level);
  // Only the level changes, so the view is rebuilt and then turned back to where the user had it.
  if (v.Model_Loaded) Recompute_Model();
  Build_Isosurface();
  Rotate_Model();
  Draw_Isosurface();
}

// The centre is in fractions, the range is a full edge in the unit of the cell lengths. A range of
// 3 on an axis of length 10 around 0.5 gives 0.35 to 0.65. The result holds the minimum and
// maximum of each axis in turn.
std::array<float, 6> Isosurface_Limits_Box(const Point3& c, float range) {
  const auto& len = Model.Cell.Lengths;
  const float h = range / 2.0f;
  return {c[0] - h / len[0], c[0] + h / len[0], c[1] - h / len[1], c[1] + h / len[1], c[2] - h / len[2], c[2] + h / len[2]};
}

// Without a model, the surface is limited to a box of the given range about the given centre. With
// a model, the centre becomes the origin of the view, but the limits come from the extent of the
// atoms and the range has no effect.
void Edit_Isosurface_Limits() {
  auto& v = Map_View;
  auto& m = Molecule;
  if (!guikit::dialog_load(Dialog_Iso_Limits)) return;
  const std::array<int, 3> fields = {1261, 1262, 1263};
  for (int f : fields) guikit::field_put_real(f, 0.0);
  guikit::field_put_real(1260, 3.0);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  std::array<double, 3> c{};
  double range = 3.0;
  bool ok = guikit::dialog_exit_button() == guikit::Button_Ok;
  for (std::size_t k = 0; k < 3 && ok; ++k) ok = guikit::field_get_real(fields[k], c[k]) && std::isfinite(c[k]);
  ok = ok && guikit::field_get_real(1260, range) && std::isfinite(range);
  guikit::dialog_unload();
  if (!ok) return;
  const Point3 centre{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  std::array<float, 6> box = Isosurface_Limits_Box(centre, static_cast<float>(range));
  v.Iso_Box_Fixed = true;
  const Point3 C = Frac_To_Cart(centre);
  if (v.Model_Loaded) {
    Recompute_Model();
    // Moves the atoms from their mean to the chosen centre C. An atom at x = 7 with the mean at 5
    // stands at 2; for C = 4 it becomes 2 + 5 - 4 = 3, which is 7 - 4. Model_Centre must still
    // hold the mean here, so it is replaced only afterwards.
    for (auto& p : m.Model_Cart)
      for (std::size_t k = 0; k < 3; ++k) p[k] += m.Model_Centre[k] - C[k];
    m.Model_Centre = C;
    // Starts from the first atom and widens over all of them. A loaded model has at least one
    // entry, since the reader accepts no empty list.
    box = {m.Model_Frac[0][0], m.Model_Frac[0][0], m.Model_Frac[0][1], m.Model_Frac[0][1], m.Model_Frac[0][2],
           m.Model_Frac[0][2]};
    for (const auto& p : m.Model_Frac)
      for (std::size_t k = 0; k < 3; ++k)
        box[2 * k] = std::min(box[2 * k], p[k]), box[2 * k + 1] = std::max(box[2 * k + 1], p[k]);
  } else {
    m.Model_Centre = C;
  }
  mesh(box);
  if (Surface_Vertex_Count == 0) messages::Show_Information("no isosurface at this level");
  // Without a model, the chosen centre only places the mesh box; the picture turns about the mean
  // of the surface found.
  if (!v.Model_Loaded && Surface_Vertex_Count > 0) m.Model_Centre = records_mean();
  centre_records(m.Model_Centre);
  if (v.Model_Loaded) box_of(model_xy(), 0.0f);
  else if (Surface_Vertex_Count > 0) box_of(surface_xy(), 0.0f);
  Draw_Isosurface();
}

// Button 1 turns about the X and Y axes; button 3 turns about Z by sideways movement and zooms by
// vertical movement.
void Track_Isosurface_Pointer(const guikit::Message& msg) {
  auto& v = Map_View;
  const auto& b = Oblique_Box;
  const float x = static_cast<float>(msg.gx), y = static_cast<float>(msg.gy);
  const float dx = x - v.Last_Pointer_X, dy = y - v.Last_Pointer_Y;
  // Stored for every message, with or without a button, so that a drag starts from the pointer's
  // present place and does not jump.
  v.Last_Pointer_X = x;
  v.Last_Pointer_Y = y;
  const float wx = b.Box_X_Max - b.Box_X_Min, wy = b.Box_Y_Max - b.Box_Y_Min;
  if (!(wx > 0.0f) || !(wy > 0.0f)) return;
  // Turning is relative to the plot box: a move across its full width gives 45, half of it 22.5,
  // whatever the units of the picture.
  const float alpha = 45.0f * dx / wx, beta = 45.0f * dy / wy;
  if (Mouse_Button == 1) {
    if (dx != 0.0f) turn_all([&](const Point3& p) { return Rotate_About_Y(p, alpha); }, true);
    if (dy != 0.0f) turn_all([&](const Point3& p) { return Rotate_About_X(p, -beta); }, true);
    Draw_Isosurface();
  } else if (Mouse_Button == 3) {
    if (dx != 0.0f) turn_all([&](const Point3& p) { return Rotate_About_Z(p, -alpha); }, true);
    if (dy != 0.0f) {
      // Only the direction counts: each message with an upward or downward step scales by 5 per
      // cent, however long the step is.
      const float f = dy > 0.0f ? 1.05f : 0.95f;
      turn_all([&](const Point3& p) { return Point3{p[0] * f, p[1] * f, p[2] * f}; }, false);
    }
    Draw_Isosurface();
  }
}

void Reset_Map_Graphics() {
  auto& v = Map_View;
  auto& d = Density;
  v.Add_Layers = v.Atoms_On = v.Legends_On = v.Plane_Mode = v.User_Level_Limits = false;
  v.Range_Count = 1;
  v.Layer_Index = {1, 1, 1};
  v.Sum_All = true;
  v.Sum_Positive = v.Sum_Negative = false;
  // The isosurface has its own reset and returns before the section's menus, limits and grid are
  // touched. The box is released first, so that the build may fit it again.
  if (v.Draw_Mode == 4) {
    v.Iso_Box_Fixed = false;
    if (v.Model_Loaded) Recompute_Model();
    Build_Isosurface();
    Draw_Isosurface();
    return;
  }
  for (int c : {Cmd_View_Axis, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Animate, Cmd_Pointer, Cmd_Atoms, Cmd_Ascii})
    Set_Item_Enabled(c, true);
  Set_Item_Checked(Cmd_Atoms, false);
  Set_Item_Checked(Cmd_Legends, false);
  // The atoms no longer grey the 3-D view; the pointer still does.
  if (v.Draw_Mode != 3) Set_Item_Enabled(Cmd_Contour_3D, !v.Pointer_On);
  // The 3-D view and the pointer read-out still need mouse messages, so they are turned off only
  // when neither is active.
  if (v.Draw_Mode != 3 && !v.Pointer_On) {
    guikit::enable_messages(guikit::Message_Kind::Mouse_Up, false);
    guikit::enable_messages(guikit::Message_Kind::Mouse_Move, false);
  }
  v.Surface_Azimuth = -90.0f;
  v.Surface_Elevation = 22.5f;
  Restore_Graphics_Area();
  bool whole = true;
  // The display grid is prepared again only if some axis does not already run from 0 to 1.
  for (const auto& l : d.Map_Limits) whole = whole && std::fabs(l[0]) <= Near && std::fabs(l[1] - 1.0f) <= Near;
  if (!whole) {
    for (std::size_t k = 0; k < 3; ++k) {
      d.Map_Limits[k] = {0.0f, 1.0f};
      // One step per grid point: 50 points give 0.02. A dimension of zero is taken as 1, and a
      // step no larger than Near is replaced by 1.
      const float step = 1.0f / static_cast<float>(std::max(d.Rho_Dims[k], 1));
      d.Grid_Step[k] = step <= Near ? 1.0f : step;
    }
    Prepare_Display_Grid();
  }
  Draw_Map_Contours();
}

// Replaces the extension, or adds one. Only a dot after the last slash counts: "map.wmf" with svg
// becomes "map.svg", while "/a.b/map" becomes "/a.b/map.svg".
std::string Export_Name(std::string_view chosen, std::string_view ext) {
  std::string n = trim(chosen);
  const auto slash = n.find_last_of('/');
  const auto dot = n.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.resize(dot);
  return n + "." + std::string(ext);
}

// Uses the file code as the base name, with a fixed name when the code is blank.
std::string Proposed_Export_Name(std::string_view ext) {
  const std::string code = trim(Model.File_Code.view());
  return (code.empty() ? std::string("vlumeria") : code) + "." + std::string(ext);
}

void Print_Map_View() { export_picture(guikit::Hardcopy_Device::Printer, "pdf", "pdf", nullptr); }
// The Windows metafile is written as SVG on this platform.
void Export_Map_Metafile() { export_picture(guikit::Hardcopy_Device::Svg, "svg", "wmf", &Metafile_Name); }
void Export_Map_PostScript() { export_picture(guikit::Hardcopy_Device::PostScript, "ps", "ps", &PostScript_Name); }

void Export_Map_Ascii() {
  // The proposal is stored before the dialog opens, so it stays in Ascii_File even if the user
  // cancels.
  Ascii_File = Proposed_Export_Name("asc");
  std::string chosen, path;
  const auto file_of = [](const std::string& c) { return Export_Name(c, "asc"); };
  if (!guikit::choose_save_file(3, "Fourier Graphic File|*.asc|", "Graphics File", trim(Ascii_File.view()), file_of,
                                chosen, path))
    return;
  if (static_cast<int>(path.size()) > Name_Length) {
    messages::Show_Error("The file name is longer than 150 characters: nothing is written\n" + path);
    return;
  }
  // Write_Section_Ascii takes no argument, so the chosen name has to be stored before the call.
  Ascii_File = path;
  Write_Section_Ascii();
}

}  // namespace qv::fourier
