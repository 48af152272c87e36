// The widget of one loaded dialog, shared by the backend's files of dialogs:
// its fields as Qt widgets with their values (qt_dialogs.cpp), their layout
// (qt_dialog_layout.cpp) and the layout check (qt_layout_check.cpp).
// Internal to the backend.
// Uses: the kit's model (kit_state.h); Qt Widgets.
//
// A dialog whose fields have places keeps them, in dialog units scaled to
// the font, and grows where a text would not fit: every control at least as
// wide and high as its text, the controls right of (or below) it moved on,
// group boxes holding the fields that lie inside them. A dialog without
// places is laid out as a form: labels beside their fields (two columns of
// pairs where a group holds many), group boxes around their members, tabs
// as tabs, and the dialog's own buttons (the last push buttons, from OK or
// Cancel on when it has them) in a row at the bottom, right-aligned. A
// dialog in a window of its own or in a pane scrolls inside it when it is
// larger, its button row kept in view.
#pragma once
#include <QWidget>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/guikit/kit_state.h"

class QGroupBox;
class QKeyEvent;
class QCloseEvent;
class QScrollArea;
class QTableWidget;

namespace qv::guikit_qt::detail {

// Where a dialog is shown: a window of its own, the content of a window
// pane, or a page of a tab control.
enum class View_Role { Window, Pane, Page };

// Widget properties the layout leaves for the layout check.
// "qv_label": on a field widget, the number of the label (or captioned
// group) that names it; "qv_labelled": set on fields that name themselves
// (captions, headers) or need no label.
constexpr const char* Label_Property = "qv_label";

// The text a widget shows for a kit text: "&x" stays a mnemonic where the
// widget has them (buttons, check boxes, radio buttons, group boxes, tabs
// and labels with a field to move to), a lone "&" before anything else is
// shown as it is.
QString widget_text(const std::string& text, bool mnemonics);
// The text as the person reads it: mnemonic marks removed.
QString shown_text(const QString& widget_text);

class Dialog_View : public QWidget {
 public:
  Dialog_View(int id, View_Role role, QWidget* parent);
  ~Dialog_View() override;

  // The views alive, by dialog number.
  static std::map<int, Dialog_View*>& views();

  int id() const { return id_; }
  View_Role role() const { return role_; }
  bool placed() const { return placed_; }
  QWidget* field(int id) const;
  const std::map<int, QWidget*>& fields() const { return fields_; }
  // The scroll area around the fields (windows and panes), else nullptr.
  QScrollArea* scroll() const { return scroll_; }
  // The row of the dialog's own buttons at the bottom, else nullptr.
  QWidget* button_row() const { return button_row_; }

  // Brings every field up to date with the model: only a field whose state
  // in the model changed is set again.
  void sync();
  // The size of the whole dialog (fields and button row) unscrolled.
  QSize whole_size() const;
  // The whole size within `most`: where one side is cut short the fields
  // scroll that way, and the other side takes the scroll bar as well.
  QSize fitted_size(QSize most) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // ---- Fields and their values (qt_dialogs.cpp) ----
  QWidget* make_field(guikit::detail::Field& f, QWidget* parent);
  void sync_field(guikit::detail::Field& f, QWidget* w);
  void sync_grid(guikit::detail::Field& f, QTableWidget* g);
  // After a person's change the field is compared with the model again.
  void forget(int field) { signatures_.erase(field); }

  // ---- Layout (qt_dialog_layout.cpp) ----
  void lay_out(guikit::detail::Dialog& d);
  void place_fields(const guikit::detail::Dialog& d);
  void form_fields(const guikit::detail::Dialog& d);
  void name_placed_fields(const guikit::detail::Dialog& d);
  void order_tabs_by_place();
  int px_x(double du) const;
  int px_y(double du) const;

  int id_;
  View_Role role_;
  double du_x_ = 1.5, du_y_ = 1.75;
  bool placed_ = false;
  bool relayout_ = false;  // a text that sizes a placed control changed
  QWidget* body_ = nullptr;  // holds the fields
  QScrollArea* scroll_ = nullptr;
  QWidget* button_row_ = nullptr;
  QSize placed_size_;  // placed dialogs: the body's size in pixels
  std::map<int, QWidget*> fields_;
  std::map<int, std::string> signatures_;
  std::set<int> fonts_set_;
  std::map<int, std::string> tree_shape_;
  std::map<int, int> image_shown_;
};

// Whether a field needs a label to be understood: the fields that show no
// caption of their own (a grid whose columns have headers names itself).
bool field_wants_label(const guikit::Field_Resource& r);

// The size a placed control needs to show its text whole (0 where it sets
// no bound), measured with the widget's font and style.
QSize text_size_needed(const QWidget* w);

}  // namespace qv::guikit_qt::detail
