// Parsing of edit formats, the per-thread cache of parsed formats, and the
// cursor that walks a parsed format.
#include "platform/runtime/format_program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {

// Fills `record_plan` of a parsed program.
void Make_Record_Plan(Format_Program& p);

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks are not significant in a format outside quoted texts: "( I 4 , F8 . 3 )".
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  int run(Format_Program& p, int& column);

 private:
  std::string_view t_;
  std::size_t i_ = 0;
  int error_column_ = 0;

  void skip_blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  }
  char peek() {
    skip_blanks();
    return i_ < t_.size() ? upper(t_[i_]) : '\0';
  }
  bool fail(std::size_t at) {
    error_column_ = static_cast<int>(at) + 1;
    return false;
  }
  // An unsigned number of at most 9999; `value` -1 when no digit is there.
  bool number(int& value) {
    skip_blanks();
    value = -1;
    const std::size_t start = i_;
    long v = 0;
    while (i_ < t_.size() && (is_digit(t_[i_]) || t_[i_] == ' ')) {
      if (t_[i_] != ' ') {
        v = v * 10 + (t_[i_] - '0');
        if (v > Max_Format_Width) return fail(start);
        value = static_cast<int>(v);
      }
      ++i_;
    }
    if (value < 0) i_ = start;
    return true;
  }
  bool data(Format_Program& p, char letter, int repeat, std::size_t at);
  bool literal(Format_Program& p, std::size_t at);
};

bool Parser::literal(Format_Program& p, std::size_t at) {
  const char q = t_[i_++];
  Format_Node n;
  n.op = Format_Op::Literal;
  n.lit_pos = static_cast<int>(p.literals.size());
  for (;;) {
    if (i_ >= t_.size()) return fail(at);  // unterminated text
    const char c = t_[i_++];
    if (c == q) {
      if (i_ < t_.size() && t_[i_] == q) {  // doubled quote stands for one
        p.literals += q;
        ++i_;
        continue;
      }
      break;
    }
    p.literals += c;
  }
  n.lit_len = static_cast<int>(p.literals.size()) - n.lit_pos;
  p.nodes.push_back(n);
  return true;
}

// Data descriptors after their letter: "I4", "I4.2", "F8.3", "E12.4E3", "A".
bool Parser::data(Format_Program& p, char letter, int repeat, std::size_t at) {
  Format_Node n;
  n.repeat = repeat;
  switch (letter) {
    case 'I': n.op = Format_Op::I; break;
    case 'F': n.op = Format_Op::F; break;
    case 'D': n.op = Format_Op::D; break;
    case 'G': n.op = Format_Op::G; break;
    case 'L': n.op = Format_Op::L; break;
    case 'A': n.op = Format_Op::A; break;
    case 'E':
      n.op = Format_Op::E;
      if (peek() == 'N') {
        n.op = Format_Op::EN;
        ++i_;
      } else if (peek() == 'S') {
        n.op = Format_Op::ES;
        ++i_;
      }
      break;
    default: return fail(at);
  }
  skip_blanks();
  const std::size_t at_w = i_;
  if (!number(n.w)) return false;
  switch (n.op) {
    case Format_Op::A:
      if (n.w == 0) return fail(at_w);
      break;
    case Format_Op::L:
      if (n.w <= 0) return fail(at_w);
      break;
    case Format_Op::I:
      if (n.w < 0) return fail(at_w);
      if (peek() == '.') {
        ++i_;
        const std::size_t at_m = i_;
        if (!number(n.m)) return false;
        if (n.m < 0) return fail(i_);
        // More digits than the field holds: gfortran refuses the format.
        if (n.w > 0 && n.m > n.w) return fail(at_m);
      }
      break;
    default: {  // F E EN ES D G: w.d, and Ee for the exponent forms
      // w = 0 only for F: gfortran's E0.d, EN0.d, G0 ... follow rules of their own
      if (n.w < 0 || (n.w == 0 && n.op != Format_Op::F)) return fail(at_w);
      if (peek() != '.') return fail(i_);
      ++i_;
      if (!number(n.d)) return false;
      if (n.d < 0) return fail(i_);
      const bool exp_form = n.op == Format_Op::E || n.op == Format_Op::EN ||
                            n.op == Format_Op::ES || n.op == Format_Op::G;
      if (exp_form && peek() == 'E') {
        const std::size_t save = i_;
        ++i_;
        if (!number(n.e)) return false;
        if (n.e < 0) i_ = save;  // an E descriptor follows without a comma
      }
      break;
    }
  }
  p.nodes.push_back(n);
  return true;
}

int Parser::run(Format_Program& p, int& column) {
  column = 0;
  int depth = 0;  // groups open
  if (peek() != '(') {
    fail(i_);
    column = error_column_;
    return Io_Bad_Format;
  }
  ++i_;
  bool need_item = false;  // after a comma an item must follow
  bool just_opened = true;  // no comma straight after '('
  bool ok = true;
  for (;;) {
    const char c = peek();
    const std::size_t at = i_;
    if (c == '\0') {
      ok = fail(at);
      break;
    }
    const bool first = just_opened;
    just_opened = false;
    if (c == ',') {
      if (need_item || first) {
        ok = fail(at);
        break;
      }
      need_item = true;
      ++i_;
      continue;
    }
    if (c == ')') {
      if (need_item) {
        ok = fail(at);
        break;
      }
      ++i_;
      if (depth == 0) break;
      --depth;
      Format_Node n;
      n.op = Format_Op::End;
      p.nodes.push_back(n);
      continue;
    }
    need_item = false;
    // A signed number can only be a scale factor: "-1P".
    int sign = 1;
    if (c == '+' || c == '-') {
      sign = c == '-' ? -1 : 1;
      ++i_;
      if (!is_digit(peek())) {
        ok = fail(at);
        break;
      }
    }
    int count = -1;
    if (is_digit(peek())) {
      if (!(ok = number(count))) break;
    }
    const char k = peek();
    if (sign < 0 || (c == '+')) {
      if (k != 'P') {
        ok = fail(at);
        break;
      }
    }
    if (k == 'P') {
      ++i_;
      if (count < 0) {
        ok = fail(at);
        break;
      }
      Format_Node n;
      n.op = Format_Op::Scale;
      n.n = sign * count;
      p.nodes.push_back(n);
      // A scale factor stands before a separator, a real descriptor (with
      // its repeat count) or the end of its group: "1P,I4", "1PE12.4",
      // "(F8.3,3P)" and "(F8.3,3P,)", whose comma gfortran lets stand
      // before the ")"; never "2PI4" or "1P(...)", which gfortran refuses.
      const std::size_t save = i_;
      int after = -1;
      if (!(ok = number(after))) break;
      const char next = peek();
      i_ = save;
      const bool real_next = next == 'F' || next == 'E' || next == 'D' || next == 'G';
      if (!(real_next || (after < 0 && (next == ',' || next == '/' || next == ')')))) {
        ok = fail(i_);
        break;
      }
      if (next == ',') {
        peek();
        const std::size_t comma = i_;
        ++i_;
        if (peek() != ')') i_ = comma;  // an item follows: the comma is read as usual
      }
      continue;
    }
    if (count == 0) {  // a repeat count or an X count must be positive
      ok = fail(at);
      break;
    }
    const int repeat = count < 0 ? 1 : count;
    if (k == '(') {
      ++i_;
      if (depth >= Max_Format_Depth) {
        ok = fail(at);
        break;
      }
      Format_Node n;
      n.op = Format_Op::Begin;
      n.repeat = repeat;
      ++depth;
      p.nodes.push_back(n);
      just_opened = true;
      continue;
    }
    if (k == '/') {
      ++i_;
      Format_Node n;
      n.op = Format_Op::Slash;
      n.repeat = repeat;
      p.nodes.push_back(n);
      continue;
    }
    if (k == 'X') {
      ++i_;
      Format_Node n;
      n.op = Format_Op::X;
      n.n = repeat;  // "X" alone moves one position
      p.nodes.push_back(n);
      continue;
    }
    if (count >= 0 && !(k == 'I' || k == 'F' || k == 'E' || k == 'D' || k == 'G' || k == 'L' ||
                        k == 'A')) {
      ok = fail(i_);  // a count before anything else (Hollerith "4Habcd" included)
      break;
    }
    if (k == ':') {
      ++i_;
      Format_Node n;
      n.op = Format_Op::Colon;
      p.nodes.push_back(n);
      continue;
    }
    if (t_[i_] == '\'' || t_[i_] == '"') {
      if (!(ok = literal(p, at))) break;
      continue;
    }
    ++i_;
    if (k == 'T') {
      Format_Node n;
      n.op = Format_Op::T;
      if (peek() == 'L') {
        n.op = Format_Op::TL;
        ++i_;
      } else if (peek() == 'R') {
        n.op = Format_Op::TR;
        ++i_;
      }
      skip_blanks();
      const std::size_t at_n = i_;
      if (!(ok = number(n.n))) break;
      if (n.n <= 0) {
        ok = fail(at_n);
        break;
      }
      p.nodes.push_back(n);
      continue;
    }
    if (k == 'S' || k == 'B') {
      Format_Node n;
      const char k2 = peek();
      if (k == 'S') {
        n.op = Format_Op::S;
        if (k2 == 'P') n.op = Format_Op::SP;
        if (k2 == 'S') n.op = Format_Op::SS;
        if (n.op != Format_Op::S) ++i_;
      } else {
        if (k2 != 'N' && k2 != 'Z') {
          ok = fail(at);
          break;
        }
        n.op = k2 == 'N' ? Format_Op::BN : Format_Op::BZ;
        ++i_;
      }
      p.nodes.push_back(n);
      continue;
    }
    if (!(ok = data(p, k, repeat, at))) break;
  }
  if (ok) {
    skip_blanks();
    if (i_ != t_.size()) ok = fail(i_);  // text after the closing parenthesis
  }
  if (!ok) {
    column = error_column_;
    return Io_Bad_Format;
  }
  // Reversion goes back to the last group opened at the top level.
  int level = 0;
  p.reversion = 0;
  for (std::size_t j = 0; j < p.nodes.size(); ++j) {
    const Format_Op op = p.nodes[j].op;
    if (op == Format_Op::Begin) {
      if (level == 0) p.reversion = static_cast<int>(j);
      ++level;
    } else if (op == Format_Op::End) {
      --level;
    }
  }
  for (std::size_t j = static_cast<std::size_t>(p.reversion); j < p.nodes.size(); ++j) {
    if (Is_Data_Op(p.nodes[j].op)) p.data_after_reversion = true;
  }
  Make_Record_Plan(p);
  return Io_Ok;
}

// A record's list holds at most this many descriptors; with the step rule
// of Make_Record_Plan its steps are then at most Format_Steps_Per_Value
// times as many, which also bounds the work of expanding nested repeats.
constexpr std::size_t Max_Plan = 4096;
constexpr long Max_Plan_Steps = Format_Steps_Per_Value * static_cast<long>(Max_Plan);

// The descriptors of one record, expanded as Format_Cursor::next walks
// them: a group body runs max(1, repeat) times, any other descriptor is
// handed out max(1, repeat) times. `steps` counts the cursor's steps
// (each node visit, each End met). False when the expansion gets too long.
bool expand_plan(const std::vector<Format_Node>& nodes, std::size_t& j, std::vector<int>& plan, long& steps,
                 int& values) {
  while (j < nodes.size()) {
    const Format_Node& n = nodes[j];
    if (n.op == Format_Op::End) return true;
    if (n.op == Format_Op::Begin) {
      const std::size_t body = j + 1;
      const int times = std::max(1, n.repeat);
      ++steps;
      std::size_t end = body;
      for (int t = 0; t < times; ++t) {
        end = body;
        if (!expand_plan(nodes, end, plan, steps, values)) return false;
        if (++steps > Max_Plan_Steps) return false;  // the End
      }
      j = end + 1;
      continue;
    }
    const bool data = Is_Data_Op(n.op);
    const bool position = n.op == Format_Op::X || n.op == Format_Op::T || n.op == Format_Op::TL || n.op == Format_Op::TR;
    if (!data && !position) return false;
    const int times = std::max(1, n.repeat);
    for (int t = 0; t < times; ++t) {
      if (plan.size() >= Max_Plan) return false;
      plan.push_back(static_cast<int>(j));
      ++steps;
      if (data) ++values;
    }
    ++j;
  }
  return true;
}

void Make_Record_Plan(Format_Program& p) {
  p.record_plan.clear();
  if (p.reversion != 0 || !p.data_after_reversion) return;
  std::vector<int> plan;
  std::size_t j = 0;
  long steps = 1;  // the step that finds the end of the format
  int values = 0;
  if (!expand_plan(p.nodes, j, plan, steps, values) || j != p.nodes.size() || values < 1) return;
  // The cursor's allowance grows by Format_Steps_Per_Value a value: a record
  // that takes more steps than its values earn may run out of it, which only
  // the cursor reports.
  if (steps > Format_Steps_Per_Value * values) return;
  p.record_plan = std::move(plan);
}

int parse_program(std::string_view text, std::shared_ptr<const Format_Program>& out, int& column) {
  auto p = std::make_shared<Format_Program>();
  Parser parser(text);
  const int st = parser.run(*p, column);
  if (st != Io_Ok) return st;
  out = std::move(p);
  return Io_Ok;
}

// Recently used formats of this thread. Small and bounded: 32 entries of
// formats up to 1024 characters; longer formats are parsed each time.
constexpr std::size_t Cache_Entries = 32;
constexpr std::size_t Max_Cached_Text = 1024;

struct Cache_Entry {
  std::string text;
  std::shared_ptr<const Format_Program> program;
  std::uint64_t used = 0;
};

struct Format_Cache {
  std::array<Cache_Entry, Cache_Entries> entries;
  std::uint64_t clock = 0;
};

// The parsed program of a format text, from the thread's small cache of recent
// formats. Returns nullptr and sets `status` (Io_Bad_Format) and `column` on
// a malformed format.
std::shared_ptr<const Format_Program> Cached_Format(std::string_view text, int& status,
                                                    int* column) {
  thread_local Format_Cache cache;
  status = Io_Ok;
  if (column) *column = 0;
  const bool cacheable = text.size() <= Max_Cached_Text;
  if (cacheable) {
    for (auto& e : cache.entries) {
      if (e.program && e.text == text) {
        e.used = ++cache.clock;
        return e.program;
      }
    }
  }
  std::shared_ptr<const Format_Program> p;
  int col = 0;
  status = parse_program(text, p, col);
  if (status != Io_Ok) {
    if (column) *column = col;
    return nullptr;
  }
  if (cacheable) {
    Cache_Entry* victim = &cache.entries[0];
    for (auto& e : cache.entries) {
      if (e.used < victim->used) victim = &e;
    }
    victim->text.assign(text);
    victim->program = p;
    victim->used = ++cache.clock;
  }
  return p;
}

}  // namespace

int Parse_Edit_Format(std::string_view text, Edit_Format& fmt, int* column) {
  int st = Io_Ok;
  auto p = Cached_Format(text, st, column);
  if (!p) return st;
  fmt.program = std::move(p);
  return Io_Ok;
}

Edit_Format Parsed_Format(std::string_view text) {
  Edit_Format f;
  Parse_Edit_Format(text, f);
  return f;
}

Format_Cursor::Event Format_Cursor::next(bool values_left, const Format_Node*& node, int& status) {
  const auto& nodes = p_.nodes;
  const int n_nodes = static_cast<int>(nodes.size());
  for (;;) {
    if (--budget_ < 0) {
      status = Io_Format_Limit;
      return Event::Error;
    }
    if (pc_ == n_nodes) {
      if (!values_left) return Event::Done;
      if (!p_.data_after_reversion) {  // '(2x)' or '(i4,(2x))' with values left
        status = Io_Format_Item_Mismatch;
        return Event::Error;
      }
      pc_ = p_.reversion;
      depth_ = 0;
      rep_done_ = 0;
      return Event::Reverted;
    }
    const Format_Node& n = nodes[static_cast<std::size_t>(pc_)];
    switch (n.op) {
      case Format_Op::Begin:
        stack_[depth_++] = {pc_, n.repeat};
        ++pc_;
        continue;
      case Format_Op::End: {
        Frame& f = stack_[depth_ - 1];
        if (--f.left > 0) {
          pc_ = f.begin + 1;
        } else {
          --depth_;
          ++pc_;
        }
        continue;
      }
      case Format_Op::Colon:
        if (!values_left) return Event::Done;
        ++pc_;
        continue;
      default: break;
    }
    const bool is_data = Is_Data_Op(n.op);
    if (is_data && !values_left) return Event::Done;
    node = &n;
    if (++rep_done_ >= n.repeat) {
      rep_done_ = 0;
      ++pc_;
    }
    return is_data ? Event::Data : Event::Control;
  }
}

}  // namespace runtime
