#include "editor/editor_writer/writer_lines.h"

#include <cmath>
#include <span>
#include <unordered_map>

#include "library/text/precise_field.h"

namespace qv::editor_writer {

namespace {

bool overflowed(std::string_view field) { return field.empty() || field.find('*') != std::string_view::npos; }

// A value that fills its field from a digit or a point would run into the
// field before it ("101.00000101.00000" reads as no number, "   21000" as
// one number where I4, I4 wrote 2 and 1000): it too goes into a wider field.
// A sign keeps the two apart for the free-format readers.
bool touches(std::string_view field) {
  return !field.empty() && field.front() != ' ' && field.front() != '-' && field.front() != '+';
}

std::string descriptor(char kind, int w, int d) {
  std::string fmt = "(";
  fmt += kind;
  fmt += std::to_string(w);
  if (d >= 0) fmt += "." + std::to_string(d);
  return fmt + ")";
}

void refuse_non_finite(Editor_Lines& out, char kind, int w, int d) {
  if (!out.refusal.empty()) return;
  // The record being built is the next one; the last comment line names it.
  std::string header;
  for (auto it = out.records.rbegin(); it != out.records.rend(); ++it)
    if (!it->empty() && (*it)[0] == '!' && it->size() > 2) {
      header = trimmed(*it);
      break;
    }
  out.refusal = " A value that is not a finite number, field " + descriptor(kind, w, d) + " of record " +
                std::to_string(out.records.size() + 1) + " (after \"" + header.substr(0, 70) +
                "\"): nothing is written";
}

// The parsed descriptors by kind, width and decimals: a file of thousands
// of fields uses a few dozen of them, so each is parsed once per thread.
const runtime::Edit_Format& parsed(char kind, int w, int d) {
  thread_local std::unordered_map<int, runtime::Edit_Format> cache;
  const int key = (kind * 64 + w) * 64 + (d + 1);
  auto it = cache.find(key);
  if (it == cache.end()) {
    runtime::Edit_Format f;
    runtime::Parse_Edit_Format(descriptor(kind, w, d), f);
    it = cache.emplace(key, std::move(f)).first;
  }
  return it->second;
}

template <class T>
std::string format_one(char kind, T value, int w, int d) {
  const runtime::Out_Item item(value);
  return runtime::Format_Text(parsed(kind, w, d), std::span<const runtime::Out_Item>(&item, 1));
}

template <class T>
std::string field(Editor_Lines& out, char kind, T value, int w, int d) {
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) {
      refuse_non_finite(out, kind, w, d);
      return std::string(static_cast<std::size_t>(w), ' ');
    }
  }
  std::string text = format_one(kind, value, w, d);
  if (!overflowed(text) && !touches(text)) return text;
  if (!overflowed(text)) {
    // One column more gives the blank.
    ++out.widened;
    text = format_one(kind, value, w + 1, d);
    out.warn(" W A R N I N G: a value that fills its field (" + descriptor(kind, w, d) +
             ") is written one column wider: " + text);
    return text;
  }
  for (int wide = w + 1; wide <= 40; ++wide) {
    text = format_one(kind, value, wide, d);
    if (!overflowed(text)) {
      ++out.widened;
      out.warn(" W A R N I N G: a value too wide for its field (" + descriptor(kind, w, d) +
               ") is written in a wider one: " + text);
      return " " + text;
    }
  }
  return text;
}

}  // namespace

std::string F(Editor_Lines& out, float value, int w, int d) { return field(out, 'F', value, w, d); }

std::string P(Editor_Lines& out, float value, int w, int d) {
  if (!std::isfinite(value)) return F(out, value, w, d);
  const std::string nominal = format_one('F', value, w, d);
  if (!overflowed(nominal) && !touches(nominal) && text::Keeps_Figures(nominal, value, text::All_Figures))
    return nominal;
  const std::string t = text::Precise_Field(value, w, d, text::All_Figures);
  return t.empty() ? F(out, value, w, d) : t;
}

std::string PD(Editor_Lines& out, float value, int w, int d) {
  if (!std::isfinite(value)) return F(out, value, w, d);
  const std::string nominal = format_one('F', value, w, d);
  if (!overflowed(nominal) && nominal[0] == ' ' && text::Keeps_Figures(nominal, value, text::All_Figures))
    return nominal;
  const std::string t = text::Precise_Field_Widened(value, w, d, text::All_Figures);
  return t.empty() ? F(out, value, w, d) : t;
}
std::string I(Editor_Lines& out, int value, int w) { return field(out, 'I', value, w, -1); }
std::string G(Editor_Lines& out, float value, int w, int d) { return field(out, 'G', value, w, d); }

std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(fmt, items);
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

}  // namespace qv::editor_writer
