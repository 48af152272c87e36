// A magnetic space group from the magnetic-group block of a control file,
// and from a crystallographic space group.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_group_common.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

using detail::I3;
using detail::V3;

const char* const No_Symbol = " The Magnetic Space Group symbol is not provided in the PCR file! ";
const char* const No_Setting = " The transformation from standard is needed even if it is: a,b,c;0,0,0 ";
const char* const No_Count = " The number of symmetry operators is not provided in the PCR file! ";
const char* const No_Centring = " 'Centring vectors' line is not provided in the PCR file! ";
const char* const No_Anticentring = " 'Anti-Centring vectors' line is not provided in the PCR file! ";

// The cut comes after the left adjustment in Block::at, so leading blanks do not use up any of the
// 132 characters.
constexpr std::size_t Line_Length = 132;

std::string left_adjusted(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Characters a..b (1-based, inclusive) of s, empty when the range is.
std::string columns(const std::string& s, long a, long b) {
  // Both ends are clamped, so callers may pass positions worked out from a key that was not found.
  // With ten characters, columns(s, 8, 99) gives the last three, and columns(s, 1, -1) gives an
  // empty string.
  a = std::max(a, 1L);
  b = std::min(b, static_cast<long>(s.size()));
  if (b < a) return {};
  return s.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

// 1-based position of `key` in s, 0 when absent (Fortran's index).
long position(const std::string& s, std::string_view key) {
  // Counting from 1 leaves 0 free to mean absent. Code that goes back to substr therefore has to
  // subtract 1 before adding the length of the key.
  const std::size_t k = s.find(key);
  return k == std::string::npos ? 0 : static_cast<long>(k) + 1;
}

bool contains(const std::string& s, std::string_view key) { return s.find(key) != std::string::npos; }

std::string first_word(const std::string& s) {
  const std::string a = left_adjusted(s);
  return a.substr(0, a.find(' '));
}

// Splits on blanks only, runs of them counting as one, so commas stay inside a word: "1 x,-y,z,-1"
// gives the two words "1" and "x,-y,z,-1".
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size()) break;
    const std::size_t j = s.find(' ', i);
    w.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? s.size() : j;
  }
  return w;
}

bool is_comment(const std::string& s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k != std::string::npos && s[k] == '!';
}

// With no "!" the find gives npos and substr returns the whole line.
std::string without_comment(const std::string& s) { return s.substr(0, s.find('!')); }

// A view of the caller's lines, which must outlive it. The bounds are not tested here: at() needs
// k between 1 and the number of lines, which holds because Load_Magnetic_Space_Group clamps first
// and last, and the readers compare k with last before each step.
struct Block {
  std::span<const std::string> lines;
  int first, last;
  // Line k (1-based within `lines`), left-adjusted and cut to 132 characters.
  std::string at(int k) const {
    std::string s = left_adjusted(lines[static_cast<std::size_t>(k - 1)]);
    if (s.size() > Line_Length) s.resize(Line_Length);
    return s;
  }
};

// The lines are taken by place: symbol first, setting second, then the two optional parent lines.
// Nothing is built until the first two have passed, and the group itself is made by
// Set_Magnetic_Group_From_Database.
void database_mode(const Block& b, Magnetic_Space_Group_Type& group) {
  auto fail = [&](std::string_view m) { lib::Set_Error(Magnetic_Error_State, m); };
  const std::string l1 = b.at(b.first);
  if (!contains(l1, "Magnetic Space")) return fail(No_Symbol);
  const std::string l2 = b.first + 1 <= b.last ? b.at(b.first + 1) : std::string();
  if (!contains(l2, "Transform from standard:")) return fail(No_Setting);

  std::string symbol = first_word(l1);
  if (symbol.size() > 20) symbol.resize(20);
  std::string setting;
  // The key is 24 characters long and at() has removed leading blanks, so with one blank after the
  // key the setting starts in column 26. When an arrow closes the setting it may contain blanks;
  // without an arrow only the first word after the key is taken, so that trailing remarks stay
  // out.
  if (const long arrow = position(l2, "<--"); arrow > 0)
    setting = columns(l2, 26, arrow - 1);
  else
    setting = first_word(l2.substr(static_cast<std::size_t>(position(l2, "Transform from standard:") - 1 + 24)));
  setting = trimmed(left_adjusted(setting));

  std::string parent;
  if (b.first + 2 <= b.last) {
    const std::string l3 = b.at(b.first + 2);
    const long key = position(l3, "Parent space group:"), it = position(l3, "IT_number:");
    // Both keys are needed, since the symbol is what stands between them. "Parent space group:"
    // fills columns 1 to 19, hence the start at 20, and the 10 skips "IT_number:". Without an
    // arrow the number is left out and only the symbol goes on.
    if (key > 0 && it > 0) {
      parent = trimmed(left_adjusted(columns(l3, 20, it - 1)));
      const long arrow = position(l3, "<--");
      parent += " " + (arrow > 0 ? columns(l3, it + 10, arrow - 1) : std::string());
    }
  }
  if (b.first + 3 <= b.last) {
    const std::string l4 = b.at(b.first + 3);
    if (contains(l4, "Transform from Parent:")) {
      const long arrow = position(l4, "<--");
      // The transformation is appended to whatever the third line gave, because the builder takes
      // the parent as one text. Column 23 is the first after the 22 characters of the key.
      parent = trimmed(parent) + "  " + (arrow > 0 ? columns(l4, 23, arrow - 1) : std::string());
    }
  }
  // A blank parent must be left out of the call rather than passed as an empty text, since only an
  // absent argument makes the builder take the parent from the database.
  if (runtime::Trim_Right(parent).empty())
    Set_Magnetic_Group_From_Database(symbol, setting, group);
  else
    Set_Magnetic_Group_From_Database(symbol, setting, group, std::string_view(parent));
}

// Three reals of a vector line.
bool read_vector(const std::string& line, V3& v) {
  // The finiteness tests keep NaN and infinity out of the vectors, which are later added to the
  // translation of every copied operator.
  return runtime::List_Read_Text(line, {v[0], v[1], v[2]}) == runtime::Io_Ok && std::isfinite(v[0]) &&
         std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Works down the block in one pass: header lines up to N_Clat, counts, vectors, operators, then
// the copies that complete the list. The counts are checked before any array is sized from them,
// and a failure at any step leaves in the group what was stored before it.
void explicit_mode(const Block& b, Magnetic_Space_Group_Type& group, bool uvw_style) {
  auto fail = [&](std::string_view m) { lib::Set_Error(Magnetic_Error_State, m); };
  const std::string l1 = b.at(b.first);
  const long ms = position(l1, "Magnetic Space");
  if (ms == 0) return fail(No_Symbol);
  const long num = position(l1, "number:");
  // Without "number:" num is 0, the range ends at -1 and the symbol comes out empty.
  group.BNS_Symbol = trimmed(columns(l1, 1, num - 1));
  group.BNS_Number = trimmed(left_adjusted(num > 0 ? columns(l1, num + 7, ms - 4) : std::string()));

  // The header lines up to the counts.
  int count_line = 0;
  // The header lines may come in any order, and a repeated key overwrites the earlier value. The
  // scan stops at the N_Clat line because the counts are read from the line directly after it.
  for (int k = b.first + 1; k <= b.last; ++k) {
    const std::string s = b.at(k);
    if (const long p = position(s, "Transform to standard:"); p > 0)
      group.Transform_To_Standard = left_adjusted(s.substr(static_cast<std::size_t>(p - 1 + 22)));
    if (const long p = position(s, "Parent Space Group:"); p > 0) {
      const long it = position(s, "IT_number:");
      if (it > 0) {
        group.Parent_Symbol = left_adjusted(columns(s, p + 19, it - 1));
        int n = 0;
        // A number that cannot be read is stored as 0 and does not stop the reading of the block.
        group.Parent_Number =
            runtime::List_Read_Text(s.substr(static_cast<std::size_t>(it - 1 + 10)), {n}) == runtime::Io_Ok ? n : 0;
      } else {
        group.Parent_Symbol = left_adjusted(s.substr(static_cast<std::size_t>(p - 1 + 19)));
      }
    }
    if (const long p = position(s, "Transform from Parent:"); p > 0)
      group.Transform_From_Parent = left_adjusted(s.substr(static_cast<std::size_t>(p - 1 + 22)));
    if (contains(s, "N_Clat")) {
      count_line = k + 1;
      break;
    }
  }
  if (count_line == 0) return fail(No_Count);
  // N_Clat stood on the last line of the block. The message quotes that line, as there is no line
  // of counts to show.
  if (count_line > b.last) return fail(" Error reading the counts after N_Clat: " + trimmed(b.at(count_line - 1)));
  const std::string counts_text = trimmed(b.at(count_line));
  int nsym = 0, cen = 0, n_clat = 0, n_alat = 0;
  if (runtime::List_Read_Text(counts_text, {nsym, cen, n_clat, n_alat}) != runtime::Io_Ok || nsym < 0 ||
      n_clat < 0 || n_alat < 0)
    return fail(" Error reading the counts after N_Clat: " + counts_text);
  if (nsym == 0) return fail(No_Count);
  // Cen 0 and 1 are both accepted and add no inversion; only 2 doubles the list.
  if (cen > 2 || cen < 0) return fail(" Wrong Cen in the Shubnikov block: " + counts_text);
  // Every count is bounded by the lines the block still holds.
  const int remaining = b.last - count_line;
  // The sum is made in long so that two large counts cannot overflow int and slip under the limit.
  // These are upper bounds for the allocations only: vectors and operators are each compared with
  // the remaining lines separately, and a block that is still too short is found by the loops
  // below.
  if (n_clat + static_cast<long>(n_alat) > remaining)
    return fail(" Error reading the counts after N_Clat: " + counts_text);
  if (nsym > remaining) return fail(" Fewer operator lines than Nsym: " + counts_text);

  // The zero vector is counted as the first centring, so vectors from the block go in from index
  // 1. The anti-centring list has no such entry and is filled from index 0.
  group.Centring_Count = n_clat + 1;
  group.Centring_Vectors.assign(static_cast<std::size_t>(n_clat + 1), V3{0.0f, 0.0f, 0.0f});
  if (n_alat >= 1) {
    group.Anticentring_Count = n_alat;
    group.Anticentring_Vectors.assign(static_cast<std::size_t>(n_alat), V3{0.0f, 0.0f, 0.0f});
    group.Group_Type = 4;
  }
  group.Centre_Code = cen >= 2 ? cen : 1;
  group.Reduced_Count = nsym;
  // With 4 operators, Cen 2, one centring vector and two anti-centring vectors this is 2 * (2 + 2)
  // * 4 = 32. The completion at the end appends exactly up to this number, so the two have to be
  // changed together.
  group.Multiplicity = group.Centre_Code * (group.Centring_Count + group.Anticentring_Count) * nsym;
  detail::allocate_operators(group, group.Multiplicity);

  int next = count_line + 1;
  // Looks for the heading from the cursor `next` onwards, reads `count` vectors from the lines
  // straight after it, and moves the cursor behind them. Comment lines between the vectors are not
  // skipped.
  auto read_vectors = [&](std::string_view key, const char* missing, int count, std::vector<V3>& into,
                          std::size_t offset) -> bool {
    int k = next;
    while (k <= b.last && !contains(b.at(k), key)) ++k;
    if (k > b.last) return fail(missing), false;
    for (int j = 0; j < count; ++j) {
      const int line = k + 1 + j;
      if (line > b.last) return fail(std::string(missing)), false;
      if (!read_vector(b.at(line), into[offset + static_cast<std::size_t>(j)]))
        return fail(" Error reading a centring vector: " + trimmed(b.at(line))), false;
    }
    next = k + 1 + count;
    return true;
  };
  // "Centring vectors" is also part of the text "Anti-Centring vectors", and the cursor moves only
  // forward. The centring block therefore has to be written, and read, before the anti-centring
  // one.
  if (n_clat >= 1 && !read_vectors("Centring vectors", No_Centring, n_clat, group.Centring_Vectors, 1)) return;
  if (n_alat >= 1 && !read_vectors("Anti-Centring vectors", No_Anticentring, n_alat, group.Anticentring_Vectors, 0))
    return;

  // The layout of the operator lines, from the first of them.
  int k = next;
  while (k <= b.last && is_comment(b.at(k))) ++k;
  // Only comment lines were skipped, so when both vector counts are 0 the first operator must be
  // the next line after the counts that is not a comment.
  if (k > b.last) return fail(" Fewer operator lines than Nsym: " + counts_text);
  // The first operator fixes the layout for all of them: two words are label and "op,t", three add
  // a moment part in place of t, four have both.
  const std::string first_op = trimmed(without_comment(b.at(k)));
  const std::vector<std::string> first_words = words_of(first_op);
  const int W = static_cast<int>(first_words.size());
  if (W < 2 || W > 4) return fail(" Error in Shubnikov operator: " + trimmed(b.at(k)));
  // The notation, from the line without its label.
  std::string body;
  // The label is left out because it may itself contain a "u" or "mx", which would be mistaken for
  // the notation.
  for (std::size_t w = 1; w < first_words.size(); ++w) body += first_words[w] + " ";
  const bool u_notation = body.find_first_of("uU") != std::string::npos;
  const bool mx_notation = !u_notation && (contains(body, "mx") || contains(body, "MX"));
  // The notation of the input and that of the stored texts are separate: mx_notation steers the
  // parsing, mx_texts the writing, and uvw_style changes only the latter.
  const bool mx_texts = mx_notation && !uvw_style;

  int i = 0;
  for (; k <= b.last && i < nsym; ++k) {
    const std::string raw = b.at(k);
    if (is_comment(raw)) continue;
    const std::string line = trimmed(raw);
    const std::vector<std::string> w = words_of(trimmed(without_comment(raw)));
    auto bad_operator = [&](std::string_view why) {
      fail(" Error in Shubnikov operator: " + line + (why.empty() ? std::string() : " " + trimmed(why)));
    };
    // A line with another number of words than the first operator is refused, since the branches
    // below index w by W.
    if (static_cast<int>(w.size()) != W) return bad_operator("");
    std::string op_text, moment_text;
    int t = 1;
    bool have_t = false;
    // Accepts a real near +1 or -1: 0.9 becomes 1, while 0.4 rounds to 0 and is refused, as is 2.
    // The finiteness and range tests stand before lround, whose result is unspecified for values
    // that do not fit.
    auto read_t = [&](const std::string& s) {
      float v = 0.0f;
      if (runtime::List_Read_Text(s, {v}) != runtime::Io_Ok || !std::isfinite(v) || std::fabs(v) > 1.5f ||
          std::lround(v) == 0)
        return false;
      t = static_cast<int>(std::lround(v));
      have_t = true;
      return true;
    };
    if (W == 2) {
      // The last comma separates the time inversion: "x,-y,z,-1" gives the operator "x,-y,z" and t
      // = -1.
      const std::size_t c = w[1].rfind(',');
      if (c == std::string::npos || !read_t(w[1].substr(c + 1)))
        return fail(" Error reading the time inversion in line: " + line);
      op_text = w[1].substr(0, c);
    } else {
      op_text = w[1];
      moment_text = w[2];
      if (W == 4 && !read_t(w[3])) return fail(" Error reading the time inversion in line: " + line);
    }

    auto& op = group.Operators[static_cast<std::size_t>(i)];
    symmetry::Read_SymOp_String(op_text, 1, op.Rotation, &op.Translation);
    if (symmetry::Symmetry_Error_State.flag) return bad_operator(symmetry::Symmetry_Error_State.message.trimmed());
    const int d = math3d::Determinant_3x3_Int(op.Rotation);
    I3 M;
    if (!u_notation && !mx_notation) {
      if (!have_t) return bad_operator("(no time inversion)");
      // A moment is an axial vector, so it turns with det(R) R, times the time inversion. For
      // x,-y,z with t = 1 the determinant is -1 and M is diag(-1, 1, -1), the moment part -u,v,-w.
      M = detail::scaled(op.Rotation, d * t);
    } else {
      std::string m = trimmed(moment_text);
      // The parser is given u,v,w, so mx,my,mz are rewritten in place. The "m" can only be blanked
      // inside the loop and the blanks are removed afterwards: "-mx,my,-mz" becomes "- u, v,- w"
      // and then "-u,v,-w".
      if (mx_notation) {
        for (char& c : m) {
          if (c == 'm' || c == 'M') c = ' ';
          else if (c == 'x' || c == 'X') c = 'u';
          else if (c == 'y' || c == 'Y') c = 'v';
          else if (c == 'z' || c == 'Z') c = 'w';
        }
        m = text::without_blanks(m);
      }
      float dummy = 0.0f;
      symmetry::Read_Magnetic_SymOp_String(m + ",0.0", M, dummy);
      if (symmetry::Symmetry_Error_State.flag) return bad_operator(symmetry::Symmetry_Error_State.message.trimmed());
    }
    // Time inversion can only change the sign of det(R) R, so any other moment matrix does not
    // belong to this rotation. This holds for matrices read from a moment part as well as for
    // those computed from t.
    const I3 plain = detail::scaled(op.Rotation, d);
    if (!(M == plain) && !(M == detail::scaled(plain, -1)))
      return bad_operator("(the moment part is neither +det(R)R nor -det(R)R)");
    auto& mop = group.Magnetic_Operators[static_cast<std::size_t>(i)];
    mop.Rotation = M;
    runtime::Fixed_Text<132> text;
    int sign = 1;
    symmetry::Write_Magnetic_SymOp_Text(op.Rotation, M, op.Translation, text, mx_texts, &sign);
    // The phase is the sign returned for the pair R and M, not the t of the line, so it agrees
    // with the stored matrix.
    mop.Phase = static_cast<float>(sign);
    const std::string s = trimmed(text.view());
    if (mx_texts) {
      const auto parts = words_of(s);
      group.Moment_Operator_Text[static_cast<std::size_t>(i)] = parts.size() >= 2 ? parts[1] : std::string();
    } else {
      // The text looks like "(x,-y,z;-u,v,-w)". With the semicolon at index 7 of 16 characters, 16
      // - 7 - 2 = 7 characters are kept, which drops the closing bracket.
      const std::size_t semi = s.find(';');
      group.Moment_Operator_Text[static_cast<std::size_t>(i)] =
          semi == std::string::npos ? std::string() : s.substr(semi + 1, s.size() - semi - 2);
    }
    group.Operator_Text[static_cast<std::size_t>(i)] = op_text;
    ++i;
  }
  if (i < nsym) return fail(" Fewer operator lines than Nsym: " + counts_text);
  // Has to be set before the completion, where append reads it to choose the form of the moment
  // texts.
  group.Mxmymz_Notation = mx_texts;

  // The completion: inversions, centring copies, anti-centring copies.
  const int n = nsym;
  int filled = n;
  // Writes the copy of operator src to the next free place. `filled` is the only cursor, so the
  // order of the calls is the order of the list.
  auto append = [&](int src, const V3& shift, bool invert, bool reverse) {
    const auto s = static_cast<std::size_t>(src), k = static_cast<std::size_t>(filled++);
    const auto& o = group.Operators[s];
    group.Operators[k].Rotation = invert ? detail::scaled(o.Rotation, -1) : o.Rotation;
    V3 t{};
    for (std::size_t a = 0; a < 3; ++a) t[a] = (invert ? -o.Translation[a] : o.Translation[a]) + shift[a];
    group.Operators[k].Translation = detail::reduced(t);
    // The inversion leaves the magnetic matrix as it is: changing the sign of R changes the sign
    // of its determinant too, so det(R) R stays the same. Only `reverse` negates matrix and phase,
    // and then together.
    group.Magnetic_Operators[k] = group.Magnetic_Operators[s];
    if (reverse) {
      group.Magnetic_Operators[k].Rotation = detail::scaled(group.Magnetic_Operators[s].Rotation, -1);
      group.Magnetic_Operators[k].Phase = -group.Magnetic_Operators[s].Phase;
    }
    runtime::Fixed_Text<40> t1, t2;
    symmetry::Write_SymOp_Triplet(group.Operators[k].Rotation, group.Operators[k].Translation, t1);
    group.Operator_Text[k] = t1.view();
    // The matrix is written as a triplet in x,y,z with zero translation, since moments are not
    // shifted, and then turned to the letters of the moment notation.
    symmetry::Write_SymOp_Triplet(group.Magnetic_Operators[k].Rotation, V3{0.0f, 0.0f, 0.0f}, t2);
    group.Moment_Operator_Text[k] = Convert_Moment_Symbol(t2.view(), group.Mxmymz_Notation);
  };
  // nb is the length of the list that the centrings copy. It is fixed before those loops, so that
  // copies are not copied again: with 4 operators, an inversion, one centring and two
  // anti-centrings, nb is 8 and the list grows 8 + 8 + 16 = 32.
  int nb = n;
  if (cen == 2) {
    for (int j = 0; j < n; ++j) append(j, V3{0.0f, 0.0f, 0.0f}, true, false);
    nb = 2 * n;
  }
  // Starts at the second vector, because the first is zero and would only repeat the operators
  // already there.
  for (int c = 2; c <= group.Centring_Count; ++c)
    for (int j = 0; j < nb; ++j) append(j, group.Centring_Vectors[static_cast<std::size_t>(c - 1)], false, false);
  for (int a = 0; a < group.Anticentring_Count; ++a)
    for (int j = 0; j < nb; ++j) append(j, group.Anticentring_Vectors[static_cast<std::size_t>(a)], false, true);
}

}  // namespace

std::string Convert_Moment_Symbol(std::string_view text, bool mxmymz) {
  std::string out;
  for (const char c : runtime::Trim_Right(text)) {
    if (c == ' ') continue;
    if (c == 'x' || c == 'y' || c == 'z') {
      if (mxmymz)
        out += 'm', out += c;
      else
        out += c == 'x' ? 'u' : c == 'y' ? 'v' : 'w';
    } else {
      out += c;
    }
  }
  // In the mx form each letter grows by one, so the caller needs trailing blanks to spare:
  // "x,-y,z" passed as six characters gives "mx,-my,mz" and is cut to "mx,-my".
  out.resize(text.size(), ' ');
  return out;
}

void Load_Magnetic_Space_Group(std::span<const std::string> lines, int first, int last,
                               Magnetic_Space_Group_Type& group, std::string_view kind,
                               std::optional<std::string_view> uvw_style) {
  group = Magnetic_Space_Group_Type{};
  Reset_Magnetic_Space_Group(group);
  // These clamps are what makes the indexing in Block::at and in the search below valid for any
  // first and last of the caller.
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(lines.size()));
  std::string k = text::Lower_Case(runtime::Trim_Right(left_adjusted(kind)));
  if (k.size() > 8) k.resize(8);
  const Block b{lines, first, last};
  if (k != "database") {
    // The search runs for every kind other than "database", so a matching line selects database
    // mode even under "cfl" or an unknown kind.
    for (int j = first; j <= last; ++j)
      if (contains(text::Lower_Case(lines[static_cast<std::size_t>(j - 1)]), "transform from standard:")) {
        k = "database";
        break;
      }
  }
  if (k == "cfl") {
    runtime::Write_Formatted(6, "(a)", {" => CFL file not yet implemented!"});
    return;
  }
  if (k != "pcr" && k != "database") return;
  // An empty range must stop here, as both modes read line `first` without testing it.
  if (first > last) {
    lib::Set_Error(Magnetic_Error_State, No_Symbol);
    return;
  }
  if (k == "database")
    database_mode(b, group);
  else
    explicit_mode(b, group, uvw_style.has_value());
}

void Set_Magnetic_Group_From_SpaceGroup(const symmetry::SpaceGroup_Type& sg, Magnetic_Space_Group_Type& group) {
  group = Magnetic_Space_Group_Type{};
  Reset_Magnetic_Space_Group(group);
  // The smaller of the two numbers is used so that the loop below cannot run past the stored
  // operators; a negative multiplicity becomes 0.
  const int n = std::min(sg.Multiplicity, static_cast<int>(sg.Ops.size()));
  group.Multiplicity = std::max(n, 0);
  group.Reduced_Count = sg.Num_Reduced_Ops;
  // At least one centring is kept. If the space group has no vectors, the single entry is the zero
  // vector assigned on the next line.
  group.Centring_Count = std::max(1, std::min(sg.Num_Lattice_Points, static_cast<int>(sg.Centring_Vectors.size())));
  group.Centring_Vectors.assign(static_cast<std::size_t>(group.Centring_Count), V3{0.0f, 0.0f, 0.0f});
  for (int c = 0; c < group.Centring_Count && c < static_cast<int>(sg.Centring_Vectors.size()); ++c)
    group.Centring_Vectors[static_cast<std::size_t>(c)] = sg.Centring_Vectors[static_cast<std::size_t>(c)];
  group.Centre_Code = sg.Centrosymmetry;
  group.Centre_Point = sg.Centre_Coord;
  group.Centre_Text = sg.Centre_Text.view();
  group.Group_Type = 1;
  group.Parent_Number = sg.Number;
  group.Parent_Symbol = sg.HM_Symbol.view();
  group.Crystal_System = sg.Crystal_System.view();
  group.Mxmymz_Notation = false;
  detail::allocate_operators(group, group.Multiplicity);
  for (std::size_t i = 0; i < static_cast<std::size_t>(group.Multiplicity); ++i) {
    group.Operators[i] = sg.Ops[i];
    // With no time inversion the magnetic matrix is det(R) R, hence the phase +1 for every
    // operator.
    group.Magnetic_Operators[i].Rotation =
        detail::scaled(sg.Ops[i].Rotation, math3d::Determinant_3x3_Int(sg.Ops[i].Rotation));
    group.Magnetic_Operators[i].Phase = 1.0f;
    detail::set_operator_texts(group, i, false);
  }
}

}  // namespace qv::magnetic
