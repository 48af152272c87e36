#include "library/structure_files/cif_syntax.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files::cif {

namespace {

enum class Kind { Value, Tag, Loop, Data, Global, Save, Stop, End };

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

// Where the quoted value that opens at s[p] closes: the quote followed by
// white space or the end of the line; s.size() when it does not close.
std::size_t closing_quote(std::string_view s, std::size_t p) {
  const char q = s[p];
  std::size_t j = p + 1;
  while (j < s.size() && !(s[j] == q && (j + 1 == s.size() || is_space(s[j + 1])))) ++j;
  return j;
}

// The value that starts at s[p] (s without trailing blanks): a quoted one
// without its quotes (the rest of the line when it does not close), or a
// bare word.
std::string_view word_at(std::string_view s, std::size_t p, char& quote) {
  if (s[p] == '\'' || s[p] == '"') {
    quote = s[p];
    const std::size_t j = closing_quote(s, p);
    return j >= s.size() ? s.substr(p + 1) : s.substr(p + 1, j - p - 1);
  }
  quote = 0;
  std::size_t j = p;
  while (j < s.size() && !is_space(s[j])) ++j;
  return s.substr(p, j - p);
}

// Problems as they are found: every fatal one, the others up to
// Max_Listed_Problems and then only counted, their count the last problem.
class Problem_List {
 public:
  explicit Problem_List(std::vector<Problem>* out) : out_(out) {}
  void add(int line, int column, std::string message, bool fatal = false) {
    if (!out_) return;
    if (!fatal && listed_ >= Max_Listed_Problems) {
      if (more_ == 0) {
        more_line_ = line;
        more_column_ = column;
      }
      ++more_;
      return;
    }
    if (!fatal) ++listed_;
    out_->push_back({line, column, std::move(message), fatal});
  }
  void finish() {
    if (out_ && more_ > 0)
      out_->push_back({more_line_, more_column_,
                       number(more_) + " more departures from the syntax from here on are not listed"});
  }

 private:
  std::vector<Problem>* out_;
  int listed_ = 0, more_ = 0, more_line_ = 0, more_column_ = 0;
};

// One token of the text: its kind, where it starts, and its text (a view
// into its line, or into the store for a text field).
struct Token {
  Kind kind = Kind::End;
  int line = 0;
  int column = 0;
  std::uint32_t place = 0;  // in the window's text
  char quote = 0;
  std::string_view text;  // for Data and Save the name
  int field = -1;         // a text field's index in the store
};

// The tokens of the window's lines, one at a time, with one token of look
// ahead: the text is never held as a list of tokens. The place of every
// Offset_Step-th line goes into the store as the lines are read.
class Tokenizer {
 public:
  Tokenizer(detail::Text_Store& store, Problem_List& problems)
      : store_(store), lines_(store.lines), line_(store.first), last_(store.last), problems_(problems) {
    advance();
  }

  const Token& peek() const { return next_; }
  Token take() {
    Token t = next_;
    advance();
    return t;
  }
  // No token after the one taken last: the rest of the text is not read.
  void stop() {
    stopped_ = true;
    s_ = {};
    p_ = 0;
    next_ = Token{};
  }

 private:
  // Line line_ without trailing blanks into s, its place recorded; false
  // past the window, or when the text goes past Max_CIF_Text.
  bool fetch(std::string_view& s) {
    if (stopped_ || line_ > last_) return false;
    const std::string_view raw = lines_(line_);
    if ((line_ - store_.first) % detail::Offset_Step == 0) store_.offsets.push_back(place_);
    if (place_ + raw.size() > Max_CIF_Text) {
      problems_.add(line_, 1,
                    "the text goes on past " + number(static_cast<int>(Max_CIF_Text)) +
                        " characters: it is read up to here",
                    true);
      stopped_ = true;
      return false;
    }
    line_place_ = place_;
    place_ += raw.size() + 1;
    s = trim_right(raw);
    ++line_;
    return true;
  }

  // The next token into next_: from the rest of the current line, or from
  // the lines after it.
  void advance() {
    for (;;) {
      if (scan_word()) return;
      const int i = line_;
      if (!fetch(s_)) {
        s_ = {};
        p_ = 0;
        next_ = Token{};
        return;
      }
      // A new line: a text field when it opens with ';'.
      p_ = 0;
      if (!s_.empty() && s_[0] == ';') {
        read_field(i);
        return;
      }
    }
  }

  // A text field from line i to its closing ';' line (the rest of which is
  // read on), or to the last line.
  void read_field(int i) {
    std::string text;
    const std::string_view rest = trim_right(s_.substr(1));
    if (!rest.empty()) {
      text.assign(rest);
      text.push_back('\n');
    }
    bool closed = false;
    std::string_view s;
    while (fetch(s)) {
      if (s.empty() || s[0] != ';') {
        text.append(s);
        text.push_back('\n');
        continue;
      }
      closed = true;
      s_ = s;
      p_ = 1;
      break;
    }
    if (!closed) {
      if (!stopped_) problems_.add(i, 1, "text field not closed: no line after it begins with ';'", true);
      s_ = {};
      p_ = 0;
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    store_.fields.push_back({std::move(text), i});
    next_ = Token{};
    next_.kind = Kind::Value;
    next_.line = i;
    next_.column = 1;
    next_.quote = ';';
    next_.field = static_cast<int>(store_.fields.size()) - 1;
    next_.text = store_.fields.back().text;
  }

  // The next word of the current line into next_; false at its end.
  bool scan_word() {
    while (p_ < s_.size()) {
      if (is_space(s_[p_])) {
        ++p_;
        continue;
      }
      if (s_[p_] == '#') {
        p_ = s_.size();
        return false;
      }
      Token t;
      t.kind = Kind::Value;
      t.line = line_ - 1;
      t.column = static_cast<int>(p_) + 1;
      t.place = static_cast<std::uint32_t>(line_place_ + p_);
      if (s_[p_] == '\'' || s_[p_] == '"') {
        const std::size_t j = closing_quote(s_, p_);
        t.quote = s_[p_];
        if (j >= s_.size()) {
          problems_.add(t.line, t.column, std::string("unbalanced quote ") + t.quote);
          t.text = s_.substr(p_ + 1);
          p_ = s_.size();
        } else {
          t.text = s_.substr(p_ + 1, j - p_ - 1);
          p_ = j + 1;
        }
        next_ = t;
        return true;
      }
      std::size_t j = p_;
      while (j < s_.size() && !is_space(s_[j])) ++j;
      const std::string_view word = s_.substr(p_, j - p_);
      p_ = j;
      t.text = word;
      if (word[0] == '_') {
        t.kind = Kind::Tag;
      } else if (starts_with_lower(word, "data_")) {
        t.kind = Kind::Data;
        t.text = word.substr(5);
      } else if (starts_with_lower(word, "save_")) {
        t.kind = Kind::Save;
        t.text = word.substr(5);
      } else if (word.size() == 5 && starts_with_lower(word, "loop_")) {
        t.kind = Kind::Loop;
      } else if (word.size() == 7 && starts_with_lower(word, "global_")) {
        t.kind = Kind::Global;
      } else if (word.size() == 5 && starts_with_lower(word, "stop_")) {
        t.kind = Kind::Stop;
      }
      next_ = t;
      return true;
    }
    return false;
  }

  detail::Text_Store& store_;
  text::Line_Array lines_;
  int line_, last_;
  std::uint64_t place_ = 0;       // of line line_
  std::uint64_t line_place_ = 0;  // of the current line
  std::string_view s_;  // the current line, without trailing blanks
  std::size_t p_ = 0;   // where its next word is looked for
  Token next_;
  Problem_List& problems_;
  bool stopped_ = false;
};

// The rest of line `line` from column `column`, up to a "#" that follows a
// blank, without trailing blanks: "P 21/c  # monoclinic" gives "P 21/c".
std::string_view rest_of_line(text::Line_Array lines, int line, int column) {
  std::string_view s = trim_right(lines(line));
  s = s.substr(std::min<std::size_t>(s.size(), static_cast<std::size_t>(column - 1)));
  for (std::size_t k = 1; k < s.size(); ++k)
    if (s[k] == '#' && is_space(s[k - 1])) {
      s = s.substr(0, k);
      break;
    }
  return trim_right(s);
}

Value value_of(const Token& t) {
  Value v;
  v.text = t.text;
  v.line = t.line;
  v.column = t.column;
  v.quote = t.quote;
  return v;
}

// Value t as the loop's next one: its place, or its text field's index.
void add_cell(Loop& loop, const Token& t) {
  loop.cells.push_back(t.field >= 0 ? detail::Field_Cell | static_cast<std::uint32_t>(t.field) : t.place);
}

class Parser {
 public:
  Parser(detail::Text_Store& store, Tokenizer& tokens, Problem_List& problems)
      : store_(store), tokens_(tokens), problems_(problems) {}

  void run(Document& doc, int last) {
    Block* block = &doc.preamble;
    // The first spelling of each name in the block, with its line.
    std::unordered_map<std::string, std::pair<std::string, int>> seen;
    bool in_frame = false;
    auto note_tag = [&](const std::string& key, std::string_view tag, int line, int column) {
      const auto [at, first] = seen.try_emplace(key, text::Lower_Case(tag), line);
      if (!first) {
        if (at->second.first == text::Lower_Case(tag))
          problem(line, column, "tag " + at->second.first + " given twice in one block");
        else
          problem(line, column, "tag " + text::Lower_Case(tag) + " names " + key + " again (line " +
                                    number(at->second.second) + ": " + at->second.first + ")");
      }
      if (block == &doc.preamble) problem(line, column, "tag " + text::Lower_Case(tag) + " before the first data_ block");
    };
    while (tokens_.peek().kind != Kind::End) {
      const Token t = tokens_.take();
      switch (t.kind) {
        case Kind::End:  // not met: the loop ends before it
          break;
        case Kind::Data:
        case Kind::Global: {
          if (!count_name(t)) break;
          Block b;
          b.line = t.line;
          if (t.kind == Kind::Data) {
            b.name = t.text;
            b.global = starts_with_lower(b.name, "global");
            if (b.name.empty()) problem(t.line, t.column, "data_ without a block name");
          } else {
            b.global = true;
            problem(t.line, t.column, "reserved word global_");
          }
          doc.blocks.push_back(std::move(b));
          block = &doc.blocks.back();
          seen.clear();
          in_frame = false;
          break;
        }
        case Kind::Save:
          in_frame = !t.text.empty();
          break;
        case Kind::Stop:
          problem(t.line, t.column, "reserved word stop_");
          break;
        case Kind::Loop: {
          Loop loop;
          loop.line = t.line;
          loop.store = &store_;
          const int column = t.column;
          while (tokens_.peek().kind == Kind::Tag) {
            const Token v = tokens_.take();
            if (!in_frame && !count_name(v)) break;
            loop.tags.emplace_back(v.text);
            loop.keys.push_back(Canonical_Name(v.text));
            loop.tag_lines.push_back(v.line);
            if (!in_frame) note_tag(loop.keys.back(), v.text, v.line, v.column);
          }
          // The line where the last row began, for a row cut short.
          int row_line = 0;
          while (tokens_.peek().kind == Kind::Value) {
            const Token v = tokens_.take();
            if (!loop.tags.empty() && count_ % loop.tags.size() == 0) row_line = v.line;
            if (!in_frame && !loop.tags.empty()) add_cell(loop, v);
            ++count_;
          }
          const std::size_t values = count_;
          count_ = 0;
          if (stopped_) break;
          if (loop.tags.empty()) {
            problem(loop.line, column, "loop_ without tags");
          } else if (values % loop.tags.size() != 0) {
            const int n_tags = static_cast<int>(loop.tags.size());
            problem(loop.line, column,
                    "loop of " + number(n_tags) + " tags holds " + number(static_cast<int>(values)) +
                        " values: the row from line " + number(row_line) + " has " +
                        number(static_cast<int>(values % loop.tags.size())) + " of " + number(n_tags),
                    true);
            loop.cells.resize(loop.cells.size() - loop.cells.size() % loop.tags.size());
          } else if (values == 0) {
            problem(loop.line, column, "loop_ without values");
          }
          if (!in_frame && !loop.tags.empty()) block->loops.push_back(std::move(loop));
          break;
        }
        case Kind::Tag: {
          if (!in_frame && !count_name(t)) break;
          Pair pair;
          pair.tag = t.text;
          pair.key = Canonical_Name(pair.tag);
          pair.line = t.line;
          if (!in_frame) note_tag(pair.key, pair.tag, t.line, t.column);
          if (tokens_.peek().kind == Kind::Value) {
            pair.value = value_of(tokens_.take());
            // An unquoted value with blanks: the rest of its line.
            if (pair.value.quote == 0 && tokens_.peek().kind == Kind::Value && tokens_.peek().line == pair.value.line) {
              const Token extra = tokens_.peek();
              while (tokens_.peek().kind == Kind::Value && tokens_.peek().line == pair.value.line) tokens_.take();
              pair.value.text = rest_of_line(store_.lines, pair.value.line, pair.value.column);
              const std::string_view shown = pair.value.text.substr(0, 40);
              problem(extra.line, extra.column,
                      "value of " + pair.tag + " holds blanks without quotes: read as '" + std::string(shown) +
                          (shown.size() < pair.value.text.size() ? "...'" : "'"));
            }
          } else {
            problem(t.line, t.column, "tag " + pair.tag + " without a value");
            pair.value.line = pair.line;
            pair.value.missing = true;
          }
          if (!in_frame) block->pairs.push_back(std::move(pair));
          break;
        }
        case Kind::Value:
          problem(t.line, t.column, "value without a tag");
          break;
      }
    }
    for (std::size_t b = 0; b < doc.blocks.size(); ++b)
      doc.blocks[b].last_line =
          std::max(doc.blocks[b].line, b + 1 < doc.blocks.size() ? doc.blocks[b + 1].line - 1 : last);
    doc.preamble.last_line = doc.blocks.empty() ? last : doc.blocks.front().line - 1;
    // A text whose blocks are all global ones (data_global written by
    // programs that keep one structure a file): the whole text is its data,
    // read as one block with the items before them, in the order of the lines.
    if (!doc.blocks.empty() && std::all_of(doc.blocks.begin(), doc.blocks.end(), [](const Block& b) { return b.global; })) {
      for (Block& b : doc.blocks) {
        std::move(b.pairs.begin(), b.pairs.end(), std::back_inserter(doc.preamble.pairs));
        std::move(b.loops.begin(), b.loops.end(), std::back_inserter(doc.preamble.loops));
        b.pairs.clear();
        b.loops.clear();
      }
      doc.preamble.last_line = last;
    }
  }

 private:
  void problem(int line, int column, std::string message, bool fatal = false) {
    problems_.add(line, column, std::move(message), fatal);
  }

  // One more data name or block (token t) held; past Max_CIF_Names the text
  // is not read further, and false.
  bool count_name(const Token& t) {
    if (++names_ <= Max_CIF_Names) return true;
    problem(t.line, t.column,
            "more than " + number(Max_CIF_Names) + " data names and blocks: the text is read up to here", true);
    tokens_.stop();
    stopped_ = true;
    return false;
  }

  detail::Text_Store& store_;
  Tokenizer& tokens_;
  std::size_t count_ = 0;
  int names_ = 0;
  bool stopped_ = false;
  Problem_List& problems_;
};

}  // namespace

void detail::Text_Store::locate(std::uint32_t at, int& line, int& column) const {
  const auto next = std::upper_bound(offsets.begin(), offsets.end(), std::uint64_t{at});
  const std::size_t k = static_cast<std::size_t>(next - offsets.begin()) - 1;  // offsets[0] is 0
  line = first + static_cast<int>(k) * Offset_Step;
  std::uint64_t p = offsets[k];
  for (;;) {
    const std::uint64_t n = lines(line).size() + 1;
    if (at < p + n || line >= last) break;
    p += n;
    ++line;
  }
  column = static_cast<int>(at - p) + 1;
}

Value Loop::at(int row, int column) const {
  const std::size_t k = static_cast<std::size_t>(row) * tags.size() + static_cast<std::size_t>(column);
  const std::uint32_t c = cells[k];
  Value v;
  if (c & detail::Field_Cell) {
    const detail::Text_Store::Field& f = store->fields[c & ~detail::Field_Cell];
    v.line = f.line;
    v.column = 1;
    v.quote = ';';
    v.text = f.text;
    return v;
  }
  store->locate(c, v.line, v.column);
  const std::string_view s = trim_right(store->lines(v.line));
  v.text = word_at(s, static_cast<std::size_t>(v.column - 1), v.quote);
  return v;
}

std::string Problem::text() const { return "line " + number(line) + ", column " + number(column) + ": " + message; }

Document Parse_CIF(text::Line_Array lines, int first, int last, std::vector<Problem>* problems) {
  first = std::max(first, 1);
  last = std::min(last, lines.size());
  Document doc;
  doc.store = std::make_unique<detail::Text_Store>(detail::Text_Store{lines, first, last, {}, {}});
  Problem_List list(problems);
  Tokenizer tokens(*doc.store, list);
  Parser(*doc.store, tokens, list).run(doc, std::max(last, first - 1));
  list.finish();
  if (problems)
    std::stable_sort(problems->begin(), problems->end(), [](const Problem& a, const Problem& b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
  return doc;
}

const Problem* First_Fatal(const std::vector<Problem>& problems) {
  const Problem* first = nullptr;
  for (const Problem& p : problems) {
    if (!p.fatal) continue;
    if (p.message.starts_with("text field not closed")) return &p;
    if (!first) first = &p;
  }
  return first;
}

std::vector<Problem> Check_CIF(text::Line_Array lines, int n_lines) {
  std::vector<Problem> problems;
  Parse_CIF(lines, 1, n_lines, &problems);
  return problems;
}

Column find_column(const Block& block, std::string_view tag) {
  const std::string key = Canonical_Name(tag);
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

const Block* data_block(const Document& doc, int b) {
  const std::vector<const Block*> blocks = data_blocks(doc);
  if (blocks.empty() && b == 1) return &doc.preamble;
  if (b >= 1 && b <= static_cast<int>(blocks.size())) return blocks[static_cast<std::size_t>(b - 1)];
  return nullptr;
}

int Decimals_Written(std::string_view number) {
  const std::size_t dot = number.find('.');
  if (dot == std::string_view::npos) return 0;
  int decimals = 0;
  for (std::size_t k = dot + 1; k < number.size() && std::isdigit(static_cast<unsigned char>(number[k])); ++k)
    ++decimals;
  return decimals;
}

namespace {

// Underscore name and dotted spelling, in lower case. The later magnetic
// names are dotted in their own dictionary; the intermediate ones
// (_space_group.magn_name_bns) spell the same names with the dot elsewhere.
constexpr Name_Alias Alias_Table[] = {
    // cell
    {"_cell_length_a", "_cell.length_a"},
    {"_cell_length_b", "_cell.length_b"},
    {"_cell_length_c", "_cell.length_c"},
    {"_cell_angle_alpha", "_cell.angle_alpha"},
    {"_cell_angle_beta", "_cell.angle_beta"},
    {"_cell_angle_gamma", "_cell.angle_gamma"},
    {"_cell_formula_units_z", "_cell.formula_units_z"},
    // chemistry, publication
    {"_chemical_name_common", "_chemical.name_common"},
    {"_chemical_name_systematic", "_chemical.name_systematic"},
    {"_chemical_formula_sum", "_chemical_formula.sum"},
    {"_publ_section_title", "_publ_section.title"},
    // space group
    {"_symmetry_space_group_name_h-m", "_symmetry.space_group_name_h-m"},
    {"_space_group_name_h-m_alt", "_space_group.name_h-m_alt"},
    {"_symmetry_space_group_name_hall", "_symmetry.space_group_name_hall"},
    {"_space_group_name_hall", "_space_group.name_hall"},
    {"_symmetry_int_tables_number", "_symmetry.int_tables_number"},
    {"_space_group_it_number", "_space_group.it_number"},
    {"_symmetry_equiv_pos_as_xyz", "_symmetry_equiv.pos_as_xyz"},
    {"_symmetry_equiv_pos_site_id", "_symmetry_equiv.pos_site_id"},
    {"_space_group_symop_operation_xyz", "_space_group_symop.operation_xyz"},
    {"_space_group_symop_id", "_space_group_symop.id"},
    // radiation and conditions
    {"_diffrn_radiation_wavelength", "_diffrn_radiation_wavelength.value"},
    {"_diffrn_radiation_wavelength", "_diffrn_radiation_wavelength.wavelength"},
    {"_diffrn_radiation_wavelength_wt", "_diffrn_radiation_wavelength.wt"},
    {"_diffrn_radiation_wavelength_id", "_diffrn_radiation_wavelength.id"},
    {"_diffrn_radiation_type", "_diffrn_radiation.type"},
    {"_diffrn_radiation_probe", "_diffrn_radiation.probe"},
    {"_diffrn_ambient_pressure", "_diffrn.ambient_pressure"},
    {"_diffrn_ambient_pressure", "_diffrn_ambient.pressure"},
    {"_diffrn_ambient_temperature", "_diffrn.ambient_temperature"},
    {"_diffrn_ambient_temperature", "_diffrn_ambient.temperature"},
    // atom sites
    {"_atom_site_label", "_atom_site.label"},
    {"_atom_site_type_symbol", "_atom_site.type_symbol"},
    {"_atom_site_fract_x", "_atom_site.fract_x"},
    {"_atom_site_fract_y", "_atom_site.fract_y"},
    {"_atom_site_fract_z", "_atom_site.fract_z"},
    {"_atom_site_occupancy", "_atom_site.occupancy"},
    {"_atom_site_u_iso_or_equiv", "_atom_site.u_iso_or_equiv"},
    {"_atom_site_b_iso_or_equiv", "_atom_site.b_iso_or_equiv"},
    {"_atom_site_adp_type", "_atom_site.adp_type"},
    {"_atom_site_symmetry_multiplicity", "_atom_site.symmetry_multiplicity"},
    {"_atom_site_wyckoff_label", "_atom_site.wyckoff_label"},
    {"_atom_site_wyckoff_symbol", "_atom_site.wyckoff_symbol"},
    {"_atom_site_aniso_label", "_atom_site_aniso.label"},
    {"_atom_site_aniso_u_11", "_atom_site_aniso.u_11"},
    {"_atom_site_aniso_u_22", "_atom_site_aniso.u_22"},
    {"_atom_site_aniso_u_33", "_atom_site_aniso.u_33"},
    {"_atom_site_aniso_u_12", "_atom_site_aniso.u_12"},
    {"_atom_site_aniso_u_13", "_atom_site_aniso.u_13"},
    {"_atom_site_aniso_u_23", "_atom_site_aniso.u_23"},
    {"_atom_site_aniso_b_11", "_atom_site_aniso.b_11"},
    {"_atom_site_aniso_b_22", "_atom_site_aniso.b_22"},
    {"_atom_site_aniso_b_33", "_atom_site_aniso.b_33"},
    {"_atom_site_aniso_b_12", "_atom_site_aniso.b_12"},
    {"_atom_site_aniso_b_13", "_atom_site_aniso.b_13"},
    {"_atom_site_aniso_b_23", "_atom_site_aniso.b_23"},
    {"_atom_type_symbol", "_atom_type.symbol"},
    {"_atom_type_oxidation_number", "_atom_type.oxidation_number"},
    // magnetic structures
    {"_atom_site_moment_label", "_atom_site_moment.label"},
    {"_atom_site_moment_crystalaxis_x", "_atom_site_moment.crystalaxis_x"},
    {"_atom_site_moment_crystalaxis_y", "_atom_site_moment.crystalaxis_y"},
    {"_atom_site_moment_crystalaxis_z", "_atom_site_moment.crystalaxis_z"},
    {"_atom_site_moment_symmform", "_atom_site_moment.symmform"},
    {"_parent_space_group_name_h-m", "_parent_space_group.name_h-m"},
    {"_parent_space_group_it_number", "_parent_space_group.it_number"},
    {"_magnetic_space_group_standard_setting", "_magnetic_space_group.standard_setting"},
    {"_magnetic_space_group_transform_from_parent_pp_abc", "_magnetic_space_group.transform_from_parent_pp_abc"},
    {"_magnetic_space_group_transform_to_standard_pp_abc", "_magnetic_space_group.transform_to_standard_pp_abc"},
    {"_space_group_magn_number_bns", "_space_group_magn.number_bns"},
    {"_space_group_magn_number_bns", "_space_group.magn_number_bns"},
    {"_space_group_magn_name_bns", "_space_group_magn.name_bns"},
    {"_space_group_magn_name_bns", "_space_group.magn_name_bns"},
    {"_space_group_magn_number_og", "_space_group_magn.number_og"},
    {"_space_group_magn_number_og", "_space_group.magn_number_og"},
    {"_space_group_magn_name_og", "_space_group_magn.name_og"},
    {"_space_group_magn_name_og", "_space_group.magn_name_og"},
    {"_space_group_magn_point_group", "_space_group_magn.point_group"},
    {"_space_group_magn_point_group", "_space_group.magn_point_group"},
    {"_space_group_magn_transforms_id", "_space_group_magn_transforms.id"},
    {"_space_group_magn_transforms_pp_abc", "_space_group_magn_transforms.pp_abc"},
    {"_space_group_magn_transforms_description", "_space_group_magn_transforms.description"},
    {"_space_group_symop_magn_operation_id", "_space_group_symop_magn_operation.id"},
    {"_space_group_symop_magn_operation_xyz", "_space_group_symop_magn_operation.xyz"},
    {"_space_group_symop_magn_operation_mxmymz", "_space_group_symop_magn_operation.mxmymz"},
    {"_space_group_symop_magn_centering_id", "_space_group_symop_magn_centering.id"},
    {"_space_group_symop_magn_centering_xyz", "_space_group_symop_magn_centering.xyz"},
    {"_space_group_symop_magn_centering_mxmymz", "_space_group_symop_magn_centering.mxmymz"},
    {"_space_group_symop_magn_id", "_space_group_symop.magn_id"},
    {"_space_group_symop_magn_operation", "_space_group_symop.magn_operation"},
    {"_space_group_symop_magn_operation_xyz", "_space_group_symop.magn_operation_xyz"},
    {"_space_group_symop_magn_operation_mxmymz", "_space_group_symop.magn_operation_mxmymz"},
    {"_space_group_symop_magn_centering_id", "_space_group_symop.magn_centering_id"},
    {"_space_group_symop_magn_centering_xyz", "_space_group_symop.magn_centering_xyz"},
    {"_space_group_symop_magn_centering_mxmymz", "_space_group_symop.magn_centering_mxmymz"},
};

// The number of values of one occurrence of a name, and value r of it: a
// pair's value or a loop column.
int occurrence_size(const Pair* pair, const Loop* loop) { return pair ? 1 : loop ? loop->rows() : 0; }
Value occurrence_value(const Pair* pair, const Loop* loop, int column, int r) {
  return pair ? pair->value : loop->at(r, column);
}

// A number with its optional uncertainty, "5.4309(3)": the value and the
// uncertainty in the units of the value; false for any other text.
bool number_text(std::string_view text, double& value, double& sigma) {
  const std::string s(text);
  const char* begin = s.c_str();
  char* end = nullptr;
  value = std::strtod(begin, &end);
  if (end == begin) return false;
  sigma = 0.0;
  if (*end == '(') {
    const std::string_view digits(s.c_str() + (end - begin) + 1);
    const std::size_t close = digits.find(')');
    if (close == std::string_view::npos || close == 0 || close + 1 != digits.size()) return false;
    for (char c : digits.substr(0, close))
      if (c < '0' || c > '9') return false;
    const int decimals = Decimals_Written(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    sigma = std::strtod(std::string(digits.substr(0, close)).c_str(), nullptr) * std::pow(10.0, -decimals);
    return true;
  }
  return *end == '\0';
}

// Two values that say the same: the same text, or the same number
// ("5.4309" and "5.43090"); "?" and "." only as themselves.
bool same_value(const Value& a, const Value& b) {
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null() && a.text == b.text;
  if (a.text == b.text) return true;
  double va = 0, sa = 0, vb = 0, sb = 0;
  return a.quote != ';' && b.quote != ';' && number_text(a.text, va, sa) && number_text(b.text, vb, sb) && va == vb &&
         std::fabs(sa - sb) <= 1e-9 * std::max(std::fabs(sa), std::fabs(sb));
}

}  // namespace

std::span<const Name_Alias> Name_Aliases() { return Alias_Table; }

std::string Canonical_Name(std::string_view tag) {
  static const std::unordered_map<std::string_view, std::string_view> by_dotted = [] {
    std::unordered_map<std::string_view, std::string_view> m;
    for (const Name_Alias& a : Alias_Table) m.emplace(a.dotted, a.name);
    return m;
  }();
  std::string key = text::Lower_Case(tag);
  if (key.find('.') == std::string::npos) return key;
  const auto at = by_dotted.find(key);
  return at == by_dotted.end() ? key : std::string(at->second);
}

std::string Alias_Clash::text() const {
  return first_tag + " (line " + number(first_line) + ") and " + second_tag + " (line " + number(second_line) +
         ") give different values";
}

std::vector<Alias_Clash> Alias_Clashes(const Block& block) {
  struct Seen {
    const Pair* pair = nullptr;
    const Loop* loop = nullptr;
    int column = 0;
    std::string tag;
    int line = 0;
  };
  std::unordered_map<std::string, Seen> first;
  std::vector<Alias_Clash> out;
  auto visit = [&](const std::string& key, Seen s) {
    const auto [at, fresh] = first.try_emplace(key, s);
    if (fresh) return;
    const Seen& f = at->second;
    if (text::Lower_Case(f.tag) == text::Lower_Case(s.tag)) return;  // one spelling twice: the first is read
    const int n = occurrence_size(f.pair, f.loop);
    bool same = n == occurrence_size(s.pair, s.loop);
    for (int r = 0; same && r < n; ++r)
      same = same_value(occurrence_value(f.pair, f.loop, f.column, r), occurrence_value(s.pair, s.loop, s.column, r));
    if (same) return;
    out.push_back({f.tag, s.tag, f.line, s.line});
  };
  // In file order, so that the first spelling is the one the look-ups find.
  std::vector<std::pair<int, Seen>> all;
  for (const Pair& p : block.pairs) all.push_back({p.line, {&p, nullptr, 0, p.tag, p.line}});
  for (const Loop& l : block.loops)
    for (std::size_t c = 0; c < l.tags.size(); ++c)
      all.push_back({l.tag_lines[c], {nullptr, &l, static_cast<int>(c), l.tags[c], l.tag_lines[c]}});
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [line, s] : all) visit(s.pair ? s.pair->key : s.loop->keys[static_cast<std::size_t>(s.column)], s);
  return out;
}

}  // namespace qv::structure_files::cif
