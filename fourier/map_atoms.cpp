/*
 * Finds the atoms and peaks near the section shown and draws them as labelled discs.
 * Map_Atom_Marks expands the atom list to the cell once, shifts each entry by whole cells, keeps
 * the copies inside the section's region and turns them into plot positions. Draw_Map_Atoms paints
 * these marks during Draw_Map_Contours, which must already have set the plot units.
 * Toggle_Map_Atoms changes the view flags and asks for that redraw.
 */
#include "fourier/map_atoms.h"

#include <cmath>

#include "fourier/map_contours.h"
#include "fourier/map_sections.h"
#include "library/atoms/cell_atoms.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/shapes.h"

namespace qv::fourier {

namespace {

constexpr float Near = 1.0e-4f;

int nint(float t) { return static_cast<int>(std::lround(t)); }

}  // namespace

// An empty or one-letter label is simply too short to match; "pk12" counts as a peak.
bool Is_Peak_Label(std::string_view label) {
  return text::Upper_Case(label.substr(0, std::min<std::size_t>(2, label.size()))) == "PK";
}

std::vector<Atom_Mark> Map_Atom_Marks() {
  const auto& v = Map_View;
  const auto& f = Section_Frame;
  const auto& d = Density;
  // The expanded list is kept until Display_Atoms_Built is cleared. Peaks stay in it and are
  // filtered in the loop below, so a new answer about peaks needs no new expansion.
  if (!Display_Atoms_Built) {
    atoms::Expand_Atoms_To_Cell(d.Space_Group, Model.Atom_List, Display_Atoms, true);
    Display_Atoms_Built = true;
  }
  std::array<std::array<int, 2>, 3> tr{};
  std::array<std::array<float, 2>, 3> region{};
  // h, vv and l are the horizontal, vertical and layer axes, in cyclic order: view axis 1 gives 0,
  // 1, 2; axis 2 gives 1, 2, 0; axis 3 gives 2, 0, 1.
  std::size_t h = 0, vv = 1, l = 2;
  if (v.View_Axis == 2) h = 1, vv = 2, l = 0;
  else if (v.View_Axis == 3) h = 2, vv = 0, l = 1;
  const int li = v.Layer_Index[l];
  // Layer numbers start at 1, so layer 11 with L_Min 0 and a step of 0.05 lies at 0.5.
  const float layer = f.L_Min + static_cast<float>(li - 1) * f.L_Step;
  if (v.Plane_Mode) {
    // In plane mode the region is held in the plane's own frame, with a slab of 0.1 on either side
    // of the offset.
    for (auto& t : tr) t = {-1, 1};
    region[0] = {v.Plane_Window[0], v.Plane_Window[1]};
    region[1] = {v.Plane_Window[2], v.Plane_Window[3]};
    region[2] = {v.Plane_Offset - 0.1f, v.Plane_Offset + 0.1f};
  } else {
    region[h] = {f.H_Min, f.H_Max};
    region[vv] = {f.V_Min, f.V_Max};
    // Summed layers take the whole summed span. A single layer takes one step on either side:
    // layer 11 with a step of 0.05 accepts 0.45 to 0.55.
    if (v.Add_Layers) region[l] = {v.Sum_From, v.Sum_To};
    else region[l] = {f.L_Min + static_cast<float>(li - 2) * f.L_Step, f.L_Min + static_cast<float>(li) * f.L_Step};
    // Map limits of 0 and 1 give shifts of -1, 0 and 1, which also brings in copies from the
    // neighbouring cell.
    for (std::size_t k = 0; k < 3; ++k) tr[k] = {nint(d.Map_Limits[k][0]) - 1, nint(d.Map_Limits[k][1])};
  }
  // The small margin keeps atoms on the upper edge, such as one at 1.0, from being lost to
  // rounding.
  for (auto& r : region) r[1] += Near;
  const bool obl = !v.Plane_Mode && v.Oblique_Axes[static_cast<std::size_t>(v.View_Axis - 1)];
  // The point must be in the same frame as region: plane coordinates in plane mode, cell fractions
  // otherwise.
  const auto in = [&](const Point3& p) {
    for (std::size_t k = 0; k < 3; ++k)
      if (!(p[k] >= region[k][0] && p[k] <= region[k][1])) return false;
    return true;
  };
  std::vector<Atom_Mark> marks;
  for (int a = 0; a < Display_Atoms.N_Atoms && a < static_cast<int>(Display_Atoms.Atoms.size()); ++a) {
    const auto& at = Display_Atoms.Atoms[static_cast<std::size_t>(a)];
    const std::string label(at.Label.trimmed());
    if (!v.Peaks_On && Is_Peak_Label(label)) continue;
    for (int tx = tr[0][0]; tx <= tr[0][1]; ++tx)
      for (int ty = tr[1][0]; ty <= tr[1][1]; ++ty)
        for (int tz = tr[2][0]; tz <= tr[2][1]; ++tz) {
          const Point3 p{at.X[0] + static_cast<float>(tx), at.X[1] + static_cast<float>(ty),
                         at.X[2] + static_cast<float>(tz)};
          Atom_Mark m;
          float dist = 0;
          if (v.Plane_Mode) {
            const Point3 q = To_Plane_Frame(Frac_To_Cart(p));
            if (!in(q)) continue;
            m.u = q[0];
            m.v = q[1];
            dist = q[2] - v.Plane_Offset;
          } else {
            if (!in(p)) continue;
            if (obl) {
              const Point3 c = Frac_To_Cart(p);
              m.u = c[h];
              m.v = c[vv];
            } else {
              m.u = p[h];
              m.v = p[vv];
            }
            dist = p[l] - layer;
          }
          // For a layer at 0.5, an atom at 0.47 is below and one at 0.50005 counts as on it.
          m.colour = std::fabs(dist) <= Near ? Colour_Atom_On : dist < 0 ? Colour_Atom_Below : Colour_Atom_Above;
          m.label = std::string(runtime::Trim_Right(label.substr(0, std::min<std::size_t>(20, label.size()))));
          marks.push_back(std::move(m));
        }
  }
  return marks;
}

void Draw_Map_Atoms() {
  int w = 1, h = 1;
  guikit::target_size(guikit::Target_Ref::of_bitmap(View_Bitmap), w, h);
  // The radius is a fraction of the bitmap width: 15 pixels on a width of 600 give 0.025.
  const double r = static_cast<double>(Atom_Radius_Pixels) / std::max(w, 1);
  for (const auto& m : Map_Atom_Marks()) {
    double gx = 0, gy = 0;
    if (!guikit::presentation_to_graphics(m.u, m.v, gx, gy)) continue;
    guikit::set_colour(Palette[static_cast<std::size_t>(m.colour)]);
    guikit::set_fill(guikit::Fill_Mode::Solid);
    guikit::draw_circle(gx, gy, r);
    guikit::set_fill(guikit::Fill_Mode::Outline);
    guikit::set_colour(Palette[Palette_Foreground]);
    guikit::draw_text(gx, gy, m.label);
  }
}

void Toggle_Map_Atoms() {
  auto& v = Map_View;
  if (v.Atoms_On) {
    // The 3D item is available only while both atoms and pointer are off, so each toggle checks
    // the other's flag before enabling it.
    if (!v.Pointer_On) Set_Item_Enabled(Cmd_Contour_3D, true);
    Set_Item_Checked(Cmd_Atoms, false);
    v.Atoms_On = false;
  } else {
    if (!v.Pointer_On) Set_Item_Enabled(Cmd_Contour_3D, false);
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::None, 2, "Do you want plot also Peaks? ",
                        "Showing Peaks");
    v.Peaks_On = guikit::message_box_answer() == guikit::Answer_Yes;
    Set_Item_Checked(Cmd_Atoms, true);
    v.Atoms_On = true;
  }
  Draw_Map_Contours();
}

}  // namespace qv::fourier
