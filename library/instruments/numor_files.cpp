#include "library/instruments/numor_files.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "library/instruments/keyword_files.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::instruments {

namespace {

// Both the longest line accepted and the exact length of a block marker.
constexpr int Width = 80;

enum class Family { Powder, SXTAL };

struct Instrument_Code {
  const char* code;
  Family family;
};

// The instruments whose numors this reader takes; they share one layout.
constexpr Instrument_Code instrument_codes[] = {
    {"Y5K", Family::Powder}, {"Y5R", Family::Powder}, {"Y8R", Family::Powder}, {"Y1K", Family::Powder},
    {"Y83", Family::Powder}, {"Y3K", Family::SXTAL},  {"Y47", Family::SXTAL},  {"Y28", Family::SXTAL},
    {"Y74", Family::SXTAL},
};

// The comparison is exact, so the caller passes the code trimmed and in upper case. The family has
// to match as well: Y74 is refused by the powder reader.
bool known_code(std::string_view code, Family family) {
  for (const auto& c : instrument_codes)
    if (c.family == family && code == c.code) return true;
  return false;
}

// Lets a block that stops early be noticed while its lines are still being read. A label or text
// line made up of 80 of one of these letters counts as a marker too.
bool is_marker(std::string_view s) {
  if (static_cast<int>(s.size()) != Width) return false;
  const char c = s[0];
  if (c != 'R' && c != 'A' && c != 'I' && c != 'F' && c != 'S') return false;
  return s.find_first_not_of(c) == std::string_view::npos;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Lower bound of the bytes of `n` values written `per` a line in fields of
// `w` columns: every full line reaches its last field, the last line its
// last value; each line has its line end.
std::int64_t min_value_bytes(std::int64_t n, int per, int w) {
  // The last field used on a line needs one character at least, and the line end one more, hence
  // the + 2. Twelve integers (10 a line, 8 columns) take 2 lines: 8 * 9 + 2 = 74 bytes for the
  // full one and 8 * 1 + 2 = 10 for the one with two values, 84 together.
  if (n <= 0) return 0;
  const std::int64_t lines = (n + per - 1) / per;
  const std::int64_t last = n - (lines - 1) * per;
  return (lines - 1) * (static_cast<std::int64_t>(w) * (per - 1) + 2) + w * (last - 1) + 2;
}

// Returns the caller's own object, so f must live as long as the reference is used; the two
// functions below pass a static.
const runtime::Edit_Format& parsed(const char* text, runtime::Edit_Format& f) {
  runtime::Parse_Edit_Format(text, f);
  return f;
}
// The static reference is initialised on the first call, so the format is parsed once and not
// again for every value.
const runtime::Edit_Format& i8_format() {
  static runtime::Edit_Format f;
  static const runtime::Edit_Format& g = parsed("(i8)", f);
  return g;
}
const runtime::Edit_Format& e16_format() {
  static runtime::Edit_Format f;
  static const runtime::Edit_Format& g = parsed("(e16.8)", f);
  return g;
}

// The letter is the block's marker and also selects the edit format in value_line. In both kinds
// below, per times width is 80, a full line.
struct Value_Kind {
  char letter;
  int per;    // values a line
  int width;  // columns a value
  const char* noun;
};
constexpr Value_Kind Integers{'I', 10, 8, "an integer"};
constexpr Value_Kind Reals{'F', 5, 16, "a finite real"};

// Owns the unit from open() to destruction. open() must succeed before anything is taken; after
// that each call goes on from the line where the last one stopped, and false means that the
// reading is over, with the reason in error() unless the caller asked to be told of a plain end of
// file.
class Numor_Reader {
 public:
  explicit Numor_Reader(std::string_view file) : file_(runtime::Trim_Right(file)) {}
  ~Numor_Reader() {
    if (unit_ > 0) runtime::Close_Unit(unit_);
  }

  const std::string& error() const { return error_; }

  bool open() {
    text::Get_Free_Unit(unit_);
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Old;
    opt.action = runtime::File_Action::Read;
    if (unit_ < 1 || runtime::Open_Unit(unit_, file_, opt) != runtime::Io_Ok) {
      // Set back to -1 so that the destructor does not close a unit that was not opened here.
      unit_ = -1;
      return fail_at(0, "cannot be opened");
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(file_), ec);
    // The budget of bytes not yet read, which take() counts down and the size checks compare
    // against. When the size cannot be had it is 0, and a block that needs bytes is refused.
    bytes_left_ = ec ? 0 : static_cast<std::int64_t>(size);
    return true;
  }

  bool fail_at(int line, const std::string& what) {
    // The first message stays, since it lies closest to the cause.
    if (error_.empty()) error_ = Located_Message(file_, line, what);
    return false;
  }
  bool fail(const std::string& what) { return fail_at(line_, what); }

  // The next line. At the end of the file: false, with "the file ends
  // inside <inside>" when `inside` is given.
  bool take(std::string& s, std::string_view inside, bool* at_end = nullptr) {
    // With an empty inside, the end of the file sets no message: marker() words its own, and
    // end_of_file() takes it as success.
    const int st = runtime::Read_Record(unit_, s);
    if (st == runtime::Io_End_Of_File) {
      if (at_end) *at_end = true;
      if (!inside.empty()) return fail_at(line_ + 1, "the file ends inside " + std::string(inside));
      return false;
    }
    // Counted before the status is looked at, so that a refused line is named by its own number.
    ++line_;
    if (st != runtime::Io_Ok) {
      // A line the units refuse (no text, or past their limit) is named as
      // they name it: the file, the line and why.
      const std::string refusal = runtime::Read_Refusal_Text(unit_);
      if (!refusal.empty() && error_.empty()) {
        error_ = refusal;
        return false;
      }
      return fail("the line cannot be read (I/O status " + std::to_string(st) + ")");
    }
    // One byte is counted for the line end. A last line without one can bring the budget to -1,
    // which is why the messages show at least 0.
    bytes_left_ -= static_cast<std::int64_t>(s.size()) + 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      // Tabs are refused as well, unlike in Control_Byte_Column: values are found by column, and a
      // tab would not keep the columns in place.
      if (c < 32 || c == 127) return fail(Control_Byte_Text(s, static_cast<int>(i) + 1));
    }
    if (static_cast<int>(s.size()) > Width)
      return fail(std::to_string(s.size()) + " characters; numor lines hold at most 80");
    return true;
  }

  bool marker(char letter, const std::string& what) {
    std::string s;
    bool at_end = false;
    if (!take(s, {}, &at_end)) {
      if (at_end) return fail_at(line_ + 1, "the file ends where " + what + " was expected");
      return false;
    }
    if (s != std::string(Width, letter))
      return fail("expected " + what + " (a line of 80 " + std::string(1, letter) + ")");
    return true;
  }

  // The count line of a block: exactly two integers.
  bool counts(const std::string& what, int& a, int& b) {
    std::string s;
    if (!take(s, what)) return false;
    // The two integers may stand anywhere on the line. Their signs are not checked here, because
    // the callers know which values are allowed.
    const auto words = Free_Format_Words(s);
    if (words.size() != 2 || !Read_Integer_Word(words[0], a) || !Read_Integer_Word(words[1], b))
      return fail("the count line of " + what + " must hold two integers");
    return true;
  }

  // n lines that are no block markers (labels and texts).
  bool plain_lines(int n, const std::string& what, std::string* text) {
    for (int k = 0; k < n; ++k) {
      std::string s;
      if (!take(s, what)) return false;
      if (is_marker(s))
        return fail(what + " ends after " + std::to_string(k) + " of its " + std::to_string(n) + " lines");
      if (text) {
        // Lines may come without their trailing blanks; padded to 80, line k of the text starts at
        // character 80 * k, as the counts of the block assume.
        s.resize(Width, ' ');
        *text += s;
      }
    }
    return true;
  }

  bool text_block(const std::string& what, std::string& text) {
    if (!marker('A', what)) return false;
    int n_chars = 0, n_lines = 0;
    if (!counts(what, n_chars, n_lines)) return false;
    if (n_chars < 0 || n_lines < 0) return fail("the counts of " + what + " must not be negative");
    // 100 characters need 100 / 80 + 1 = 2 lines, 80 need 1 and 0 need none. Adding the remainder
    // test instead of 79 to n_chars avoids an overflow for a very large count.
    const int need = n_chars / Width + (n_chars % Width != 0);
    if (n_lines != need)
      return fail(what + " of " + std::to_string(n_chars) + " characters needs " + std::to_string(need) +
                  (need == 1 ? " line, not " : " lines, not ") + std::to_string(n_lines));
    text.clear();
    if (!plain_lines(n_lines, what, &text)) return false;
    // Cuts the padding of the last line: 100 characters come from 160 gathered ones.
    text.resize(static_cast<std::size_t>(n_chars));
    return true;
  }

  // A block of values; `expected` >= 0 asks for exactly that many.
  bool value_block(const Value_Kind& kind, const std::string& what, int expected, std::vector<double>& out) {
    if (!marker(kind.letter, what)) return false;
    int n = 0, n_labels = 0;
    if (!counts(what, n, n_labels)) return false;
    if (n < 0 || n_labels < 0) return fail("the counts of " + what + " must not be negative");
    if (expected >= 0 && n != expected)
      return fail(what + " holds " + std::to_string(n) + " values; " + std::to_string(expected) + " expected");
    // Checked before the reserve below, so that a huge count in a short file fails here and not in
    // the allocation. A label line counts as one byte, its line end. Thirty reals need 6 * (16 * 4
    // + 2) = 396 bytes.
    const std::int64_t need = n_labels + min_value_bytes(n, kind.per, kind.width);
    if (need > bytes_left_)
      return fail("the file ends inside " + what + " (its " + std::to_string(n) + " values need at least " +
                  std::to_string(need) + " more bytes; " + std::to_string(std::max<std::int64_t>(bytes_left_, 0)) +
                  " are left)");
    if (!plain_lines(n_labels, what, nullptr)) return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(n));
    const int lines = (n + kind.per - 1) / kind.per;
    std::string s;
    for (int l = 0; l < lines; ++l) {
      if (!take(s, what)) return false;
      if (is_marker(s))
        return fail(what + " of " + std::to_string(n) + " values ends after " + std::to_string(l) + " of its " +
                    std::to_string(lines) + " value lines");
      // The last line holds the remainder: 12 integers are read as 10 and then 2.
      const int m = std::min(kind.per, n - l * kind.per);
      if (!value_line(kind, s, m, static_cast<int>(out.size()), out)) return false;
    }
    return true;
  }

  // Only blank lines may follow the last data set.
  bool end_of_file() {
    std::string s;
    bool at_end = false;
    // take() returns false for the end of the file and for a bad line alike; at_end separates
    // them. Blank lines still have to pass its length and control byte checks.
    while (take(s, {}, &at_end))
      if (!blank(s)) return fail("unexpected text after the last data set");
    return at_end && error_.empty();
  }

  std::int64_t bytes_left() const { return bytes_left_; }

 private:
  bool value_line(const Value_Kind& kind, const std::string& s, int m, int first, std::vector<double>& out) {
    for (int j = 0; j < m; ++j) {
      const int c1 = j * kind.width;
      // A line can end before this field starts, where substr would throw. The empty field is then
      // reported as blank below.
      const std::string field = c1 < static_cast<int>(s.size()) ? s.substr(static_cast<std::size_t>(c1), kind.width) : "";
      const std::string where = std::string(1, kind.letter) + " block value " + std::to_string(first + j + 1) +
                                " (columns " + std::to_string(c1 + 1) + "-" + std::to_string(c1 + kind.width) + ")";
      const auto words = Free_Format_Words(field);
      if (words.empty()) return fail(where + " is blank: the line holds fewer values than the block's count");
      // A field must hold one word, so "1 2" inside its columns is refused. The comma is looked
      // for separately because Free_Format_Words drops it: "12," would otherwise pass as the
      // single word "12".
      bool ok = words.size() == 1 && field.find(',') == std::string::npos;
      double v = 0;
      if (ok) {
        if (kind.letter == 'I') {
          int iv = 0;
          ok = runtime::Read_Internal(field, i8_format(), {iv}) == runtime::Io_Ok;
          v = iv;
        } else {
          float fv = 0;
          // Read as a float, so that a number beyond the float range is refused here and not
          // later, when the record narrows the double. The double holds the int or float exactly.
          ok = runtime::Read_Internal(field, e16_format(), {fv}) == runtime::Io_Ok && std::isfinite(fv);
          v = fv;
        }
      }
      if (!ok)
        return fail(where + " does not read as " + kind.noun + ": '" +
                    std::string(runtime::Trim_Right(runtime::Adjust_Left(field))) + "'");
      out.push_back(v);
    }
    // After the m fields of this line the rest must be blank: with 2 integers left, nothing may
    // stand from column 17 on.
    const std::size_t end = static_cast<std::size_t>(m * kind.width);
    if (s.size() > end && !blank(std::string_view(s).substr(end)))
      return fail("the line holds more values than the " + std::to_string(m) + " left of the block");
    return true;
  }

  std::string file_;
  int unit_ = -1;
  int line_ = 0;
  std::int64_t bytes_left_ = 0;
  std::string error_;
};

// The header fields common to both records.
template <class Numor>
void store_texts(Numor& r, const std::string& header, const std::string& title_line) {
  r.header = header;
  r.instrument = runtime::Trim_Right(runtime::Adjust_Left(std::string_view(header).substr(0, std::min<std::size_t>(12, header.size()))));
  // The added blanks make both cuts valid for a title of any length, even an empty one. Columns 1
  // to 72 are the title, columns 73 to 80 the scan type.
  const std::string t = title_line + std::string(Width, ' ');
  r.title = std::string_view(t).substr(0, 72);
  r.scan_type = runtime::Adjust_Left(std::string_view(t).substr(72, 8));
}

// The order of the header's F block is fixed by these indices. read_layout makes sure that v holds
// header_reals() values before calling either version.
void store_reals(Numor_Powder_Type& r, const std::vector<double>& v) {
  r.wave = static_cast<float>(v[0]);
  r.monitor = static_cast<float>(v[1]);
  r.time = static_cast<float>(v[2]);
  for (std::size_t k = 0; k < 3; ++k) r.temperatures[k] = static_cast<float>(v[3 + k]);
  r.magnetic_field = static_cast<float>(v[6]);
  for (std::size_t k = 0; k < 3; ++k) r.scan_values[k] = static_cast<float>(v[7 + k]);
}

void store_reals(Numor_SXTAL_Type& r, const std::vector<double>& v) {
  r.wave = static_cast<float>(v[0]);
  r.monitor = static_cast<float>(v[1]);
  r.time = static_cast<float>(v[2]);
  for (std::size_t k = 0; k < 3; ++k) r.temperatures[k] = static_cast<float>(v[3 + k]);
  r.magnetic_field = static_cast<float>(v[6]);
  r.voltmeter = static_cast<float>(v[7]);
  for (std::size_t k = 0; k < 3; ++k) {
    r.scan_values[k] = static_cast<float>(v[8 + k]);
    r.hkl_min[k] = static_cast<float>(v[11 + k]);
    r.hkl_max[k] = static_cast<float>(v[14 + k]);
  }
  for (std::size_t k = 0; k < 4; ++k) r.angles[k] = static_cast<float>(v[17 + k]);
  // UB stands row by row in values 21 to 29, counted from 0: element (2,3) is at 21 + 3 + 2 = 26.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r.ub(i, j) = static_cast<float>(v[static_cast<std::size_t>(21 + 3 * (i - 1) + (j - 1))]);
}

// The pointer serves to pick the overload by record type and is not dereferenced. The result is a
// minimum: a longer F block is accepted and its further values are ignored.
constexpr std::size_t header_reals(const Numor_Powder_Type*) { return 10; }
constexpr std::size_t header_reals(const Numor_SXTAL_Type*) { return 30; }

int min_row_values(const Numor_Powder_Type&) { return 4; }
// Depends on scan_type, so store_texts must have run on this record first.
int min_row_values(const Numor_SXTAL_Type& r) {
  return text::Lower_Case(r.scan_type.trimmed()) == "q-scan" ? 8 : 5;
}

// Fills the record as the header is read: numor, texts and header reals are set on the way and
// stay if a later block fails. The frame sizes and tables are set at the very end, or the sizes
// alone after the header when header_only is true, in which case the rest of the file is not
// looked at.
template <class Numor>
bool read_layout(Numor_Reader& in, Numor& r, bool header_only, const char* family) {
  if (!in.open()) return false;
  int a = 0, b = 0;
  if (!in.marker('R', "the R block")) return false;
  if (!in.counts("the R block", a, b)) return false;
  if (a < 0 || b < 0) return in.fail("the numor and the text lines of the R block must not be negative");
  if (!in.plain_lines(b, "the R block", nullptr)) return false;
  r.numor = a;
  std::string header, title;
  if (!in.text_block("the A block of the run header", header)) return false;
  if (!in.text_block("the A block of the title", title)) return false;
  store_texts(r, header, title);

  std::vector<double> v;
  if (!in.value_block(Integers, "the I block of the header", -1, v)) return false;
  if (v.size() < 3) return in.fail("the I block of the header holds " + std::to_string(v.size()) +
                                   " values; 3 expected (frames, counts, values a frame)");
  // These come from integer fields, so the way back from double loses nothing.
  const int n_frames = static_cast<int>(v[0]), n_counts = static_cast<int>(v[1]), n_values = static_cast<int>(v[2]);
  if (n_frames < 0 || n_counts < 0) return in.fail("the numbers of frames and counts must not be negative");
  if (n_values < min_row_values(r))
    return in.fail("a frame of a " + std::string(family) + " numor holds at least " +
                   std::to_string(min_row_values(r)) + " values, not " + std::to_string(n_values));
  const std::size_t n_reals = header_reals(static_cast<const Numor*>(nullptr));
  if (!in.value_block(Reals, "the F block of the header", -1, v)) return false;
  if (v.size() < n_reals)
    return in.fail("the F block of the header holds " + std::to_string(v.size()) + " values; a " + family +
                   " numor needs " + std::to_string(n_reals));
  store_reals(r, v);
  if (header_only) {
    r.n_frames = n_frames;
    r.n_counts = n_counts;
    r.n_values = n_values;
    return true;
  }

  // Every data set takes at least its three markers and count lines and its
  // values: checked before the arrays are made.
  const std::int64_t per_frame = 3 * (Width + 1 + 4) + min_value_bytes(n_values, Reals.per, Reals.width) +
                                 min_value_bytes(n_counts, Integers.per, Integers.width);
  std::int64_t all_frames = 0;
  // The product is formed with an overflow check, since a wrapped result could look small enough
  // to pass.
  if (__builtin_mul_overflow(per_frame, static_cast<std::int64_t>(n_frames), &all_frames) ||
      all_frames > in.bytes_left())
    return in.fail("the file ends before the " + std::to_string(n_frames) + " frames of " +
                   std::to_string(n_counts) + " counts that the header announces (" +
                   std::to_string(std::max<std::int64_t>(in.bytes_left(), 0)) + " bytes are left)");
  std::vector<float> frames, counts;
  // resize can throw for lack of memory or for a size beyond the vector's limit; both derive from
  // std::exception and become an ordinary error.
  try {
    frames.resize(static_cast<std::size_t>(n_values) * static_cast<std::size_t>(n_frames));
    counts.resize(static_cast<std::size_t>(n_counts) * static_cast<std::size_t>(n_frames));
  } catch (const std::exception&) {
    return in.fail("not enough memory for " + std::to_string(n_frames) + " frames");
  }
  for (int k = 1; k <= n_frames; ++k) {
    const std::string set = "the S block of frame " + std::to_string(k);
    if (!in.marker('S', set) || !in.counts(set, a, b)) return false;
    // The S block gives the number of the set and how many follow: for 3 frames the pairs are 1 2,
    // 2 1 and 3 0. A lost, repeated or swapped set is caught here.
    if (a != k) return in.fail("data set " + std::to_string(k) + " is numbered " + std::to_string(a));
    if (b != n_frames - k)
      return in.fail("data set " + std::to_string(k) + " announces " + std::to_string(b) +
                     " sets to follow; the header's " + std::to_string(n_frames) + " frames leave " +
                     std::to_string(n_frames - k));
    if (!in.value_block(Reals, "the F block of frame " + std::to_string(k), n_values, v)) return false;
    // Frames lie one after another: value j (from 0) of frame k is at (k - 1) * n_values + j. The
    // cast comes before the product, so that it is formed in the wider type.
    std::copy(v.begin(), v.end(), frames.begin() + static_cast<std::ptrdiff_t>(k - 1) * n_values);
    if (!in.value_block(Integers, "the I block of frame " + std::to_string(k), n_counts, v)) return false;
    std::copy(v.begin(), v.end(), counts.begin() + static_cast<std::ptrdiff_t>(k - 1) * n_counts);
  }
  // Must come before the record is filled, so that text after the last set also leaves no frames
  // behind.
  if (!in.end_of_file()) return false;
  r.n_frames = n_frames;
  r.n_counts = n_counts;
  r.n_values = n_values;
  r.frames = std::move(frames);
  r.counts = std::move(counts);
  return true;
}

template <class Numor>
void read_numor(std::string_view file, std::string_view instrument, Numor& r, std::optional<bool> header_only,
                Family family, const char* refusal, const char* family_name) {
  Reset_Numor_Error();
  // The record starts fresh on each call, so nothing from an earlier numor survives, not even when
  // the call returns early.
  r = Numor{};
  const std::string_view name = runtime::Trim_Right(file);
  const std::string code = text::Upper_Case(runtime::Trim_Right(runtime::Adjust_Left(instrument)));
  // A blank file name or instrument gives an empty record and no error; a caller that needs to
  // know has to look at the record.
  if (blank(name) || code.empty()) return;
  if (name.size() >= 2 && name.substr(name.size() - 2) == ".Z") {
    lib::Set_Error(Numor_Error_State,
                   " Numor file is compressed. Please uncompress the numor before to use this routine");
    return;
  }
  if (!known_code(code, family)) {
    // The message repeats the name as the caller wrote it, not in upper case.
    lib::Set_Error(Numor_Error_State, refusal + std::string(runtime::Trim_Right(runtime::Adjust_Left(instrument))));
    return;
  }
  Numor_Reader in(name);
  if (!read_layout(in, r, header_only.value_or(false), family_name)) {
    // What the header gave stays; frames and counts do not.
    r.n_frames = r.n_counts = r.n_values = 0;
    r.frames.clear();
    r.counts.clear();
    lib::Set_Error(Numor_Error_State, in.error());
  }
}

}  // namespace

// This reader and the single-crystal one share read_numor; the record type chooses the header
// layout and the smallest frame, the family the accepted codes.
void Read_Powder_Numor(std::string_view file, std::string_view instrument, Numor_Powder_Type& numor,
                       std::optional<bool> header_only) {
  read_numor(file, instrument, numor, header_only, Family::Powder,
             " Not Implemented for the Powder Instrument name: ", "powder");
}

void Read_SXTAL_Numor(std::string_view file, std::string_view instrument, Numor_SXTAL_Type& numor,
                      std::optional<bool> header_only) {
  read_numor(file, instrument, numor, header_only, Family::SXTAL, " Not Implemented for the SXTAL Instrument name: ",
             "single-crystal");
}

}  // namespace qv::instruments
