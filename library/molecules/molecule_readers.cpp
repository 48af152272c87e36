/*
 * Reads one molecule block, from a unit or from lines in memory, into a Molecule_Record_Type. Both
 * entry points wrap their input in a Line_Source and hand it to read_block, which finds the MOLE
 * line, sizes the arrays, reads the placement and tensor lines of a MOLEX block, and then the atom
 * lines in order. One work line and one number buffer are reused throughout, so values are stored
 * before the next line is taken. The first failure sets Molecules_Error_State and returns, leaving
 * the record partly filled.
 */
#include "library/molecules/molecule_readers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "library/molecules/orientation.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::molecules {

namespace {

constexpr int Work_Length = 150;
using Work_Line = runtime::Fixed_Text<Work_Length>;

// Where the block's lines come from, and what the two readers do differently.
class Line_Source {
 public:
  virtual ~Line_Source() = default;
  // The next line, left-adjusted in the 150-character work line; false when
  // there is none (end of file, a read error, the end of the range).
  virtual bool take(Work_Line& work) = 0;
  // The lines that may still be taken; INT_MAX when unknown.
  virtual long long lines_left() const { return LLONG_MAX; }
  virtual std::string_view not_found() const = 0;
  virtual std::string_view not_four_words() const = 0;
  virtual bool folds_torsion() const = 0;
};

class File_Source final : public Line_Source {
 public:
  explicit File_Source(int unit) : unit_(unit) {}
  bool take(Work_Line& work) override {
    if (runtime::Read_Record(unit_, record_) != runtime::Io_Ok) return false;
    std::string_view r(record_);
    r = r.substr(0, Work_Length);  // the record is cut first, then left-adjusted
    // A blank record gives npos here; min turns it into the length, so the substr yields an empty
    // line rather than throwing.
    const std::size_t k = std::min(r.find_first_not_of(' '), r.size());
    work.assign(r.substr(k));
    return true;
  }
  std::string_view not_found() const override { return "Molecule not found in file! "; }
  std::string_view not_four_words() const override {
    return "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ";
  }
  bool folds_torsion() const override { return true; }

 private:
  int unit_;
  std::string record_;
};

// first_ refers to the caller's own line number and is updated on each take, while current_ starts
// one line before it because take steps forward first. With first 1 and last 3, three takes leave
// the number at 3, and a fourth returns false with 4.
class Array_Source final : public Line_Source {
 public:
  Array_Source(text::Line_Array lines, int& first, int last)
      : lines_(lines), first_(first), current_(static_cast<long long>(first) - 1), last_(last) {}
  bool take(Work_Line& work) override {
    ++current_;
    first_ = static_cast<int>(current_);
    if (current_ > last_ || current_ < 1 || current_ > lines_.size()) return false;
    std::string_view r = lines_(static_cast<int>(current_));
    const std::size_t k = std::min(r.find_first_not_of(' '), r.size());
    work.assign(r.substr(k, Work_Length));  // left-adjusted first, then cut
    return true;
  }
  long long lines_left() const override {
    return std::max(0LL, std::min<long long>(last_, lines_.size()) - current_);
  }
  std::string_view not_found() const override { return "Not found Molecule"; }
  std::string_view not_four_words() const override {
    return "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ";
  }
  bool folds_torsion() const override { return false; }

 private:
  text::Line_Array lines_;
  int& first_;
  long long current_;
  long long last_;
};

void fail(std::string_view message) { lib::Set_Error(Molecules_Error_State, message); }

void fail(std::string_view message, std::string_view what) {
  std::string m(message);
  m += runtime::Trim_Right(what);
  fail(m);
}

void cut_comment(Work_Line& work) {
  const std::size_t k = work.trimmed().find('!');
  if (k != std::string_view::npos) std::fill(work.data() + k, work.data() + Work_Length, ' ');
}

// The key must be given in upper case, as only the characters of s are folded. It is a prefix
// test: Molecule matches MOLE.
bool starts_upper(std::string_view s, std::string_view key) {
  if (s.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char c = s[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != key[i]) return false;
  }
  return true;
}

// A line of the block after the instruction: lines whose first character is
// "!" are passed over, and the comment of the line taken is cut.
bool take_block_line(Line_Source& source, Work_Line& work) {
  // Blank lines are not passed over, so one inside the block is handed on as a line without words.
  do {
    if (!source.take(work)) return false;
  } while (work(1) == '!');
  cut_comment(work);
  return true;
}

// An optional sign and digits, the value within int: the free-format read of
// one integer.
bool read_integer(std::string_view w, int& value) {
  w = runtime::Trim_Right(w);
  std::size_t k = 0;
  bool negative = false;
  if (k < w.size() && (w[k] == '+' || w[k] == '-')) negative = w[k++] == '-';
  if (k == w.size()) return false;
  long long v = 0;
  for (; k < w.size(); ++k) {
    if (w[k] < '0' || w[k] > '9') return false;
    v = v * 10 + (w[k] - '0');
    // Tested after each digit, so v is at most INT_MAX before the next multiplication and cannot
    // overflow a long long. Since the magnitude is tested, -2147483648 is refused and -2147483647
    // is the lowest value.
    if (v > INT_MAX) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// Ten places, one more than the nine of an S tensor, so that a surplus number changes n and the
// line is refused.
struct Numbers {
  std::array<float, 10> r{};
  std::array<int, 10> i{};
  int n = 0;
  void read(std::string_view s) { text::GETNUM(s, lib::Vector_View<float>(r), lib::Vector_View<int>(i), n); }
};

// The record is reset first, so a call that finds no block does not leave the previous molecule
// behind. After a failure among the atom lines the arrays already have their full size, although
// the later atoms were not read.
void read_block(Line_Source& source, Molecule_Record_Type& mol) {
  Reset_Molecule(mol);
  Reset_Molecules_Error();
  Work_Line work;

  // The instruction line: the first whose first four characters are MOLE.
  do {
    if (!source.take(work)) return fail(source.not_found());
  } while (!starts_upper(work.view(), "MOLE"));
  const bool molex = starts_upper(work.view(), "MOLEX");
  cut_comment(work);

  std::array<runtime::Fixed_Text<20>, 10> words;
  int n_words = 0;
  text::Split_Into_Words(work.view(), text::Text_Array(words), n_words);
  // Exactly four, as in MOLE 3 Water C; a name with a blank in it makes five and is refused.
  if (n_words != 4) return fail(source.not_four_words());
  int n_atoms = 0;
  // Every atom needs at least one line, so a count of 500 with 20 lines left is refused before the
  // arrays are sized. A unit does not know its remaining lines, and there only Max_Molecule_Atoms
  // limits the count.
  if (!read_integer(words[1].view(), n_atoms) || n_atoms <= 0 || n_atoms > Max_Molecule_Atoms ||
      n_atoms > source.lines_left())
    return fail("Error reading the number of atoms in a molecule: ", work.view());
  Reset_Molecule(mol, n_atoms);
  mol.Molecule_Name = words[2].view();
  const char kind = words[3](1);
  switch (kind) {
    case 'C': case 'c': mol.Coordinates_Type = "C"; break;
    case 'F': case 'f': mol.Coordinates_Type = "F"; break;
    case 'S': case 's': mol.Coordinates_Type = "S"; break;
    case 'Z': case 'z': mol.Coordinates_Type = "Z"; break;
    default: return fail("Coordinates Type for Molecule Unknown! ");
  }
  // A view into mol used by the later messages, so the name must not be assigned again below.
  const std::string_view name = mol.Molecule_Name.trimmed();
  Numbers num;

  if (molex) {
    constexpr std::string_view position = "Error reading the position and angles of the molecule: ";
    if (!take_block_line(source, work)) return fail("Error reading Molecule information! ");
    text::Split_Into_Words(work.view(), text::Text_Array(words), n_words);
    if (n_words != 8) return fail(position, name);
    // Words 0 to 2 are the centre and 3 to 5 the angles; a group that does not give exactly three
    // numbers is refused.
    for (int g = 0; g < 2; ++g) {
      std::string joined;
      for (int k = 0; k < 3; ++k) {
        if (k > 0) joined += "   ";
        joined += words[static_cast<std::size_t>(3 * g + k)].trimmed();
      }
      num.read(joined);
      if (num.n != 3) return fail(position, name);
      Vector3& v = g == 0 ? mol.Centre : mol.Angles;
      for (std::size_t k = 0; k < 3; ++k) v[k] = num.r[k];
    }
    mol.Angles_Type = text::Upper_Case(words[6].view().substr(0, 1));
    mol.TLS_Type = text::Upper_Case(words[7].view().substr(0, 3));

    if (!take_block_line(source, work)) return fail("Error reading Molecule information! ");
    num.read(work.view());
    if (num.n != 6) return fail(position, name);
    for (std::size_t k = 0; k < 3; ++k) {
      mol.Centre_Mult[k] = num.r[k];
      mol.Angles_Mult[k] = num.r[k + 3];
    }
    mol.Placed_In_Crystal = true;
    // Everything other than E becomes P before the matrix is computed from the type.
    if (!(mol.Angles_Type == "E")) mol.Angles_Type = "P";
    Get_Orientation_Matrix(mol.Angles_Type.view(), mol.Angles[0], mol.Angles[1], mol.Angles[2], mol.Euler_Matrix);
    mol.Has_Euler_Matrix = true;

    // One tensor and its code line: `count` numbers each.
    auto tensor_pair = [&](int count, std::string_view bad_values, std::string_view bad_codes, auto store) {
      if (!take_block_line(source, work)) return fail("Error reading Molecule information! "), false;
      num.read(work.view());
      if (num.n != count) return fail(bad_values, name), false;
      // Stored before the next line is read, because the code line goes through the same num and
      // would overwrite the values.
      store(false);
      if (!take_block_line(source, work)) return fail("Error reading Molecule information! "), false;
      num.read(work.view());
      if (num.n != count) return fail(bad_codes, name), false;
      store(true);
      return true;
    };
    // Lines are expected only for the letters present, each in its own place: TXS is followed by
    // the T and S pairs, with nothing read for L.
    if (mol.TLS_Type(1) == 'T' &&
        !tensor_pair(6, "Error reading the tensor T of the molecule: ",
                     "Error reading the codes of tensor T of the molecule: ", [&](bool codes) {
                       for (std::size_t k = 0; k < 6; ++k) (codes ? mol.T_Tensor_Mult : mol.T_Tensor)[k] = num.r[k];
                     }))
      return;
    if (mol.TLS_Type(2) == 'L' &&
        !tensor_pair(6, "Error reading the tensor L of the molecule: ",
                     "Error reading the codes of the tensor L of the molecule: ", [&](bool codes) {
                       for (std::size_t k = 0; k < 6; ++k) (codes ? mol.L_Tensor_Mult : mol.L_Tensor)[k] = num.r[k];
                     }))
      return;
    if (mol.TLS_Type(3) == 'S' &&
        !tensor_pair(9, "Error reading the tensor S of the molecule: ",
                     "Error reading the code of tensor S of the molecule: ", [&](bool codes) {
                       Matrix3& s = codes ? mol.S_Tensor_Mult : mol.S_Tensor;
                       // Row by row: the fourth number, index 3, goes to r = 2, c = 1.
                       for (int r = 1; r <= 3; ++r)
                         for (int c = 1; c <= 3; ++c) s(r, c) = num.r[static_cast<std::size_t>(3 * (r - 1) + c - 1)];
                     }))
      return;
  }

  // The atom lines.
  mol.Has_Connectivity = true;
  const bool zmatrix = mol.Coordinates_Type == "Z";
  for (int i = 1; i <= n_atoms; ++i) {
    if (!take_block_line(source, work)) return fail("Error reading Molecule information! ");
    // Only the written part of the line moves: what follows is blank.
    const runtime::Text_Ref used(work.data(), work.trimmed_length());
    text::Cut_First_Word(used, nullptr, atom(mol.Atom_Label, i).ref());
    text::Cut_First_Word(used, nullptr, atom(mol.Atom_Type, i).ref());
    std::string_view rest = runtime::Trim_Right(used.view());

    // The VARY marker is the first four characters of the last word.
    bool vary = false;
    if (!rest.empty()) {
      const std::size_t blank = rest.find_last_of(' ');
      const std::string_view last = blank == std::string_view::npos ? rest : rest.substr(blank + 1);
      if (starts_upper(last, "VARY")) {
        if (blank == std::string_view::npos) return fail("Error reading Molecule information (II)! ");
        vary = true;
        rest = runtime::Trim_Right(rest.substr(0, blank));
      }
    }

    // The order is coordinates, three connectivity numbers, Biso, Occ. Biso is therefore found
    // only behind the connectivity: 0.1 0.2 0.3 0 0 0 1.2 gives Biso 1.2 and Occ 1.0.
    num.read(rest);
    if (num.n > 8) return fail("Error reading the atoms in the molecule: ", name);
    Vector3& x = atom(mol.Atom_Coords, i);
    Int3& conn = atom(mol.Atom_Connectivity, i);
    for (int k = 0; k < 3; ++k) x[static_cast<std::size_t>(k)] = k < num.n ? num.r[static_cast<std::size_t>(k)] : 0.0f;
    for (int k = 0; k < 3; ++k) conn[static_cast<std::size_t>(k)] = k + 3 < num.n ? num.i[static_cast<std::size_t>(k + 3)] : 0;
    atom(mol.Atom_Biso, i) = num.n >= 7 ? num.r[6] : 0.5f;
    atom(mol.Atom_Occ, i) = num.n >= 8 ? num.r[7] : 1.0f;

    // An atom may refer only to earlier ones: atom 2 may name 0 or 1, atom 3 needs its first two
    // references and later atoms all three.
    bool incomplete = false;
    for (int c : conn) incomplete = incomplete || c >= i || c < 0;
    if (i == 3) incomplete = incomplete || conn[0] == 0 || conn[1] == 0;
    if (i > 3) incomplete = incomplete || conn[0] == 0 || conn[1] == 0 || conn[2] == 0;
    if (zmatrix) {
      if (i == 2 && conn[0] == 0 && conn[1] == 0 && conn[2] == 0) conn[0] = 1;
      if (source.folds_torsion()) {
        // Brings a torsion angle back by one full turn: 270 becomes -90.
        if (x[2] > 180.0f) x[2] -= 360.0f;
        if (x[2] < -180.0f) x[2] += 360.0f;
      }
      // A Z-matrix places each atom by earlier ones, so a gap is fatal here; other kinds carry
      // their own coordinates and only lose the connectivity flag.
      if (incomplete) return fail("The Z-matrix connectivity is wrong: ", rest);
    } else if (incomplete) {
      mol.Has_Connectivity = false;
    }

    // These zeros stay for atoms without VARY, and for Biso and Occ when the code line has only
    // three numbers.
    atom(mol.Atom_Coords_Mult, i) = {};
    atom(mol.Atom_Biso_Mult, i) = 0.0f;
    atom(mol.Atom_Occ_Mult, i) = 0.0f;
    if (vary) {
      constexpr std::string_view codes = "Error reading the refinement codes of atoms in the molecule: ";
      // Overwrites work, which used and rest point into; neither may be read after this.
      if (!take_block_line(source, work)) return fail(codes, name);
      num.read(work.view());
      if (num.n != 3 && num.n != 5) return fail(codes, name);
      for (std::size_t k = 0; k < 3; ++k) atom(mol.Atom_Coords_Mult, i)[k] = num.r[k];
      if (num.n == 5) {
        atom(mol.Atom_Biso_Mult, i) = num.r[3];
        atom(mol.Atom_Occ_Mult, i) = num.r[4];
      }
    }
  }
}

}  // namespace

void read_molecule(int unit, Molecule_Record_Type& molecule) {
  File_Source source(unit);
  read_block(source, molecule);
}

void Load_Molecule_From_Lines(text::Line_Array lines, int& first_line, int last_line,
                              Molecule_Record_Type& molecule) {
  // Copied first because first_line changes with each line the source takes.
  const int entry = first_line;
  Array_Source source(lines, first_line, last_line);
  read_block(source, molecule);
  // A range that was empty on entry examines no line and leaves the number.
  if (entry > last_line) first_line = entry;
}

}  // namespace qv::molecules
