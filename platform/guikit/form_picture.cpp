// Dialogs drawn as pictures, from the model of their fields.
#include "platform/guikit/form_picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/paint.h"

namespace qv::guikit {

using namespace detail;

namespace {

// Where a field with no place of its own goes: one under the other, as the
// on-screen backend lays it out.
constexpr int Flow_Left = 7, Flow_Top = 7, Flow_Row = 14, Default_Width = 200;

// Heights in dialog units for fields without a place of their own; one-line kinds share the
// default of 12.
int flow_height(const Field_Resource& r) {
  switch (r.kind) {
    case Field_Kind::Label: return 10;
    case Field_Kind::Group: return 12;
    case Field_Kind::List_Box:
    case Field_Kind::Tree: return 60;
    case Field_Kind::Grid: return 80;
    case Field_Kind::Tabs: return 120;
    case Field_Kind::Picture: return 40;
    case Field_Kind::Text: return r.multiline ? 40 : 12;
    default: return 12;
  }
}

struct Box {
  double x = 0, y = 0, w = 0, h = 0;  // pixels
};

// Points into the dialog's own field list, so a layout is good only as long as that dialog lives
// and its fields are not moved.
struct Placed {
  const Field* f;
  Box box;
};

// The fields in drawing order (group boxes first, under what they frame)
// and the dialog's height in dialog units.
std::vector<Placed> lay_out(const Dialog& d, int& width_du, int& height_du) {
  std::vector<Placed> out;
  int flow_y = Flow_Top;
  width_du = d.ext.width > 0 ? d.ext.width : Default_Width;
  for (const Field& f : d.fields) {
    // The default is a row across the dialog with the left margin kept on both sides: at a width
    // of 200, w = 200 - 14 = 186.
    int x = Flow_Left, y = flow_y, w = width_du - 2 * Flow_Left, h = flow_height(f.res);
    if (f.res.has_place) {
      x = f.res.x;
      y = f.res.y;
      w = f.res.width;
      h = f.res.height;
    } else {
      // Only flowing fields move the flow on, by at least one row: a label (10) takes 14 units, a
      // list box (60) takes 62.
      flow_y += std::max(Flow_Row, h + 2);
    }
    // From here on in whole pixels, at least 1 each way. A one-line field at the top of the flow,
    // 7, 7, 186 by 12 units, becomes 11, 12, 279 by 21 pixels.
    out.push_back({&f, {std::round(x * Form_Unit_X), std::round(y * Form_Unit_Y), std::max(1.0, std::round(w * Form_Unit_X)),
                        std::max(1.0, std::round(h * Form_Unit_Y))}});
  }
  // Without a height of its own the dialog ends one margin below the flow: a label and a list box
  // give 7 + 14 + 62 + 7 = 90. Placed fields do not count towards it.
  height_du = d.ext.height > 0 ? d.ext.height : flow_y + Flow_Top;
  // Later drawing covers earlier, so the group boxes must come first. The stable form keeps the
  // fields' order within both halves.
  std::stable_partition(out.begin(), out.end(), [](const Placed& p) { return p.f->res.kind == Field_Kind::Group; });
  return out;
}

// ---- The look ---------------------------------------------------------------

constexpr int Face = 0xF0F0F0, Edge = 0xA0A0A0, Dark_Edge = 0x707070, White = 0xFFFFFF, Ink = 0x000000,
              Grey_Ink = 0x808080, Select = 0xD77800;  // packed 0xBBGGRR: a blue selection
constexpr double Font_Pixels = 10;

// Drawing helpers over a cairo context that the caller owns and must keep alive while the painter
// is used. The font is set once in the constructor; helpers that clip or scale put the context
// back, so it stays in force from field to field.
class Painter {
 public:
  explicit Painter(cairo_t* cr) : cr_(cr) {
    use_fonts();
    // Unhinted, as the kit draws every text: the same shapes on every machine
    // with the same font.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, fo);
    // The context has taken its own copy of the options, so these can go at once.
    cairo_font_options_destroy(fo);
    cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, Font_Pixels);
  }
  // Red is the low byte: 0xD77800 is red 0, green 120, blue 215.
  void colour(int packed) {
    cairo_set_source_rgb(cr_, (packed & 255) / 255.0, ((packed >> 8) & 255) / 255.0, ((packed >> 16) & 255) / 255.0);
  }
  void fill(const Box& b, int packed) {
    colour(packed);
    cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
    cairo_fill(cr_);
  }
  // A one-pixel frame on the pixel edges inside the box.
  void frame(const Box& b, int packed, double width = 1) {
    colour(packed);
    cairo_set_line_width(cr_, width);
    // cairo centres a stroke on its path, so the path is moved in by half the width. A box from 10
    // to 30 with width 1 gets its path from 10.5 to 29.5, and the line fills whole pixels inside
    // the box.
    cairo_rectangle(cr_, b.x + width / 2, b.y + width / 2, b.w - width, b.h - width);
    cairo_stroke(cr_);
  }
  // The frame comes second, as the filling covers the whole box, edge included.
  void field_box(const Box& b, int back) {
    fill(b, back);
    frame(b, Edge);
  }
  void line(double x1, double y1, double x2, double y2, int packed, double width = 1) {
    colour(packed);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }
  // Text left, centred or right in the box, centred down it, clipped to it.
  enum class Align { Left, Centre, Right };
  void text(const Box& b, const std::string& s, int packed, Align align = Align::Left, double pad = 2) {
    if (s.empty()) return;
    // A clip can only be narrowed, never widened, within the same state; the restore at the end is
    // what lets the next text use another box.
    cairo_save(cr_);
    cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
    cairo_clip(cr_);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    double x = b.x + pad;
    // Centring ignores the pad. A text wider than the box then starts left of it and loses both
    // ends to the clip; a right-aligned one loses its beginning.
    if (align == Align::Centre) x = b.x + (b.w - e.x_advance) / 2;
    if (align == Align::Right) x = b.x + b.w - pad - e.x_advance;
    // The baseline that centres the font's line height, not the letters of this string, so texts
    // in equal boxes sit level. With a box 21 high, ascent 9 and descent 2 it is 14 down, leaving
    // 5 above and 5 below.
    const double y = b.y + (b.h + fe.ascent - fe.descent) / 2;
    colour(packed);
    cairo_move_to(cr_, std::round(x), std::round(y));
    cairo_show_text(cr_, s.c_str());
    cairo_restore(cr_);
  }
  // Stretches the surface to fill the box without keeping its proportions: 100 by 50 pixels in a
  // box of 50 by 50 are scaled by 0.5 across and 1 down.
  void picture(const Box& b, cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // An empty surface would make the scale below divide by zero.
    if (w <= 0 || h <= 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, b.x, b.y, b.w, b.h);
    cairo_clip(cr_);
    cairo_translate(cr_, b.x, b.y);
    cairo_scale(cr_, b.w / w, b.h / h);
    cairo_set_source_surface(cr_, s, 0, 0);
    // The filter belongs to the current source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
  }
  void circle(double x, double y, double r, int packed, bool filled) {
    colour(packed);
    // Without a new subpath cairo would join the arc to a current point left from earlier drawing,
    // such as the end of a text, with a straight line.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x, y, r, 0, 2 * M_PI);
    if (filled) {
      cairo_fill(cr_);
    } else {
      cairo_set_line_width(cr_, 1);
      cairo_stroke(cr_);
    }
  }
  // The triangle is 2 * half wide and half high, centred on (cx, cy).
  void triangle_down(double cx, double cy, double half, int packed) {
    colour(packed);
    cairo_move_to(cr_, cx - half, cy - half / 2);
    cairo_line_to(cr_, cx + half, cy - half / 2);
    cairo_line_to(cr_, cx, cy + half / 2);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }

 private:
  cairo_t* cr_;
};

// Being disabled overrides the field's own text colour; a negative colour means that none is set.
int ink_of(const Field& f) {
  if (f.state == Field_State::Disabled) return Grey_Ink;
  return f.ctl.text_colour >= 0 ? f.ctl.text_colour : Ink;
}
// Here the field's own colour comes first, even when it is disabled. Otherwise the fallback is for
// enabled fields only, and other states take the dialog's face colour.
int back_of(const Field& f, int fallback) {
  if (f.ctl.back_colour >= 0) return f.ctl.back_colour;
  return f.state == Field_State::Enabled ? fallback : Face;
}

// A check box or radio button's mark, its caption right of it.
void draw_mark(Painter& p, const Field& f, const Box& b) {
  // The mark is 11 pixels wide and starts 1 pixel in, so the caption, at size + 4, begins 15
  // pixels from the left.
  const double size = 11, cx = b.x + 1 + size / 2, cy = b.y + b.h / 2;
  const int back = f.state == Field_State::Enabled ? White : Face;
  if (f.res.kind == Field_Kind::Radio) {
    p.circle(cx, cy, size / 2 - 0.5, back, true);
    p.circle(cx, cy, size / 2 - 0.5, Dark_Edge, false);
    if (f.checked) p.circle(cx, cy, 2.5, ink_of(f), true);
  } else {
    const Box mark{b.x + 1, std::round(cy - size / 2), size, size};
    p.field_box(mark, back);
    if (f.checked) {
      // The tick is two strokes meeting at (4.5, 8.5) within the 11-pixel mark; draw_grid uses the
      // same offsets for its check cells.
      p.line(mark.x + 2.5, mark.y + 5.5, mark.x + 4.5, mark.y + 8.5, ink_of(f), 1.6);
      p.line(mark.x + 4.5, mark.y + 8.5, mark.x + 8.5, mark.y + 2.5, ink_of(f), 1.6);
    }
  }
  p.text({b.x + size + 4, b.y, b.w - size - 4, b.h}, f.text, ink_of(f), Painter::Align::Left, 0);
}

// Draws headers, then rows from the top down. The column positions gathered in the header pass are
// reused for each row, so headers and cells line up.
void draw_grid(Painter& p, const Field& f, const Box& b) {
  const Grid_Model& g = f.ctl.grid;
  p.field_box(b, Face);
  const double row_h = 16;
  bool headers = false;
  for (int c = 0; c < std::min<int>(g.shown_columns, static_cast<int>(g.columns.size())); ++c)
    headers = headers || !g.columns[c].header.empty();
  // When no shown column has a header text the header row takes no height and the rows start at
  // the top.
  const double head_h = headers ? 16 : 0;
  double label_w = 0;
  // The width is estimated from the label's length instead of measured: 3 characters give 8 + 18 =
  // 26 pixels, and a shorter label is raised to 24. Without labels the column is left out.
  for (const auto& l : g.row_labels) label_w = std::max(label_w, 8.0 + 6.0 * static_cast<double>(l.size()));
  if (label_w > 0) label_w = std::max(label_w, 24.0);
  // shown_columns may exceed the columns there are, hence the smaller of the two.
  const int n_cols = std::min<int>(g.shown_columns, static_cast<int>(g.columns.size()));
  // Column headers.
  double x = b.x + 1 + label_w;
  std::vector<double> col_x, col_w;
  for (int c = 0; c < n_cols; ++c) {
    // A column without a width gets 40 dialog units, which is 60 pixels.
    const double w = std::round((g.columns[c].res.width > 0 ? g.columns[c].res.width : 40) * Form_Unit_X);
    col_x.push_back(x);
    col_w.push_back(w);
    const Box head{x, b.y + 1, w, head_h};
    if (headers) p.frame(head, Edge);
    if (headers) p.text(head, g.columns[c].header, g.columns[c].state == Field_State::Disabled ? Grey_Ink : Ink,
           Painter::Align::Centre);
    x += w;
  }
  for (int r = 0; r < g.rows(); ++r) {
    const double y = b.y + 1 + head_h + r * row_h;
    // Stops at the first row that starts below the box. A row that starts inside but ends outside
    // is still drawn, and the clip set by write_dialog_png cuts it.
    if (y >= b.y + b.h) break;
    if (label_w > 0) {
      const Box lab{b.x + 1, y, label_w, row_h};
      p.frame(lab, Edge);
      p.text(lab, r < static_cast<int>(g.row_labels.size()) ? g.row_labels[r] : std::string(), Ink);
    }
    for (int c = 0; c < n_cols; ++c) {
      const Grid_Cell& cell = g.cells[r][c];
      // A cell's own state replaces its column's; the cell is live only if the whole grid is
      // enabled too.
      const Field_State st = cell.has_state ? cell.state : g.columns[c].state;
      const bool live = f.state == Field_State::Enabled && st == Field_State::Enabled;
      const Box cb{col_x[c], y, col_w[c], row_h};
      p.fill(cb, cell.back_colour >= 0 ? cell.back_colour : live ? White : Face);
      p.frame(cb, 0xD0D0D0);
      // Grey beats the cell's own text colour when the cell is not live, except for a read-only
      // cell, which keeps its normal ink so that it stays readable.
      const int ink = !live && st != Field_State::Read_Only ? Grey_Ink : cell.text_colour >= 0 ? cell.text_colour : Ink;
      const Cell_Kind k = g.columns[c].res.kind;
      if (k == Cell_Kind::Check) {
        const Box mark{std::round(cb.x + cb.w / 2 - 5.5), std::round(cb.y + cb.h / 2 - 5.5), 11, 11};
        p.field_box(mark, White);
        if (cell.checked) {
          p.line(mark.x + 2.5, mark.y + 5.5, mark.x + 4.5, mark.y + 8.5, ink, 1.6);
          p.line(mark.x + 4.5, mark.y + 8.5, mark.x + 8.5, mark.y + 2.5, ink, 1.6);
        }
      } else {
        const bool number = k == Cell_Kind::Integer || k == Cell_Kind::Real || k == Cell_Kind::Spinner;
        p.text(cb, cell.text, ink, number ? Painter::Align::Right : Painter::Align::Left);
      }
    }
  }
}

// Draws one field inside its pixel box. Some kinds, such as tabs and grids, may reach beyond the
// box and rely on the caller's clip.
void draw_field(Painter& p, const Dialog& d, const Field& f, const Box& b) {
  const int ink = ink_of(f);
  switch (f.res.kind) {
    case Field_Kind::Label: p.text(b, f.text, ink, Painter::Align::Left, 0); break;
    case Field_Kind::Group: {
      // The frame starts 6 pixels down so that its top line runs through the middle of the
      // 12-pixel caption.
      const Box frame{b.x, b.y + 6, b.w, b.h - 6};
      p.frame(frame, Edge);
      if (!f.text.empty()) {
        Box cap{b.x + 6, b.y, std::min(b.w - 12, 8 + 6.5 * static_cast<double>(f.text.size())), 12};
        // Blanks the frame line behind the caption, so it must come after the frame and before the
        // text.
        p.fill(cap, Face);
        p.text(cap, f.text, ink);
      }
      break;
    }
    case Field_Kind::Text:
    case Field_Kind::Integer:
    case Field_Kind::Real:
      p.field_box(b, back_of(f, White));
      p.text(b, f.text, ink, f.res.kind == Field_Kind::Text ? Painter::Align::Left : Painter::Align::Right);
      break;
    case Field_Kind::Spinner:
    case Field_Kind::Real_Spinner: {
      p.field_box(b, back_of(f, White));
      // The arrows take 14 pixels, but no more than a third of a narrow field, which leaves room
      // for the number.
      const double arrows = std::min(14.0, b.w / 3);
      const Box text{b.x, b.y, b.w - arrows, b.h};
      p.text(text, f.text, ink, Painter::Align::Right);
      // The lower button takes what rounding leaves over, so the two fill the height exactly: 21
      // pixels split into 11 and 10.
      const Box up{b.x + b.w - arrows, b.y, arrows, std::round(b.h / 2)}, down{up.x, up.y + up.h, arrows, b.h - up.h};
      p.field_box(up, Face);
      p.field_box(down, Face);
      break;
    }
    case Field_Kind::Check:
    case Field_Kind::Radio: draw_mark(p, f, b); break;
    case Field_Kind::Button: {
      p.fill(b, f.ctl.back_colour >= 0 ? f.ctl.back_colour : 0xE1E1E1);
      p.frame(b, f.res.is_default ? Select : Dark_Edge, f.res.is_default ? 2 : 1);
      p.text(b, f.text, ink, Painter::Align::Centre);
      break;
    }
    case Field_Kind::List:
    case Field_Kind::Combo: {
      p.field_box(b, back_of(f, f.res.kind == Field_Kind::List ? 0xE1E1E1 : White));
      p.text({b.x, b.y, b.w - 14, b.h}, f.text, ink);
      p.triangle_down(b.x + b.w - 7, b.y + b.h / 2, 3.5, ink);
      break;
    }
    case Field_Kind::List_Box: {
      p.field_box(b, back_of(f, White));
      const auto& o = f.ctl.options;
      for (std::size_t i = 0; i < o.size(); ++i) {
        const Box row{b.x + 1, b.y + 1 + 15.0 * static_cast<double>(i), b.w - 2, 15};
        // Unlike the grid, a list shows only rows that fit completely.
        if (row.y + row.h > b.y + b.h) break;
        // A row is marked by its flag or by the single chosen option, which counts from 1. The
        // flag list may be shorter than the options, hence the check of its size.
        const bool sel = (i < f.ctl.selected.size() && f.ctl.selected[i]) || f.ctl.option == static_cast<int>(i) + 1;
        if (sel) p.fill(row, Select);
        p.text(row, o[i], sel ? White : ink);
      }
      break;
    }
    case Field_Kind::Track_Bar:
    case Field_Kind::Progress: {
      double v = 0;
      read_real_text(f.text, v);
      const double lo = f.has_range ? f.lo : 0, hi = f.has_range ? f.hi : 100;
      // The share of the range, held within 0 to 1: 20 in a range of 0 to 50 gives 0.4. An empty
      // or reversed range gives 0 instead of a division by zero.
      const double t = hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0, 1.0) : 0;
      if (f.res.kind == Field_Kind::Progress) {
        p.field_box(b, White);
        p.fill({b.x + 1, b.y + 1, std::round((b.w - 2) * t), b.h - 2}, 0x25B006);
      } else {
        const double cy = std::round(b.y + b.h / 2);
        p.fill({b.x + 4, cy - 2, b.w - 8, 4}, Edge);
        // The handle is 8 pixels wide and travels b.w - 16, so at t = 1 its right side ends at b.w
        // - 4, level with the end of the groove.
        p.fill({std::round(b.x + 4 + (b.w - 16) * t), b.y + 2, 8, b.h - 4}, f.state == Field_State::Enabled ? Select : Edge);
      }
      break;
    }
    case Field_Kind::Picture: {
      // The named bitmap is tried first, then the field's own drawing target. If neither yields a
      // target with a surface, the field is left blank.
      const Target* t = nullptr;
      if (f.ctl.picture != 0) t = find_target(Target_Ref::of_bitmap(f.ctl.picture), false);
      if (t == nullptr) t = find_target(Target_Ref::of_field(d.id, f.res.id), false);
      if (t != nullptr && t->surface) {
        cairo_surface_flush(t->surface.get());
        p.picture(b, t->surface.get());
      }
      break;
    }
    case Field_Kind::Tree: {
      p.field_box(b, back_of(f, White));
      const auto& nodes = f.ctl.tree.nodes;
      double y = b.y + 1;
      for (const auto& n : nodes) {
        int depth = 0;
        bool shown = true;
        // Climbs the parent numbers to 0 or to a number that no node has, counting the depth; one
        // collapsed ancestor hides the node. The climb needs parent links that do not form a loop.
        for (int up = n.parent; up != 0;) {
          const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const Tree_Node& m) { return m.id == up; });
          if (it == nodes.end()) break;
          shown = shown && it->expanded;
          ++depth;
          up = it->parent;
        }
        if (!shown) continue;
        // Each level indents by 12 pixels. Hidden nodes were skipped before y moved on, so they
        // leave no gap.
        const Box row{b.x + 1 + 12.0 * depth, y, b.w - 2 - 12.0 * depth, 15};
        if (row.y + row.h > b.y + b.h) break;
        const bool sel = n.id == f.ctl.tree.selected;
        if (sel) p.fill(row, Select);
        p.text(row, n.text, sel ? White : ink);
        y += 15;
      }
      break;
    }
    case Field_Kind::Tabs: {
      const auto& pages = f.ctl.tabs.pages;
      double x = b.x;
      for (std::size_t i = 0; i < pages.size(); ++i) {
        // The width is estimated from the caption's length: 4 characters give 12 + 26 = 38 pixels.
        const double w = 12 + 6.5 * static_cast<double>(pages[i].caption.size());
        const Box tab{x, b.y, w, 18};
        p.fill(tab, static_cast<int>(i) == f.ctl.tabs.current ? White : 0xE1E1E1);
        p.frame(tab, Edge);
        p.text(tab, pages[i].caption, pages[i].enabled ? ink : Grey_Ink, Painter::Align::Centre);
        x += w;
      }
      // The page frame starts at 17 while the tabs are 18 high, so the two share one line of
      // pixels.
      p.frame({b.x, b.y + 17, b.w, b.h - 17}, Edge);
      break;
    }
    case Field_Kind::Grid: draw_grid(p, f, b); break;
  }
}

}  // namespace

bool dialog_picture_size(int dialog, int& width, int& height) {
  const Dialog* d = find_dialog(dialog);
  if (d == nullptr) {
    set_error(Error_Bad_Dialog, "no dialog " + std::to_string(dialog) + " is loaded");
    return false;
  }
  int w_du = 0, h_du = 0;
  // Run only for the size; the placed fields are dropped. On failure above, width and height stay
  // as the caller set them.
  lay_out(*d, w_du, h_du);
  width = static_cast<int>(std::lround(w_du * Form_Unit_X));
  height = static_cast<int>(std::lround(h_du * Form_Unit_Y));
  return true;
}

bool write_dialog_png(int dialog, std::string_view path) {
  int width = 0, height = 0;
  // This also reports an unknown dialog, so the lookup below cannot come back null.
  if (!dialog_picture_size(dialog, width, height)) return false;
  const Dialog& d = *find_dialog(dialog);
  int w_du = 0, h_du = 0;
  const std::vector<Placed> fields = lay_out(d, w_du, h_du);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  {
    Painter p(cr);
    p.fill({0, 0, static_cast<double>(width), static_cast<double>(height)}, Face);
    for (const Placed& pl : fields) {
      const Field& f = *pl.f;
      if (f.state == Field_State::Hidden) continue;
      // The comparison is in dialog units and concerns placed fields only; h_du comes from the
      // layout above.
      if (f.res.has_place && f.res.y >= h_du) continue;  // out of sight
      // Each field is clipped to its own box, and the restore lifts the clip before the next one.
      cairo_save(cr);
      cairo_rectangle(cr, pl.box.x, pl.box.y, pl.box.w, pl.box.h);
      cairo_clip(cr);
      draw_field(p, d, f, pl.box);
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  // A string_view need not end in a zero byte, which cairo's file name must, hence the copy.
  const std::string p(path);
  const bool ok = cairo_surface_write_to_png(s, p.c_str()) == CAIRO_STATUS_SUCCESS;
  // Released before the result is looked at, so that success and failure both free the surface.
  cairo_surface_destroy(s);
  if (!ok) {
    set_error(Error_File, "cannot write '" + p + "'");
    return false;
  }
  return true;
}

}  // namespace qv::guikit
