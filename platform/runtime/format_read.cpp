// Reading under an edit format.
#include <algorithm>
#include <complex>
#include <cstddef>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/format_fields.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

// Hands out the text one line per call. "a\n\nb\n" gives "a", "", "b" and then Io_End_Of_File; an
// empty text gives one empty record first. rest_ is a view, so the caller's text must outlive this
// object.
int Text_Records::operator()(std::string& record) {
  if (done_) return Io_End_Of_File;
  const std::size_t nl = rest_.find('\n');
  if (nl == std::string_view::npos) {
    record.assign(rest_);
    done_ = true;
    return Io_Ok;
  }
  record.assign(rest_.substr(0, nl));
  rest_.remove_prefix(nl + 1);
  // Without this, the call after "a\n" would find no newline in the empty rest and hand out an
  // extra empty record.
  if (rest_.empty()) done_ = true;
  return Io_Ok;
}

namespace {

// Holds the current record and the position in it, which T, X and short fields may leave beyond
// the record's end; only take and rest clamp it. The views they return point into rec_ and go
// stale at next_record. src_ is a reference, so the source must outlive the reader.
class Reader {
 public:
  Reader(const Record_Source& src, bool internal) : src_(src), internal_(internal) {}
  // An internal read (of a text in memory) rather than of a file's records.
  bool internal() const { return internal_; }

  int next_record() {
    rec_.clear();
    pos_ = 0;
    return src_(rec_);
  }

  // The next w characters that the record holds (fewer near its end: the
  // rest is padding). Numeric and logical fields end early at a comma, and
  // the comma is passed over.
  std::string_view take(int w, bool comma_ends) {
    // With "12345", position 3 and w 4, min(2, 4) leaves the field "45". A position at or past the
    // end gives an empty field. w must not be negative, since it is converted to an unsigned size.
    const std::size_t avail = pos_ < rec_.size() ? std::min(rec_.size() - pos_, std::size_t(w)) : 0;
    std::string_view f(rec_.data() + (pos_ < rec_.size() ? pos_ : rec_.size()), avail);
    if (comma_ends) {
      const std::size_t c = f.find(',');
      if (c != std::string_view::npos) {
        // Under w 5, "12,34" gives "12" and moves the position to 3, so the next field starts at
        // "34" rather than after five characters.
        pos_ += c + 1;
        return f.substr(0, c);
      }
    }
    // The position moves by the full w even if the record held less, so later fields and TL count
    // from the column the format implies.
    pos_ += static_cast<std::size_t>(w);
    return f;
  }
  std::string_view rest() {
    std::string_view f;
    if (pos_ < rec_.size()) f = std::string_view(rec_).substr(pos_);
    // The maximum keeps a position that already lies past the end from being pulled back.
    pos_ = std::max(pos_, rec_.size());
    return f;
  }
  bool move(const Format_Node& n) { return Move_Position(n, pos_); }

 private:
  const Record_Source& src_;
  bool internal_ = false;
  std::string rec_;
  std::size_t pos_ = 0;
};

using K = In_Item::Kind;

bool is_real(K k) { return k == K::Real4 || k == K::Real8 || k == K::Complex4; }
bool is_text(K k) { return k == K::Fixed || k == K::String; }

// A width of -1 (not given) and a width of 0 are both refused. The variable is stored only on
// success, so a bad field leaves it unchanged, though the position has moved on.
int read_integer(Reader& r, const Format_Node& n, const In_Item& it, bool bz) {
  if (n.w <= 0) return Io_Bad_Format;
  std::int32_t v = 0;
  const int st = Get_Integer(r.take(n.w, true), bz, v, !r.internal());
  if (st == Io_Ok) *static_cast<int*>(it.p) = v;
  return st;
}

// Reads one real number; a complex item needs two calls, with part 0 and then part 1. A missing d
// counts as 0.
int read_real(Reader& r, const Format_Node& n, const In_Item& it, int part, bool bz, int scale) {
  if (n.w <= 0) return Io_Bad_Format;
  const bool single = it.kind != K::Real8;
  double v = 0;
  const int st = Get_Real(r.take(n.w, true), bz, n.d < 0 ? 0 : n.d, scale, single, false, v);
  if (st != Io_Ok) return st;
  switch (it.kind) {
    case K::Real4: *static_cast<float*>(it.p) = static_cast<float>(v); break;
    case K::Real8: *static_cast<double*>(it.p) = v; break;
    // This branch writes through a complex<float> pointer. G sends every kind that is not integer,
    // logical or text here, so a new item kind needs a case of its own. Only the half named by
    // `part` changes.
    default: {
      auto& c = *static_cast<std::complex<float>*>(it.p);
      if (part == 0) c.real(static_cast<float>(v));
      else c.imag(static_cast<float>(v));
    }
  }
  return Io_Ok;
}

int read_logical(Reader& r, const Format_Node& n, const In_Item& it) {
  if (n.w <= 0) return Io_Bad_Format;
  bool v = false;
  const int st = Get_Logical(r.take(n.w, true), v);
  if (st == Io_Ok) *static_cast<bool*>(it.p) = v;
  return st;
}

// Aw into a variable of length len: w >= len keeps the rightmost len
// characters of the field, w < len pads the w characters with blanks. As in
// gfortran, a field cut short by the end of the record counts only the
// characters that are there: A10 of "abc" into 5 characters gives "abc  ".
int read_text(Reader& r, const Format_Node& n, const In_Item& it) {
  // A string takes its length from the field: A without a width takes the rest of the record, and
  // A5 over a remaining "ab" gives "ab" plus three blanks.
  if (it.kind == K::String) {
    auto& s = *static_cast<std::string*>(it.p);
    if (n.w < 0) {
      s.assign(r.rest());
    } else {
      s.assign(r.take(n.w, false));
      s.resize(static_cast<std::size_t>(n.w), ' ');
    }
    return Io_Ok;
  }
  const int len = it.capacity;
  const int w = n.w < 0 ? len : n.w;
  const std::string_view f = r.take(w, false);
  Text_Ref dest(static_cast<char*>(it.p), len);
  if (f.size() > static_cast<std::size_t>(len)) {
    // A5 of "abcde" into 3 characters starts at 5 - 3 = 2 and stores "cde".
    dest.assign(f.substr(f.size() - static_cast<std::size_t>(len)));
  } else {
    dest.assign(f);
  }
  return Io_Ok;
}

// The kind is checked against the descriptor before any characters are taken. On input F, E, EN,
// ES and D all read alike, while G chooses by the kind of the item.
int read_value(Reader& r, const Format_Node& n, const In_Item& it, int part, bool bz, int scale) {
  switch (n.op) {
    case Format_Op::I:
      if (it.kind != K::Integer) return Io_Format_Item_Mismatch;
      return read_integer(r, n, it, bz);
    case Format_Op::F:
    case Format_Op::E:
    case Format_Op::EN:
    case Format_Op::ES:
    case Format_Op::D:
      if (!is_real(it.kind)) return Io_Format_Item_Mismatch;
      return read_real(r, n, it, part, bz, scale);
    case Format_Op::G:
      if (it.kind == K::Integer) return read_integer(r, n, it, bz);
      if (it.kind == K::Logical) return read_logical(r, n, it);
      if (is_text(it.kind)) return read_text(r, n, it);
      return read_real(r, n, it, part, bz, scale);
    case Format_Op::L:
      if (it.kind != K::Logical) return Io_Format_Item_Mismatch;
      return read_logical(r, n, it);
    case Format_Op::A:
      if (!is_text(it.kind)) return Io_Format_Item_Mismatch;
      return read_text(r, n, it);
    default: return Io_Bad_Format;
  }
}

// A format of one pass a record (Format_Program::record_plan): the same
// descriptors in the same order as the cursor hands them out, without it.
int run_plan(const Format_Program& p, Reader& r, std::span<const In_Item> items) {
  std::size_t item = 0;
  int part = 0;
  for (;;) {
    for (const int j : p.record_plan) {
      const Format_Node& n = p.nodes[static_cast<std::size_t>(j)];
      if (!Is_Data_Op(n.op)) {
        r.move(n);
        continue;
      }
      // Three integers under a plan of two I5 take two from the first record and one from the
      // second, then stop here at the second I5.
      if (item >= items.size()) return Io_Ok;
      const In_Item& it = items[item];
      // Blank control and scale are fixed at false and 0 because a format containing either has no
      // plan.
      const int st = read_value(r, n, it, part, false, 0);
      if (st != Io_Ok) return st;
      Advance_Item(it.kind == K::Complex4, item, part);
    }
    // Tested before the next record is fetched; otherwise a list that ends exactly with the record
    // would consume one more, or fail at the end of the source.
    if (item >= items.size()) return Io_Ok;
    const int st = r.next_record();
    if (st != Io_Ok) return st;
  }
}

// The first record is fetched before the format is looked at, so even an empty item list consumes
// one. On an error, items before the failing one have already been stored.
int run_read(const Format_Program& p, const Record_Source& source, std::span<const In_Item> items, bool internal) {
  Reader r(source, internal);
  int st = r.next_record();
  if (st != Io_Ok) return st;
  if (!p.record_plan.empty()) return run_plan(p, r, items);
  Format_Cursor cur(p);
  std::size_t item = 0;
  int part = 0;
  // Scale and blank control live outside the loop, so they carry over to later records and through
  // reversion until another descriptor changes them.
  int scale = 0;
  bool bz = false;
  for (;;) {
    const Format_Node* n = nullptr;
    switch (cur.next(item < items.size(), n, st)) {
      case Format_Cursor::Event::Done: return Io_Ok;
      case Format_Cursor::Event::Error: return st;
      case Format_Cursor::Event::Reverted:
        st = r.next_record();
        if (st != Io_Ok) return st;
        continue;
      case Format_Cursor::Event::Control:
        if (r.move(*n)) continue;
        switch (n->op) {
          case Format_Op::Slash:
            st = r.next_record();
            if (st != Io_Ok) return st;
            break;
          case Format_Op::Literal: return Io_Bad_Format;  // no texts in an input format
          case Format_Op::Scale: scale = n->n; break;
          case Format_Op::BN: bz = false; break;
          case Format_Op::BZ: bz = true; break;
          default: break;  // SP, SS, S: output only
        }
        continue;
      case Format_Cursor::Event::Data: {
        // The index is in range because the cursor reports Data only when told that values are
        // left.
        const In_Item& it = items[item];
        st = read_value(r, *n, it, part, bz, scale);
        if (st != Io_Ok) return st;
        Advance_Item(it.kind == K::Complex4, item, part);
        cur.value_done();
        continue;
      }
    }
  }
}

}  // namespace

int Format_Read(const Edit_Format& fmt, const Record_Source& source, std::span<const In_Item> items) {
  if (!fmt.valid()) return Io_Bad_Format;
  return run_read(*fmt.program, source, items, false);
}

// A text with fewer lines than the format asks for ends with Io_End_Of_File. The lambda holds
// `lines` by reference, which works because run_read finishes before either goes out of scope.
int Read_Internal(std::string_view text, const Edit_Format& fmt, std::span<const In_Item> items) {
  if (!fmt.valid()) return Io_Bad_Format;
  Text_Records lines(text);
  const Record_Source src = [&lines](std::string& r) { return lines(r); };
  return run_read(*fmt.program, src, items, true);
}

// The format is parsed on every call; a parse error is returned before any item is touched.
int Read_Internal(std::string_view text, std::string_view fmt, std::initializer_list<In_Item> items) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  if (st != Io_Ok) return st;
  return Read_Internal(text, f, detail::items_of(items));
}

}  // namespace runtime
