// The headless session: start-up, the script engine, the transcript and the
// reporting of failed steps; its table of the kit's session seam.
#include "platform/guikit_session/session.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/form_picture.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit_session/session_state.h"
#include "platform/os/environment.h"
#include "platform/runtime/stop.h"

namespace qv::guikit_session {

using namespace guikit;
using namespace guikit::detail;
using detail::apply_control_action;
using detail::eval_control_check;
using detail::fail_step;
using detail::session;
using detail::Session_State;

namespace {

// A failed step, or an abort, ends a program (not a test harness) with this status.
constexpr int failed_script_status = 3;

// The transcript is copied as it stands at the moment of failure, so lines recorded later are not
// in an earlier report.
std::string report(const std::string& where, const std::string& what) {
  return where + ": " + what + "\n-- transcript --\n" + transcript_text();
}

// Evaluates one check without moving the script: the result is "" when it holds, else the reason,
// which the caller hands to fail_step. `box` is set only while a message box is being answered; at
// a wait it is null. Kinds not listed here go on to eval_control_check.
std::string eval_check(const Step& s, const Box_Request* box) {
  Session_State& ss = session();
  switch (s.kind) {
    case Step_Kind::Expect_Shown:
      return dialog_shown(s.window) ? std::string() : "dialog " + std::to_string(s.window) + " is not shown";
    case Step_Kind::Expect_Text: {
      // The text is read straight from the kit's model, so the check leaves the current dialog and
      // the error state alone. The comparison is exact, including case and spaces.
      auto it = kit().dialogs.find(s.window);
      if (it == kit().dialogs.end()) return "dialog " + std::to_string(s.window) + " is not loaded";
      const Field* f = it->second.find(s.id);
      if (f == nullptr) return "dialog " + std::to_string(s.window) + " has no field " + std::to_string(s.id);
      if (f->text != s.text) return "field " + std::to_string(s.id) + " holds " + quote(f->text);
      return {};
    }
    case Step_Kind::Expect_Box: {
      std::string title, text;
      // A box under request wins over the remembered one. The remembered box stays until the next
      // box or the end of the session, so several checks may look at the same one.
      if (box != nullptr) {
        title = box->title;
        text = box->text;
      } else if (ss.have_box) {
        title = ss.last_box_title;
        text = ss.last_box_text;
      } else {
        return "no message box was shown";
      }
      if (title != s.text) return "the box's title is " + quote(title);
      // The text is compared only when s.flag is set; without it the title alone decides.
      if (s.flag && text != s.text2) return "the box's text is " + quote(text);
      return {};
    }
    case Step_Kind::Expect_Run:
      // At a wait this looks back at the command that command_mode stored. The step's number plays
      // no part here; it matters when answer_command takes the step as the result of a waited
      // command.
      if (!ss.have_command) return "no command was run";
      if (ss.last_command != s.argv) return "the last command was " + argv_text(ss.last_command);
      return {};
    case Step_Kind::Snapshot: {
      // With a snapshot directory "out" and the name "a.png" the picture goes to "out/a.png"; with
      // no directory the name is used as it stands.
      std::string path = ss.snapshot_dir.empty() ? s.text : ss.snapshot_dir + "/" + s.text;
      if (!write_png(Target_Ref::window(s.window, s.pane), path)) return "snapshot not written: " + error_message();
      add_transcript("snapshot window " + std::to_string(s.window) + " pane " + std::to_string(s.pane) + " " +
                     quote(path));
      return {};
    }
    case Step_Kind::Snapshot_Form: {
      std::string path = ss.snapshot_dir.empty() ? s.text : ss.snapshot_dir + "/" + s.text;
      if (!write_dialog_png(s.window, path)) return "snapshot not written: " + error_message();
      add_transcript("snapshot dialog " + std::to_string(s.window) + " " + quote(path));
      return {};
    }
    case Step_Kind::Check_Layout:
    case Step_Kind::Expect_Idle: {
      // Both checks go through function pointers that are there only while install_screen_checks
      // has a table in place, so the null test must come before either call.
      const Screen_Checks* c = ss.screen_checks;
      if (c == nullptr) return "this check needs the windows on screen (GUIKIT_BACKEND=qt)";
      if (s.kind == Step_Kind::Expect_Idle) return c->idle(s.number, s.x);
      return c->layout(ss.snapshot_dir.empty() ? s.text : ss.snapshot_dir + "/" + s.text);
    }
    default: return eval_control_check(s);
  }
}

std::string apply_action(const Step& s) {
  // This runs before each action, whatever its kind, so a highlight left by an earlier step is
  // ended before the new action is applied.
  end_menu_highlight();
  switch (s.kind) {
    case Step_Kind::Command: return user_command(s.window, s.id);
    case Step_Kind::Press: return user_press(s.window, s.id);
    case Step_Kind::Set_Text: return user_set_text(s.window, s.id, s.text);
    case Step_Kind::Set_Int: return user_set_int(s.window, s.id, s.number);
    case Step_Kind::Set_Real: return user_set_real(s.window, s.id, s.x);
    case Step_Kind::Check: return user_check(s.window, s.id, s.flag);
    case Step_Kind::Mouse_Down:
      return user_mouse(Message_Kind::Mouse_Down, s.window, s.pane, s.button, s.x, s.y, s.pixels);
    case Step_Kind::Mouse_Move:
      // A move passes 0 for the button and is the one mouse action that hands on s.keys; down and
      // up pass s.button instead.
      return user_mouse(Message_Kind::Mouse_Move, s.window, s.pane, 0, s.x, s.y, s.pixels, s.keys);
    case Step_Kind::Mouse_Up:
      return user_mouse(Message_Kind::Mouse_Up, s.window, s.pane, s.button, s.x, s.y, s.pixels);
    case Step_Kind::Resize: return user_resize(s.window, s.number, s.number2);
    case Step_Kind::Close: return user_close(s.window);
    default: return apply_control_action(s);
  }
}

// Peeks at the step without taking it; callers advance `next` themselves once they accept it. The
// pointer refers into the session's script, so it is good only as long as that script is neither
// replaced nor changed.
const Step* next_step() {
  Session_State& ss = session();
  return ss.next < ss.script.steps().size() ? &ss.script.steps()[ss.next] : nullptr;
}

// Takes the checks at the head of the script (the box under request, if
// any, is what expect-box looks at). A waited command stops before its own
// expect-run.
void take_checks(const Box_Request* box, bool stop_at_run = false) {
  while (const Step* s = next_step()) {
    // The step stays in the script when it is not a check, so the caller finds its answer there.
    // With stop_at_run an expect-run also stays, because answer_command needs its number as the
    // command's status.
    if (!is_check(s->kind) || (stop_at_run && s->kind == Step_Kind::Expect_Run)) return;
    // The step is counted as taken before it is evaluated. If a failure handler returns, the loop
    // goes on with the following step instead of failing on the same one again.
    ++session().next;
    const std::string w = eval_check(*s, box);
    if (!w.empty()) fail_step(s, w);
  }
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use. start_session and end_session set
// it back to null, so a backend has to install it after the session has started.
void install_screen_checks(const Screen_Checks* checks) { session().screen_checks = checks; }

namespace detail {

// The one state that the whole session shares, made on the first call. end_session assigns a fresh
// value to it, so references to it stay valid while its contents change.
Session_State& session() {
  static Session_State s;
  return s;
}

void fail_step(const Step* step, const std::string& what) {
  const std::string where = step != nullptr ? step->where + ": " + step_text(*step) : "end of script";
  const std::string r = report(where, what);
  // The report is stored before the handler runs, so a handler that calls failures() already finds
  // it there.
  session().failures.push_back(r);
  // A handler that returns lets the script go on, so callers must still produce a usable result
  // after fail_step. Without a handler the program is stopped here.
  if (session().on_failure) {
    session().on_failure(r);
    return;
  }
  runtime::Program_Stop(failed_script_status, r);
}

}  // namespace detail

namespace {

// ---- The session's table (session_table.h) ----

void record_line(const std::string& line) {
  Session_State& ss = session();
  ss.transcript.push_back(line);
  if (!ss.transcript_path.empty()) {
    // The file is opened and closed for each line, so lines already recorded are in the file even
    // if the program stops soon after. Append mode keeps what is there; start_session empties the
    // file once at the start.
    std::ofstream f(ss.transcript_path, std::ios::app | std::ios::binary);
    f << line << '\n';
  }
}

// Unlike fail_step, this goes on to stop the program even when its handler returns. A handler that
// wants to keep the process alive must leave in another way, such as by throwing.
void abort_waiting() {
  const std::string r = report("end of script", "the script ended 100 waits ago");
  session().failures.push_back(r);
  if (session().on_abort) session().on_abort(r);
  runtime::Program_Stop(failed_script_status, r);
}

// One step while no box or chooser waits: a check is evaluated, an answer
// fails with `no_answer`, an action is applied. True when it was an action.
bool play_step(const Step& s, const std::string& no_answer) {
  // No box is under request here, so expect-box looks at the last one remembered.
  if (is_check(s.kind)) {
    const std::string w = eval_check(s, nullptr);
    if (!w.empty()) fail_step(&s, w);
    return false;
  }
  if (is_answer(s.kind)) {
    fail_step(&s, no_answer);
    return false;
  }
  // An action that fails still returns true, so callers look at the queue or the dialog after it
  // just as they do after one that worked.
  const std::string w = apply_action(s);
  if (!w.empty()) fail_step(&s, w);
  return true;
}

bool take_steps() {
  Session_State& ss = session();
  if (!ss.scripted) return false;
  // Steps are played until an action leaves a message in the queue. For the steps "action, check",
  // an action that queues something returns true at once and the check waits for the next call; if
  // it queues nothing, the check is evaluated in this same call. False means the script has run
  // out or there is none.
  while (const Step* s = next_step()) {
    ++ss.next;
    if (play_step(*s, "no message box or chooser is waiting for an answer") && !kit().queue.empty())
      return true;
  }
  return false;
}

int answer_box(const Box_Request& box) {
  Session_State& ss = session();
  // The box is remembered before any step is taken, so a later expect-box at a wait can still see
  // it, whether or not the script answers it.
  ss.last_box_title = box.title;
  ss.last_box_text = box.text;
  ss.have_box = true;
  int answer = Answer_Ok;
  if (!ss.scripted) {
    answer = unattended_session().message_box(box);
  } else {
    // These defaults are what the program gets if the script has no answer and the failure handler
    // returns: No for Yes/No, Cancel for Yes/No/Cancel, OK otherwise.
    answer = box.buttons == Box_Buttons::Yes_No          ? Answer_No  // should it go unanswered
             : box.buttons == Box_Buttons::Yes_No_Cancel ? Answer_Cancel
                                                         : Answer_Ok;
    // Checks written ahead of the answer are evaluated while the box is up and see this box.
    take_checks(&box);
    const Step* s = next_step();
    if (s != nullptr && s->kind == Step_Kind::Answer_Box) {
      ++ss.next;
      answer = s->number;
      // An answer that the box does not offer is reported and replaced, so the program never
      // receives a button it did not ask for. Cancel on an OK box becomes OK here, which also
      // keeps the next test from reporting the same step twice.
      if (answer == Answer_Cancel && box.buttons != Box_Buttons::Yes_No_Cancel) {
        fail_step(s, "the box " + quote(box.title) + " has no Cancel button");
        answer = box.buttons == Box_Buttons::Ok ? Answer_Ok : Answer_No;
      }
      if (box.buttons == Box_Buttons::Ok && answer != Answer_Ok) {
        fail_step(s, "the box " + quote(box.title) + " has only an OK button");
        answer = Answer_Ok;
      }
    } else {
      // The step found instead is named in the report but not taken, so it is still there for the
      // next wait. At the end of the script it is null.
      fail_step(s, "message box " + quote(box.title) + " " + quote(box.text) + " was not answered");
    }
  }
  add_transcript("box " + quote(box.title) + " icon=" + icon_name(box.icon) + " buttons=" +
                 buttons_name(box.buttons) + " " + quote(box.text) + " -> " + std::to_string(answer));
  return answer;
}

// `path` is written only when a file is chosen; on cancel the caller's value is untouched. Without
// a script the chooser is cancelled and just the transcript line is made.
bool answer_file(Chooser_Mode mode, const std::string& title, const std::string& filter,
                    const std::string& initial, std::string& path) {
  Session_State& ss = session();
  bool chosen = false;
  if (ss.scripted) {
    take_checks(nullptr);
    const Step* s = next_step();
    if (s != nullptr && s->kind == Step_Kind::Answer_File) {
      ++ss.next;
      // In the answers to choosers the flag means cancel.
      chosen = !s->flag;
      if (chosen) path = s->text;
    } else {
      fail_step(s, "file chooser " + quote(title) + " was not answered");
    }
  }
  add_transcript(std::string("chooser ") + (mode == Chooser_Mode::Open ? "open " : "save ") + quote(title) +
                 " filter=" + quote(filter) + " initial=" + quote(initial) + " -> " +
                 (chosen ? quote(path) : "cancel"));
  return chosen;
}

// ---- The choosers of several files, of a directory and of a colour ----

bool answer_files(const std::string& title, const std::string& filter, const std::string& initial,
                          std::string& directory, std::vector<std::string>& names) {
  Session_State& ss = session();
  bool chosen = false;
  if (ss.scripted) {
    take_checks(nullptr);
    const Step* s = next_step();
    // The step carries the directory in its text and the file names in argv.
    if (s != nullptr && s->kind == Step_Kind::Answer_Files) {
      ++ss.next;
      chosen = !s->flag;
      if (chosen) {
        directory = s->text;
        names = s->argv;
      }
    } else if (s != nullptr && s->kind == Step_Kind::Answer_File) {
      // One file, as answer-file gives it: its directory and its name.
      ++ss.next;
      chosen = !s->flag;
      if (chosen) {
        // The path is cut at its last slash: "/tmp/a.txt" gives "/tmp" and "a.txt", "/a.txt" gives
        // "/" and "a.txt", and "a.txt" gives an empty directory and "a.txt".
        const std::size_t slash = s->text.rfind('/');
        directory = slash == std::string::npos ? std::string() : slash == 0 ? "/" : s->text.substr(0, slash);
        names = {slash == std::string::npos ? s->text : s->text.substr(slash + 1)};
      }
    } else {
      fail_step(s, "file chooser " + quote(title) + " of several files was not answered");
    }
  }
  std::string got = "cancel";
  if (chosen) {
    got = quote(directory);
    for (const auto& n : names) got += " " + quote(n);
  }
  add_transcript("chooser open several " + quote(title) + " filter=" + quote(filter) + " initial=" + quote(initial) +
                 " -> " + got);
  return chosen;
}

// Works as answer_file does, with a step kind of its own: an answer-file step here counts as
// unanswered and stays in the script.
bool answer_directory(const std::string& title, const std::string& initial, std::string& directory) {
  Session_State& ss = session();
  bool chosen = false;
  if (ss.scripted) {
    take_checks(nullptr);
    const Step* s = next_step();
    if (s != nullptr && s->kind == Step_Kind::Answer_Dir) {
      ++ss.next;
      chosen = !s->flag;
      if (chosen) directory = s->text;
    } else {
      fail_step(s, "directory chooser " + quote(title) + " was not answered");
    }
  }
  add_transcript("chooser directory " + quote(title) + " initial=" + quote(initial) + " -> " +
                 (chosen ? quote(directory) : "cancel"));
  return chosen;
}

bool answer_colour(int initial, int& colour) {
  Session_State& ss = session();
  bool chosen = false;
  if (ss.scripted) {
    take_checks(nullptr);
    const Step* s = next_step();
    if (s != nullptr && s->kind == Step_Kind::Answer_Colour) {
      ++ss.next;
      chosen = !s->flag;
      // The colour is passed on as the step's number, and `colour` keeps its old value on cancel.
      if (chosen) colour = s->number;
    } else {
      fail_step(s, "colour chooser was not answered");
    }
  }
  add_transcript("chooser colour initial=" + std::to_string(initial) + " -> " +
                 (chosen ? std::to_string(colour) : "cancel"));
  return chosen;
}

void play_modal_dialog(int id) {
  Session_State& ss = session();
  if (ss.scripted) {
    // Every step goes to the modal dialog now: actions elsewhere fail (the
    // user cannot reach what lies behind it), answers have nothing to answer.
    const std::string no_answer = "modal dialog " + std::to_string(id) + " is up, no box or chooser";
    // Unlike take_steps, this does not stop when messages are queued; it plays on until the dialog
    // has an exit button. The steps after that one are left for whatever the program does next.
    while (const Step* s = next_step()) {
      ++ss.next;
      if (!play_step(*s, no_answer)) continue;
      // The dialog is looked up again after each action, because the action may have changed or
      // unloaded it. A dialog that is gone does not end the loop.
      auto it = kit().dialogs.find(id);
      if (it != kit().dialogs.end() && it->second.exit_button != 0) return;
    }
    fail_step(nullptr, "modal dialog " + std::to_string(id) + " was not closed by the script");
  }
}

guikit::Runner_Mode command_mode(const std::vector<std::string>& argv) {
  Session_State& ss = session();
  // Each command is remembered here, before the runner's mode is returned, so expect-run at a wait
  // can compare it.
  ss.last_command = argv;
  ss.have_command = true;
  return ss.runner;
}

int answer_command(const std::vector<std::string>& argv) {
  Session_State& ss = session();
  if (!ss.scripted) return 0;
  take_checks(nullptr, true);
  const Step* s = next_step();
  if (s != nullptr && s->kind == Step_Kind::Expect_Run) {
    ++ss.next;
    // A wrong command is reported, yet the step is used up and its number is still returned as the
    // status when the handler lets the script go on.
    if (s->argv != argv) fail_step(s, "the command was " + argv_text(argv));
    return s->number;
  }
  fail_step(s, "waited command " + argv_text(argv) + " was not answered by expect-run");
  return -1;
}

// The entries are matched by position, so their order must follow the members of Session_Table.
constexpr Session_Table table{record_line,      take_steps,    abort_waiting,     answer_box,
                              answer_file,      answer_files,  answer_directory,  answer_colour,
                              play_modal_dialog, command_mode, answer_command};

}  // namespace

Session_Options options_from_environment(std::string& error) {
  Session_Options o;
  error.clear();
  const std::string script = os::environment_text("GUIKIT_SCRIPT");
  if (!script.empty()) {
    std::ifstream f(script, std::ios::binary);
    if (!f) {
      error = script + ": the script cannot be read";
    } else {
      std::ostringstream s;
      s << f.rdbuf();
      // `scripted` is set only after the whole script has been read without error; otherwise the
      // session runs as if no script had been given, and `error` tells why.
      if (read_script(s.str(), script, o.script, error)) o.scripted = true;
    }
  }
  o.transcript_path = os::environment_text("GUIKIT_TRANSCRIPT");
  o.snapshot_dir = os::environment_text("GUIKIT_SNAPSHOT_DIR");
  const std::string runner = os::environment_text("GUIKIT_RUNNER");
  // A scripted session records commands by default and an unscripted one spawns them.
  // GUIKIT_RUNNER overrides either way, and a word other than "record" or "spawn" leaves the
  // default.
  o.runner = o.scripted ? Runner_Mode::Record : Runner_Mode::Spawn;
  if (runner == "record") o.runner = Runner_Mode::Record;
  if (runner == "spawn") o.runner = Runner_Mode::Spawn;
  o.runner_from_environment = runner == "record" || runner == "spawn";
  const std::string screen = os::environment_text("GUIKIT_SCREEN");
  if (!screen.empty()) {
    int w = 0, h = 0;
    const char* b = screen.data();
    const char* e = b + screen.size();
    auto r1 = std::from_chars(b, e, w);
    // The end is tested before the character is read, so "800" without an "x" is refused without
    // reading past the text. A number too large for an int fails through `ec`.
    bool ok = r1.ec == std::errc() && r1.ptr < e && (*r1.ptr == 'x' || *r1.ptr == 'X');
    if (ok) {
      auto r2 = std::from_chars(r1.ptr + 1, e, h);
      // The second number must reach the end of the text: "800x600" passes, "800x600px" does not.
      ok = r2.ec == std::errc() && r2.ptr == e;
    }
    // Both limits are inclusive. A refused size leaves the default width and height in place, and
    // an earlier script error is kept rather than overwritten.
    if (ok && w >= 64 && h >= 64 && w <= max_pixel_size && h <= max_pixel_size) {
      o.screen_width = w;
      o.screen_height = h;
    } else if (error.empty()) {
      error = "GUIKIT_SCREEN=" + screen + ": expected WxH, 64 to " + std::to_string(max_pixel_size) + " each";
    }
  }
  return o;
}

void start_session(const Resource_Set& resources, Session_Options options) {
  // This clears the handlers and the screen checks along with the old session, so they must be set
  // after this call. The step counter starts again from 0 for the same reason.
  end_session();
  Kit& k = kit();
  k.resources = resources;
  k.screen_w = options.screen_width;
  k.screen_h = options.screen_height;
  // The table goes in after the reset, since the reset puts the kit back to its unattended state.
  install_session(table);
  Session_State& ss = session();
  ss.scripted = options.scripted;
  ss.script = std::move(options.script);
  ss.transcript_path = options.transcript_path;
  ss.snapshot_dir = options.snapshot_dir;
  ss.runner = options.runner;
  // Creates or empties the file, so it holds this session's lines alone.
  if (!ss.transcript_path.empty()) std::ofstream(ss.transcript_path, std::ios::trunc | std::ios::binary);
}

void end_session() {
  reset_kit();
  session() = Session_State{};
}

void initialise(const Resource_Set& resources) {
  std::string error;
  Session_Options o = options_from_environment(error);
  start_session(resources, std::move(o));
  // The error is reported after the session has started, because starting would wipe a failure
  // recorded before. The start has also cleared any handler, so an error here ends the program.
  if (!error.empty()) fail_step(nullptr, error);
}

void report_start_error(const std::string& error) { fail_step(nullptr, error); }

void set_failure_handler(std::function<void(const std::string&)> handler) {
  session().on_failure = std::move(handler);
}

void set_abort_handler(std::function<void(const std::string&)> handler) {
  session().on_abort = std::move(handler);
}

// This is the live list, not a copy: it grows as lines are recorded and is emptied when the
// session ends or a new one starts.
const std::vector<std::string>& transcript() { return session().transcript; }

std::string transcript_text() {
  std::string s;
  for (const auto& line : session().transcript) s += line + "\n";
  return s;
}

const std::vector<std::string>& failures() { return session().failures; }

// The subtraction cannot wrap below zero, since `next` advances only past a step that next_step
// has returned.
std::size_t steps_left() { return session().script.steps().size() - session().next; }
}  // namespace guikit_session
