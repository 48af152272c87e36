// The binary copy magnetic_data.bin: the values of the text file as
// little-endian int32 and blank-padded texts, in the text file's order.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "library/magnetic/database_store.h"
#include "library/magnetic/magnetic_database.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

constexpr const char* Binary_Name = "magnetic_data.bin";

// Numbers the temporary files of a save (with the process id in their name).
std::atomic<int> temporary_count{0};

// The records whose members are the file's items in its order.
static_assert(sizeof(Database_Operator) == 24 && sizeof(Database_Vector) == 16 && sizeof(Database_Position) == 88);
static_assert(offsetof(Database_Position, XYZ) == 16 && offsetof(Database_Position, Moment) == 52);
static_assert(offsetof(Database_Operator, Time_Inversion) == 20 && offsetof(Database_Vector, Denominator) == 12);

// ---- Writing ---------------------------------------------------------------------

class Bytes {
 public:
  void integer(int v) { runtime::Put_Int32_LE(buf_, v); }
  template <int N>
  void text(const runtime::Fixed_Text<N>& t) {
    buf_.append(t.data(), N);
  }
  void matrix_by_columns(const math3d::Matrix3<int>& m) {
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r) integer(m(r, c));
  }
  const std::string& data() const { return buf_; }

 private:
  std::string buf_;
};

void put_point_operators(Bytes& out, const auto& table) {
  int i = 0;
  for (const Database_Point_Operator& p : table) {
    out.integer(++i);
    out.text(p.Symbol);
    out.text(p.Text);
    for (int r = 1; r <= 3; ++r)  // row by row
      for (int c = 1; c <= 3; ++c) out.integer(p.Matrix(r, c));
  }
}

void put_setting(Bytes& out, const Database_Group& grp, bool og) {
  const auto& ops = og ? grp.OG_Operators : grp.BNS_Operators;
  out.integer(static_cast<int>(ops.size()));
  for (const Database_Operator& op : ops) {
    out.integer(op.Point_Index);
    for (int x : op.Translation) out.integer(x);
    out.integer(op.Denominator);
    out.integer(op.Time_Inversion);
  }
  const auto& lattice = og ? grp.OG_Lattice : grp.BNS_Lattice;
  out.integer(static_cast<int>(lattice.size()));
  for (const Database_Vector& v : lattice) {
    for (int x : v.Numerators) out.integer(x);
    out.integer(v.Denominator);
  }
  out.integer(static_cast<int>(grp.Sites.size()));
  for (int k = 1; k <= static_cast<int>(grp.Sites.size()); ++k) {
    const Database_Site& s = grp.Sites[static_cast<std::size_t>(k - 1)];
    const auto positions = Site_Positions(grp, k, og);
    out.integer(static_cast<int>(positions.size()));
    out.integer(s.Multiplicity);
    out.text(runtime::Fixed_Text<1>(std::string_view(&s.Letter, 1)));
    for (const Database_Position& p : positions) {
      for (int x : p.Offset) out.integer(x);
      out.integer(p.Denominator);
      out.matrix_by_columns(p.XYZ);
      out.matrix_by_columns(p.Moment);
    }
  }
}

Bytes database_bytes(const Magnetic_Group_Database_Type& db) {
  Bytes out;
  put_point_operators(out, db.Point_Operators);
  put_point_operators(out, db.Hex_Point_Operators);
  for (const Database_Group& grp : db.Groups) {
    for (int x : grp.BNS_Number_Parts) out.integer(x);
    out.text(grp.BNS_Number);
    out.text(grp.BNS_Symbol);
    for (int x : grp.OG_Number_Parts) out.integer(x);
    out.text(grp.OG_Number);
    out.text(grp.OG_Symbol);
    out.integer(grp.Group_Type);
    if (grp.Group_Type == 4) {
      out.matrix_by_columns(grp.BNS_OG_Matrix);
      for (int x : grp.BNS_OG_Origin) out.integer(x);
      out.integer(grp.BNS_OG_Origin_Denominator);
    }
    put_setting(out, grp, false);
    if (grp.Group_Type == 4) put_setting(out, grp, true);
  }
  return out;
}

// ---- Reading ---------------------------------------------------------------------

// The file through a bounded buffer, with the offset of every item.
class Binary_Source final : public detail::Value_Source {
 public:
  Binary_Source(int unit, std::uint64_t size) : unit_(unit), left_(size) {}

  bool values(std::span<const detail::Field> fields, const detail::Where& w) override {
    begin(w);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const detail::Field& f = fields[k];
      offsets_.push_back(offset_);
      const std::size_t n = f.integer != nullptr ? 4 : static_cast<std::size_t>(f.length);
      const unsigned char* p = nullptr;
      if (!take(n, p, k)) return false;
      if (f.integer != nullptr)
        *f.integer = runtime::Get_Int32_LE(p);
      else
        std::memcpy(f.text, p, n);
    }
    return true;
  }

  bool ints(std::size_t n, int* out, const detail::Where& w) override {
    begin(w);
    ints_ = true;
    const unsigned char* p = nullptr;
    for (std::size_t done = 0; done < n;) {
      // in pieces that fit the buffer
      const std::size_t m = std::min(n - done, Max_Run / 4);
      if (!take(4 * m, p, done)) return false;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out + done, p, 4 * m);
      } else {
        for (std::size_t i = 0; i < m; ++i) out[done + i] = runtime::Get_Int32_LE(p + 4 * i);
      }
      done += m;
    }
    return true;
  }

  bool refuse(std::size_t k, const std::string& what) override {
    report(item_offset(k), k, what);
    return false;
  }

  // The records as they lie in the file (little-endian hosts; the others
  // read them value by value).
  bool operators(std::span<Database_Operator> out, const detail::Where& w) override {
    return run(out, w, [&] { return Value_Source::operators(out, w); });
  }
  bool vectors(std::span<Database_Vector> out, const detail::Where& w) override {
    return run(out, w, [&] { return Value_Source::vectors(out, w); });
  }
  bool positions(std::span<Database_Position> out, const detail::Where& first) override {
    if (!run(out, first, [&] { return Value_Source::positions(out, first); })) return false;
    for (std::size_t j = 0; j < out.size(); ++j) {
      if (out[j].Denominator > 0) continue;
      const std::string problem = detail::denominator_problem(out[j].Denominator);
      where_.b = first.b + static_cast<int>(j);
      report(start_ + sizeof(Database_Position) * j + 12, 3, problem);
      return false;
    }
    return true;
  }

  bool checks_numbering() const override { return false; }

 private:
  static constexpr std::size_t Chunk = 1 << 20;
  // Bytes taken at once at most: a run of integers, or the 96 positions of a site.
  static constexpr std::size_t Max_Run = 16384;
  static_assert(Max_Run >= sizeof(Database_Position) * Max_Wyckoff_Positions &&
                Max_Run >= sizeof(Database_Operator) * Max_Database_Operators);

  // A run of n records of type T read straight into `out`: the file's items
  // are T's members in order, each a 4-byte integer.
  template <class T, class Generic>
  bool run(std::span<T> out, const detail::Where& w, Generic generic) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    if constexpr (std::endian::native != std::endian::little) {
      return generic();
    } else {
      begin(w);
      ints_ = true;
      const std::size_t n = sizeof(T) * out.size();
      const unsigned char* p = nullptr;
      if (n > 0 && !take(n, p, 0)) return false;
      if (n > 0) std::memcpy(out.data(), p, n);
      return true;
    }
  }

  void begin(const detail::Where& w) {
    where_ = w;
    start_ = offset_;
    ints_ = false;
    offsets_.clear();
  }
  std::uint64_t item_offset(std::size_t k) const {
    if (ints_) return start_ + 4 * k;
    return k < offsets_.size() ? offsets_[k] : offset_;
  }

  // n contiguous bytes at the current offset; item k of the list.
  bool take(std::size_t n, const unsigned char*& p, std::size_t k) {
    if (end_ - pos_ < n) {
      // room for the longest run, and no more than the file needs
      if (buf_.empty()) buf_.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(left_, Max_Run, Chunk)));
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buf_.size() - end_, left_));
      if (want > 0) {
        const int st = runtime::Read_Bytes(unit_, buf_.data() + end_, want);
        if (st != runtime::Io_Ok) {
          report(offset_, k, "cannot be read (I/O status " + std::to_string(st) + ")");
          return false;
        }
        end_ += want;
        left_ -= want;
      }
      if (end_ - pos_ < n) {
        // the item that does not fit: for a run of integers the first one missing
        const std::uint64_t at = offset_ + (ints_ ? (end_ - pos_) / 4 * 4 : 0);
        report(at, ints_ ? k + (end_ - pos_) / 4 : k, "the file ends");
        return false;
      }
    }
    p = buf_.data() + pos_;
    pos_ += n;
    offset_ += n;
    return true;
  }

  void report(std::uint64_t at, std::size_t k, const std::string& what) {
    detail::set_database_error(std::string(Binary_Name) + ": byte " + std::to_string(at) + ": " + group_prefix() +
                               detail::item_name(where_, k) + ": " + what);
  }

  int unit_;
  std::uint64_t left_;       // bytes of the file not yet read
  std::uint64_t offset_ = 0;  // of the next item
  std::vector<unsigned char> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  detail::Where where_;
  std::uint64_t start_ = 0;  // of the item list read last
  bool ints_ = false;
  std::vector<std::uint64_t> offsets_;  // of its items, for a mixed list
};

}  // namespace

void Save_Magnetic_Database_Binary() {
  Magnetic_Database_Error_State.flag = false;
  Magnetic_Database_Error_State.message.blank();
  const Magnetic_Group_Database_Type* db = Magnetic_Group_Database();
  if (db == nullptr) {
    detail::set_database_error(std::string(Binary_Name) + ": not written: the database is not allocated");
    return;
  }
  const Bytes bytes = database_bytes(*db);

  // A complete copy under a name of its own, then renamed over the old one.
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options out;
  out.status = runtime::File_Status::New;
  out.action = runtime::File_Action::Write;
  out.form = runtime::File_Form::Unformatted;
  out.access = runtime::File_Access::Stream;
  std::string tmp;
  int st = runtime::Io_Bad_Unit;
  for (int attempt = 0; unit >= 0 && attempt < 100; ++attempt) {
    tmp = std::string(Binary_Name) + "." + std::to_string(::getpid()) + "." + std::to_string(++temporary_count) + ".tmp";
    st = runtime::Open_Unit(unit, tmp, out);
    if (st != runtime::Io_File_Exists) break;
  }
  if (st != runtime::Io_Ok) {
    detail::set_database_error(std::string(Binary_Name) + ": not written: no temporary file in the working directory (I/O status " +
                               std::to_string(st) + ")");
    return;
  }
  st = runtime::Write_Bytes(unit, bytes.data().data(), bytes.data().size());
  const int closed = runtime::Close_Unit(unit, st != runtime::Io_Ok);
  if (st == runtime::Io_Ok) st = closed;
  std::error_code ec;
  if (st == runtime::Io_Ok) std::filesystem::rename(tmp, Binary_Name, ec);
  if (st != runtime::Io_Ok || ec) {
    std::filesystem::remove(tmp, ec);
    detail::set_database_error(std::string(Binary_Name) + ": not written (I/O status " + std::to_string(st) +
                               "); an existing copy is kept");
  }
}

void Load_Magnetic_Database_Binary() {
  Magnetic_Database_Error_State.flag = false;
  Magnetic_Database_Error_State.message.blank();
  if (!Magnetic_Database_Allocated) {
    detail::set_database_error(std::string(Binary_Name) + ": not read: the database is not allocated");
    return;
  }
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options in;
  in.status = runtime::File_Status::Old;
  in.action = runtime::File_Action::Read;
  in.form = runtime::File_Form::Unformatted;
  in.access = runtime::File_Access::Stream;
  const int st = unit < 0 ? runtime::Io_Bad_Unit : runtime::Open_Unit(unit, Binary_Name, in);
  std::error_code ec;
  const std::uintmax_t size = st == runtime::Io_Ok ? std::filesystem::file_size(Binary_Name, ec) : 0;
  if (st != runtime::Io_Ok || ec) {
    if (st == runtime::Io_Ok) runtime::Close_Unit(unit);
    detail::set_database_error(std::string(Binary_Name) + ": cannot be opened (I/O status " + std::to_string(st) +
                               ")");
    return;
  }
  Binary_Source src(unit, size);
  auto fresh = detail::new_database();
  const bool ok = detail::read_database(src, *fresh);
  runtime::Close_Unit(unit);
  if (ok) detail::database_slot() = std::move(fresh);
}

}  // namespace qv::magnetic
