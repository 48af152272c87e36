// The magnetic-group database: the 1651 magnetic space groups of the ISO-MAG
// tables (Stokes and Campbell, after Litvin's Magnetic Group Tables), each
// with its BNS and OG numbers and symbols, its type, its operators with time
// inversion, its lattice translations and its Wyckoff sites, and for type 4
// the same in the OG setting with the BNS-to-OG transformation. Loaded from
// the text file magnetic_data.txt (data/ of this folder, copied to Docs/ of
// the build and of the installation), saved to and loaded from the binary
// copy magnetic_data.bin, and listed group by group.
// Uses: the list-directed reader, units and edit formats of the run time, the
// environment of os, the free unit of text, the 3x3 inverse and reduction
// modulo the lattice of math, and the operator texts of spacegroups.
//
// Storage is compact: one block per kind of record (operators, lattice
// vectors, sites, positions, each setting apart) holding those of all
// groups, group after group (about 12 MB when loaded); a group views its
// part of each. The values are read through the accessors below under the
// names and index orders of the dense tables the file describes, all
// indices from 1. The database, its flag and its error state are thread_local: each thread that
// loads it has its own.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::magnetic {

// ---- Capacities ------------------------------------------------------------

constexpr int Magnetic_Groups_Count = 1651;
constexpr int Point_Operators_Count = 48;      // on cubic-type axes
constexpr int Hex_Point_Operators_Count = 24;  // on hexagonal axes
// Per group and setting.
constexpr int Max_Database_Operators = 96;
constexpr int Max_Database_Lattice_Vectors = 6;
constexpr int Max_Wyckoff_Sites = 27;
constexpr int Max_Wyckoff_Positions = 96;  // per site

// ---- Records ---------------------------------------------------------------
// A translation, lattice vector, origin shift or position offset is three
// integer numerators over one positive denominator.

struct Database_Point_Operator {
  runtime::Fixed_Text<8> Symbol;   // "2x", "3xyz-1", "-6z-1"
  runtime::Fixed_Text<10> Text;    // "x,-y,-z"
  math3d::Matrix3<int> Matrix;
};

struct Database_Operator {
  int Point_Index = 0;  // into the cubic-type or the hexagonal point operators
  std::array<int, 3> Translation{};
  int Denominator = 0;
  int Time_Inversion = 0;  // -1 when the operator reverses time, else +1
};

struct Database_Vector {
  std::array<int, 3> Numerators{};
  int Denominator = 0;
};

// A Wyckoff position: coordinates XYZ (x, y, z) + Offset / Denominator, the
// moment transformed by Moment.
struct Database_Position {
  std::array<int, 3> Offset{};
  int Denominator = 0;
  math3d::Matrix3<int> XYZ;
  math3d::Matrix3<int> Moment;
};

// Position count, multiplicity and letter are shared by both settings. The
// positions of site s are Position_Count entries of the group's
// BNS_Positions (and, in type 4, OG_Positions) from First on.
struct Database_Site {
  int Position_Count = 0;
  int Multiplicity = 0;  // positions x centrings of the BNS cell
  char Letter = ' ';     // the first character of the file's letter ("alpha" gives 'a')
  int First = 0;         // index of its first position
};

struct Database_Group {
  runtime::Fixed_Text<12> BNS_Number;      // "62.441"
  std::array<int, 2> BNS_Number_Parts{};   // 62, 441; the first is the parent's IT number
  runtime::Fixed_Text<14> BNS_Symbol;      // "Pnma"
  runtime::Fixed_Text<12> OG_Number;       // "62.1.502"
  std::array<int, 3> OG_Number_Parts{};    // the third is the serial (Litvin) number
  runtime::Fixed_Text<14> OG_Symbol;
  int Group_Type = 0;                      // 1 to 4
  // Type 4 only: the BNS-to-OG transformation, matrix (row, column) and origin.
  math3d::Matrix3<int> BNS_OG_Matrix;
  std::array<int, 3> BNS_OG_Origin{};
  int BNS_OG_Origin_Denominator = 0;
  int Operator_Count = 0;                  // of both settings
  // Views of the database's records (Magnetic_Group_Database_Type below).
  std::span<const Database_Operator> BNS_Operators;  // Operator_Count entries
  std::span<const Database_Operator> OG_Operators;   // type 4: Operator_Count entries, else none
  std::span<const Database_Vector> BNS_Lattice;      // the unit translations and the centrings
  std::span<const Database_Vector> OG_Lattice;       // type 4 only
  std::span<const Database_Site> Sites;              // Wyckoff_Site_Count entries, general position first
  std::span<const Database_Position> BNS_Positions;  // of all sites, site by site
  std::span<const Database_Position> OG_Positions;   // type 4 only
};

// The positions of site s (1..) of a group, in the BNS or the OG setting;
// empty for a site that is not there.
std::span<const Database_Position> Site_Positions(const Database_Group& grp, int s, bool og = false);

// The records of one kind of every group, group after group, in a few
// large blocks that never move once made (the binary copy makes one). A
// group's records of one kind lie in one block. Records are added without
// being set: a loader writes each one it adds.
template <class T>
class Database_Records {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // The room of the blocks made while records are added one group at a
  // time: 16 KiB, then twice the room of the one before up to 1 MiB, so that
  // a short file takes little and the whole file a few blocks; at least
  // twice the run that does not fit, so that a long run moves seldom.
  static constexpr std::size_t First_Block = (std::size_t{1} << 14) / sizeof(T);
  static constexpr std::size_t Last_Block = (std::size_t{1} << 20) / sizeof(T);

  Database_Records() = default;
  Database_Records(const Database_Records& o) { copy(o); }
  Database_Records& operator=(const Database_Records& o) {
    if (this != &o) copy(o);
    return *this;
  }
  Database_Records(Database_Records&& o) noexcept : blocks_(std::move(o.blocks_)) { o.blocks_.clear(); }
  Database_Records& operator=(Database_Records&& o) noexcept {
    std::swap(blocks_, o.blocks_);
    return *this;
  }
  ~Database_Records() { clear(); }

  // The number of records.
  std::size_t size() const {
    std::size_t n = 0;
    for (const Block& b : blocks_) n += b.n;
    return n;
  }
  // Only block of exactly n records, replacing all: its records, or nullptr
  // when the memory cannot be had (n > 0).
  T* reset(std::size_t n) {
    clear();
    if (n == 0) return nullptr;
    T* p = allocate(n);
    if (p != nullptr) blocks_.push_back(Block{p, n, n});
    return p;
  }
  // Lengthens `run`, the records of one group added last (or empty), by n
  // records at its end. The run moves to a new block when the last one has
  // no room. False (and nothing changed) when the memory cannot be had.
  bool extend(std::span<T>& run, std::size_t n) {
    if (!blocks_.empty() && blocks_.back().cap - blocks_.back().n >= n) {
      Block& b = blocks_.back();
      T* start = run.empty() ? b.p + b.n : run.data();
      b.n += n;
      run = std::span<T>(start, run.size() + n);
      return true;
    }
    const std::size_t want = run.size() + n;
    const std::size_t room =
        std::max(2 * want, blocks_.size() >= 6 ? Last_Block : std::min(Last_Block, First_Block << blocks_.size()));
    T* p = allocate(room);
    if (p == nullptr) return false;
    if (!run.empty()) {
      std::memcpy(p, run.data(), run.size() * sizeof(T));
      blocks_.back().n -= run.size();  // the run leaves it
    }
    blocks_.push_back(Block{p, want, room});
    run = std::span<T>(p, want);
    return true;
  }
  // The place in this copy of the record at p in `from`.
  const T* rebase(const T* p, const Database_Records& from) const {
    for (std::size_t i = 0; i < from.blocks_.size() && i < blocks_.size(); ++i) {
      const Block& b = from.blocks_[i];
      if (p >= b.p && p < b.p + b.n) return blocks_[i].p + (p - b.p);
    }
    return nullptr;
  }

 private:
  struct Block {
    T* p;
    std::size_t n;    // records in use
    std::size_t cap;  // room
  };
  static T* allocate(std::size_t n) {
    return n > SIZE_MAX / sizeof(T) ? nullptr : static_cast<T*>(std::malloc(n * sizeof(T)));
  }
  void clear() {
    for (const Block& b : blocks_) std::free(b.p);
    blocks_.clear();
  }
  void copy(const Database_Records& o) {
    clear();
    for (const Block& b : o.blocks_) {
      T* p = b.n > 0 ? allocate(b.n) : nullptr;
      if (b.n > 0 && p == nullptr) std::abort();  // as a copy of a std::vector would fail
      if (b.n > 0) std::memcpy(p, b.p, b.n * sizeof(T));
      blocks_.push_back(Block{p, b.n, b.n});
    }
  }

  std::vector<Block> blocks_;
};

struct Magnetic_Group_Database_Type {
  std::array<Database_Point_Operator, Point_Operators_Count> Point_Operators;
  std::array<Database_Point_Operator, Hex_Point_Operators_Count> Hex_Point_Operators;
  std::vector<Database_Group> Groups;  // Magnetic_Groups_Count entries once allocated; group g at g - 1
  // What the groups' views show.
  Database_Records<Database_Operator> BNS_Operators;
  Database_Records<Database_Operator> OG_Operators;
  Database_Records<Database_Vector> BNS_Lattice;
  Database_Records<Database_Vector> OG_Lattice;
  Database_Records<Database_Site> Sites;
  Database_Records<Database_Position> BNS_Positions;
  Database_Records<Database_Position> OG_Positions;

  Magnetic_Group_Database_Type() = default;
  // A copy's groups view the copy's records.
  Magnetic_Group_Database_Type(const Magnetic_Group_Database_Type& o);
  Magnetic_Group_Database_Type& operator=(const Magnetic_Group_Database_Type& o);
  Magnetic_Group_Database_Type(Magnetic_Group_Database_Type&&) noexcept = default;
  Magnetic_Group_Database_Type& operator=(Magnetic_Group_Database_Type&&) noexcept = default;
};

// ---- Module state ------------------------------------------------------------

// The loader's error state: a flag and a 256-character message (longer than
// the 150 characters of the other modules, for the three-line message).
struct Magnetic_Database_Error_Type {
  bool flag = false;
  runtime::Fixed_Text<256> message;
};
inline thread_local Magnetic_Database_Error_Type Magnetic_Database_Error_State;

// Whether the database is allocated: `if (Magnetic_Database_Allocated)`.
// Set by Allocate_Magnetic_Database and the text loader, cleared by
// Free_Magnetic_Database; it cannot be assigned.
struct Database_Allocated_Flag {
  operator bool() const;  // NOLINT: read as the flag it stands for
};
inline constexpr Database_Allocated_Flag Magnetic_Database_Allocated{};

// The mx,my,mz style of the Wyckoff positions in write_magnetic_data; false
// at start. Programs set it.
inline thread_local bool Use_MxMyMz_Notation = false;

// The whole database, or nullptr when it is not allocated.
const Magnetic_Group_Database_Type* Magnetic_Group_Database();

// Where the text loader looks when QUORVANE is unset or blank: the program's
// own directory and its ancestors A, nearest first, each tried for
// A/Docs/magnetic_data.txt (the build tree's copy) and
// A/share/quorvane/Docs/magnetic_data.txt (an installation with its programs
// in A/bin). Empty (the default) means the directory of the running
// program; a test sets another.
inline thread_local std::string Magnetic_Database_Program_Directory;

// ---- Allocation and loading ----------------------------------------------------

// Gives the database its 1651 empty group records and sets the flag; does
// nothing when it is allocated.
void Allocate_Magnetic_Database();
// Frees every record and clears the flag; does nothing when not allocated.
void Free_Magnetic_Database();

// Reads magnetic_data.txt: from $QUORVANE/Docs/ (a value ending in "/" or
// "\" gets no second separator), or, with QUORVANE unset or blank, from the
// data directory next to the program (see Magnetic_Database_Program_Directory).
// Allocates the database when it is not. Clears Magnetic_Database_Error_State
// first and, on failure, sets it and leaves the database as it was:
//   " => The QUORVANE environment variable is not defined! " CR LF
//   "    This is needed for localizing the data base: magnetic_data.txt" CR LF
//   "    that should be within the %QUORVANE%/Docs directory"
//     (unset or blank and no file next to the program; nothing allocated);
//   "     Error opening the data base: <path>" (QUORVANE names a directory
//     without the file: no other place is tried);
//   "Error in numbering of nonhexagonal point operators" (or "hexagonal");
//   "<path>:<line>: <item>: <what>" for a value that cannot be read or does
//     not fit: "...:1234: group 17 (BNS 3.4), BNS operator 3, time inversion:
//     not an integer", "...: the file ends", "...: count 97 exceeds the
//     capacity of 96", a denominator that is not positive, a time inversion
//     other than 1 and -1, a point-operator number outside its table, a type
//     outside 1..4, or an OG count that differs from its BNS count.
// An empty value, or one a slash cuts off, reads as 0 (a text as blanks).
void Load_Magnetic_Database_Text();

// ---- Binary copy -----------------------------------------------------------------
// magnetic_data.bin in the working directory: little-endian int32 and
// blank-padded texts with no markers, the items of the text file in its
// order (the point-operator matrices row by row, every other matrix column
// by column; for type 4 the shared counts twice).

// Writes the allocated database to a temporary file in the working
// directory and renames it to magnetic_data.bin, so an existing copy is
// replaced only by a complete one. On failure (not allocated, a file that
// cannot be written) sets Magnetic_Database_Error_State and keeps any old
// copy; clears it on success.
void Save_Magnetic_Database_Binary();

// Reads magnetic_data.bin into a fresh store that replaces the database only
// when the whole file has been read and checked; the database must be
// allocated. Clears Magnetic_Database_Error_State first; on failure sets it
// to "magnetic_data.bin: byte <offset>: <item>: <what>" (the file ends, a
// count beyond capacity, and the checks of the text loader) or to a message
// saying the file cannot be opened or the database is not allocated, and
// leaves the database unchanged.
void Load_Magnetic_Database_Binary();

// ---- Accessors -----------------------------------------------------------------
// Group g (1..1651), setting operator k, lattice vector k, site s, position
// j, component i, matrix row r and column c. An index beyond its count (but
// within capacity), or a database not allocated, reads 0 or blanks. An index
// beyond capacity is a caller's fault: asserted, and 0 in release builds.

const runtime::Fixed_Text<8>& Point_Operator_Symbol(int i);
const runtime::Fixed_Text<10>& Point_Operator_Text(int i);
int Point_Operator_Matrix(int r, int c, int i);
const runtime::Fixed_Text<8>& Hex_Point_Operator_Symbol(int i);
const runtime::Fixed_Text<10>& Hex_Point_Operator_Text(int i);
int Hex_Point_Operator_Matrix(int r, int c, int i);

const runtime::Fixed_Text<12>& BNS_Number(int g);
int BNS_Number_Parts(int i, int g);
const runtime::Fixed_Text<14>& BNS_Symbol(int g);
const runtime::Fixed_Text<12>& OG_Number(int g);
int OG_Number_Parts(int i, int g);
const runtime::Fixed_Text<14>& OG_Symbol(int g);
int Group_Type(int g);
int BNS_OG_Matrix(int r, int c, int g);
int BNS_OG_Origin(int i, int g);
int BNS_OG_Origin_Denominator(int g);

int Operator_Count(int g);
int BNS_Op_Point_Index(int k, int g);
int BNS_Op_Translation(int i, int k, int g);
int BNS_Op_Translation_Denominator(int k, int g);
int BNS_Op_Time_Inversion(int k, int g);
int BNS_Lattice_Count(int g);
int BNS_Lattice_Vector(int i, int k, int g);
int BNS_Lattice_Denominator(int k, int g);

int Wyckoff_Site_Count(int g);
int Wyckoff_Position_Count(int s, int g);
int Wyckoff_Multiplicity(int s, int g);
char Wyckoff_Letter(int s, int g);
int BNS_Wyckoff_Offset(int i, int j, int s, int g);
int BNS_Wyckoff_Denominator(int j, int s, int g);
int BNS_Wyckoff_XYZ(int r, int c, int j, int s, int g);
int BNS_Wyckoff_Moment(int r, int c, int j, int s, int g);

int OG_Op_Point_Index(int k, int g);
int OG_Op_Translation(int i, int k, int g);
int OG_Op_Translation_Denominator(int k, int g);
int OG_Op_Time_Inversion(int k, int g);
int OG_Lattice_Count(int g);
int OG_Lattice_Vector(int i, int k, int g);
int OG_Lattice_Denominator(int k, int g);
int OG_Wyckoff_Offset(int i, int j, int s, int g);
int OG_Wyckoff_Denominator(int j, int s, int g);
int OG_Wyckoff_XYZ(int r, int c, int j, int s, int g);
int OG_Wyckoff_Moment(int r, int c, int j, int s, int g);

// ---- Listings ------------------------------------------------------------------
// All write through the edit-format layer and return the status of the
// first write that failed (Io_Ok when all went out); nothing is written
// after it. The group must be loaded; g and num outside 1..1651 write nothing
// and return Io_Ok. Point-operator symbols follow symmetry::Symmetry_Hexagonal_Axes,
// which the caller sets.

// The short summary of group g on a formatted unit:
//   "Group Number:  500 BNS:62.441 Pnma  OG:62.1.502 Pnma"
//   "Group Type:    1", "# Operators:   8" and one operator text a line,
//   "# Lattice vectors:   3", "# Wyckoff sites:   3" with
//   "Wyckoff site #  1:    8   8c" and its positions; type 4 adds the
//   transformation line and the OG part ("# Operators (OG) :" ...).
int Print_Magnetic_Entry(int g, int unit);

// The same content as unformatted sequential records on `unit`: g; the
// type; the two 34-character identity texts (the numbers with all 12
// characters); type 4: the transformation text of its own length; the
// operator count and one 30-character record per operator; the lattice
// count and its 30-character vector records; the site count, per site one
// record (position count, multiplicity, letter: 9 bytes) and one
// 35-character record per position; type 4: the OG operators, lattice and
// sites again.
int Write_Magnetic_Entry_Binary(int g, int unit);

// The full entry of group `num`: identification, operators, lattice
// translations and Wyckoff positions, BNS and OG blocks for type 4. Without
// `lun` on standard output in the compact form (four operators, four
// translations, three positions a line; the last line of a type 1-3 group
// may be left open, continued by the next output on standard output); with
// `lun` (6 included) one translation and one position a line. With both
// setting_matrix and setting_origin the Wyckoff positions are written in
// that setting and the operators and translations are left out. The matrix
// is that of the setting text as Get_Transformation_From_Text reads it, row
// i the i-th new basis vector in a, b, c ("a,a+b,c" gives a' = a,
// b' = a+b, c' = c), the origin the new origin in the old cell; `direct`:
// the change takes the standard setting to the wanted one, otherwise it is
// the change back (from the wanted setting to the standard one, as a
// group's Transform_To_Standard gives it). A position (M, Mm, t) becomes
// (P^-1 M P, P^-1 Mm P, P^-1 (t + (M - I) p)), P the basis change (the
// matrix transposed) and p the origin of the direct change. A singular
// matrix writes " => Inversion Matrix Failed in: write_magnetic_data!" on
// standard output and nothing else; one that is not integral with
// determinant 1 or -1 (a larger or smaller cell, whose positions the
// standard list does not hold) writes, on the listing's unit and instead of
// the entry, " => The Wyckoff positions are listed only in a setting of the
// same cell volume: the transformation matrix should have integer elements
// and a determinant of 1 or -1!". `description`
// ("BNS" or "OG", cut or padded to 3 characters) chooses the Wyckoff list of
// a type-4 group; any other value lists neither.
int write_magnetic_data(int num, std::optional<int> lun = std::nullopt,
                        const std::optional<math3d::Matrix3<float>>& setting_matrix = std::nullopt,
                        const std::optional<math3d::Vector3<float>>& setting_origin = std::nullopt,
                        bool direct = true, std::optional<std::string_view> description = std::nullopt);

}  // namespace qv::magnetic
