// What the text and binary loaders of the magnetic-group database share: the
// thread's store, a fresh store to read into, the names of the values for
// the messages, and the reading of the file's items in their order with the
// checks every value must pass before it sizes anything.
// Uses: the database records.
#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "library/magnetic/magnetic_database.h"

namespace qv::magnetic::detail {

// The thread's database; empty when not allocated.
std::unique_ptr<Magnetic_Group_Database_Type>& database_slot();
// 1651 empty group records.
std::unique_ptr<Magnetic_Group_Database_Type> new_database();

void set_database_error(std::string_view message);

// Groups of the trigonal and hexagonal parents (IT 143 to 194) number their
// point operators in the hexagonal table.
inline bool hexagonal_group(const Database_Group& grp) {
  return grp.BNS_Number_Parts[0] >= 143 && grp.BNS_Number_Parts[0] <= 194;
}

// "group 17 (BNS 3.4)", or "group 17" while its number is not read.
std::string group_label(int g, const Database_Group& grp);

// ---- Names of the values ------------------------------------------------------
// A value group of the text file, an item list of the binary copy.

enum class Part { Point_Operator, Identity, Type, Transformation, Count, Operators, Lattice, Site, Position };

struct Where {
  Part part = Part::Point_Operator;
  bool og = false;
  bool hex = false;
  int a = 0;              // point operator or site
  int b = 0;              // position
  const char* what = "";  // of a count: "operator", "lattice vector", "Wyckoff site"
};

// The name of value k (from 0) of the group: "BNS operator 3, time
// inversion", "OG Wyckoff site 2, position 5, moment matrix element (1,3)".
std::string item_name(const Where& w, std::size_t k);

// ---- Checks ----------------------------------------------------------------
// "" for a good value, else what is wrong with it.
std::string count_problem(int n, int capacity);     // "count 97 exceeds the capacity of 96"
std::string denominator_problem(int d);             // "denominator 0 is not positive"
std::string time_inversion_problem(int t);          // "time inversion 2 is neither 1 nor -1"
std::string point_index_problem(int k, bool hexagonal);
std::string type_problem(int type);                 // "type 5 is not 1 to 4"
// The shared counts a type-4 group gives twice: "OG value 8 differs from the
// BNS value 16".
std::string shared_problem(int og, int bns);

// ---- Reading -----------------------------------------------------------------

// One value of a mixed item list: an integer, or a text of `length` characters.
struct Field {
  int* integer = nullptr;
  char* text = nullptr;
  int length = 0;
};
inline Field field(int& v) { return Field{&v, nullptr, 0}; }
template <int N>
Field field(runtime::Fixed_Text<N>& t) {
  return Field{nullptr, t.data(), N};
}

// The longest run of integers read at once: the operators of one setting.
constexpr std::size_t Max_Values = 6 * Max_Database_Operators;

// What a loader reads from. Each call reads one value group (text) or item
// list (binary) and, on failure, sets the error naming the item, returning
// false; refuse() names value k of the group read last.
class Value_Source {
 public:
  virtual ~Value_Source() = default;
  virtual bool values(std::span<const Field> fields, const Where& w) = 0;
  virtual bool ints(std::size_t n, int* out, const Where& w) = 0;  // n <= Max_Values
  virtual bool refuse(std::size_t k, const std::string& what) = 0;
  // Runs of records in file order, read into `out` as the file gives them
  // (6, 4 and 22 integers). By default through ints(): the operators and the
  // vectors as one value group, each position as one of its own, whose
  // denominator is checked as it is read; the binary copy reads each run in
  // one piece.
  virtual bool operators(std::span<Database_Operator> out, const Where& w);
  virtual bool vectors(std::span<Database_Vector> out, const Where& w);
  virtual bool positions(std::span<Database_Position> out, const Where& first);
  // Whether the numbers of the point operators are checked (the text file).
  virtual bool checks_numbering() const = 0;
  // The group that the messages name from now on.
  void set_group(int g, const Database_Group* grp) {
    g_ = g;
    group_ = grp;
  }

 protected:
  // "group 17 (BNS 3.4), " or "" before the groups.
  std::string group_prefix() const;

 private:
  int g_ = 0;
  const Database_Group* group_ = nullptr;
};

// Reads parts A to C10 into `db`, checking every value; false when the
// source has set the error.
bool read_database(Value_Source& src, Magnetic_Group_Database_Type& db);

}  // namespace qv::magnetic::detail
