#include "platform/guikit/resources.h"

#include <cstdio>

#include "platform/guikit/text_words.h"
#include "platform/runtime/edit_format.h"

namespace qv::guikit {

const Dialog_Resource* Resource_Set::find_dialog(int id) const {
  for (const auto& d : dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

const Menu_Resource* Resource_Set::find_menu(int id) const {
  for (const auto& m : menus)
    if (m.id == id) return &m;
  return nullptr;
}

namespace {

bool field_kind_from(std::string_view w, Field_Kind& k) {
  static const struct { const char* name; Field_Kind kind; } kinds[] = {
      {"label", Field_Kind::Label},     {"group", Field_Kind::Group}, {"text", Field_Kind::Text},
      {"integer", Field_Kind::Integer}, {"real", Field_Kind::Real},   {"check", Field_Kind::Check},
      {"button", Field_Kind::Button},
  };
  for (const auto& r : kinds)
    if (w == r.name) {
      k = r.kind;
      return true;
    }
  return false;
}

class Reader {
 public:
  Reader(std::string_view file, Resource_Set& set, std::string& error)
      : file_(file), set_(set), error_(error) {}

  bool read(std::string_view text) {
    set_ = Resource_Set{};
    std::size_t pos = 0;
    while (pos <= text.size()) {
      const std::size_t nl = text.find('\n', pos);
      const std::string_view line =
          text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      ++line_;
      std::string why;
      if (!split_words(line, true, toks_, why)) return fail(why);
      if (!toks_.empty() && !item()) return false;
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    if (in_dialog_ || in_menu_) {
      line_ = open_line_;
      return fail(std::string(in_dialog_ ? "dialog" : "menu") + " not closed by 'end'");
    }
    return true;
  }

 private:
  bool fail(std::string_view what) {
    error_ = std::string(file_) + ":" + std::to_string(line_) + ": " + std::string(what);
    return false;
  }

  bool word_is(std::size_t i, std::string_view w) const {
    return i < toks_.size() && !toks_[i].quoted && toks_[i].text == w;
  }

  bool positive_number(std::size_t i, const char* what, int& v) {
    if (i >= toks_.size() || !int_of(toks_[i], v)) return fail(std::string("expected ") + what);
    if (v <= 0) return fail(std::string(what) + " must be positive: " + toks_[i].text);
    return true;
  }

  bool item() {
    if (!in_dialog_ && !in_menu_) return top_level();
    if (word_is(0, "end")) {
      if (toks_.size() != 1) return fail("unexpected text after 'end'");
      if (in_menu_ && depth_ > 0) {
        --depth_;
        return true;
      }
      in_dialog_ = in_menu_ = false;
      return true;
    }
    return in_dialog_ ? field() : menu_item();
  }

  bool top_level() {
    open_line_ = line_;
    if (word_is(0, "dialog")) {
      Dialog_Resource d;
      if (!positive_number(1, "dialog number", d.id)) return false;
      if (set_.find_dialog(d.id)) return fail("duplicate dialog number " + std::to_string(d.id));
      std::size_t i = 2;
      if (i < toks_.size() && toks_[i].quoted) d.caption = toks_[i++].text;
      if (word_is(i, "size")) {
        if (!positive_number(i + 1, "dialog width", d.width) ||
            !positive_number(i + 2, "dialog height", d.height))
          return false;
        i += 3;
      }
      if (i < toks_.size()) return fail("unexpected '" + toks_[i].text + "' in dialog line");
      set_.dialogs.push_back(std::move(d));
      in_dialog_ = true;
      return true;
    }
    if (word_is(0, "menu")) {
      Menu_Resource m;
      if (!positive_number(1, "menu number", m.id)) return false;
      if (set_.find_menu(m.id)) return fail("duplicate menu number " + std::to_string(m.id));
      if (toks_.size() > 2) return fail("unexpected '" + toks_[2].text + "' in menu line");
      set_.menus.push_back(std::move(m));
      in_menu_ = true;
      depth_ = 0;
      return true;
    }
    return fail("expected 'dialog' or 'menu', found '" + toks_[0].text + "'");
  }

  bool field() {
    Dialog_Resource& d = set_.dialogs.back();
    Field_Resource f;
    if (toks_[0].quoted || !field_kind_from(toks_[0].text, f.kind))
      return fail("unknown field kind '" + toks_[0].text + "'");
    if (!positive_number(1, "field number", f.id)) return false;
    for (const auto& g : d.fields)
      if (g.id == f.id)
        return fail("duplicate field number " + std::to_string(f.id) + " in dialog " + std::to_string(d.id));
    std::size_t i = 2;
    if (i < toks_.size() && toks_[i].quoted) f.caption = toks_[i++].text;
    const bool numeric = f.kind == Field_Kind::Integer || f.kind == Field_Kind::Real;
    while (i < toks_.size()) {
      const Token& t = toks_[i];
      const std::string& w = t.text;
      if (t.quoted) return fail("unexpected text \"" + w + "\"");
      if (w == "range" || w == "value") {
        if (!numeric) return fail("'" + w + "' needs an integer or real field");
        double a = 0, b = 0;
        const bool is_int = f.kind == Field_Kind::Integer;
        auto number = [&](std::size_t k, double& v) {
          if (k >= toks_.size()) return false;
          if (is_int) {
            int n = 0;
            if (!int_of(toks_[k], n)) return false;
            v = n;
            return true;
          }
          return real_of(toks_[k], v);
        };
        if (w == "range") {
          if (!number(i + 1, a) || !number(i + 2, b))
            return fail(std::string("range needs two ") + (is_int ? "integers" : "numbers"));
          if (a > b) return fail("range minimum " + toks_[i + 1].text + " above its maximum " + toks_[i + 2].text);
          f.has_range = true;
          f.lo = a;
          f.hi = b;
          i += 3;
        } else {
          if (!number(i + 1, a)) return fail(std::string("value needs ") + (is_int ? "an integer" : "a number"));
          f.has_value = true;
          f.value = a;
          i += 2;
        }
      } else if (w == "format") {
        if (!numeric) return fail("'format' needs an integer or real field");
        if (i + 1 >= toks_.size() || !toks_[i + 1].quoted) return fail("format needs a quoted edit format");
        runtime::Edit_Format fmt;
        int col = 0;
        if (runtime::Parse_Edit_Format(toks_[i + 1].text, fmt, &col) != runtime::Io_Ok)
          return fail("bad edit format \"" + toks_[i + 1].text + "\" at column " + std::to_string(col));
        f.format = toks_[i + 1].text;
        i += 2;
      } else if (w == "checked") {
        if (f.kind != Field_Kind::Check) return fail("'checked' needs a check field");
        f.checked = true;
        ++i;
      } else if (w == "default") {
        if (f.kind != Field_Kind::Button) return fail("'default' needs a button");
        f.is_default = true;
        ++i;
      } else if (w == "disabled" || w == "readonly") {
        f.state = w == "disabled" ? Field_State::Disabled : Field_State::Read_Only;
        ++i;
      } else {
        return fail("unknown option '" + w + "'");
      }
    }
    if (f.has_value && f.has_range && (f.value < f.lo || f.value > f.hi))
      return fail("value outside the range of field " + std::to_string(f.id));
    d.fields.push_back(std::move(f));
    return true;
  }

  bool menu_item() {
    Menu_Resource& m = set_.menus.back();
    Menu_Item_Resource it;
    it.depth = depth_;
    std::size_t i = 1;
    if (word_is(0, "popup")) {
      it.popup = true;
      if (i >= toks_.size() || !toks_[i].quoted) return fail("popup needs a quoted caption");
      it.caption = toks_[i++].text;
    } else if (word_is(0, "item")) {
      if (!positive_number(1, "command number", it.command)) return false;
      for (const auto& o : m.items)
        if (o.command == it.command)
          return fail("duplicate command number " + std::to_string(it.command) + " in menu " + std::to_string(m.id));
      i = 2;
      if (i >= toks_.size() || !toks_[i].quoted) return fail("item needs a quoted caption");
      it.caption = toks_[i++].text;
    } else {
      return fail("expected 'item', 'popup' or 'end', found '" + toks_[0].text + "'");
    }
    while (i < toks_.size()) {
      if (word_is(i, "help") && !it.popup) {
        if (i + 1 >= toks_.size() || !toks_[i + 1].quoted) return fail("help needs a quoted text");
        it.help = toks_[i + 1].text;
        i += 2;
      } else if (word_is(i, "checked") && !it.popup) {
        it.checked = true;
        ++i;
      } else if (word_is(i, "disabled")) {
        it.enabled = false;
        ++i;
      } else {
        return fail("unknown option '" + toks_[i].text + "'");
      }
    }
    m.items.push_back(std::move(it));
    if (m.items.back().popup) ++depth_;
    return true;
  }

  std::string_view file_;
  Resource_Set& set_;
  std::string& error_;
  std::vector<Token> toks_;
  int line_ = 0;
  int open_line_ = 0;
  bool in_dialog_ = false;
  bool in_menu_ = false;
  int depth_ = 0;
};

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

const char* kind_enum(Field_Kind k) {
  switch (k) {
    case Field_Kind::Label: return "Label";
    case Field_Kind::Group: return "Group";
    case Field_Kind::Text: return "Text";
    case Field_Kind::Integer: return "Integer";
    case Field_Kind::Real: return "Real";
    case Field_Kind::Check: return "Check";
    case Field_Kind::Button: return "Button";
  }
  return "Label";
}

const char* state_enum(Field_State s) {
  switch (s) {
    case Field_State::Enabled: return "Enabled";
    case Field_State::Disabled: return "Disabled";
    case Field_State::Read_Only: return "Read_Only";
  }
  return "Enabled";
}

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

bool read_resources(std::string_view text, std::string_view file_name, Resource_Set& set,
                    std::string& error) {
  Reader r(file_name, set, error);
  return r.read(text);
}

std::string resource_source(const Resource_Set& set, std::string_view function,
                            std::string_view file_name) {
  std::string s;
  s += "// Generated by guikit_rc from " + std::string(file_name) + ".\n";
  s += "// Do not edit: change the resource file, the build regenerates this.\n";
  s += "#include \"platform/guikit/resources.h\"\n\n";
  s += "namespace guikit = qv::guikit;\n\n";
  s += "const guikit::Resource_Set& " + std::string(function) + "() {\n";
  s += "  using namespace guikit;\n";
  s += "  static const Resource_Set set = [] {\n";
  s += "    Resource_Set s;\n";
  for (const auto& d : set.dialogs) {
    s += "    {\n      Dialog_Resource d;\n";
    s += "      d.id = " + std::to_string(d.id) + ";\n";
    s += "      d.caption = " + quoted(d.caption) + ";\n";
    s += "      d.width = " + std::to_string(d.width) + ";\n";
    s += "      d.height = " + std::to_string(d.height) + ";\n";
    for (const auto& f : d.fields) {
      s += "      d.fields.push_back({" + std::to_string(f.id) + ", Field_Kind::" + kind_enum(f.kind) +
           ", " + quoted(f.caption) + ", " + flag(f.has_range) + ", " + real_text(f.lo) + ", " +
           real_text(f.hi) + ", " + quoted(f.format) + ", " + flag(f.has_value) + ", " + real_text(f.value) +
           ", " + flag(f.checked) + ", " + flag(f.is_default) + ", Field_State::" + state_enum(f.state) +
           "});\n";
    }
    s += "      s.dialogs.push_back(std::move(d));\n    }\n";
  }
  for (const auto& m : set.menus) {
    s += "    {\n      Menu_Resource m;\n";
    s += "      m.id = " + std::to_string(m.id) + ";\n";
    for (const auto& it : m.items) {
      s += "      m.items.push_back({" + std::to_string(it.command) + ", " + quoted(it.caption) + ", " +
           quoted(it.help) + ", " + std::to_string(it.depth) + ", " + flag(it.popup) + ", " +
           flag(it.checked) + ", " + flag(it.enabled) + "});\n";
    }
    s += "      s.menus.push_back(std::move(m));\n    }\n";
  }
  s += "    return s;\n  }();\n  return set;\n}\n";
  return s;
}

}  // namespace guikit
