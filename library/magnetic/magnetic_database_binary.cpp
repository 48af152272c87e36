// The binary copy magnetic_data.bin: the values of the text file as
// little-endian int32 and blank-padded texts, in the text file's order.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include <unistd.h>

#include "library/magnetic/database_store.h"
#include "library/magnetic/magnetic_database.h"
#include "library/text/text_basics.h"
#include "platform/os/file_map.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

constexpr const char* Binary_Name = "magnetic_data.bin";
// All pages of the copy entered when it is mapped: faster here than taking
// them one fault at a time or with read-ahead advice. A mapped copy is never
// cut under the loader by this suite: a save renames a new file over it.
constexpr os::Map_Advice Map_Mode = os::Map_Advice::Populate;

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

// A little-endian int32 of the file, in line: the loader takes millions.
inline int int32_le(const unsigned char* p) {
  std::uint32_t u;
  std::memcpy(&u, p, 4);
  if constexpr (std::endian::native != std::endian::little)
    u = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
  return static_cast<int>(u);
}

// Walks the file's bytes in memory: an item list is taken whole when the
// bytes left hold it, its count checked against the capacity before it
// sizes anything, and each run of records copied in one piece into the
// database's blocks. The checks and the names of the values are those of
// the text loader; a fault is reported at the byte offset of the item.
class Binary_Loader {
 public:
  Binary_Loader(const unsigned char* bytes, std::size_t size, Magnetic_Group_Database_Type& db)
      : bytes_(bytes), size_(size), db_(db) {}

  bool run() {
    if (!point_operators(false) || !point_operators(true)) return false;
    for (int g = 1; g <= Magnetic_Groups_Count; ++g)
      if (!group(g)) return false;
    return true;
  }

 private:
  using Where = detail::Where;
  using Part = detail::Part;

  std::size_t held() const { return size_ - pos_; }

  // The next n bytes, or nullptr with the error set: a list of integers
  // whose item k0 comes first names the first integer the file lacks.
  const unsigned char* take_ints(std::size_t n, const Where& w, std::size_t k0 = 0) {
    if (held() < n) {
      const std::size_t whole = held() / 4;
      report(pos_ + 4 * whole, w, k0 + whole, "the file ends");
      return nullptr;
    }
    const unsigned char* p = bytes_ + pos_;
    pos_ += n;
    return p;
  }

  // A mixed list of integers and texts, field by field into place: the
  // fields before a cut are kept, as the messages name the group by them.
  bool values(std::span<const detail::Field> fields, const Where& w) {
    list_ = pos_;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const detail::Field& f = fields[k];
      const std::size_t n = f.integer != nullptr ? 4 : static_cast<std::size_t>(f.length);
      if (held() < n) return report(pos_, w, k, "the file ends");
      const unsigned char* p = bytes_ + pos_;
      if (f.integer != nullptr)
        *f.integer = int32_le(p);
      else
        std::memcpy(f.text, p, n);
      pos_ += n;
    }
    return true;
  }

  // A run of n records into `run`, lengthened in `block`: the file's items
  // are T's members in order, each a 4-byte integer. The bytes are taken
  // before the block grows, so that a cut file sizes nothing; a failure to
  // grow is named after the count w_count that asked for it (the list read
  // before the run).
  template <class T>
  bool records(Database_Records<T>& block, std::span<T>& run, std::size_t n, const Where& w_count, const Where& w) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    const std::size_t count_at = list_;
    list_ = pos_;
    const unsigned char* p = n == 0 ? nullptr : take_ints(sizeof(T) * n, w);
    if (n != 0 && p == nullptr) return false;
    const std::size_t run_at = std::exchange(list_, count_at);
    const std::size_t first = run.size();
    if (!grow(block, run, n, w_count)) return false;
    list_ = run_at;
    if (n != 0) copy(run.data() + first, p, n);
    return true;
  }
  template <class T>
  static void copy(T* out, const unsigned char* p, std::size_t n) {
    std::memcpy(static_cast<void*>(out), p, sizeof(T) * n);
    if constexpr (std::endian::native != std::endian::little) {
      auto* q = reinterpret_cast<unsigned char*>(out);
      for (std::size_t i = 0; i < sizeof(T) * n; i += 4) {
        const int v = int32_le(q + i);
        std::memcpy(q + i, &v, 4);
      }
    }
  }

  // ---- The items
  bool point_operators(bool hex) {
    const int n = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    for (int i = 1; i <= n; ++i) {
      auto& p = hex ? db_.Hex_Point_Operators[static_cast<std::size_t>(i - 1)]
                    : db_.Point_Operators[static_cast<std::size_t>(i - 1)];
      int number = 0;
      int m[9] = {};
      using detail::field;
      const detail::Field items[] = {field(number), field(p.Symbol), field(p.Text), field(m[0]),
                                     field(m[1]),   field(m[2]),     field(m[3]),   field(m[4]),
                                     field(m[5]),   field(m[6]),     field(m[7]),   field(m[8])};
      if (!values(items, Where{Part::Point_Operator, false, hex, i})) return false;
      for (int r = 0; r < 3; ++r)  // row by row
        for (int c = 0; c < 3; ++c) p.Matrix(r + 1, c + 1) = m[3 * r + c];
    }
    return true;
  }

  bool count(bool og, const char* what, int capacity, int& n) {
    const Where w{Part::Count, og, false, 0, 0, what};
    list_ = pos_;
    const unsigned char* p = take_ints(4, w);
    if (p == nullptr) return false;
    n = int32_le(p);
    return (n >= 0 && n <= capacity) || refuse(w, 0, detail::count_problem(n, capacity));
  }

  // Value k of the list read last is refused.
  bool refuse(const Where& w, std::size_t k, const std::string& what) { return report(list_ + 4 * k, w, k, what); }
  bool check(const Where& w, std::size_t k, const std::string& problem) {
    return problem.empty() || refuse(w, k, problem);
  }

  template <class T>
  bool grow(Database_Records<T>& block, std::span<T>& run, std::size_t n, const Where& w) {
    return block.extend(run, n) || refuse(w, 0, "cannot be stored: out of memory");
  }

  bool group(int g) {
    Database_Group& grp = db_.Groups[static_cast<std::size_t>(g - 1)];
    g_ = g;
    group_ = &grp;
    auto& p = grp.BNS_Number_Parts;
    auto& q = grp.OG_Number_Parts;
    using detail::field;
    const detail::Field id[] = {field(p[0]), field(p[1]), field(grp.BNS_Number), field(grp.BNS_Symbol), field(q[0]),
                                field(q[1]), field(q[2]), field(grp.OG_Number),  field(grp.OG_Symbol)};
    if (!values(id, Where{Part::Identity})) return false;
    const detail::Field type[] = {field(grp.Group_Type)};
    if (!values(type, Where{Part::Type}) || !check(Where{Part::Type}, 0, detail::type_problem(grp.Group_Type)))
      return false;
    if (grp.Group_Type == 4) {
      const Where w{Part::Transformation};
      list_ = pos_;
      const unsigned char* t = take_ints(52, w);
      if (t == nullptr) return false;
      int v[13];
      for (int k = 0; k < 13; ++k) v[k] = int32_le(t + 4 * k);
      for (int c = 0; c < 3; ++c)  // column by column
        for (int r = 0; r < 3; ++r) grp.BNS_OG_Matrix(r + 1, c + 1) = v[3 * c + r];
      grp.BNS_OG_Origin = {v[9], v[10], v[11]};
      grp.BNS_OG_Origin_Denominator = v[12];
      if (!check(w, 12, detail::denominator_problem(v[12]))) return false;
    }
    return setting(grp, false) && (grp.Group_Type != 4 || setting(grp, true));
  }

  // The operators, lattice vectors, sites and positions of one setting. In
  // the OG setting the shared counts must repeat the BNS ones.
  bool setting(Database_Group& grp, bool og) {
    const bool hex = detail::hexagonal_group(grp);
    const Where op_count{Part::Count, og, false, 0, 0, "operator"};
    int n_op = 0;
    if (!count(og, "operator", Max_Database_Operators, n_op)) return false;
    if (og && !check(op_count, 0, detail::shared_problem(n_op, grp.Operator_Count))) return false;
    grp.Operator_Count = n_op;
    std::span<Database_Operator> ops;
    const Where op_w{Part::Operators, og};
    if (!records(og ? db_.OG_Operators : db_.BNS_Operators, ops, static_cast<std::size_t>(n_op), op_count, op_w))
      return false;
    (og ? grp.OG_Operators : grp.BNS_Operators) = ops;
    const int points = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    for (std::size_t k = 0; k < ops.size(); ++k) {
      const Database_Operator& op = ops[k];
      if (op.Point_Index >= 1 && op.Point_Index <= points && op.Denominator > 0 &&
          (op.Time_Inversion == 1 || op.Time_Inversion == -1))
        continue;
      if (!check(op_w, 6 * k, detail::point_index_problem(op.Point_Index, hex)) ||
          !check(op_w, 6 * k + 4, detail::denominator_problem(op.Denominator)) ||
          !check(op_w, 6 * k + 5, detail::time_inversion_problem(op.Time_Inversion)))
        return false;
    }

    const Where lat_count{Part::Count, og, false, 0, 0, "lattice vector"};
    int n_lat = 0;
    if (!count(og, "lattice vector", Max_Database_Lattice_Vectors, n_lat)) return false;
    std::span<Database_Vector> lat;
    const Where lat_w{Part::Lattice, og};
    if (!records(og ? db_.OG_Lattice : db_.BNS_Lattice, lat, static_cast<std::size_t>(n_lat), lat_count, lat_w))
      return false;
    (og ? grp.OG_Lattice : grp.BNS_Lattice) = lat;
    for (std::size_t k = 0; k < lat.size(); ++k)
      if (lat[k].Denominator <= 0 && !check(lat_w, 4 * k + 3, detail::denominator_problem(lat[k].Denominator)))
        return false;

    const Where site_count{Part::Count, og, false, 0, 0, "Wyckoff site"};
    int n_site = 0;
    if (!count(og, "Wyckoff site", Max_Wyckoff_Sites, n_site)) return false;
    if (og && !check(site_count, 0, detail::shared_problem(n_site, static_cast<int>(sites_.size())))) return false;
    if (!og) {
      sites_ = {};
      if (!grow(db_.Sites, sites_, static_cast<std::size_t>(n_site), site_count)) return false;
      grp.Sites = sites_;
    }
    positions_ = {};
    for (int s = 1; s <= n_site; ++s)
      if (!site(sites_[static_cast<std::size_t>(s - 1)], s, og)) return false;
    (og ? grp.OG_Positions : grp.BNS_Positions) = positions_;
    return true;
  }

  bool site(Database_Site& st, int s, bool og) {
    const Where w{Part::Site, og, false, s};
    list_ = pos_;
    if (held() < 9) {
      const std::size_t k = std::min<std::size_t>(held() / 4, 2);
      return report(pos_ + 4 * k, w, k, "the file ends");
    }
    const unsigned char* h = bytes_ + pos_;
    pos_ += 9;
    const int n_pos = int32_le(h);
    const int mult = int32_le(h + 4);
    const char letter = static_cast<char>(h[8]);
    if ((n_pos < 0 || n_pos > Max_Wyckoff_Positions) &&
        !check(w, 0, detail::count_problem(n_pos, Max_Wyckoff_Positions)))
      return false;
    if (og && (n_pos != st.Position_Count || mult != st.Multiplicity || letter != st.Letter)) {
      if (!check(w, 0, detail::shared_problem(n_pos, st.Position_Count)) ||
          !check(w, 1, detail::shared_problem(mult, st.Multiplicity)))
        return false;
      // then only the letter differs
      return refuse(w, 2, std::string("OG letter '") + letter + "' differs from the BNS letter '" + st.Letter + "'");
    }
    // The bytes taken before the block grows, so that a cut file sizes
    // nothing; the denominators checked in the mapped bytes, which the copy
    // then finds in the cache.
    const Where pos_w{Part::Position, og, false, s, 1};
    const std::size_t n = static_cast<std::size_t>(n_pos);
    const std::size_t site_at = list_;
    list_ = pos_;
    const unsigned char* p = take_ints(sizeof(Database_Position) * n, pos_w);
    if (p == nullptr) return false;
    for (std::size_t j = 0; j < n; ++j) {
      const int d = int32_le(p + sizeof(Database_Position) * j + 12);
      if (d <= 0) return check(pos_w, 22 * j + 3, detail::denominator_problem(d));
    }
    const std::size_t first = positions_.size();  // within the group
    list_ = site_at;
    if (!grow(og ? db_.OG_Positions : db_.BNS_Positions, positions_, n, w)) return false;
    st.Position_Count = n_pos;
    st.Multiplicity = mult;
    st.Letter = letter;
    st.First = static_cast<int>(first);
    copy(positions_.data() + first, p, n);
    return true;
  }

  bool report(std::uint64_t at, const Where& w, std::size_t k, const std::string& what) {
    const std::string prefix = group_ != nullptr ? detail::group_label(g_, *group_) + ", " : std::string();
    detail::set_database_error(std::string(Binary_Name) + ": byte " + std::to_string(at) + ": " + prefix +
                               detail::item_name(w, k) + ": " + what);
    return false;
  }

  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t pos_ = 0;   // offset of the next item
  std::size_t list_ = 0;  // of the item list read last
  Magnetic_Group_Database_Type& db_;
  int g_ = 0;
  const Database_Group* group_ = nullptr;
  // The group's sites and its positions read so far in the setting being read.
  std::span<Database_Site> sites_;
  std::span<Database_Position> positions_;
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
  if (st != runtime::Io_Ok) os::delete_file(tmp);
  if (st != runtime::Io_Ok || !os::replace_file_with(Binary_Name, tmp)) {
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
  // The unit gives the statuses of a file that cannot be opened; the bytes
  // are then read from a mapping of the same file.
  const int st = unit < 0 ? runtime::Io_Bad_Unit : runtime::Open_Unit(unit, Binary_Name, in);
  if (st != runtime::Io_Ok) {
    detail::set_database_error(std::string(Binary_Name) + ": cannot be opened (I/O status " + std::to_string(st) +
                               ")");
    return;
  }
  os::Mapped_File file;
  std::string why;
  const bool mapped = os::map_file_read(Binary_Name, file, Map_Mode, &why);
  runtime::Close_Unit(unit);
  if (!mapped) {
    detail::set_database_error(std::string(Binary_Name) + ": cannot be read (" + why + ")");
    return;
  }
  auto fresh = detail::new_database();
  const bool ok = Binary_Loader(file.data, file.size, *fresh).run();
  os::unmap_file(file);
  if (ok) detail::database_slot() = std::move(fresh);
}

}  // namespace qv::magnetic
