/*
 * Cuts a line into tokens in one pass from left to right, and converts between tokens and numbers
 * or quoted text. The number readers share one parser that refuses quoted tokens, so the flag set
 * while splitting decides whether digits can count as a number. The splitter empties its output
 * first, but on failure leaves the words already read in it.
 */
#include "platform/guikit/text_words.h"

#include <charconv>
#include <cmath>

namespace qv::guikit {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// An unquoted word that from_chars takes whole, after an optional '+'.
template <class T>
bool read_whole(const Token& t, T& v) {
  if (t.quoted || t.text.empty()) return false;
  const char* b = t.text.data();
  const char* e = b + t.text.size();
  // from_chars takes a minus sign but no plus.
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, e, v);
  return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

bool split_words(std::string_view line, bool strict, std::vector<Token>& out, std::string& why) {
  out.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (is_blank(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // An empty quoted text still yields a token.
      Token t{"", true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i < line.size() && (line[i] == '"' || line[i] == '\\')) {
            t.text += line[i++];
            continue;
          }
          // Lenient mode falls through and keeps the backslash as an ordinary character.
          if (strict) {
            why = "bad escape in a quoted text (only \\\" and \\\\)";
            return false;
          }
        }
        t.text += d;
      }
      if (!closed) {
        why = "quoted text not closed";
        return false;
      }
      out.push_back(std::move(t));
    } else {
      Token t;
      while (i < line.size() && !is_blank(line[i]) && !(strict && line[i] == '#')) t.text += line[i++];
      out.push_back(std::move(t));
    }
  }
  return true;
}

bool int_of(const Token& t, int& v) { return read_whole(t, v); }

// from_chars also reads inf and nan, hence the finite check.
bool real_of(const Token& t, double& v) { return read_whole(t, v) && std::isfinite(v); }

std::string real_text(double v) {
  char buf[32];
  // 32 characters are enough for the shortest form of any double, so the error code is not looked
  // at.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string quoted_word(std::string_view text, bool line_ends) {
  std::string out = "\"";
  for (const char c : text) {
    if (line_ends && (c == '\n' || c == '\r')) {
      out += c == '\n' ? "\\n" : "\\r";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace guikit
