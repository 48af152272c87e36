// The items of the magnetic-group database in file order, as the text
// loader and the binary loader both read them, with their checks and names.
#include <string>
#include <vector>

#include "library/magnetic/database_store.h"

namespace qv::magnetic::detail {

// Walks a Value_Source through the whole database once and fills the records, stopping at the
// first value that cannot be read or stored or that fails a check. Reader drives the pass: the two
// point-operator tables first, then each group with its BNS setting and, for type 4, its OG
// setting. The *_problem functions return an empty string for a good value, and Reader::check
// turns any other text into a refusal by index. item_name translates that index back into words,
// so its numbering must match the order in which Reader and the Value_Source defaults lay out the
// values. A refusal refers to the group read last, so values are checked before the next read. On
// failure, the records filled so far stay in the store.
std::string group_label(int g, const Database_Group& grp) {
  std::string s = "group " + std::to_string(g);
  if (!grp.BNS_Number.is_blank()) s += " (BNS " + std::string(grp.BNS_Number.trimmed()) + ")";
  return s;
}

std::string count_problem(int n, int capacity) {
  if (n < 0) return "count " + std::to_string(n) + " is negative";
  if (n > capacity) return "count " + std::to_string(n) + " exceeds the capacity of " + std::to_string(capacity);
  return {};
}

std::string denominator_problem(int d) {
  return d > 0 ? std::string() : "denominator " + std::to_string(d) + " is not positive";
}

std::string time_inversion_problem(int t) {
  return t == 1 || t == -1 ? std::string() : "time inversion " + std::to_string(t) + " is neither 1 nor -1";
}

std::string point_index_problem(int k, bool hexagonal) {
  const int n = hexagonal ? Hex_Point_Operators_Count : Point_Operators_Count;
  if (k >= 1 && k <= n) return {};
  return "point operator " + std::to_string(k) + " is not in 1.." + std::to_string(n) +
         (hexagonal ? " (hexagonal axes)" : " (cubic-type axes)");
}

std::string type_problem(int type) {
  return type >= 1 && type <= 4 ? std::string() : "type " + std::to_string(type) + " is not 1 to 4";
}

std::string shared_problem(int og, int bns) {
  if (og == bns) return {};
  return "OG value " + std::to_string(og) + " differs from the BNS value " + std::to_string(bns);
}

namespace {

// Matrices other than the point operators' go column by column:
// k = 3 (c - 1) + (r - 1).
std::string element_name(const char* matrix, std::size_t k) {
  // The row varies fastest: k = 5 gives row 5 % 3 + 1 = 3 and column 5 / 3 + 1 = 2, so "(3,2)".
  return std::string(matrix) + " element (" + std::to_string(k % 3 + 1) + "," + std::to_string(k / 3 + 1) + ")";
}

}  // namespace

// Here k counts values from 0 within one read, while the numbers in the returned text count from
// 1. Reordering a Field list or a record layout in the reading code means reordering the matching
// case here.
std::string item_name(const Where& w, std::size_t k) {
  const std::string setting = w.og ? "OG " : "BNS ";
  switch (w.part) {
    case Part::Point_Operator: {
      std::string s =
          std::string(w.hex ? "hexagonal" : "nonhexagonal") + " point operator " + std::to_string(w.a) + ", ";
      if (k == 0) return s + "number";
      if (k == 1) return s + "symbol";
      if (k == 2) return s + "x,y,z form";
      // row by row
      return s + "matrix element (" + std::to_string((k - 3) / 3 + 1) + "," + std::to_string((k - 3) % 3 + 1) + ")";
    }
    case Part::Identity: {
      static const char* const names[] = {"BNS number part 1", "BNS number part 2", "BNS number", "BNS symbol",
                                          "OG number part 1",  "OG number part 2",  "OG number part 3",
                                          "OG number",         "OG symbol"};
      return k < 9 ? names[k] : "identity";
    }
    case Part::Type:
      return "group type";
    case Part::Transformation:
      if (k < 9) return element_name("BNS-OG matrix", k);
      if (k < 12) return "BNS-OG origin numerator " + std::to_string(k - 8);
      return "BNS-OG origin denominator";
    case Part::Count:
      return setting + w.what + " count";
    case Part::Operators: {
      // Six values per operator: k = 17 gives 17 / 6 + 1 = 3 and remainder 5, the time inversion
      // of operator 3.
      const std::string s = setting + "operator " + std::to_string(k / 6 + 1) + ", ";
      switch (k % 6) {
        case 0: return s + "point-operator number";
        case 4: return s + "translation denominator";
        case 5: return s + "time inversion";
        default: return s + "translation numerator " + std::to_string(k % 6);
      }
    }
    case Part::Lattice: {
      const std::string s = setting + "lattice vector " + std::to_string(k / 4 + 1) + ", ";
      // Four values per vector, the denominator last: k = 7 is the denominator of vector 2.
      return k % 4 == 3 ? s + "denominator" : s + "numerator " + std::to_string(k % 4 + 1);
    }
    case Part::Site: {
      static const char* const names[] = {"position count", "multiplicity", "letter"};
      return setting + "Wyckoff site " + std::to_string(w.a) + ", " + names[k < 3 ? k : 0];
    }
    case Part::Position: {
      // a run of positions from w.b on
      const std::string s = setting + "Wyckoff site " + std::to_string(w.a) + ", position " +
                            std::to_string(w.b + static_cast<int>(k / 22)) + ", ";
      // Reduced only after k / 22 has picked the position above. With w.b = 1, k = 40 names
      // position 2 and leaves 18, which is moment matrix element 18 - 13 = 5, printed as (3,2).
      k %= 22;
      if (k < 3) return s + "offset numerator " + std::to_string(k + 1);
      if (k == 3) return s + "offset denominator";
      if (k < 13) return s + element_name("coordinate matrix", k - 4);
      return s + element_name("moment matrix", k - 13);
    }
  }
  return {};
}

// The caller must have held out.size() to Max_Database_Operators, since buf has room for exactly
// that many. Values are stored unchecked here; Reader::setting checks them afterwards.
bool Value_Source::operators(std::span<Database_Operator> out, const Where& w) {
  int buf[Max_Values];
  if (!ints(6 * out.size(), buf, w)) return false;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const int* v = &buf[6 * k];
    out[k] = Database_Operator{v[0], {v[1], v[2], v[3]}, v[4], v[5]};
  }
  return true;
}

// Needs 4 * out.size() to stay within Max_Values. As with the operators, the denominators are left
// for the caller to check.
bool Value_Source::vectors(std::span<Database_Vector> out, const Where& w) {
  int buf[Max_Values];
  if (!ints(4 * out.size(), buf, w)) return false;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const int* v = &buf[4 * k];
    out[k] = Database_Vector{{v[0], v[1], v[2]}, v[3]};
  }
  return true;
}

bool Value_Source::positions(std::span<Database_Position> out, const Where& first) {
  Where w = first;
  int buf[22];
  for (std::size_t j = 0; j < out.size(); ++j) {
    // Each position is a read of its own, so the name has to move along with it; otherwise a
    // message would give the number of the run's first position.
    w.b = first.b + static_cast<int>(j);
    if (!ints(22, buf, w)) return false;
    Database_Position& p = out[j];
    p.Offset = {buf[0], buf[1], buf[2]};
    p.Denominator = buf[3];
    for (int c = 0; c < 3; ++c)  // column by column
      for (int r = 0; r < 3; ++r) {
        // The 22 integers are 3 offset numerators, the denominator at index 3, 9 coordinate
        // elements from index 4 and 9 moment elements from index 13.
        p.XYZ(r + 1, c + 1) = buf[4 + 3 * c + r];
        p.Moment(r + 1, c + 1) = buf[13 + 3 * c + r];
      }
    // Index 3 counts within the position just read, so the refusal has to come before the next
    // ints() call.
    if (p.Denominator <= 0) return refuse(3, denominator_problem(p.Denominator));
  }
  return true;
}

std::string Value_Source::group_prefix() const {
  // The label is built from the live record at the time of the call, so the BNS number appears in
  // messages as soon as it has been read. The record given to set_group must outlive its use here.
  return group_ != nullptr ? group_label(g_, *group_) + ", " : std::string();
}

namespace {

// Holds the state of one pass. The spans of sites and positions are members because the OG setting
// of a group works on the sites its BNS setting created.
class Reader {
 public:
  Reader(Value_Source& src, Magnetic_Group_Database_Type& db) : src_(src), db_(db) {}

  bool run() {
    // No group is current yet, so messages about point operators carry no group prefix.
    src_.set_group(0, nullptr);
    if (!point_operators(false) || !point_operators(true)) return false;
    for (int g = 1; g <= Magnetic_Groups_Count; ++g)
      if (!group(g)) return false;
    return true;
  }

 private:
  bool point_operators(bool hex) {
    const int n = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    for (int i = 1; i <= n; ++i) {
      auto& p = hex ? db_.Hex_Point_Operators[static_cast<std::size_t>(i - 1)]
                    : db_.Point_Operators[static_cast<std::size_t>(i - 1)];
      int number = 0;
      int m[9] = {};
      // The fields point at locals and at the record, and values() writes through them. Their
      // order is the one the Point_Operator case of item_name counts by.
      const Field items[] = {field(number), field(p.Symbol), field(p.Text), field(m[0]), field(m[1]), field(m[2]),
                             field(m[3]),   field(m[4]),     field(m[5]),   field(m[6]), field(m[7]), field(m[8])};
      if (!src_.values(items, Where{Part::Point_Operator, false, hex, i})) return false;
      // The number is read from either kind of source, but compared with its place in the table
      // only if the source asks for it.
      if (src_.checks_numbering() && number != i) {
        set_database_error(hex ? "Error in numbering of hexagonal point operators"
                               : "Error in numbering of nonhexagonal point operators");
        return false;
      }
      for (int r = 0; r < 3; ++r)  // row by row
        for (int c = 0; c < 3; ++c) p.Matrix(r + 1, c + 1) = m[3 * r + c];
    }
    return true;
  }

  bool check(std::size_t k, const std::string& problem) { return problem.empty() || src_.refuse(k, problem); }
  // The checks of the values that come in runs, spelled out so that a good
  // value builds no text.
  static bool good_count(int n, int capacity) { return n >= 0 && n <= capacity; }
  static bool good_operator(const Database_Operator& op, int points) {
    return op.Point_Index >= 1 && op.Point_Index <= points && op.Denominator > 0 &&
           (op.Time_Inversion == 1 || op.Time_Inversion == -1);
  }

  // The count is checked before any caller uses it to extend storage or to size a read into a
  // fixed buffer.
  bool count(bool og, const char* what, int capacity, int& n) {
    if (!src_.ints(1, buf_, Where{Part::Count, og, false, 0, 0, what})) return false;
    n = buf_[0];
    return good_count(n, capacity) || check(0, count_problem(n, capacity));
  }

  bool group(int g) {
    Database_Group& grp = db_.Groups[static_cast<std::size_t>(g - 1)];
    // Set before the first read of the group, so that even a failure in its identity values names
    // the group.
    src_.set_group(g, &grp);
    auto& p = grp.BNS_Number_Parts;
    auto& q = grp.OG_Number_Parts;
    const Field id[] = {field(p[0]), field(p[1]), field(grp.BNS_Number), field(grp.BNS_Symbol), field(q[0]),
                        field(q[1]), field(q[2]), field(grp.OG_Number),  field(grp.OG_Symbol)};
    if (!src_.values(id, Where{Part::Identity})) return false;
    const Field type[] = {field(grp.Group_Type)};
    // The type decides which items follow, so it must be known to be good before the branches on 4
    // below.
    if (!src_.values(type, Where{Part::Type}) || !check(0, type_problem(grp.Group_Type))) return false;
    if (grp.Group_Type == 4) {
      // Thirteen values: 9 matrix elements, 3 origin numerators and the denominator at index 12,
      // the index the check below passes on.
      if (!src_.ints(13, buf_, Where{Part::Transformation})) return false;
      for (int c = 0; c < 3; ++c)  // column by column
        for (int r = 0; r < 3; ++r) grp.BNS_OG_Matrix(r + 1, c + 1) = buf_[3 * c + r];
      grp.BNS_OG_Origin = {buf_[9], buf_[10], buf_[11]};
      grp.BNS_OG_Origin_Denominator = buf_[12];
      if (!check(12, denominator_problem(buf_[12]))) return false;
    }
    // BNS has to come first: the OG pass compares its counts with those the BNS pass stored, and
    // reuses its sites.
    return setting(grp, false) && (grp.Group_Type != 4 || setting(grp, true));
  }

  // n more records at the end of a group's run of one kind.
  template <class T>
  bool grow(Database_Records<T>& records, std::span<T>& run, std::size_t n) {
    // Index 0 names the first value of the last read, which at each call is the count that asked
    // for the storage.
    return records.extend(run, n) || src_.refuse(0, "cannot be stored: out of memory");
  }

  // C4 to C9 of one setting. In the OG setting the shared counts must repeat
  // the BNS ones.
  bool setting(Database_Group& grp, bool og) {
    // Relies on BNS_Number_Parts, which group() has already read; it selects the table that bounds
    // the point-operator numbers.
    const bool hex = hexagonal_group(grp);
    int n_op = 0;
    if (!count(og, "operator", Max_Database_Operators, n_op)) return false;
    // Compared before the assignment below, while Operator_Count still holds the BNS value.
    if (og && !check(0, shared_problem(n_op, grp.Operator_Count))) return false;
    grp.Operator_Count = n_op;
    std::span<Database_Operator> ops;
    if (!grow(og ? db_.OG_Operators : db_.BNS_Operators, ops, static_cast<std::size_t>(n_op)) ||
        !src_.operators(ops, Where{Part::Operators, og}))
      return false;
    (og ? grp.OG_Operators : grp.BNS_Operators) = ops;
    const int points = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    for (std::size_t k = 0; k < ops.size(); ++k) {
      const Database_Operator& op = ops[k];
      if (good_operator(op, points)) continue;
      // Reached only if at least one value is bad; the checks run in file order, so the first bad
      // one is reported. A time inversion of 2 in the third operator (k = 2) is refused as value 6
      // * 2 + 5 = 17.
      if (!check(6 * k, point_index_problem(op.Point_Index, hex)) ||
          !check(6 * k + 4, denominator_problem(op.Denominator)) ||
          !check(6 * k + 5, time_inversion_problem(op.Time_Inversion)))
        return false;
    }

    int n_lat = 0;
    if (!count(og, "lattice vector", Max_Database_Lattice_Vectors, n_lat)) return false;
    std::span<Database_Vector> lat;
    if (!grow(og ? db_.OG_Lattice : db_.BNS_Lattice, lat, static_cast<std::size_t>(n_lat)) ||
        !src_.vectors(lat, Where{Part::Lattice, og}))
      return false;
    (og ? grp.OG_Lattice : grp.BNS_Lattice) = lat;
    for (std::size_t k = 0; k < lat.size(); ++k)
      if (lat[k].Denominator <= 0 && !check(4 * k + 3, denominator_problem(lat[k].Denominator))) return false;

    int n_site = 0;
    if (!count(og, "Wyckoff site", Max_Wyckoff_Sites, n_site)) return false;
    if (og && !check(0, shared_problem(n_site, static_cast<int>(sites_.size())))) return false;
    // Sites are created once per group. In the OG pass sites_ still views the BNS records, and the
    // size check above keeps the loop below within them.
    if (!og) {
      sites_ = {};
      if (!grow(db_.Sites, sites_, static_cast<std::size_t>(n_site))) return false;
      grp.Sites = sites_;
    }
    // Each setting starts a run of positions of its own, so First counts from 0 again.
    positions_ = {};
    for (int s = 1; s <= n_site; ++s)
      if (!site(sites_[static_cast<std::size_t>(s - 1)], s, og)) return false;
    (og ? grp.OG_Positions : grp.BNS_Positions) = positions_;
    return true;
  }

  bool site(Database_Site& st, int s, bool og) {
    int n_pos = 0;
    int mult = 0;
    runtime::Fixed_Text<1> letter;
    const Field head[] = {field(n_pos), field(mult), field(letter)};
    if (!src_.values(head, Where{Part::Site, og, false, s})) return false;
    if (!good_count(n_pos, Max_Wyckoff_Positions) && !check(0, count_problem(n_pos, Max_Wyckoff_Positions))) return false;
    // These comparisons need the values from the BNS pass, so they must precede the assignments to
    // st further down.
    if (og) {
      if (!check(0, shared_problem(n_pos, st.Position_Count)) || !check(1, shared_problem(mult, st.Multiplicity)))
        return false;
      if (letter(1) != st.Letter)
        return src_.refuse(2, std::string("OG letter '") + letter(1) + "' differs from the BNS letter '" +
                                  st.Letter + "'");
    }
    // Taken before the run grows, so it is the index of this site's first position. Sites with 8,
    // 4 and 2 positions get First 0, 8 and 12. The OG counts must equal the BNS ones, so the same
    // First serves both settings.
    const std::size_t first = positions_.size();  // within the group
    if (!grow(og ? db_.OG_Positions : db_.BNS_Positions, positions_, static_cast<std::size_t>(n_pos))) return false;
    st.Position_Count = n_pos;
    st.Multiplicity = mult;
    st.Letter = letter(1);
    st.First = static_cast<int>(first);
    // The subspan covers just the n_pos records added above; the final 1 starts the position
    // numbering in messages.
    return src_.positions(positions_.subspan(first), Where{Part::Position, og, false, s, 1});
  }

  Value_Source& src_;
  Magnetic_Group_Database_Type& db_;
  // Scratch for counts and the transformation. The next ints() call into it overwrites the values,
  // so they are copied out first.
  int buf_[Max_Values] = {};
  // The group's sites and its positions read so far in the setting being read.
  std::span<Database_Site> sites_;
  std::span<Database_Position> positions_;
};

}  // namespace

bool read_database(Value_Source& src, Magnetic_Group_Database_Type& db) { return Reader(src, db).run(); }

}  // namespace qv::magnetic::detail
