// The parsed form of an edit format and the cursor that walks it, shared by
// the writer and the reader of the edit-format layer. Private to the layer.
// Uses: edit_format.h (Edit_Format), units.h (status codes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::runtime {

enum class Format_Op : std::uint8_t {
  // data descriptors: each takes one value
  I, F, E, EN, ES, D, G, L, A,
  // control descriptors
  X, T, TL, TR, Slash, Colon, Literal, Scale, SP, SS, S, BN, BZ,
  // group brackets
  Begin, End,
};

inline bool Is_Data_Op(Format_Op op) { return op <= Format_Op::A; }

struct Format_Node {
  Format_Op op = Format_Op::X;
  int repeat = 1;   // data descriptors, '/' and groups
  int w = -1;       // -1: not given (A, and E without w never happens)
  int d = -1;       // -1: not given
  int e = -1;       // exponent digits of Ew.dEe; -1: not given
  int m = -1;       // minimum digits of Iw.m; -1: not given
  int n = 0;        // count of nX, TLn, TRn; column of Tc; k of kP
  int lit_pos = 0;  // literal text: offset and length in Format_Program::literals
  int lit_len = 0;
};

struct Format_Program {
  std::vector<Format_Node> nodes;  // without the outer parentheses
  std::string literals;            // quoted texts, doubled quotes already undone
  int reversion = 0;               // node where reversion resumes: the last
                                   // top-level group's Begin, else 0
  bool data_after_reversion = false;
  // A format that starts again from its first descriptor for each record
  // and holds only data and positional descriptors: one record's
  // descriptors (indices into `nodes`) in the order the cursor hands them
  // out, so that a read walks this list instead of the cursor. Empty when
  // the cursor must walk the format (a '/', ':', scale factor, blank
  // control, text, a reversion into a later group, a long expansion, or
  // more format steps a record than its values allow).
  std::vector<int> record_plan;
};

constexpr int Max_Format_Width = 9999;
constexpr int Max_Format_Depth = 64;
// One statement's allowance of format steps: a base, plus a share for each
// value transferred, so that any finite item list finishes and no format of
// nested repeats can spin.
constexpr long Format_Step_Base = 1L << 20;
constexpr long Format_Steps_Per_Value = 256;
// Characters one write statement may produce over all its records.
constexpr std::size_t Max_Format_Output = std::size_t{64} << 20;

// The positional descriptors on `pos`, the 0-based position in the record:
// nX and TRn move forward n, TLn back n (never before the first character),
// Tc to column c. False, `pos` untouched, for any other descriptor.
inline bool Move_Position(const Format_Node& n, std::size_t& pos) {
  const auto k = static_cast<std::size_t>(n.n);
  switch (n.op) {
    case Format_Op::X:
    case Format_Op::TR: pos += k; return true;
    case Format_Op::TL: pos = pos > k ? pos - k : 0; return true;
    case Format_Op::T: pos = static_cast<std::size_t>(n.n - 1); return true;
    default: return false;
  }
}

// Past one value of the item list: the real part of a complex item (part 0)
// is followed by its imaginary part, any other value by the next item.
inline void Advance_Item(bool complex, std::size_t& item, int& part) {
  if (complex && part == 0) {
    part = 1;
    return;
  }
  part = 0;
  ++item;
}

// Runs a write statement into this thread's record buffers. On Io_Ok
// `records` holds the records written (at least one), valid until the next
// write statement of the thread or Release_Write_Buffers.
int Write_To_Buffers(const Format_Program& p, std::span<const Out_Item> items,
                     std::span<const std::string>& records);

// Called by every writer once it has taken the records: frees the buffers a
// large statement grew (a record or field beyond 4 KiB, slots beyond 256),
// so that what stays allocated between statements is bounded (about 1 MiB
// a thread) while ordinary lines reuse their buffers without allocating.
void Release_Write_Buffers();
// The bytes this thread's write buffers hold between statements.
std::size_t Write_Buffers_Retained();

// The lines of a text as records: split at '\n'; a text is at least one
// record, and a final '\n' does not begin another.
class Text_Records {
 public:
  explicit Text_Records(std::string_view text) : rest_(text) {}
  int operator()(std::string& record);

 private:
  std::string_view rest_;
  bool done_ = false;
};

// Walks a program: groups, repeats, ':' and reversion are handled here; the
// caller acts on the data and control descriptors it is handed.
class Format_Cursor {
 public:
  enum class Event { Data, Control, Reverted, Done, Error };

  explicit Format_Cursor(const Format_Program& p) : p_(p) {}

  // `values_left`: whether values remain to be transferred. Done comes at the
  // first data descriptor or ':' met with no values left, or at the end of
  // the format. Reverted: the format ended with values left, the caller starts
  // a new record and asks again. Error: `status` says why.
  Event next(bool values_left, const Format_Node*& node, int& status);

  // Called once per value transferred: widens the step allowance.
  void value_done() { budget_ += Format_Steps_Per_Value; }

 private:
  struct Frame {
    int begin;
    int left;
  };
  const Format_Program& p_;
  int pc_ = 0;
  int rep_done_ = 0;
  int depth_ = 0;
  Frame stack_[Max_Format_Depth + 1];  // entries below depth_ are set before they are read
  long budget_ = Format_Step_Base;
};

}  // namespace runtime
