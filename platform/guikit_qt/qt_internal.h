// What the files of the Qt backend share. Internal to the backend.
// Uses: qt_backend.h; the kit's model (kit_state.h); Qt Widgets.
#pragma once
#include <QPixmap>
#include <QWidget>
#include <map>
#include <string>

#include "platform/guikit/kit_state.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit_qt/qt_backend.h"

namespace qv::guikit_qt::detail {

struct Backend_State {
  bool running = false;
  Qt_Options options;
  guikit::Session_Table base{};  // the session's own table, underneath
  guikit::Screen_Table base_screen{};
  int syncing = 0;  // > 0 while the screen is brought up to date: widget signals are ours
};
Backend_State& backend();

// Whether a widget's signal is a person's act to pass on to the model.
inline bool acting() { return backend().running && backend().options.user_input && backend().syncing == 0; }

struct Sync_Guard {
  Sync_Guard() { ++backend().syncing; }
  ~Sync_Guard() { --backend().syncing; }
  Sync_Guard(const Sync_Guard&) = delete;
  Sync_Guard& operator=(const Sync_Guard&) = delete;
};

QString qs(const std::string& s);
std::string ss(const QString& s);

// A user action's outcome: refusals (a greyed item, a hidden field) are
// what the person could not do; they change nothing.
void act(const std::string& why);

// The picture of a bitmap resource (PNG, BMP or JPEG bytes, checked when
// the resources were built), kept once decoded; null when it has none.
QPixmap resource_pixmap(int bitmap);

// ---- Dialogs (qt_dialogs.cpp) ----
// The widget of one loaded dialog: its fields laid out from the resource's
// coordinates (dialog units scaled to the font), top-level or inside a pane
// or a tab control.
class Dialog_View;
Dialog_View* make_dialog_view(int dialog, QWidget* parent);
void sync_dialog_view(Dialog_View* v);
int dialog_view_id(const Dialog_View* v);
QWidget* as_widget(Dialog_View* v);
// Every dialog shown on screen (top-level or as a window's content), brought
// up to date; views of unloaded dialogs deleted.
void sync_dialogs();
void drop_dialogs();
QWidget* find_dialog_widget(int dialog);
QWidget* find_field_widget(int dialog, int field);
// The embedded content dialog of a window pane, made or removed.
void sync_pane_content(int window, int pane, QWidget* pane_widget);
// Closing a dialog's window: its Cancel button, when it has one.
void close_dialog(int dialog);

// ---- Boxes and choosers (qt_choosers.cpp) ----
int show_box(const guikit::Box_Request& box);
bool show_file_chooser(guikit::Chooser_Mode mode, const std::string& title, const std::string& filter,
                       const std::string& initial, std::string& path);
bool show_files_chooser(const std::string& title, const std::string& filter, const std::string& initial,
                        std::string& directory, std::vector<std::string>& names);
bool show_directory_chooser(const std::string& title, const std::string& initial, std::string& directory);
bool show_colour_chooser(int initial, int& colour);
// The kit's filter ("description|patterns|" pairs, patterns split by ';')
// as Qt's name filters ("description (p1 p2)").
QStringList name_filters(const std::string& filter);

}  // namespace qv::guikit_qt::detail
