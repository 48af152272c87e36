// The kit on screen: Qt 6 Widgets mirror the kit's model and turn what a
// person does into the kit's messages. The model stays the truth: at every
// wait (and at every refresh of screen_table.h) the windows, panes,
// editors, menus, toolbars, status bars and dialogs are brought up to date
// from it, and every input goes through the same user-side routines that
// the headless session's scripts use (kit_state.h), so the messages are
// the same, pixel and graphics units included.
// Uses: the kit's model and its session and screen tables; the headless
// session, which it runs on top of.
//
// The wait processes Qt's events until a kit message is queued (blocking,
// no busy loop); a refresh processes repaints only, at most every 20 ms.
// Each pane paints its drawing target's cairo surface as it is: a QImage
// over the surface's own memory, no copy. Kit pixels are the screen's
// logical pixels: a high-DPI screen scales the picture.
#pragma once

class QWidget;

namespace qv::guikit_qt {

struct Qt_Options {
  // Input from Qt (mouse, keys, menus, widgets, resizes, closes) becomes kit
  // messages. Off when a script plays the user: the windows then only mirror.
  bool user_input = true;
  // Message boxes, choosers and modal dialogs are answered by the running
  // session's script instead of being shown for a person to answer.
  bool script_answers = false;
  // Keep the kit's screen size (GUIKIT_SCREEN) rather than the display's.
  bool screen_from_kit = false;
};

// Starts Qt on top of the running session (guikit_session::start_session
// first): installs the kit's session and screen tables of the backend.
// `argc` and `argv` must outlive the backend.
void start_qt(int& argc, char** argv, const Qt_Options& options);
// Closes every window and puts the session's own tables back.
void stop_qt();
bool qt_running();

// What a library of the kit adds to the backend (the OpenGL widget of
// platform/guikit_qt_gl registers itself when a program links it): `start`
// once Qt runs, `stop` before the windows close, `after_events` whenever
// Qt has processed events and the program goes on (Qt's own painting may
// have changed the thread's current OpenGL context). Registering twice is
// once.
struct Qt_Extension {
  void (*start)();
  void (*stop)();
  void (*after_events)();
};
void add_qt_extension(const Qt_Extension& extension);

// Brings the screen up to date with the model now (what every wait does
// first) and processes the events that are pending.
void show_model();

// The widgets that show the model, for tests and benchmarks; nullptr when
// the thing is not on screen.
QWidget* window_widget(int window);
QWidget* pane_widget(int window, int pane);
QWidget* editor_widget(int window, int pane);
QWidget* dialog_widget(int dialog);
QWidget* field_widget(int dialog, int field);

}  // namespace qv::guikit_qt
