#include "library/structure_files/cif_syntax.h"

#include <algorithm>
#include <unordered_set>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files::cif {

namespace {

enum class Kind { Value, Tag, Loop, Data, Global, Save, Stop };

struct Token {
  Kind kind = Kind::Value;
  Value value;  // text, line, column, quote; for Data and Save the name
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

bool starts_with_lower(std::string_view word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  return text::Lower_Case(word.substr(0, prefix.size())) == prefix;
}

class Tokenizer {
 public:
  Tokenizer(text::Line_Array lines, int first, int last, std::vector<Problem>* problems)
      : lines_(lines), first_(first), last_(last), problems_(problems) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    bool in_field = false;
    Token field;
    for (int i = first_; i <= last_; ++i) {
      const std::string_view s = trim_right(lines_(i));
      std::size_t p = 0;
      if (in_field) {
        if (s.empty() || s[0] != ';') {
          field.value.text.append(s);
          field.value.text.push_back('\n');
          continue;
        }
        if (!field.value.text.empty() && field.value.text.back() == '\n') field.value.text.pop_back();
        tokens.push_back(std::move(field));
        in_field = false;
        p = 1;
      } else if (!s.empty() && s[0] == ';') {
        field = Token{};
        field.value.line = i;
        field.value.column = 1;
        field.value.quote = ';';
        const std::string_view rest = trim_right(s.substr(1));
        if (!rest.empty()) {
          field.value.text.assign(rest);
          field.value.text.push_back('\n');
        }
        in_field = true;
        continue;
      }
      scan_line(s, p, i, tokens);
    }
    if (in_field) {
      problem(field.value.line, 1, "text field not closed");
      if (!field.value.text.empty() && field.value.text.back() == '\n') field.value.text.pop_back();
      tokens.push_back(std::move(field));
    }
    return tokens;
  }

 private:
  void problem(int line, int column, std::string message) {
    if (problems_) problems_->push_back({line, column, std::move(message)});
  }

  void scan_line(std::string_view s, std::size_t p, int line, std::vector<Token>& tokens) {
    while (p < s.size()) {
      if (is_space(s[p])) {
        ++p;
        continue;
      }
      if (s[p] == '#') return;
      Token t;
      t.value.line = line;
      t.value.column = static_cast<int>(p) + 1;
      if (s[p] == '\'' || s[p] == '"') {
        const char q = s[p];
        std::size_t j = p + 1;
        while (j < s.size() && !(s[j] == q && (j + 1 == s.size() || is_space(s[j + 1])))) ++j;
        t.value.quote = q;
        if (j >= s.size()) {
          problem(line, t.value.column, std::string("unbalanced quote ") + q);
          t.value.text.assign(s.substr(p + 1));
          tokens.push_back(std::move(t));
          return;
        }
        t.value.text.assign(s.substr(p + 1, j - p - 1));
        tokens.push_back(std::move(t));
        p = j + 1;
        continue;
      }
      std::size_t j = p;
      while (j < s.size() && !is_space(s[j])) ++j;
      const std::string_view word = s.substr(p, j - p);
      p = j;
      if (word[0] == '_') {
        t.kind = Kind::Tag;
        t.value.text.assign(word);
      } else if (starts_with_lower(word, "data_")) {
        t.kind = Kind::Data;
        t.value.text.assign(word.substr(5));
      } else if (starts_with_lower(word, "save_")) {
        t.kind = Kind::Save;
        t.value.text.assign(word.substr(5));
      } else if (word.size() == 5 && starts_with_lower(word, "loop_")) {
        t.kind = Kind::Loop;
      } else if (word.size() == 7 && starts_with_lower(word, "global_")) {
        t.kind = Kind::Global;
      } else if (word.size() == 5 && starts_with_lower(word, "stop_")) {
        t.kind = Kind::Stop;
      } else {
        t.value.text.assign(word);
      }
      tokens.push_back(std::move(t));
    }
  }

  text::Line_Array lines_;
  int first_, last_;
  std::vector<Problem>* problems_;
};

// The rest of line `line` from column `column`, up to a "#" that follows a
// blank, without trailing blanks: "P 21/c  # monoclinic" gives "P 21/c".
std::string rest_of_line(text::Line_Array lines, int line, int column) {
  std::string_view s = trim_right(lines(line));
  s = s.substr(std::min<std::size_t>(s.size(), static_cast<std::size_t>(column - 1)));
  for (std::size_t k = 1; k < s.size(); ++k)
    if (s[k] == '#' && is_space(s[k - 1])) {
      s = s.substr(0, k);
      break;
    }
  return std::string(trim_right(s));
}

class Parser {
 public:
  Parser(text::Line_Array lines, std::vector<Token> tokens, std::vector<Problem>* problems)
      : lines_(lines), tokens_(std::move(tokens)), problems_(problems) {}

  Document run(int last) {
    Document doc;
    Block* block = &doc.preamble;
    std::unordered_set<std::string> seen;
    bool in_frame = false;
    std::size_t k = 0;
    auto note_tag = [&](const std::string& key, int line, int column) {
      if (!seen.insert(key).second) problem(line, column, "tag " + key + " given twice in one block");
      if (block == &doc.preamble) problem(line, column, "tag " + key + " before the first data_ block");
    };
    while (k < tokens_.size()) {
      Token& t = tokens_[k];
      switch (t.kind) {
        case Kind::Data:
        case Kind::Global: {
          Block b;
          b.line = t.value.line;
          if (t.kind == Kind::Data) {
            b.name = t.value.text;
            b.global = starts_with_lower(b.name, "global");
            if (b.name.empty()) problem(t.value.line, t.value.column, "data_ without a block name");
          } else {
            b.global = true;
            problem(t.value.line, t.value.column, "reserved word global_");
          }
          doc.blocks.push_back(std::move(b));
          block = &doc.blocks.back();
          seen.clear();
          in_frame = false;
          ++k;
          break;
        }
        case Kind::Save:
          in_frame = !t.value.text.empty();
          ++k;
          break;
        case Kind::Stop:
          problem(t.value.line, t.value.column, "reserved word stop_");
          ++k;
          break;
        case Kind::Loop: {
          Loop loop;
          loop.line = t.value.line;
          const int column = t.value.column;
          ++k;
          while (k < tokens_.size() && tokens_[k].kind == Kind::Tag) {
            const Value& v = tokens_[k].value;
            loop.tags.push_back(v.text);
            loop.keys.push_back(text::Lower_Case(v.text));
            loop.tag_lines.push_back(v.line);
            if (!in_frame) note_tag(loop.keys.back(), v.line, v.column);
            ++k;
          }
          while (k < tokens_.size() && tokens_[k].kind == Kind::Value) loop.values.push_back(std::move(tokens_[k++].value));
          if (loop.tags.empty()) {
            problem(loop.line, column, "loop_ without tags");
          } else if (loop.values.size() % loop.tags.size() != 0) {
            problem(loop.line, column,
                    "loop of " + number(static_cast<int>(loop.tags.size())) + " tags holds " +
                        number(static_cast<int>(loop.values.size())) + " values");
            loop.values.resize(loop.values.size() - loop.values.size() % loop.tags.size());
          } else if (loop.values.empty()) {
            problem(loop.line, column, "loop_ without values");
          }
          if (!in_frame && !loop.tags.empty()) block->loops.push_back(std::move(loop));
          break;
        }
        case Kind::Tag: {
          Pair pair;
          pair.tag = t.value.text;
          pair.key = text::Lower_Case(pair.tag);
          pair.line = t.value.line;
          if (!in_frame) note_tag(pair.key, t.value.line, t.value.column);
          ++k;
          if (k < tokens_.size() && tokens_[k].kind == Kind::Value) {
            pair.value = std::move(tokens_[k].value);
            ++k;
            // An unquoted value with blanks: the rest of its line.
            if (pair.value.quote == 0 && k < tokens_.size() && tokens_[k].kind == Kind::Value &&
                tokens_[k].value.line == pair.value.line) {
              while (k < tokens_.size() && tokens_[k].kind == Kind::Value && tokens_[k].value.line == pair.value.line) {
                problem(tokens_[k].value.line, tokens_[k].value.column, "value without a tag");
                ++k;
              }
              pair.value.text = rest_of_line(lines_, pair.value.line, pair.value.column);
            }
          } else {
            problem(t.value.line, t.value.column, "tag " + pair.tag + " without a value");
            pair.value.line = pair.line;
            pair.value.missing = true;
          }
          if (!in_frame) block->pairs.push_back(std::move(pair));
          break;
        }
        case Kind::Value:
          problem(t.value.line, t.value.column, "value without a tag");
          ++k;
          break;
      }
    }
    for (std::size_t b = 0; b < doc.blocks.size(); ++b)
      doc.blocks[b].last_line =
          std::max(doc.blocks[b].line, b + 1 < doc.blocks.size() ? doc.blocks[b + 1].line - 1 : last);
    doc.preamble.last_line = doc.blocks.empty() ? last : doc.blocks.front().line - 1;
    return doc;
  }

 private:
  void problem(int line, int column, std::string message) {
    if (problems_) problems_->push_back({line, column, std::move(message)});
  }

  text::Line_Array lines_;
  std::vector<Token> tokens_;
  std::vector<Problem>* problems_;
};

}  // namespace

std::string Problem::text() const { return "line " + number(line) + ", column " + number(column) + ": " + message; }

Document Parse_CIF(text::Line_Array lines, int first, int last, std::vector<Problem>* problems) {
  first = std::max(first, 1);
  last = std::min(last, lines.size());
  std::vector<Token> tokens = Tokenizer(lines, first, last, problems).run();
  Document doc = Parser(lines, std::move(tokens), problems).run(std::max(last, first - 1));
  if (problems)
    std::stable_sort(problems->begin(), problems->end(), [](const Problem& a, const Problem& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
  return doc;
}

std::vector<Problem> Check_CIF(text::Line_Array lines, int n_lines) {
  std::vector<Problem> problems;
  Parse_CIF(lines, 1, n_lines, &problems);
  return problems;
}

Column find_column(const Block& block, std::string_view tag) {
  const std::string key = text::Lower_Case(tag);
  Column c;
  for (const Pair& p : block.pairs)
    if (p.key == key) {
      c.pair = &p;
      c.line = p.line;
      break;
    }
  for (const Loop& l : block.loops) {
    if (l.rows() == 0) continue;  // tags without values count as absent
    const auto it = std::find(l.keys.begin(), l.keys.end(), key);
    if (it == l.keys.end()) continue;
    const int col = static_cast<int>(it - l.keys.begin());
    const int line = l.tag_lines[static_cast<std::size_t>(col)];
    if (!c || line < c.line) {
      c = Column{};
      c.loop = &l;
      c.column = col;
      c.line = line;
    }
    break;
  }
  return c;
}

Column find_first(const Document& doc, std::string_view tag, bool with_global) {
  Column c = find_column(doc.preamble, tag);
  if (c) return c;
  for (const Block& b : doc.blocks) {
    if (b.global && !with_global) continue;
    c = find_column(b, tag);
    if (c) return c;
  }
  return c;
}

std::vector<const Block*> data_blocks(const Document& doc) {
  std::vector<const Block*> out;
  for (const Block& b : doc.blocks)
    if (!b.global) out.push_back(&b);
  return out;
}

}  // namespace qv::structure_files::cif
