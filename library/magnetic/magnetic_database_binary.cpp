// The binary copy magnetic_data.bin: the values of the database as
// little-endian int32 and blank-padded texts, tables of counts first, then
// one block per kind of record.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <span>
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

using detail::Kind;
using detail::Part;
using detail::Where;

constexpr const char* Binary_Name = "magnetic_data.bin";

// Numbers the temporary files of a save (with the process id in their name).
std::atomic<int> temporary_count{0};

// ---- The layout ------------------------------------------------------------------
// The tag; the 48 and 24 point operators; one record per group with its
// counts; one record per site; then the blocks of operators, lattice vectors
// and positions of all groups, group after group, each setting apart, as
// the records lie in memory. The counts of the tables size everything after
// them, so that the blocks are read in one piece each.

constexpr char Tag[] = {'Q', 'V', 'M', 'A', 'G', 'D', 'B', '1'};
constexpr std::size_t Tag_Bytes = sizeof(Tag);
constexpr std::size_t Point_Bytes = 58;  // number, symbol (8), x,y,z form (10), matrix
constexpr std::size_t Groups_Start = Tag_Bytes + Point_Bytes * (Point_Operators_Count + Hex_Point_Operators_Count);
constexpr std::size_t Group_Bytes = 144;
constexpr std::size_t Sites_Start = Groups_Start + Group_Bytes * Magnetic_Groups_Count;
constexpr std::size_t Site_Bytes = 9;  // position count, multiplicity, letter

// Where the items of a group record begin: the identity, the type, the
// transformation (13 integers) and the counts.
constexpr std::size_t Identity_At[] = {0, 4, 8, 20, 34, 38, 42, 46, 58};
constexpr std::size_t Identity_Length[] = {4, 4, 12, 14, 4, 4, 4, 12, 14};
constexpr std::size_t Type_At = 72;
constexpr std::size_t Transformation_At = 76;
constexpr std::size_t Counts_At = 128;  // operators, BNS lattice vectors, OG lattice vectors, sites

// The blocks of records in the file's order.
constexpr Kind Block_Order[] = {detail::BNS_Ops, detail::OG_Ops,  detail::BNS_Lat, detail::OG_Lat,
                                detail::BNS_Pos, detail::OG_Pos};

// The records as 4-byte integers in memory order.
static_assert(sizeof(Database_Operator) == 24 && sizeof(Database_Vector) == 16 && sizeof(Database_Position) == 88);
static_assert(offsetof(Database_Position, XYZ) == 16 && offsetof(Database_Position, Moment) == 52);
static_assert(offsetof(Database_Operator, Time_Inversion) == 20 && offsetof(Database_Vector, Denominator) == 12);

std::size_t record_bytes(Kind k) {
  switch (k) {
    case detail::BNS_Ops:
    case detail::OG_Ops: return sizeof(Database_Operator);
    case detail::BNS_Lat:
    case detail::OG_Lat: return sizeof(Database_Vector);
    case detail::BNS_Pos:
    case detail::OG_Pos: return sizeof(Database_Position);
    default: return Site_Bytes;
  }
}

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
  template <class T>
  void records(std::span<const T> rs) {
    for (const T& r : rs) {
      int v[sizeof(T) / 4];
      std::memcpy(v, &r, sizeof(T));
      for (int x : v) integer(x);
    }
  }
  std::string& data() { return buf_; }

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

std::string database_bytes(const Magnetic_Group_Database_Type& db) {
  Bytes out;
  out.data().append(Tag, Tag_Bytes);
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
    out.matrix_by_columns(grp.BNS_OG_Matrix);
    for (int x : grp.BNS_OG_Origin) out.integer(x);
    out.integer(grp.BNS_OG_Origin_Denominator);
    out.integer(grp.Operator_Count);
    out.integer(static_cast<int>(grp.BNS_Lattice.size()));
    out.integer(static_cast<int>(grp.OG_Lattice.size()));
    out.integer(static_cast<int>(grp.Sites.size()));
  }
  for (const Database_Group& grp : db.Groups)
    for (const Database_Site& s : grp.Sites) {
      out.integer(s.Position_Count);
      out.integer(s.Multiplicity);
      out.data().push_back(s.Letter);
    }
  for (const Database_Group& grp : db.Groups) out.records(grp.BNS_Operators);
  for (const Database_Group& grp : db.Groups) out.records(grp.OG_Operators);
  for (const Database_Group& grp : db.Groups) out.records(grp.BNS_Lattice);
  for (const Database_Group& grp : db.Groups) out.records(grp.OG_Lattice);
  for (const Database_Group& grp : db.Groups) out.records(grp.BNS_Positions);
  for (const Database_Group& grp : db.Groups) out.records(grp.OG_Positions);
  return std::move(out.data());
}

// ---- Reading ---------------------------------------------------------------------

// Where a group's records of each kind begin in their block, and how many.
struct Group_Extent {
  std::array<std::size_t, detail::Kinds> first{};
  std::array<std::size_t, detail::Kinds> count{};
};

// Reads the copy into a fresh database: the tables through one buffer, each
// item checked before its count sizes anything, then each block straight
// into its records once the file is known to hold it.
class Binary_Loader {
 public:
  Binary_Loader(int unit, std::uint64_t size, Magnetic_Group_Database_Type& db)
      : unit_(unit), size_(size), db_(db), extents_(static_cast<std::size_t>(Magnetic_Groups_Count)) {}

  bool run() {
    // the tag, the point operators and the group table: as much as the file has
    const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(size_, Sites_Start));
    if (!fill(head)) return false;
    if (!tag() || !point_operators(false) || !point_operators(true)) return false;
    for (int g = 1; g <= Magnetic_Groups_Count; ++g)
      if (!group(g)) return false;
    // the site table
    const std::uint64_t sites_end = Sites_Start + Site_Bytes * sites_;
    if (!fill(static_cast<std::size_t>(std::min(size_, sites_end) - Sites_Start))) return false;
    base_ = Sites_Start;
    site_records_ = db_.Sites.reset(sites_);
    if (sites_ > 0 && site_records_ == nullptr)
      return fail(Sites_Start, "Wyckoff sites: cannot be stored: out of memory");
    for (int g = 1; g <= Magnetic_Groups_Count; ++g)
      if (!sites(g)) return false;
    return blocks(sites_end);
  }

 private:
  // ---- The tables
  bool fill(std::size_t n) {
    buf_.resize(n);
    return n == 0 || read(buf_.data(), n, offset_);
  }
  bool read(void* to, std::size_t n, std::uint64_t at) {
    const int st = runtime::Read_Bytes(unit_, to, n);
    if (st != runtime::Io_Ok) return fail(at, "cannot be read (I/O status " + std::to_string(st) + ")");
    offset_ += n;
    return true;
  }
  // n bytes at file offset `at` of the buffer, or the message that the file
  // ends there, naming item k of w.
  const unsigned char* bytes(std::uint64_t at, std::size_t n, const Where& w, std::size_t k) {
    if (at + n > base_ + buf_.size()) {
      report(at, w, k, "the file ends");
      return nullptr;
    }
    return buf_.data() + (at - base_);
  }
  bool integer(std::uint64_t at, int& v, const Where& w, std::size_t k) {
    const unsigned char* p = bytes(at, 4, w, k);
    if (p != nullptr) v = runtime::Get_Int32_LE(p);
    return p != nullptr;
  }
  bool text(std::uint64_t at, char* t, std::size_t n, const Where& w, std::size_t k) {
    const unsigned char* p = bytes(at, n, w, k);
    if (p != nullptr) std::memcpy(t, p, n);
    return p != nullptr;
  }

  bool tag() {
    if (buf_.size() < Tag_Bytes) return fail(0, "tag: the file ends");
    if (std::memcmp(buf_.data(), Tag, Tag_Bytes) != 0)
      return fail(0, "tag: not a copy of this layout (save it again from the text file)");
    return true;
  }

  bool point_operators(bool hex) {
    const int n = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    std::uint64_t at = Tag_Bytes + (hex ? Point_Bytes * Point_Operators_Count : 0);
    for (int i = 1; i <= n; ++i, at += Point_Bytes) {
      auto& p = hex ? db_.Hex_Point_Operators[static_cast<std::size_t>(i - 1)]
                    : db_.Point_Operators[static_cast<std::size_t>(i - 1)];
      const Where w{Part::Point_Operator, false, hex, i};
      int number = 0;
      if (!integer(at, number, w, 0) || !text(at + 4, p.Symbol.data(), 8, w, 1) ||
          !text(at + 12, p.Text.data(), 10, w, 2))
        return false;
      for (int k = 0; k < 9; ++k)  // row by row
        if (!integer(at + 22 + 4 * k, p.Matrix(k / 3 + 1, k % 3 + 1), w, 3 + k)) return false;
    }
    return true;
  }

  bool count(std::uint64_t at, const Where& w, int capacity, int& n) {
    if (!integer(at, n, w, 0)) return false;
    return (n >= 0 && n <= capacity) || report(at, w, 0, detail::count_problem(n, capacity));
  }

  bool group(int g) {
    g_ = g;
    Database_Group& grp = db_.Groups[static_cast<std::size_t>(g - 1)];
    group_ = &grp;
    const std::uint64_t at = Groups_Start + Group_Bytes * static_cast<std::size_t>(g - 1);
    const Where id{Part::Identity};
    if (!integer(at, grp.BNS_Number_Parts[0], id, 0) || !integer(at + 4, grp.BNS_Number_Parts[1], id, 1) ||
        !text(at + 8, grp.BNS_Number.data(), 12, id, 2) || !text(at + 20, grp.BNS_Symbol.data(), 14, id, 3))
      return false;
    for (std::size_t k = 4; k < 7; ++k)
      if (!integer(at + Identity_At[k], grp.OG_Number_Parts[k - 4], id, k)) return false;
    if (!text(at + 46, grp.OG_Number.data(), 12, id, 7) || !text(at + 58, grp.OG_Symbol.data(), 14, id, 8)) return false;
    static_assert(Identity_At[8] + Identity_Length[8] == Type_At);

    const Where type{Part::Type};
    if (!integer(at + Type_At, grp.Group_Type, type, 0)) return false;
    if (const std::string problem = detail::type_problem(grp.Group_Type); !problem.empty())
      return report(at + Type_At, type, 0, problem);
    const bool four = grp.Group_Type == 4;

    const Where tr{Part::Transformation};
    int t[13];
    for (std::size_t k = 0; k < 13; ++k)
      if (!integer(at + Transformation_At + 4 * k, t[k], tr, k)) return false;
    for (int c = 0; c < 3; ++c)  // column by column
      for (int r = 0; r < 3; ++r) grp.BNS_OG_Matrix(r + 1, c + 1) = t[3 * c + r];
    grp.BNS_OG_Origin = {t[9], t[10], t[11]};
    grp.BNS_OG_Origin_Denominator = t[12];
    if (four && t[12] <= 0) return report(at + Transformation_At + 48, tr, 12, detail::denominator_problem(t[12]));

    int n_op = 0, n_lat = 0, n_og_lat = 0, n_site = 0;
    if (!count(at + Counts_At, Where{Part::Count, false, false, 0, 0, "operator"}, Max_Database_Operators, n_op) ||
        !count(at + Counts_At + 4, Where{Part::Count, false, false, 0, 0, "lattice vector"},
               Max_Database_Lattice_Vectors, n_lat) ||
        !count(at + Counts_At + 8, Where{Part::Count, true, false, 0, 0, "lattice vector"},
               four ? Max_Database_Lattice_Vectors : 0, n_og_lat) ||
        !count(at + Counts_At + 12, Where{Part::Count, false, false, 0, 0, "Wyckoff site"}, Max_Wyckoff_Sites, n_site))
      return false;
    grp.Operator_Count = n_op;
    Group_Extent& e = extents_[static_cast<std::size_t>(g - 1)];
    add(e, detail::BNS_Ops, static_cast<std::size_t>(n_op));
    add(e, detail::OG_Ops, four ? static_cast<std::size_t>(n_op) : 0);
    add(e, detail::BNS_Lat, static_cast<std::size_t>(n_lat));
    add(e, detail::OG_Lat, static_cast<std::size_t>(n_og_lat));
    e.first[detail::Site_Kind] = sites_;
    e.count[detail::Site_Kind] = static_cast<std::size_t>(n_site);
    sites_ += static_cast<std::size_t>(n_site);
    return true;
  }

  void add(Group_Extent& e, Kind k, std::size_t n) {
    e.first[k] = totals_[k];
    e.count[k] = n;
    totals_[k] += n;
  }

  bool sites(int g) {
    g_ = g;
    group_ = &db_.Groups[static_cast<std::size_t>(g - 1)];
    Group_Extent& e = extents_[static_cast<std::size_t>(g - 1)];
    const bool four = group_->Group_Type == 4;
    std::size_t positions = 0;
    for (std::size_t s = 0; s < e.count[detail::Site_Kind]; ++s) {
      const std::size_t i = e.first[detail::Site_Kind] + s;
      const std::uint64_t at = Sites_Start + Site_Bytes * i;
      const Where w{Part::Site, false, false, static_cast<int>(s + 1)};
      Database_Site& st = site_records_[i];
      char letter = ' ';
      if (!count(at, w, Max_Wyckoff_Positions, st.Position_Count) || !integer(at + 4, st.Multiplicity, w, 1) ||
          !text(at + 8, &letter, 1, w, 2))
        return false;
      st.Letter = letter;
      st.First = static_cast<int>(positions);
      positions += static_cast<std::size_t>(st.Position_Count);
    }
    add(e, detail::BNS_Pos, positions);
    add(e, detail::OG_Pos, four ? positions : 0);
    return true;
  }

  // ---- The blocks
  // Block k read straight into its records, in pieces that stay in the
  // cache for check(first, n), which checks n records from `first` on.
  template <class T, class Check>
  bool block(Database_Records<T>& records, T*& out, Kind k, std::uint64_t& at, Check check) {
    constexpr std::size_t Piece = (std::size_t{1} << 17) / sizeof(T);
    const std::size_t n = totals_[k];
    out = records.reset(n);
    if (n > 0 && out == nullptr) return fail(at, "cannot be stored: out of memory");
    for (std::size_t first = 0; first < n; first += Piece) {
      const std::size_t m = std::min(Piece, n - first);
      if (!read(out + first, m * sizeof(T), at + first * sizeof(T))) return false;
      if constexpr (std::endian::native != std::endian::little) {
        auto* p = reinterpret_cast<unsigned char*>(out + first);
        for (std::size_t i = 0; i < m * sizeof(T); i += 4) {
          const int v = runtime::Get_Int32_LE(p + i);
          std::memcpy(p + i, &v, 4);
        }
      }
      if (!check(first, m)) return false;
    }
    at += n * sizeof(T);
    return true;
  }

  bool blocks(std::uint64_t start) {
    std::uint64_t end = start;
    for (Kind k : Block_Order) starts_[k] = end, end += totals_[k] * record_bytes(k);
    if (size_ < end) {
      // the first item the file lacks
      for (Kind k : Block_Order) {
        const std::uint64_t stop = starts_[k] + totals_[k] * record_bytes(k);
        if (size_ >= stop) continue;
        const std::uint64_t into = size_ - starts_[k];
        return record_fault(k, into / record_bytes(k), into % record_bytes(k) / 4, "the file ends");
      }
    }
    if (size_ > end) return fail(end, "the file goes on after the last group");
    std::uint64_t at = start;
    const auto later = [](std::size_t, std::size_t) { return true; };
    if (!block(db_.BNS_Operators, ops_[0], detail::BNS_Ops, at, later) ||
        !block(db_.OG_Operators, ops_[1], detail::OG_Ops, at, later) || !operators_good() ||
        !block(db_.BNS_Lattice, lattice_[0], detail::BNS_Lat, at, later) ||
        !block(db_.OG_Lattice, lattice_[1], detail::OG_Lat, at, later) || !lattice_good())
      return false;
    for (int og = 0; og <= 1; ++og) {
      const Kind k = og ? detail::OG_Pos : detail::BNS_Pos;
      const auto positions_good = [&](std::size_t first, std::size_t n) {
        const Database_Position* pos = positions_[og];
        for (std::size_t r = first; r < first + n; ++r)
          if (pos[r].Denominator <= 0) return record_fault(k, r, 3, detail::denominator_problem(pos[r].Denominator));
        return true;
      };
      if (!block(og ? db_.OG_Positions : db_.BNS_Positions, positions_[og], k, at, positions_good)) return false;
    }
    bind();
    return true;
  }

  // The checks of the text loader on the operators and lattice vectors, in
  // file order (the positions are checked as they are read).
  bool operators_good() {
    for (int og = 0; og <= 1; ++og) {
      const Kind k = og ? detail::OG_Ops : detail::BNS_Ops;
      const Database_Operator* ops = ops_[og];
      for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
        const Group_Extent& e = extents_[static_cast<std::size_t>(g - 1)];
        const bool hex = detail::hexagonal_group(db_.Groups[static_cast<std::size_t>(g - 1)]);
        const int points = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
        for (std::size_t r = e.first[k]; r < e.first[k] + e.count[k]; ++r) {
          const Database_Operator& op = ops[r];
          if (op.Point_Index >= 1 && op.Point_Index <= points && op.Denominator > 0 &&
              (op.Time_Inversion == 1 || op.Time_Inversion == -1))
            continue;
          if (op.Point_Index < 1 || op.Point_Index > points)
            return record_fault(k, r, 0, detail::point_index_problem(op.Point_Index, hex));
          if (op.Denominator <= 0) return record_fault(k, r, 4, detail::denominator_problem(op.Denominator));
          return record_fault(k, r, 5, detail::time_inversion_problem(op.Time_Inversion));
        }
      }
    }
    return true;
  }
  bool lattice_good() {
    for (int og = 0; og <= 1; ++og) {
      const Database_Vector* lat = lattice_[og];
      for (std::size_t r = 0; r < totals_[og ? detail::OG_Lat : detail::BNS_Lat]; ++r)
        if (lat[r].Denominator <= 0)
          return record_fault(og ? detail::OG_Lat : detail::BNS_Lat, r, 3,
                              detail::denominator_problem(lat[r].Denominator));
    }
    return true;
  }

  // Points the views of every group at its records.
  void bind() {
    for (std::size_t g = 0; g < extents_.size(); ++g) {
      Database_Group& grp = db_.Groups[g];
      const Group_Extent& e = extents_[g];
      auto view = [&](const auto* block, Kind k) {
        using T = std::remove_cvref_t<decltype(*block)>;
        return e.count[k] == 0 ? std::span<const T>() : std::span<const T>(block + e.first[k], e.count[k]);
      };
      grp.BNS_Operators = view(ops_[0], detail::BNS_Ops);
      grp.OG_Operators = view(ops_[1], detail::OG_Ops);
      grp.BNS_Lattice = view(lattice_[0], detail::BNS_Lat);
      grp.OG_Lattice = view(lattice_[1], detail::OG_Lat);
      grp.Sites = view(site_records_, detail::Site_Kind);
      grp.BNS_Positions = view(positions_[0], detail::BNS_Pos);
      grp.OG_Positions = view(positions_[1], detail::OG_Pos);
    }
  }

  // Item k of record r of a block: its group, its name and its offset.
  bool record_fault(Kind kind, std::size_t r, std::size_t k, const std::string& what) {
    const std::uint64_t at = starts_[kind] + r * record_bytes(kind) + 4 * k;
    int g = 1;
    while (g < Magnetic_Groups_Count) {
      const Group_Extent& e = extents_[static_cast<std::size_t>(g - 1)];
      if (r >= e.first[kind] && r < e.first[kind] + e.count[kind]) break;
      ++g;
    }
    g_ = g;
    group_ = &db_.Groups[static_cast<std::size_t>(g - 1)];
    const Group_Extent& e = extents_[static_cast<std::size_t>(g - 1)];
    const std::size_t j = r - e.first[kind];  // within the group
    const bool og = kind == detail::OG_Ops || kind == detail::OG_Lat || kind == detail::OG_Pos;
    switch (kind) {
      case detail::BNS_Ops:
      case detail::OG_Ops: return report(at, Where{Part::Operators, og}, 6 * j + k, what);
      case detail::BNS_Lat:
      case detail::OG_Lat: return report(at, Where{Part::Lattice, og}, 4 * j + k, what);
      default: {
        // the site whose positions hold it
        std::size_t before = 0;
        int s = 1;
        for (std::size_t i = 0; i < e.count[detail::Site_Kind]; ++i) {
          const std::size_t n = static_cast<std::size_t>(site_records_[e.first[detail::Site_Kind] + i].Position_Count);
          s = static_cast<int>(i + 1);
          if (j < before + n) break;
          before += n;
        }
        return report(at, Where{Part::Position, og, false, s, static_cast<int>(j - before + 1)}, k, what);
      }
    }
  }

  bool report(std::uint64_t at, const Where& w, std::size_t k, const std::string& what) {
    const std::string prefix = group_ != nullptr ? detail::group_label(g_, *group_) + ", " : std::string();
    return fail(at, prefix + detail::item_name(w, k) + ": " + what);
  }
  bool fail(std::uint64_t at, const std::string& what) {
    detail::set_database_error(std::string(Binary_Name) + ": byte " + std::to_string(at) + ": " + what);
    return false;
  }

  int unit_;
  std::uint64_t size_;
  std::uint64_t offset_ = 0;  // of the next read
  Magnetic_Group_Database_Type& db_;
  std::vector<Group_Extent> extents_;
  std::array<std::size_t, detail::Kinds> totals_{};
  std::array<std::uint64_t, detail::Kinds> starts_{};
  std::size_t sites_ = 0;
  // The blocks read: BNS and OG.
  Database_Site* site_records_ = nullptr;
  Database_Operator* ops_[2] = {};
  Database_Vector* lattice_[2] = {};
  Database_Position* positions_[2] = {};
  std::vector<unsigned char> buf_;
  std::uint64_t base_ = 0;  // file offset of buf_
  int g_ = 0;
  const Database_Group* group_ = nullptr;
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
  const std::string bytes = database_bytes(*db);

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
  st = runtime::Write_Bytes(unit, bytes.data(), bytes.size());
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
  auto fresh = detail::new_database();
  const bool ok = Binary_Loader(unit, size, *fresh).run();
  runtime::Close_Unit(unit);
  if (ok) detail::database_slot() = std::move(fresh);
}

}  // namespace qv::magnetic
