// Writing under an edit format, and list-directed output.
#include <algorithm>
#include <cstddef>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/format_fields.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

namespace {

// The records of the statement being written. Kept per thread and reused, so
// that a listing line costs no allocation once the buffers have grown.
struct Record_Buffers {
  // Slots from `used` onwards keep the text and capacity of earlier statements, so only the first
  // `used` entries belong to the current one.
  std::vector<std::string> records;
  std::size_t used = 0;
  // Scratch space for a value that cannot be appended directly to its record.
  std::string field;
};

// One set per thread, so threads need no lock, but a second write on the same thread overwrites
// the records of the first.
Record_Buffers& buffers() {
  thread_local Record_Buffers b;
  return b;
}

// What the buffers keep between statements: room for any listing line, but
// not the size of the largest statement the thread ever wrote (up to 64 MiB
// in each of many records).
constexpr std::size_t Kept_Capacity = 4096;
// 256 slots of up to 4096 bytes bound the kept record text at 1 MiB; the string objects and
// `field` come on top.
constexpr std::size_t Kept_Records = 256;

// Swapping with an empty string gives the memory back, which clear() need not do. Smaller strings
// keep their old text until new_record clears them.
void release(std::string& s) {
  if (s.capacity() > Kept_Capacity) std::string().swap(s);
}

// Builds the records of one statement. The constructor opens the first record at once, so a
// successful statement has at least one, even if empty; the callers that use out.front() depend on
// this.
class Writer {
 public:
  explicit Writer(Record_Buffers& b) : b_(b) {
    b_.used = 0;
    new_record();
  }

  void new_record() {
    // Growing the vector may move its strings, so rec_ is set again right after it, and no pointer
    // to an earlier record may be kept across this call.
    if (b_.used == b_.records.size()) b_.records.emplace_back();
    rec_ = &b_.records[b_.used++];
    rec_->clear();
    pos_ = 0;
  }

  // Characters go to the current position; positions skipped over and never
  // written are blanks; T and X alone do not lengthen the record.
  int place(std::string_view text) {
    // With the record "ab" and position 5, placing "xy" gives end 7 and a growth of 5: three
    // blanks fill the gap. At position 0 the same text overwrites "ab" and nothing grows.
    const std::size_t end = pos_ + text.size();
    if (end > rec_->size()) {
      const std::size_t grow = end - rec_->size();
      // Tested before the resize, so an oversized request fails without allocating. Overwritten
      // characters do not count, only growth does.
      if (total_ + grow > Max_Format_Output) return Io_Format_Limit;
      total_ += grow;
      rec_->resize(end, ' ');
    }
    std::copy(text.begin(), text.end(), rec_->begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = end;
    return Io_Ok;
  }

  bool move(const Format_Node& n) { return Move_Position(n, pos_); }

  // The record itself when the position is at its end (the usual case: no
  // T or X has moved it), so that a field can be appended in place.
  std::string* end_of_record() { return pos_ == rec_->size() ? rec_ : nullptr; }
  // After a field appended in place: the record grew from `before`.
  int appended(std::size_t before) {
    // Here the field is already in the record, so the limit is tested after the fact, unlike in
    // place. `before` must be the size taken just before the append.
    total_ += rec_->size() - before;
    pos_ = rec_->size();
    return total_ > Max_Format_Output ? Io_Format_Limit : Io_Ok;
  }

 private:
  Record_Buffers& b_;
  std::string* rec_ = nullptr;
  std::size_t pos_ = 0;
  // Characters added over all records of the statement; new_record leaves it alone.
  std::size_t total_ = 0;
};

// Complex kinds count as real because each of their parts is edited as one real number.
bool is_real(Out_Item::Kind k) {
  return k == Out_Item::Kind::Real4 || k == Out_Item::Kind::Real8 ||
         k == Out_Item::Kind::Complex4 || k == Out_Item::Kind::Complex8;
}
bool is_complex(Out_Item::Kind k) {
  return k == Out_Item::Kind::Complex4 || k == Out_Item::Kind::Complex8;
}

// The text of one value under one data descriptor, appended to `f`.
int put_value(std::string& f, const Format_Node& n, const Out_Item& it, int part, int scale,
              bool plus) {
  using K = Out_Item::Kind;
  // A complex item comes through twice, first with part 0 and then part 1; other kinds stay at
  // part 0.
  const double v = part == 0 ? it.re : it.im;
  switch (n.op) {
    case Format_Op::I:
      if (it.kind != K::Integer) return Io_Format_Item_Mismatch;
      Put_Integer(f, it.i, n.w, n.m, plus);
      return Io_Ok;
    case Format_Op::F:
      if (!is_real(it.kind)) return Io_Format_Item_Mismatch;
      Put_Fixed(f, v, n.w, n.d, scale, plus);
      return Io_Ok;
    case Format_Op::E:
    case Format_Op::EN:
    case Format_Op::ES:
    case Format_Op::D:
      if (!is_real(it.kind)) return Io_Format_Item_Mismatch;
      return Put_Exponent(f, n.op, v, n.w, n.d, n.e, scale, plus) ? Io_Ok : Io_Bad_Format;
    case Format_Op::G:
      switch (it.kind) {
        // Under G an integer gets no minimum digit count: -1 is passed instead of n.m.
        case K::Integer: Put_Integer(f, it.i, n.w, -1, plus); return Io_Ok;
        case K::Logical: Put_Logical(f, it.l, n.w); return Io_Ok;
        case K::Text: Put_Text(f, it.s, n.w); return Io_Ok;
        // The real and complex kinds end up here; `single` tells Put_General whether the value
        // came from a 4-byte real.
        default: {
          const bool single = it.kind == K::Real4 || it.kind == K::Complex4;
          return Put_General(f, v, n.w, n.d, n.e, scale, plus, single) ? Io_Ok : Io_Bad_Format;
        }
      }
    case Format_Op::L:
      if (it.kind != K::Logical) return Io_Format_Item_Mismatch;
      Put_Logical(f, it.l, n.w);
      return Io_Ok;
    case Format_Op::A:
      if (it.kind != K::Text) return Io_Format_Item_Mismatch;
      Put_Text(f, it.s, n.w);
      return Io_Ok;
    default: return Io_Bad_Format;
  }
}

// Drives the cursor until the items or the format run out. Scale and sign control persist across
// new records and reversion. With one item, (I3,' a',I3) still writes ' a', since Done comes only
// at the second I3.
int run_write(const Format_Program& p, std::span<const Out_Item> items, Record_Buffers& b) {
  Writer w(b);
  Format_Cursor cur(p);
  std::size_t item = 0;
  int part = 0;
  int scale = 0;
  bool plus = false;
  for (;;) {
    const Format_Node* n = nullptr;
    int st = Io_Ok;
    switch (cur.next(item < items.size(), n, st)) {
      case Format_Cursor::Event::Done: return Io_Ok;
      case Format_Cursor::Event::Error: return st;
      case Format_Cursor::Event::Reverted: w.new_record(); continue;
      case Format_Cursor::Event::Control:
        if (w.move(*n)) continue;
        switch (n->op) {
          case Format_Op::Slash: w.new_record(); break;
          case Format_Op::Literal:
            st = w.place(std::string_view(p.literals).substr(static_cast<std::size_t>(n->lit_pos),
                                                              static_cast<std::size_t>(n->lit_len)));
            if (st != Io_Ok) return st;
            break;
          case Format_Op::Scale: scale = n->n; break;
          case Format_Op::SP: plus = true; break;
          case Format_Op::SS:
          case Format_Op::S: plus = false; break;
          default: break;  // BN, BZ: input only
        }
        continue;
      case Format_Cursor::Event::Data: {
        const Out_Item& it = items[item];
        // Usual path: the value is appended straight to the record. A failing put_value may leave
        // part of a field there, but Write_To_Buffers then hands out no records.
        if (std::string* rec = w.end_of_record()) {
          const std::size_t before = rec->size();
          st = put_value(*rec, *n, it, part, scale, plus);
          if (st == Io_Ok) st = w.appended(before);
        } else {
          // T, TL, TR or X has moved the position away from the end, so the text is built apart
          // and place then overwrites or pads with blanks.
          b.field.clear();
          st = put_value(b.field, *n, it, part, scale, plus);
          if (st == Io_Ok) st = w.place(b.field);
        }
        if (st != Io_Ok) return st;
        Advance_Item(is_complex(it.kind), item, part);
        cur.value_done();
        continue;
      }
    }
  }
}

}  // namespace

// The span points into this thread's buffers, so callers must copy what they need before releasing
// them. On failure it is empty, whatever was written so far.
int Write_To_Buffers(const Format_Program& p, std::span<const Out_Item> items,
                     std::span<const std::string>& records) {
  Record_Buffers& b = buffers();
  const int st = run_write(p, items, b);
  records = std::span<const std::string>(b.records.data(), st == Io_Ok ? b.used : 0);
  return st;
}

void Release_Write_Buffers() {
  Record_Buffers& b = buffers();
  if (b.records.size() > Kept_Records) {
    b.records.resize(Kept_Records);
    // resize destroys the surplus strings but keeps the vector's own storage; this asks for that
    // to be reduced too.
    b.records.shrink_to_fit();
  }
  for (std::string& r : b.records) release(r);
  release(b.field);
}

// Adds up capacities rather than sizes, because cleared or unused slots still hold memory.
std::size_t Write_Buffers_Retained() {
  const Record_Buffers& b = buffers();
  std::size_t n = b.records.capacity() * sizeof(std::string) + b.field.capacity();
  for (const std::string& r : b.records) n += r.capacity();
  return n;
}

// Appends to `records` without clearing it, and leaves it as it was on failure.
int Format_Records(const Edit_Format& fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records) {
  if (!fmt.valid()) return Io_Bad_Format;
  std::span<const std::string> out;
  const int st = Write_To_Buffers(*fmt.program, items, out);
  if (st == Io_Ok) records.insert(records.end(), out.begin(), out.end());
  // Must follow the copy, since `out` refers to the buffers. It also runs after a failure, when a
  // large statement may have grown them just as much.
  Release_Write_Buffers();
  return st;
}

int Format_Records(std::string_view fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  if (st != Io_Ok) return st;
  return Format_Records(f, items, records);
}

// Returns the first record only and drops any further ones. A failure gives an empty string, which
// the caller cannot tell from an empty record.
std::string Format_Text(const Edit_Format& fmt, std::span<const Out_Item> items) {
  if (!fmt.valid()) return {};
  std::span<const std::string> out;
  std::string text;
  if (Write_To_Buffers(*fmt.program, items, out) == Io_Ok) text = out.front();
  Release_Write_Buffers();
  return text;
}

std::string Format_Text(std::string_view fmt, std::initializer_list<Out_Item> items) {
  Edit_Format f;
  if (Parse_Edit_Format(fmt, f) != Io_Ok) return {};
  return Format_Text(f, detail::items_of(items));
}

int Write_Internal(Text_Ref dest, const Edit_Format& fmt, std::span<const Out_Item> items) {
  if (!fmt.valid()) return Io_Bad_Format;
  std::span<const std::string> out;
  int st = Write_To_Buffers(*fmt.program, items, out);
  if (st == Io_Ok) {
    dest.assign(out.front());
    // The first record has already gone to `dest` when an overflow is reported. Two items under
    // (I3/I3) make two records, so the first is stored and Io_Record_Overflow returned. If the
    // write itself fails, `dest` is not touched.
    if (out.size() > 1 || out.front().size() > static_cast<std::size_t>(dest.capacity())) st = Io_Record_Overflow;
  }
  Release_Write_Buffers();
  return st;
}

int Write_Internal(Text_Ref dest, std::string_view fmt, std::initializer_list<Out_Item> items) {
  Edit_Format f;
  const int st = Parse_Edit_Format(fmt, f);
  if (st != Io_Ok) return st;
  return Write_Internal(dest, f, detail::items_of(items));
}

// ---- List-directed output ---------------------------------------------------

int List_Directed_Record(std::span<const Out_Item> items, std::string& record) {
  using K = Out_Item::Kind;
  record.clear();
  // Texts "ab" and "cd" followed by an integer give " abcd", then a blank and the number: the
  // blank is left out only between two texts.
  bool prev_text = false;
  for (std::size_t j = 0; j < items.size(); ++j) {
    const Out_Item& it = items[j];
    const bool text = it.kind == K::Text;
    // The record begins with a blank; items are parted by one blank, except
    // that texts follow each other directly.
    if (j == 0 || !(text && prev_text)) record += ' ';
    switch (it.kind) {
      // Eleven characters are just enough for -2147483648, the longest 32-bit value with its sign.
      case K::Integer: Put_Integer(record, it.i, 11, -1, false); break;
      case K::Real4: Put_List_Real(record, it.re, true); break;
      case K::Real8: Put_List_Real(record, it.re, false); break;
      case K::Logical: record += it.l ? 'T' : 'F'; break;
      case K::Text: record.append(it.s); break;
      // Complex kinds are refused here, and items already appended are discarded so that no
      // partial line is left.
      default: record.clear(); return Io_Format_Item_Mismatch;
    }
    prev_text = text;
  }
  return Io_Ok;
}

namespace {
// The status is dropped, so a refused kind would come back as an empty string.
std::string list_text(const Out_Item& it) {
  std::string r;
  List_Directed_Record(std::span<const Out_Item>(&it, 1), r);
  return r;
}
}  // namespace

// These keep the leading blank of a list-directed record: true gives " T".
std::string List_Directed_Text(int v) { return list_text(Out_Item(v)); }
std::string List_Directed_Text(float v) { return list_text(Out_Item(v)); }
std::string List_Directed_Text(double v) { return list_text(Out_Item(v)); }
std::string List_Directed_Text(bool v) { return list_text(Out_Item(v)); }
std::string List_Directed_Text(std::string_view v) { return list_text(Out_Item(v)); }

}  // namespace runtime
