// Loading, encoding and writing of the irreps database.
#include "representations/irreps_database/irreps_database.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"

namespace qv::irreps_database {

namespace {

thread_local lib::Module_Error_State error_state;

// Returns false so that a caller can record the message and leave in one statement.
bool fail(std::string_view message) {
  lib::Set_Error(error_state, message);
  return false;
}

// Holds empty tables from its first use, so pir_tables() has something to refer to before a file
// is loaded. The object is shared by all threads, whereas each thread has its own error_state.
std::unique_ptr<Pir_Tables>& loaded() {
  static std::unique_ptr<Pir_Tables> tables = std::make_unique<Pir_Tables>();
  return tables;
}

std::string fit(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

// Free-format values of a text held in memory, read in groups: a group
// begins on a new line, may run over several lines, and the rest of its last
// line is ignored.
class Value_Reader {
 public:
  explicit Value_Reader(std::string text) : text_(std::move(text)) {}

  // Moves to the start of the next line; false at the end of the text.
  bool next_line() {
    if (pos_ >= text_.size()) return false;
    const std::size_t nl = text_.find('\n', pos_);
    pos_ = nl == std::string::npos ? text_.size() : nl + 1;
    ++line_;
    return true;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  int line() const { return line_; }

  // Ends a group: skips the rest of the line the group ended on (a group of
  // no values takes one line).
  void end_group() {
    skip_line();
  }

  enum class Got { Value, End, Bad };

  // The next value's text (quotes removed for a quoted value).
  Got next(std::string_view& value, bool& quoted) {
    // Blanks, commas, tabs and carriage returns separate values, and a run of them counts as one
    // separator: "1,,2" gives two values. A newline is passed over separately so that line_ stays
    // right for the messages. The views returned point into text_, which must stay unchanged while
    // they are used.
    for (;;) {
      while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
          ++pos_;
          continue;
        }
        break;
      }
      if (pos_ >= text_.size()) return Got::End;
      if (text_[pos_] == '\n') {
        ++pos_;
        ++line_;
        continue;
      }
      if (text_[pos_] == '"') {
        // A quoted value has to close on its own line; meeting the newline or the end of the text
        // first is Bad and leaves pos_ at the opening quote.
        const std::size_t close = text_.find_first_of("\"\n", pos_ + 1);
        if (close == std::string::npos || text_[close] != '"') return Got::Bad;
        value = std::string_view(text_).substr(pos_ + 1, close - pos_ - 1);
        quoted = true;
        pos_ = close + 1;
        return Got::Value;
      }
      const std::size_t start = pos_;
      while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') break;
        ++pos_;
      }
      value = std::string_view(text_).substr(start, pos_ - start);
      quoted = false;
      return Got::Value;
    }
  }

 private:
  void skip_line() {
    const std::size_t nl = text_.find('\n', pos_);
    if (nl == std::string::npos) {
      pos_ = text_.size();
    } else {
      pos_ = nl + 1;
      ++line_;
    }
  }
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

bool to_int(std::string_view s, long long& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Plain decimals of up to 15 digits ("-0.86603", "1", "0.5") as the digits
// over a power of ten: both exact, so the one division is correctly rounded,
// as from_chars would give.
bool plain_decimal(std::string_view s, double& v) {
  static constexpr double tens[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const bool neg = !s.empty() && s[0] == '-';
  if (neg) i = 1;
  // For "-0.86603" the loop ends with m = 86603 and decimals = 5, giving 86603 / 1e5, and the sign
  // is applied last.
  long long m = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      // Leading zeros count as digits too. Fifteen digits keep m below 2^53, where a double holds
      // every integer exactly; longer texts go to from_chars in to_real.
      if (++digits > 15) return false;
      m = m * 10 + (c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  v = static_cast<double>(m) / tens[decimals];
  if (neg) v = -v;
  return true;
}

bool to_real(std::string_view s, double& v) {
  if (plain_decimal(s, v)) return true;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return true;
  // An exponent written with D, as some writers of such tables do.
  std::string t(s);
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  // "1.5D-1" stops the first from_chars at the D, so the test for the end of the text fails there;
  // as "1.5e-1" it is read whole here.
  const auto r2 = std::from_chars(t.data(), t.data() + t.size(), v);
  return r2.ec == std::errc() && r2.ptr == t.data() + t.size();
}

// Finds the code 1 to 17 of the constant within 1e-4 of x, or 0 when there is none, as for NaN.
// The tolerance lets five-decimal text match: -0.86603 is about 5e-6 from constant 9. The
// constants lie more than 0.02 apart, so no value fits two codes.
int encode(double x) {
  for (int k = 1; k <= 17; ++k)
    if (std::fabs(x - pir_constants[k]) < 1e-4) return k;
  return 0;
}

// Parses records into t, which pir_data_read_file makes visible only after the last record. Both
// file and t are references and must outlive the loader.
struct Loader {
  Value_Reader in;
  const std::string& file;
  Pir_Tables& t;
  int record = 0;

  bool error(const std::string& what) {
    std::ostringstream m;
    m << "Error in pir_data_read: " << file << " line " << in.line();
    if (record > 0) m << ", record " << record;
    m << ": " << what;
    return fail(m.str());
  }

  // Reads n integers of a group into out, each within [lo, hi].
  bool ints(int n, long long lo, long long hi, int* out, const char* what) {
    for (int i = 0; i < n; ++i) {
      std::string_view v;
      bool q = false;
      const auto got = in.next(v, q);
      long long x = 0;
      if (got == Value_Reader::Got::End) return error(std::string("end of file inside the ") + what);
      if (got == Value_Reader::Got::Bad || q || !to_int(v, x))
        return error(std::string("unreadable value ") + std::to_string(i + 1) + " of the " + what);
      // Tested as long long before the narrowing, so a huge number is refused and not wrapped into
      // the range.
      if (x < lo || x > hi)
        return error(std::string("value ") + std::to_string(i + 1) + " of the " + what + " (" +
                     std::string(v) + ") is outside " + std::to_string(lo) + " to " + std::to_string(hi));
      out[i] = static_cast<int>(x);
    }
    // With n = 0 this still uses up one line, the empty one that pir_data2_write puts out for a
    // record without k specifications.
    in.end_group();
    return true;
  }

  // 0: a record read; 1: the end of the records; -1: a refused file.
  int read_record(int& kpos, int& oppos, int& matpos) {
    record = 0;
    if (in.at_end()) return 1;
    long long h[9] = {};
    std::string sym, lab;
    for (int i = 0; i < 9; ++i) {
      std::string_view v;
      bool q = false;
      // Anything but nine readable fields marks the end of the records, so text after the last
      // record is not an error.
      if (in.next(v, q) != Value_Reader::Got::Value) return 1;
      if (i == 2 || i == 3) {
        (i == 2 ? sym : lab) = std::string(v);
      } else if (q || !to_int(v, h[i])) {
        return 1;
      }
    }
    in.end_group();
    if (h[0] < 1 || h[0] > Max_Records)
      return error("record number " + std::to_string(h[0]) + " is outside 1 to 10294"), -1;
    const int n = static_cast<int>(h[0]);
    record = n;
    const long long dim = h[4], nk = h[7], nops = h[8];
    // A record with zero dimension, k specifications and operators is a placeholder.
    // pir_data2_write puts one out for each number that was not loaded, so the loader has to
    // accept it when it reads such a copy.
    const bool unset = dim == 0 && nk == 0 && nops == 0;
    if (!unset) {
      if (dim < 1 || dim > Max_Dim) return error("dimension " + std::to_string(dim) + " is outside 1 to 48"), -1;
      if (nops < 1 || nops > Max_Ops)
        return error("number of operators " + std::to_string(nops) + " is outside 1 to 48"), -1;
      if (nk < 1 || nk > dim || dim % nk != 0)
        return error("number of k specifications " + std::to_string(nk) + " does not divide the dimension " +
                     std::to_string(dim)),
               -1;
    }
    // The copy writes these in I4 and I3 fields.
    if (h[1] < 0 || h[1] > 9999) return error("space-group number " + std::to_string(h[1]) + " is outside 0 to 9999"), -1;
    if (h[5] < -99 || h[5] > 999) return error("type code " + std::to_string(h[5]) + " is outside -99 to 999"), -1;
    if (h[6] < -99 || h[6] > 999) return error("number of arms " + std::to_string(h[6]) + " is outside -99 to 999"), -1;
    t.pir_sg_number[n] = static_cast<int>(h[1]);
    t.pir_sg_symbol[n] = fit(sym, 10);
    t.pir_irrep_label[n] = fit(lab, 8);
    t.pir_dim[n] = static_cast<int>(dim);
    t.pir_type[n] = static_cast<int>(h[5]);
    t.pir_narms[n] = static_cast<int>(h[6]);
    t.pir_nk[n] = static_cast<int>(nk);
    t.pir_nops[n] = static_cast<int>(nops);

    // k specifications
    if (kpos + 16 * nk > Max_Kspec_Bytes) return error("the k-specification pool is full"), -1;
    // Starts count from 1 because entry 0 of each pool is a filler. kpos is the number of values
    // stored: the first record starts at 1 and, if it has one specification, the next starts at
    // 17.
    t.pir_kstart[n] = kpos + 1;
    std::vector<int> k(16 * nk);
    if (!ints(static_cast<int>(16 * nk), -99, 127, k.data(), "k specifications")) return -1;
    t.pir_fixedk[n] = 1;
    if (nk > 0) {
      // b counts from 1 within the first specification. The nine positions listed, which leave out
      // the leading four values and positions 8, 12 and 16, must all be zero for pir_fixedk to
      // stay 1. Otherwise four phase values follow each operator in the file.
      for (int b : {5, 6, 7, 9, 10, 11, 13, 14, 15})
        if (k[b - 1] != 0) t.pir_fixedk[n] = 0;
      for (int s = 0; s < nk; ++s)
        if (k[16 * s + 3] == 0)
          return error("k specification " + std::to_string(s + 1) + " has the denominator 0"), -1;
    }
    t.pir_kspec.insert(t.pir_kspec.end(), k.begin(), k.end());
    kpos += static_cast<int>(16 * nk);

    const int nn = static_cast<int>(dim * dim);
    for (int op = 1; op <= nops; ++op) {
      // Room for the whole operator is checked before it is read, so the pools stay within their
      // limits. The second sum is made in long long to rule out overflow.
      if (oppos + 16 > Max_Op_Bytes) return error("the operator pool is full"), -1;
      if (static_cast<long long>(matpos) + nn > Max_Mat_Codes) return error("the matrix pool is full"), -1;
      int m[16];
      const std::string what = "operator " + std::to_string(op);
      if (!ints(16, -128, 127, m, what.c_str())) return -1;
      // The sixteen values are a 4 by 4 matrix row by row, so entries 12 to 15 are its last row,
      // with d in entry 15.
      if (m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] < 1)
        return error(what + " has not the row (0, 0, 0, d) with d > 0"), -1;
      t.opstart[Pir_Tables::at(op, n)] = oppos + 1;
      for (int v : m) t.pir_opdata.push_back(static_cast<signed char>(v));
      oppos += 16;
      // Present in the file only when pir_fixedk is 0; reading them for other records would
      // swallow the start of the matrix.
      if (!t.pir_fixedk[n]) {
        int w[4];
        const std::string pw = "phase translation of operator " + std::to_string(op);
        if (!ints(4, -99, 127, w, pw.c_str())) return -1;
        t.phase[Pir_Tables::at(op, n)] = {w[0], w[1], w[2], w[3]};
      }
      t.matstart[Pir_Tables::at(op, n)] = matpos + 1;
        for (int j = 0; j < nn; ++j) {
        std::string_view v;
        bool q = false;
        const auto got = in.next(v, q);
        double x = 0;
        if (got == Value_Reader::Got::End) return error("end of file inside the matrix of " + what), -1;
        if (got == Value_Reader::Got::Bad || q || !to_real(v, x))
          return error("unreadable matrix value " + std::to_string(j + 1) + " of " + what), -1;
        // Only the code is kept, so a value that matches none of the seventeen constants refuses
        // the whole file.
        const int c = encode(x);
        if (c == 0)
          return fail("Error in pir_data_constant: value of x not found. (" + file + " line " +
                      std::to_string(in.line()) + ", record " + std::to_string(n) + ", " + what + ", value " +
                      std::to_string(j + 1) + ": " + std::string(v.substr(0, 24)) + ")"),
                 -1;
        t.pir_matcodes.push_back(static_cast<unsigned char>(c));
      }
      if (nn > 0) in.end_group();
      matpos += nn;
    }
    return 0;
  }
};

}  // namespace

lib::Module_Error_State& Irreps_Database_Error_State() { return error_state; }
void Reset_Irreps_Database_Error() { lib::Clear_Error(error_state); }

// Entry 0 is a filler that lets the codes 1 to 17 index directly; the value zero has code 1.
// pir_matcodes stores positions in this list, so reordering it changes the meaning of codes
// already stored.
const std::array<double, 18> pir_constants = {
    0.0,
    0.0, 1.0, -1.0, 0.5, -0.5, 0.25, -0.25,
    0.8660253882408142, -0.8660253882408142,
    0.7071067690849304, -0.7071067690849304,
    0.4330126941204071, -0.4330126941204071,
    0.6830127239227295, -0.6830127239227295,
    0.1830127090215683, -0.1830127090215683,
};

// Sized so that record and operator numbers from 1 index directly, with number 0 unused. A record
// that the file does not give keeps pir_nops at 0 and blank texts, by which readers can skip it.
// The pools begin with a filler, so a start of 0 means that nothing was stored.
Pir_Tables::Pir_Tables()
    : pir_sg_number(Max_Records + 1, 0),
      pir_dim(Max_Records + 1, 0),
      pir_type(Max_Records + 1, 0),
      pir_narms(Max_Records + 1, 0),
      pir_nk(Max_Records + 1, 0),
      pir_nops(Max_Records + 1, 0),
      pir_kstart(Max_Records + 1, 0),
      pir_sg_symbol(Max_Records + 1, std::string(10, ' ')),
      pir_irrep_label(Max_Records + 1, std::string(8, ' ')),
      pir_fixedk(Max_Records + 1, 1),
      opstart((Max_Records + 1) * (Max_Ops + 1), 0),
      matstart((Max_Records + 1) * (Max_Ops + 1), 0),
      phase((Max_Records + 1) * (Max_Ops + 1), std::array<int, 4>{0, 0, 0, 0}),
      pir_kspec(1, 0),
      pir_opdata(1, 0),
      pir_matcodes(1, 0) {}

// The reference holds until the next successful load, which destroys the object behind it; a
// refused file leaves it valid.
const Pir_Tables& pir_tables() { return *loaded(); }

// A directory "data  " gives "data/PIR_data.txt"; an empty or blank one gives the bare name.
std::string pir_data_file_name(std::string_view dir) {
  std::string d(dir);
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty()) return "PIR_data.txt";
  if (d.back() != '/') d += '/';
  return d + "PIR_data.txt";
}

bool pir_data_read(std::string_view dir) { return pir_data_read_file(pir_data_file_name(dir)); }

// Everything is built in a new Pir_Tables and exchanged for the old one only at the end, so each
// failing return leaves the loaded tables as they were.
bool pir_data_read_file(const std::string& file_name) {
  std::ifstream f(file_name, std::ios::binary);
  if (!f) return fail("Error in pir_data_read: cannot open " + file_name);
  std::string text;
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  f.seekg(0, std::ios::beg);
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    f.read(text.data(), size);
  }
  if (size < 0 || f.bad() || (size > 0 && f.gcount() != size))
    return fail("Error in pir_data_read: cannot read " + file_name);
  auto fresh = std::make_unique<Pir_Tables>();
  // Has to precede the next statement, which moves text away. The figure is only an initial
  // capacity, and the pool grows beyond it if needed.
  fresh->pir_matcodes.reserve(text.size() / 3);
  Loader ld{Value_Reader(std::move(text)), file_name, *fresh};
  for (int i = 0; i < 3; ++i)
    if (!ld.in.next_line())
      return fail("Error in pir_data_read: " + file_name + " has fewer than three header lines");
  int kpos = 0, oppos = 0, matpos = 0;
  for (;;) {
    const int r = ld.read_record(kpos, oppos, matpos);
    if (r < 0) return false;
    if (r > 0) break;
  }
  loaded() = std::move(fresh);
  return true;
}

// Mode 1 turns code into x, and any other mode turns x into code. The output argument is untouched
// on failure.
bool pir_data_constant(int mode, unsigned char& code, double& x) {
  if (mode == 1) {
    if (code < 1 || code > 17) return fail("Error in pir_data_constant: code outside 1 to 17");
    x = pir_constants[code];
    return true;
  }
  const int c = encode(x);
  if (c == 0) return fail("Error in pir_data_constant: value of x not found.");
  code = static_cast<unsigned char>(c);
  return true;
}

// Joins the words of a symbol and splits a pair of digits by an underscore: "P 21 21 21" becomes
// "P2_12_12_1". A negative length returns the text unpadded; otherwise it is cut or padded to that
// length.
std::string pir_data_compact_symbol(std::string_view symbol, int length) {
  std::size_t last = symbol.find_last_not_of(' ');
  std::vector<std::string> words;
  if (last != std::string_view::npos) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= last; ++i)
      if (symbol[i] == ' ') {
        words.emplace_back(symbol.substr(start, i - start));
        start = i + 1;
      }
    words.emplace_back(symbol.substr(start));  // to the end of the argument
  }
  auto digit = [](char c) { return c >= '1' && c <= '6'; };
  std::string result;
  for (std::string w : words) {
    if (w.size() > 6) w.resize(6);
    std::string tw = w.substr(0, w.find_last_not_of(' ') + 1);
    if (w.find_last_not_of(' ') == std::string::npos) tw.clear();
    // Only the first adjacent pair of digits 1 to 6 in a word is split. For "63/m", f is 0 and the
    // padded word becomes "6_3/m " after the cut to six; the blank left over is dropped when out
    // is built.
    if (tw.size() >= 2)
      for (std::size_t f = 0; f + 1 < tw.size(); ++f)
        if (digit(tw[f]) && digit(tw[f + 1])) {
          std::string padded = fit(w, 6);
          tw = (padded.substr(0, f + 1) + "_" + padded.substr(f + 1)).substr(0, 6);
          break;
        }
    result += tw;
  }
  std::string out;
  for (char c : result)
    if (c != ' ') out += c;
  if (length >= 0) out = fit(out, static_cast<std::size_t>(length));
  return out;
}

// Puts the values into one text, with a blank before each, and then breaks that text at blanks
// into lines of up to 80 characters. The loader reads the lines of one matrix as a single group.
std::vector<std::string> pir_matrix_text_lines(const std::vector<double>& values) {
  std::string text;
  for (double x : values) {
    if (std::fabs(x) < 1e-4) {
      text += " 0";
    } else if (std::fabs(x - 1) < 1e-4) {
      text += " 1";
    } else if (std::fabs(x + 1) < 1e-4) {
      text += " -1";
    } else {
      // Rounding to five decimals shifts a value by about 5e-6 at most, well inside the 1e-4 of
      // encode, so the loader finds the same constant again.
      std::string f = runtime::Format_Text("(f10.5)", {x});
      text += ' ';
      text += f.substr(f.find_first_not_of(' ') == std::string::npos ? f.size() : f.find_first_not_of(' '));
    }
  }
  std::vector<std::string> lines;
  // Guards the size - 1 below, which would wrap round for an empty text.
  if (text.size() <= 1) return lines;
  std::size_t start = 0;
  const std::size_t last = text.size() - 1;
  for (;;) {
    std::size_t end;  // index of the blank that ends this line (or size)
    if (start + 80 > last) {
      end = text.size();
    } else {
      // text[start] is a blank, so stepping back stops there at the latest. The next line begins
      // with the blank at which this one ended, so no character is lost or doubled.
      end = start + 80;
      while (end > start && text[end] != ' ') --end;
      if (end == start) {  // a token longer than a line: cut at its end
        end = text.find(' ', start + 1);
        if (end == std::string::npos) end = text.size();
      }
    }
    lines.push_back(text.substr(start, end - start));
    if (end >= last) break;
    start = end;
  }
  return lines;
}

bool pir_data2_write(const std::string& file_name) {
  const Pir_Tables& t = pir_tables();
  // The copy is written under a temporary name and put in place at the end, so a failed write
  // leaves an existing file_name unchanged.
  const std::string tmp = os::make_file_beside(file_name, ".tmp");
  if (tmp.empty()) return fail("Error in pir_data2_write: cannot create " + file_name);
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  if (!out) {
    os::delete_file(tmp);
    return fail("Error in pir_data2_write: cannot create " + file_name);
  }
  out << "Physically Irreducible Representations of the 230 Crystallographic Space Groups\n"
      << "2011 Version\n"
      << "Compact copy of PIR_data.txt; the tables are those of the source credited in that file\n";
  std::vector<double> mat;
  for (int n = 1; n <= Max_Records; ++n) {
    const std::string head = " \"" + t.pir_sg_symbol[n] + "\" \"" + t.pir_irrep_label[n] + "\"";
    out << runtime::Format_Text("(i5,i4,a,5i3)", {n, t.pir_sg_number[n], head, t.pir_dim[n], t.pir_type[n],
                                                  t.pir_narms[n], t.pir_nk[n], t.pir_nops[n]})
        << '\n';
    const int nk = t.pir_nk[n];
    // Stands for the empty group of k specifications, for which the loader takes up one line.
    if (nk == 0) out << '\n';
    std::string line;
    for (int i = 0; i < 16 * nk; ++i) {
      line += runtime::Format_Text("(i3)", {static_cast<int>(t.pir_kspec[t.pir_kstart[n] + i])});
      // Lines hold up to 24 values: two specifications make 32 values, one line of 24 and one of
      // 8.
      if ((i + 1) % 24 == 0 || i + 1 == 16 * nk) {
        out << line << '\n';
        line.clear();
      }
    }
    const int dim = t.pir_dim[n];
    for (int op = 1; op <= t.pir_nops[n]; ++op) {
      line.clear();
      for (int i = 0; i < 16; ++i)
        line += runtime::Format_Text("(i4)", {static_cast<int>(t.pir_opdata[t.pir_opstart(op, n) + i])});
      out << line << '\n';
      // The same condition as in read_record; if the two differed, the loader would take phase
      // values for matrix values or the reverse.
      if (!t.pir_fixedk[n]) {
        const auto& w = t.pir_phase(op, n);
        out << runtime::Format_Text("(4i3)", {w[0], w[1], w[2], w[3]}) << '\n';
      }
      mat.assign(static_cast<std::size_t>(dim) * dim, 0.0);
      for (int j = 0; j < dim * dim; ++j) mat[j] = pir_constants[t.pir_matcodes[t.pir_matstart(op, n) + j]];
      for (const std::string& l : pir_matrix_text_lines(mat)) out << l << '\n';
    }
  }
  // Closed before the test because buffered output may fail only when it is flushed; the stream
  // state then covers every write above.
  out.close();
  if (!out) {
    os::delete_file(tmp);
    return fail("Error in pir_data2_write: cannot write " + file_name);
  }
  if (!os::replace_file_with(file_name, tmp)) return fail("Error in pir_data2_write: cannot replace " + file_name);
  return true;
}

}  // namespace qv::irreps_database
