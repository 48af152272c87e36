// Script steps: the C++ builder, the text reader and the step printer.
#include "platform/guikit_session/script.h"

#include <string>

#include "platform/guikit_session/script_controls.h"
#include "platform/guikit/text_words.h"

namespace qv::guikit_session {

using namespace guikit;

// Rests on the order in which Step_Kind declares its kinds: those up to Close and the block from
// Focus to Highlight_Toolbar. A kind added or moved there changes its class by its place alone.
bool is_action(Step_Kind k) {
  return k <= Step_Kind::Close || (k >= Step_Kind::Focus && k <= Step_Kind::Highlight_Toolbar);
}
bool is_answer(Step_Kind k) {
  return k == Step_Kind::Answer_Box || k == Step_Kind::Answer_File || k == Step_Kind::Answer_Files ||
         k == Step_Kind::Answer_Dir || k == Step_Kind::Answer_Colour;
}
// The second range has no upper end, so a kind appended after Expect_Check counts as a check
// unless this test is changed.
bool is_check(Step_Kind k) {
  return (k >= Step_Kind::Expect_Shown && k <= Step_Kind::Snapshot) || k >= Step_Kind::Expect_Check;
}

namespace {

struct Step_Name {
  Step_Kind kind;
  const char* name;
};

// Used in both directions: read_script finds the kind for a word, name_of the word for a kind.
// Kinds that are not listed here are looked up through script_controls.h, so a kind needs an entry
// in one of the two places.
constexpr Step_Name step_names[] = {
    {Step_Kind::Command, "command"},         {Step_Kind::Press, "press"},
    {Step_Kind::Set_Text, "set-text"},       {Step_Kind::Set_Int, "set-int"},
    {Step_Kind::Set_Real, "set-real"},       {Step_Kind::Check, "check"},
    {Step_Kind::Mouse_Down, "mouse-down"},   {Step_Kind::Mouse_Move, "mouse-move"},
    {Step_Kind::Mouse_Up, "mouse-up"},       {Step_Kind::Resize, "resize"},
    {Step_Kind::Close, "close"},             {Step_Kind::Answer_Box, "answer-box"},
    {Step_Kind::Answer_File, "answer-file"}, {Step_Kind::Answer_Files, "answer-files"},
    {Step_Kind::Answer_Dir, "answer-dir"},   {Step_Kind::Answer_Colour, "answer-colour"},
    {Step_Kind::Expect_Shown, "expect-shown"},
    {Step_Kind::Expect_Text, "expect-text"}, {Step_Kind::Expect_Box, "expect-box"},
    {Step_Kind::Expect_Run, "expect-run"},   {Step_Kind::Snapshot, "snapshot"},
};

const char* name_of(Step_Kind k) {
  for (const auto& n : step_names)
    if (n.kind == k) return n.name;
  return control_step_name(k);
}

std::string where_of(const std::source_location& loc) {
  std::string f = loc.file_name();
  const std::size_t slash = f.rfind('/');
  if (slash != std::string::npos) f = f.substr(slash + 1);
  return f + ":" + std::to_string(loc.line());
}

// Fills one step from the words of one line. The kind must be set before read() is called, since
// it decides which fields are expected. Word 0 is the step's name, so field numbers in messages
// start at 1. Both arguments are held by reference and must outlive the reader. After a refusal
// the step may be partly filled and is not to be used.
class Line_Reader {
 public:
  Line_Reader(const std::vector<Token>& t, Step& s) : t_(t), s_(s) {}

  bool read(std::string& why) {
    const std::size_t n = t_.size();
    switch (s_.kind) {
      case Step_Kind::Command: {
        if (!ints(why, {&s_.id})) return false;
        // The window is optional: "command 40 window 2" sets id 40 and window 2, while "command
        // 40" leaves the window at its default. After the bare word "window" a number must follow.
        if (n >= 3 && !t_[2].quoted && t_[2].text == "window") {
          if (n < 4 || !int_of(t_[3], s_.window)) return bad("expected the window after \"window\"", why);
          return done(4, why);
        }
        return done(2, why);
      }
      case Step_Kind::Press: return ints(why, {&s_.window, &s_.id}) && done(3, why);
      case Step_Kind::Set_Text:
      case Step_Kind::Expect_Text:
        return ints(why, {&s_.window, &s_.id}) && text(3, s_.text, why) && done(4, why);
      case Step_Kind::Set_Int: return ints(why, {&s_.window, &s_.id, &s_.number}) && done(4, why);
      case Step_Kind::Set_Real:
        if (!ints(why, {&s_.window, &s_.id})) return false;
        if (n < 4 || !real_of(t_[3], s_.x)) return bad("expected a number", why);
        return done(4, why);
      case Step_Kind::Check:
        if (!ints(why, {&s_.window, &s_.id})) return false;
        // Only the bare words count; a quoted "on" is refused.
        if (n < 4 || t_[3].quoted || (t_[3].text != "on" && t_[3].text != "off"))
          return bad("expected on or off", why);
        s_.flag = t_[3].text == "on";
        return done(4, why);
      case Step_Kind::Mouse_Down:
      case Step_Kind::Mouse_Up: return ints(why, {&s_.window, &s_.pane, &s_.button}) && point(4, why);
      case Step_Kind::Mouse_Move: return ints(why, {&s_.window, &s_.pane}) && point(3, why);
      case Step_Kind::Resize: return ints(why, {&s_.window, &s_.number, &s_.number2}) && done(4, why);
      case Step_Kind::Close:
      case Step_Kind::Expect_Shown: return ints(why, {&s_.window}) && done(2, why);
      // The answer is stored as a number whichever way it is written: yes and ok give 1, no gives
      // 2, cancel gives 3. A quoted word is not matched against these names and goes on to the
      // integer test.
      case Step_Kind::Answer_Box: {
        if (n < 2) return bad("expected an answer", why);
        const std::string& w = t_[1].text;
        if (!t_[1].quoted && (w == "yes" || w == "ok")) s_.number = 1;
        else if (!t_[1].quoted && w == "no") s_.number = 2;
        else if (!t_[1].quoted && w == "cancel") s_.number = 3;
        else if (!int_of(t_[1], s_.number) || s_.number < 1 || s_.number > 3)
          return bad("answer must be 1, 2, 3, yes, no, cancel or ok", why);
        return done(2, why);
      }
      case Step_Kind::Answer_File:
        // A bare cancel is the user's refusal, a quoted "cancel" a file of that name. The flag
        // keeps the two apart after reading, and the same holds for the directory and file list
        // answers.
        if (n >= 2 && !t_[1].quoted && t_[1].text == "cancel") {
          s_.flag = true;
          return done(2, why);
        }
        return text(1, s_.text, why) && done(2, why);
      case Step_Kind::Answer_Files:
        if (n >= 2 && !t_[1].quoted && t_[1].text == "cancel") {
          s_.flag = true;
          return done(2, why);
        }
        if (!text(1, s_.text, why)) return false;
        // An accepted choice needs at least one name, so a directory alone is refused; a cancelled
        // chooser is written with the word cancel.
        if (n < 3) return bad("expected the chosen names after the directory", why);
        for (std::size_t i = 2; i < n; ++i) {
          if (!t_[i].quoted) return bad("field " + std::to_string(i) + ": expected a quoted text", why);
          s_.argv.push_back(t_[i].text);
        }
        return true;
      case Step_Kind::Answer_Dir:
        if (n >= 2 && !t_[1].quoted && t_[1].text == "cancel") {
          s_.flag = true;
          return done(2, why);
        }
        return text(1, s_.text, why) && done(2, why);
      case Step_Kind::Answer_Colour: {
        if (n >= 2 && !t_[1].quoted && t_[1].text == "cancel") {
          s_.flag = true;
          return done(2, why);
        }
        // Four words mean three separate components. They are packed with red in the low byte: 10
        // 20 30 becomes 10 + 5120 + 1966080 = 1971210.
        if (n == 4) {
          int rgb[3];
          for (int k = 0; k < 3; ++k)
            if (!int_of(t_[1 + k], rgb[k]) || rgb[k] < 0 || rgb[k] > 255)
              return bad("field " + std::to_string(k + 1) + ": expected a component 0 to 255", why);
          s_.number = rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
          return true;
        }
        // With any other count, the colour is one number that is already packed the same way;
        // 0xFFFFFF is the largest value three bytes can hold.
        if (n < 2 || !int_of(t_[1], s_.number) || s_.number < 0 || s_.number > 0xFFFFFF)
          return bad("expected a colour 0 to 16777215, red green blue, or cancel", why);
        return done(2, why);
      }
      case Step_Kind::Expect_Box:
        if (!text(1, s_.text, why)) return false;
        // The flag records that a second text was given, so a box text that is expected to be
        // empty differs from one that is not mentioned.
        if (n >= 3) {
          if (!text(2, s_.text2, why)) return false;
          s_.flag = true;
        }
        return done(n >= 3 ? 3 : 2, why);
      case Step_Kind::Expect_Run: {
        std::size_t i = 1;
        // The bare word exit with something after it starts a status: exit 2 "make" gives number 2
        // and the single argument make. A command that is itself called exit must be quoted when
        // more words follow.
        if (n > 2 && !t_[1].quoted && t_[1].text == "exit") {
          if (!int_of(t_[2], s_.number)) return bad("expected an exit status", why);
          i = 3;
        }
        if (i >= n) return bad("expected the command's arguments", why);
        // Arguments may be bare or quoted here, unlike the texts of the other steps, and they take
        // up the rest of the line, so there is no check for surplus words.
        for (; i < n; ++i) s_.argv.push_back(t_[i].text);
        return true;
      }
      case Step_Kind::Snapshot:
        return ints(why, {&s_.window, &s_.pane}) && text(3, s_.text, why) && done(4, why);
      // The remaining kinds belong to the control steps, whose reader gets the same words and the
      // same step.
      default: return read_control_step(t_, s_, why);
    }
  }

 private:
  bool bad(const std::string& what, std::string& why) {
    why = what;
    return false;
  }
  // Reads consecutive integers from field 1 on, in the order of the pointers given. Callers then
  // continue at the field after the last one: two pointers use fields 1 and 2, so the next text is
  // field 3.
  bool ints(std::string& why, std::initializer_list<int*> out) {
    std::size_t i = 1;
    for (int* p : out) {
      if (i >= t_.size() || !int_of(t_[i], *p)) return bad("field " + std::to_string(i) + ": expected an integer", why);
      ++i;
    }
    return true;
  }
  // The quotes are required, so a bare word in a text's place is an error and cannot be mistaken
  // for a keyword such as cancel.
  bool text(std::size_t i, std::string& out, std::string& why) {
    if (i >= t_.size() || !t_[i].quoted) return bad("field " + std::to_string(i) + ": expected a quoted text", why);
    out = t_[i].text;
    return true;
  }
  // Reads the tail of a mouse step from word i: an optional px, the position, then any held keys
  // in either order. In "mouse-down 1 0 1 px 20 30 ctrl shift" it starts at word 4, takes 20 and
  // 30 as the position, sets keys to 1 | 2 = 3 and stops at 9, the number of words.
  bool point(std::size_t i, std::string& why) {
    if (i < t_.size() && !t_[i].quoted && t_[i].text == "px") {
      s_.pixels = true;
      ++i;
    }
    if (i + 1 >= t_.size() || !real_of(t_[i], s_.x) || !real_of(t_[i + 1], s_.y))
      return bad("expected a position x y", why);
    // Keys held: Ctrl, Shift.
    for (i += 2; i < t_.size() && !t_[i].quoted && (t_[i].text == "ctrl" || t_[i].text == "shift"); ++i)
      s_.keys |= t_[i].text == "ctrl" ? 1 : 2;
    return done(i, why);
  }
  // Here n counts the words used so far, the step's name included, so t_[n] is the first surplus
  // one. Lines that are too short are not caught here; the field readers must have refused them
  // before.
  bool done(std::size_t n, std::string& why) {
    if (t_.size() > n) return bad("unexpected '" + t_[n].text + "'", why);
    return true;
  }
  const std::vector<Token>& t_;
  Step& s_;
};

}  // namespace

// The reference points into steps_, so callers fill in the step at once, before another one is
// appended.
Step& Script::push(Step_Kind kind, const Loc& loc) {
  Step s;
  s.kind = kind;
  s.where = where_of(loc);
  steps_.push_back(std::move(s));
  return steps_.back();
}

// Takes the step as it is, with the place it already carries; read_script depends on this to keep
// the text's name and line instead of a C++ location.
Script& Script::add(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

// Leaves the window at its default; command_in names one.
Script& Script::command(int command, Loc loc) {
  push(Step_Kind::Command, loc).id = command;
  return *this;
}

Script& Script::command_in(int window, int command, Loc loc) {
  Step& s = push(Step_Kind::Command, loc);
  s.window = window;
  s.id = command;
  return *this;
}

Script& Script::press(int dialog, int button, Loc loc) {
  Step& s = push(Step_Kind::Press, loc);
  s.window = dialog;
  s.id = button;
  return *this;
}

Script& Script::set_text(int dialog, int field, std::string_view text, Loc loc) {
  Step& s = push(Step_Kind::Set_Text, loc);
  s.window = dialog;
  s.id = field;
  s.text = std::string(text);
  return *this;
}

Script& Script::set_int(int dialog, int field, int value, Loc loc) {
  Step& s = push(Step_Kind::Set_Int, loc);
  s.window = dialog;
  s.id = field;
  s.number = value;
  return *this;
}

Script& Script::set_real(int dialog, int field, double value, Loc loc) {
  Step& s = push(Step_Kind::Set_Real, loc);
  s.window = dialog;
  s.id = field;
  s.x = value;
  return *this;
}

Script& Script::check(int dialog, int field, bool on, Loc loc) {
  Step& s = push(Step_Kind::Check, loc);
  s.window = dialog;
  s.id = field;
  s.flag = on;
  return *this;
}

namespace {
// Shared by the six mouse builders. Moves pass button 0, and the held keys are left at their
// default, as the builders have no argument for them.
Step& mouse(Step& s, int window, int pane, int button, double x, double y, bool px) {
  s.window = window;
  s.pane = pane;
  s.button = button;
  s.x = x;
  s.y = y;
  s.pixels = px;
  return s;
}
}  // namespace

Script& Script::mouse_down(int window, int pane, int button, double x, double y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Down, loc), window, pane, button, x, y, false);
  return *this;
}
Script& Script::mouse_move(int window, int pane, double x, double y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Move, loc), window, pane, 0, x, y, false);
  return *this;
}
Script& Script::mouse_up(int window, int pane, int button, double x, double y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Up, loc), window, pane, button, x, y, false);
  return *this;
}
// The _px forms differ from the plain ones in the pixels flag, which the text form shows as px
// before the position.
Script& Script::mouse_down_px(int window, int pane, int button, int x, int y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Down, loc), window, pane, button, x, y, true);
  return *this;
}
Script& Script::mouse_move_px(int window, int pane, int x, int y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Move, loc), window, pane, 0, x, y, true);
  return *this;
}
Script& Script::mouse_up_px(int window, int pane, int button, int x, int y, Loc loc) {
  mouse(push(Step_Kind::Mouse_Up, loc), window, pane, button, x, y, true);
  return *this;
}

Script& Script::resize(int window, int width, int height, Loc loc) {
  Step& s = push(Step_Kind::Resize, loc);
  s.window = window;
  s.number = width;
  s.number2 = height;
  return *this;
}

Script& Script::close(int window, Loc loc) {
  push(Step_Kind::Close, loc).window = window;
  return *this;
}

Script& Script::answer_box(int answer, Loc loc) {
  push(Step_Kind::Answer_Box, loc).number = answer;
  return *this;
}

Script& Script::answer_file(std::string_view path, Loc loc) {
  push(Step_Kind::Answer_File, loc).text = std::string(path);
  return *this;
}

// A cancelled chooser is the same kind of step as an answered one, told apart by the flag; the
// other cancel builders work likewise.
Script& Script::cancel_file(Loc loc) {
  push(Step_Kind::Answer_File, loc).flag = true;
  return *this;
}

Script& Script::answer_files(std::string_view directory, std::vector<std::string> names, Loc loc) {
  Step& s = push(Step_Kind::Answer_Files, loc);
  s.text = std::string(directory);
  s.argv = std::move(names);
  return *this;
}

Script& Script::cancel_files(Loc loc) {
  push(Step_Kind::Answer_Files, loc).flag = true;
  return *this;
}

Script& Script::answer_dir(std::string_view directory, Loc loc) {
  push(Step_Kind::Answer_Dir, loc).text = std::string(directory);
  return *this;
}

Script& Script::cancel_dir(Loc loc) {
  push(Step_Kind::Answer_Dir, loc).flag = true;
  return *this;
}

// Expects the packing the reader makes, with red in the low byte: 255 is full red and 65280 full
// green.
Script& Script::answer_colour(int packed, Loc loc) {
  push(Step_Kind::Answer_Colour, loc).number = packed;
  return *this;
}

Script& Script::cancel_colour(Loc loc) {
  push(Step_Kind::Answer_Colour, loc).flag = true;
  return *this;
}

Script& Script::expect_shown(int dialog, Loc loc) {
  push(Step_Kind::Expect_Shown, loc).window = dialog;
  return *this;
}

Script& Script::expect_text(int dialog, int field, std::string_view text, Loc loc) {
  Step& s = push(Step_Kind::Expect_Text, loc);
  s.window = dialog;
  s.id = field;
  s.text = std::string(text);
  return *this;
}

Script& Script::expect_box(std::string_view title, std::string_view text, Loc loc) {
  Step& s = push(Step_Kind::Expect_Box, loc);
  s.text = std::string(title);
  s.text2 = std::string(text);
  // An empty text here means that only the title was given, so the printed step leaves the second
  // text out.
  s.flag = !text.empty();
  return *this;
}

Script& Script::expect_run(std::vector<std::string> argv, int exit_status, Loc loc) {
  Step& s = push(Step_Kind::Expect_Run, loc);
  s.argv = std::move(argv);
  s.number = exit_status;
  return *this;
}

Script& Script::snapshot(int window, int pane, std::string_view file, Loc loc) {
  Step& s = push(Step_Kind::Snapshot, loc);
  s.window = window;
  s.pane = pane;
  s.text = std::string(file);
  return *this;
}

// Stops at the first bad line with its name and number in error. The steps before that line are
// already in script by then, so a caller must not play the script after false; load_script reads
// into a local one for this reason. On success error is left as it was.
bool read_script(std::string_view text, std::string_view name, Script& script, std::string& error) {
  script.clear();
  int line_no = 0;
  std::size_t pos = 0;
  std::vector<Token> toks;
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    ++line_no;
    const std::string where = std::string(name) + ":" + std::to_string(line_no);
    std::string why;
    if (!split_words(line, false, toks, why)) {
      error = where + ": " + why;
      return false;
    }
    // A line without words adds no step but has been counted, so the line numbers in messages
    // match the text.
    if (!toks.empty()) {
      Step s;
      s.where = where;
      bool known = false;
      for (const auto& n : step_names)
        if (!toks[0].quoted && toks[0].text == n.name) {
          s.kind = n.kind;
          known = true;
        }
      // The control steps are asked only when the table above has no match. A quoted first word is
      // never a step name and ends as an unknown step.
      if (!known && !toks[0].quoted) known = control_step_kind(toks[0].text, s.kind);
      if (!known) {
        error = where + ": unknown step '" + toks[0].text + "'";
        return false;
      }
      Line_Reader r(toks, s);
      if (!r.read(why)) {
        error = where + ": " + name_of(s.kind) + ": " + why;
        return false;
      }
      script.add(std::move(s));
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return true;
}

// The reverse of Line_Reader::read: what is printed here must read back as the same step, so a
// change to a kind's fields has to be made in both. The place a step came from is not printed.
std::string step_text(const Step& s) {
  std::string t = name_of(s.kind);
  auto n = [&](int v) { t += " " + std::to_string(v); };
  // The parts come in a fixed order, so a line read with "shift ctrl" prints as "ctrl shift" and
  // prints the same from then on.
  auto pt = [&] {
    t += (s.pixels ? " px " : " ") + real_text(s.x) + " " + real_text(s.y);
    if (s.keys & 1) t += " ctrl";
    if (s.keys & 2) t += " shift";
  };
  switch (s.kind) {
    case Step_Kind::Command:
      n(s.id);
      // Window 0 is left out, which gives the short form that command() builds.
      if (s.window != 0) t += " window " + std::to_string(s.window);
      break;
    case Step_Kind::Press: n(s.window); n(s.id); break;
    case Step_Kind::Set_Text:
    case Step_Kind::Expect_Text: n(s.window); n(s.id); t += " " + quoted_word(s.text); break;
    case Step_Kind::Set_Int: n(s.window); n(s.id); n(s.number); break;
    case Step_Kind::Set_Real: n(s.window); n(s.id); t += " " + real_text(s.x); break;
    case Step_Kind::Check: n(s.window); n(s.id); t += s.flag ? " on" : " off"; break;
    case Step_Kind::Mouse_Down:
    case Step_Kind::Mouse_Up: n(s.window); n(s.pane); n(s.button); pt(); break;
    case Step_Kind::Mouse_Move: n(s.window); n(s.pane); pt(); break;
    case Step_Kind::Resize: n(s.window); n(s.number); n(s.number2); break;
    case Step_Kind::Close:
    case Step_Kind::Expect_Shown: n(s.window); break;
    case Step_Kind::Answer_Box: n(s.number); break;
    case Step_Kind::Answer_File: t += s.flag ? " cancel" : " " + quoted_word(s.text); break;
    case Step_Kind::Answer_Files:
      // The flag wins over any directory or names the step also holds.
      if (s.flag) {
        t += " cancel";
        break;
      }
      t += " " + quoted_word(s.text);
      for (const auto& a : s.argv) t += " " + quoted_word(a);
      break;
    case Step_Kind::Answer_Dir: t += s.flag ? " cancel" : " " + quoted_word(s.text); break;
    // Printed as the packed number even if read as three components: 10 20 30 comes back as
    // 1971210.
    case Step_Kind::Answer_Colour: t += s.flag ? " cancel" : " " + std::to_string(s.number); break;
    case Step_Kind::Expect_Box: t += " " + quoted_word(s.text) + (s.flag ? " " + quoted_word(s.text2) : ""); break;
    case Step_Kind::Expect_Run:
      // A status of 0 is not written, so "exit 0" disappears on printing. The arguments are
      // quoted, which keeps a first argument called exit from being read as the status word.
      if (s.number != 0) t += " exit " + std::to_string(s.number);
      for (const auto& a : s.argv) t += " " + quoted_word(a);
      break;
    case Step_Kind::Snapshot: n(s.window); n(s.pane); t += " " + quoted_word(s.text); break;
    // Returns past t, so the control printer has to supply the whole line, with the step's name in
    // front.
    default: return control_step_text(s);
  }
  return t;
}

}  // namespace guikit_session
