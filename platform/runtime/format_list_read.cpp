// List-directed reading: "1, 2*3.5 'a b' T /".
#include <complex>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/format_fields.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {

using K = In_Item::Kind;

bool is_space(char c) { return c == ' ' || c == '\t'; }
bool ends_token(char c) { return is_space(c) || c == ',' || c == '/'; }

// One value of the input: a bare word, a quoted text or a parenthesised pair.
struct Token {
  enum class Kind { Null, Bare, Quoted, Pair } kind = Kind::Null;
  std::string text;  // quoted: the text with doubled quotes undone; pair: inside the parentheses
};

class Scanner {
 public:
  explicit Scanner(const Record_Source& src) : src_(src) {}

  int load() {
    rec_.clear();
    pos_ = 0;
    return src_(rec_);
  }
  bool at_end() const { return pos_ >= rec_.size(); }
  char cur() const { return rec_[pos_]; }
  void advance() { ++pos_; }

  // Reads the value that begins at the current character (not a separator),
  // for a variable of kind `target`: a quote begins a text only for a text
  // variable and '(' a pair only for a complex one. Returns Io_Ok,
  // Io_End_Of_File (inside a quoted text or a pair) or Io_Bad_List_Item (a
  // bad repeat count, a quoted text for a number, a text or pair that runs on
  // into the next value: "'ab'c").
  int value(Token& t, long& repeat, K target) {
    repeat = 1;
    // r*v and r*: a run of digits followed by '*'
    std::size_t q = pos_;
    while (q < rec_.size() && rec_[q] >= '0' && rec_[q] <= '9') ++q;
    if (q > pos_ && q < rec_.size() && rec_[q] == '*') {
      long r = 0;
      for (std::size_t i = pos_; i < q; ++i) {
        r = r * 10 + (rec_[i] - '0');
        if (r > INT32_MAX) return Io_Bad_List_Item;
      }
      if (r == 0) return Io_Bad_List_Item;
      repeat = r;
      pos_ = q + 1;
      if (at_end() || ends_token(cur())) {
        t.kind = Token::Kind::Null;
        return Io_Ok;
      }
    }
    t.text.clear();
    const char c = cur();
    const bool text = target == K::Fixed || target == K::String;
    if (c == '\'' || c == '"') {
      if (!text) return Io_Bad_List_Item;
      return separated(quoted(t, c));
    }
    if (target == K::Complex4) {
      if (c != '(') return Io_Bad_List_Item;
      return separated(pair(t));
    }
    t.kind = Token::Kind::Bare;
    while (!at_end() && !ends_token(cur())) t.text += rec_[pos_++];
    return Io_Ok;
  }

 private:
  int separated(int st) const {
    if (st == Io_Ok && !at_end() && !ends_token(cur())) return Io_Bad_List_Item;
    return st;
  }

  // A quoted text may run on over records; the record end is not part of it.
  int quoted(Token& t, char q) {
    t.kind = Token::Kind::Quoted;
    ++pos_;
    for (;;) {
      if (at_end()) {
        const int st = load();
        if (st != Io_Ok) return st;
        continue;
      }
      const char c = rec_[pos_++];
      if (c == q) {
        if (!at_end() && cur() == q) {
          t.text += q;
          ++pos_;
          continue;
        }
        return Io_Ok;
      }
      t.text += c;
    }
  }
  // "(1.5, -2)", possibly over records.
  int pair(Token& t) {
    t.kind = Token::Kind::Pair;
    ++pos_;
    for (;;) {
      if (at_end()) {
        const int st = load();
        if (st != Io_Ok) return st;
        t.text += ' ';
        continue;
      }
      const char c = rec_[pos_++];
      if (c == ')') return Io_Ok;
      t.text += c;
    }
  }

  const Record_Source& src_;
  std::string rec_;
  std::size_t pos_ = 0;
};

int store_real(std::string_view s, bool single, double& v) {
  return Get_Real(s, false, 0, 0, single, true, v) == Io_Ok ? Io_Ok : Io_Bad_List_Item;
}

// Gives the variable the value of the token, or fails leaving it unchanged.
int assign(const Token& t, const In_Item& it) {
  const bool bare = t.kind == Token::Kind::Bare;
  switch (it.kind) {
    case K::Integer: {
      if (!bare) return Io_Bad_List_Item;
      std::int32_t v = 0;
      if (Get_Integer(t.text, false, v) != Io_Ok) return Io_Bad_List_Item;
      *static_cast<int*>(it.p) = v;
      return Io_Ok;
    }
    case K::Real4:
    case K::Real8: {
      if (!bare) return Io_Bad_List_Item;
      double v = 0;
      if (store_real(t.text, it.kind == K::Real4, v) != Io_Ok) return Io_Bad_List_Item;
      if (it.kind == K::Real4) *static_cast<float*>(it.p) = static_cast<float>(v);
      else *static_cast<double*>(it.p) = v;
      return Io_Ok;
    }
    case K::Complex4: {
      if (t.kind != Token::Kind::Pair) return Io_Bad_List_Item;
      const std::size_t comma = t.text.find(',');
      if (comma == std::string::npos) return Io_Bad_List_Item;
      auto trim = [](std::string_view s) {
        while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
        while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
        return s;
      };
      const std::string_view re = trim(std::string_view(t.text).substr(0, comma));
      const std::string_view im = trim(std::string_view(t.text).substr(comma + 1));
      double a = 0, b = 0;
      if (re.empty() || im.empty() || store_real(re, true, a) != Io_Ok ||
          store_real(im, true, b) != Io_Ok)
        return Io_Bad_List_Item;
      *static_cast<std::complex<float>*>(it.p) = {static_cast<float>(a), static_cast<float>(b)};
      return Io_Ok;
    }
    case K::Logical: {
      if (!bare) return Io_Bad_List_Item;
      bool v = false;
      if (Get_Logical(t.text, v) != Io_Ok) return Io_Bad_List_Item;
      *static_cast<bool*>(it.p) = v;
      return Io_Ok;
    }
    case K::Fixed:
      if (t.kind == Token::Kind::Pair) return Io_Bad_List_Item;
      Text_Ref(static_cast<char*>(it.p), it.capacity).assign(t.text);
      return Io_Ok;
    case K::String:
      if (t.kind == Token::Kind::Pair) return Io_Bad_List_Item;
      static_cast<std::string*>(it.p)->assign(t.text);
      return Io_Ok;
  }
  return Io_Bad_List_Item;
}

int run_list(const Record_Source& source, std::span<const In_Item> items) {
  Scanner sc(source);
  int st = sc.load();
  if (st != Io_Ok) return st;
  std::size_t item = 0;
  bool after_value = false;  // a value was read and its separator is still to come
  bool comma_seen = false;   // a comma of the list was read
  long repeat_left = 0;
  Token t;
  while (item < items.size()) {
    if (repeat_left > 0) {
      --repeat_left;
      if (t.kind != Token::Kind::Null) {
        st = assign(t, items[item]);
        if (st != Io_Ok) return st;
      }
      ++item;
      continue;
    }
    // Up to the next value: blanks and record ends separate; one comma after
    // a value is its separator, any other comma stands for a null value. A
    // record end before anything of the list was read counts as a value's
    // separator too: after an empty first record, ",5" gives 5 (gfortran),
    // where ",5" on the first record gives a null and then 5.
    bool null_item = false;
    for (;;) {
      if (sc.at_end()) {
        st = sc.load();
        if (st != Io_Ok) return st;
        if (item == 0 && !comma_seen) after_value = true;
        continue;
      }
      const char c = sc.cur();
      if (is_space(c)) {
        sc.advance();
        continue;
      }
      if (c == ',') {
        sc.advance();
        comma_seen = true;
        if (after_value) {
          after_value = false;
          continue;
        }
        null_item = true;
        break;
      }
      if (c == '/') return Io_Ok;  // the remaining variables keep their values
      break;
    }
    if (null_item) {
      ++item;
      continue;
    }
    long repeat = 1;
    st = sc.value(t, repeat, items[item].kind);
    if (st != Io_Ok) return st;
    after_value = true;
    repeat_left = repeat;  // this item included; taken at the top of the loop
  }
  return Io_Ok;
}

}  // namespace

int List_Read(const Record_Source& source, std::span<const In_Item> items) {
  return run_list(source, items);
}

int List_Read_Text(std::string_view text, std::initializer_list<In_Item> items) {
  Text_Records lines(text);
  const Record_Source src = [&lines](std::string& r) { return lines(r); };
  return run_list(src, detail::items_of(items));
}

}  // namespace runtime
