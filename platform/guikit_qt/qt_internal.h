// What the files of the Qt backend share. Internal to the backend.
// Uses: qt_backend.h; the kit's model (kit_state.h); Qt Widgets.
#pragma once
#include <QPixmap>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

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

// ---- The screen ----
// The screen's free area (without its panels) where `w` is, else the
// primary screen's.
QRect available_area(const QWidget* w);
// What a window manager adds around a window (title bar, borders): kept
// free when a window is sized and placed.
QSize frame_allowance();
// The top-left corner that puts the rectangle `r` inside `room` (its
// top-left corner first when it is too large), keeping the window
// manager's frame inside too.
QPoint fit_into(const QRect& r, const QRect& room);

// ---- Dialogs (qt_dialogs.cpp, qt_dialog_layout.cpp; qt_dialog_view.h) ----
// Every dialog shown on screen (top-level or as a window's content), brought
// up to date; views of unloaded dialogs deleted.
void sync_dialogs();
void drop_dialogs();
QWidget* find_dialog_widget(int dialog);
QWidget* find_field_widget(int dialog, int field);
// The embedded content dialog of a window pane, made or removed.
void sync_pane_content(int window, int pane, QWidget* pane_widget);
// The content dialog's widget of a window pane, nullptr none.
QWidget* pane_content(int window, int pane);
// Closing a dialog's window: its Cancel button, when it has one.
void close_dialog(int dialog);

// ---- The checks of the screen (qt_layout_check.cpp) ----
// Installs the session's checks of the screen (check-layout, expect-idle),
// or takes them away.
void install_layout_checks(bool on);
// The faults of the windows on screen and of the dialogs named (every dialog
// of the resources when none is), "" when there is none; a picture of each
// into `directory` unless it is "".
std::string layout_faults(const std::string& directory, const std::vector<int>& dialogs);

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
