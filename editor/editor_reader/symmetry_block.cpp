// The symmetry block of a phase: the operators of the group built from the
// symbol (Isy 0) or those of the block (matrix lines, Shubnikov lines,
// SYMM or GEN lines with their DSYM and MSYM lines or basis functions),
// each stored as a signed index into the rotation table with its
// translation; the time-reversal line; the group rebuilt from the
// operators read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"
#include "library/math/math3d.h"
#include "library/pcr_rules/line_rules.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Job_Controls;
using editor_model::Job_Tables;
using editor_model::Max_Operators;
using editor_model::Phase_Tables;
using math3d::Matrix3;
using math3d::Vector3;

namespace {

// Expects the absolute value of Jbt; the callers strip the sign first.
bool magnetic_type(int jbt) { return jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15; }

void phase_error_i2(std::string_view text, int i) { store_error({format_line("(a,i2)", {text, i})}); }

// Code 100 for an operator text that the symmetry routines refuse, or a
// rotation that is not in the table.
void operator_error(int i, std::string_view op) {
  // The message is copied before the reset at the end clears the error state. The reset is needed
  // because later symmetry calls are judged by the same flag.
  const std::string why(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()));
  store_error({format_line("(a,a,a,i2,a,i6)", {" Error in the symmetry operator: ", runtime::Trim_Right(op), "  for phase: ", i,
                                                " at line", text::FindFMT_Line_Number}),
               why});
  symmetry::Reset_Symmetry_Error();
}

// Entries count from 1 and the sign is part of the index: -5 gives entry 5 with each element
// negated. Index 0 or one beyond the table gives a default matrix in place of an access outside
// the array.
Matrix3<int> table_matrix(int index) {
  if (index == 0 || std::abs(index) > symmetry::Num_Rotation_Entries) return Matrix3<int>{};
  Matrix3<int> m = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(index) - 1)];
  if (index < 0)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) m(r, c) = -m(r, c);
  return m;
}

// The signed index of a magnetic or displacement matrix among the 36
// entries; a failed search is passed to the message routine and cleared.
int matrix_index(const Matrix3<int>& m) {
  // The whole table is searched here, while store_operator limits the search for the rotation
  // itself to the part that fits the axes. A matrix that is not found costs a message but does not
  // stop the reading.
  int idx = 0;
  symmetry::Find_Rotation_Index(m, 1, symmetry::Num_Rotation_Entries, idx);
  if (symmetry::Symmetry_Error_State.flag) {
    editor_model::Editor_Write_Message(symmetry::Symmetry_Error_State.message.trimmed());
    symmetry::Reset_Symmetry_Error();
  }
  return idx;
}

// The nine values come row by row: v[5] goes to row 2, column 3.
Matrix3<int> from_rows(const std::array<int, 9>& v) {
  Matrix3<int> m;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m(r, c) = v[static_cast<std::size_t>(3 * (r - 1) + c - 1)];
  return m;
}

// What one operator of the block brings with it.
struct Operator_Read {
  Matrix3<int> rotation;
  Vector3<float> translation{};
  std::array<Matrix3<int>, editor_model::Max_Matrices> mag{}, dep{};
  std::array<float, editor_model::Max_Matrices> mag_phase{}, dep_phase{};
};

// The state of one call of Editor_Read_Symmetry_Block, handed through the helpers. stored counts
// operators kept and can fall behind the number read, since duplicates are dropped; text_lines
// counts the lines kept as text, basis and matrix lines included.
struct Block {
  int i = 0;
  int jbt = 0;
  bool magnetic = false;
  bool irreps = false;
  bool complex_basis = false;
  int first_irrep = 0;  // representations of the earlier phases
  // The part of the rotation table searched for the operators; the hexagonal case moves it to 25
  // to 36.
  int first = 1, last = 24;
  bool generators = false;
  int stored = 0;
  int text_lines = 0;
};

// A text line of the block: comments ("!" in column 1) passed over, the
// line kept among the phase's symmetry text lines. False with the error
// stored at the end of the file or an unreadable record.
bool next_text_line(Block& b, std::string& line) {
  for (;;) {
    std::string rec;
    if (const int st = read_record(rec); st != runtime::Io_Ok) {
      store_record_failure(st, "the symmetry block");
      return false;
    }
    // A comment line is neither kept nor counted against the limit.
    if (!rec.empty() && rec[0] == '!') continue;
    if (b.text_lines >= editor_model::Max_Symmetry_Text_Lines) {
      store_error({format_line("(a,i3,a,i5)", {" Too many lines in the symmetry block of phase", b.i, " # limited to: ",
                                               editor_model::Max_Symmetry_Text_Lines})});
      return false;
    }
    // The kept copy has the record's own leading blanks and is cut to 256 characters, while the
    // line handed back starts at its first non-blank character. Column positions used by the
    // callers therefore count from the keyword.
    editor_model::Symmetry_Text_Lines(++b.text_lines, b.i) = std::string_view(rec).substr(0, std::min<std::size_t>(rec.size(), 256));
    line = left_adjusted(rec);
    return true;
  }
}

void set_operator_text(int k, std::string_view text) {
  // A block may announce more operators than the table holds; texts beyond it are dropped without
  // an error so that the reading can go on.
  if (k >= 1 && k <= Max_Operators) Job_Tables.Operator_Texts(k) = left_adjusted(text);
}

// The magnetic matrix from a time-inversion sign: det(R) sign R.
Matrix3<int> signed_matrix(const Matrix3<int>& r, int sign) {
  // A moment is an axial vector, so an improper rotation acts on it with an extra sign. For the
  // inversion R is minus the identity and det(R) is -1: sign +1 gives the identity and leaves the
  // moment alone, sign -1 reverses it.
  const int s = math3d::Determinant_3x3_Int(r) * sign;
  Matrix3<int> m;
  for (int a = 1; a <= 3; ++a)
    for (int c = 1; c <= 3; ++c) m(a, c) = s * r(a, c);
  return m;
}

bool read_matrix_operator(Block& b, int k, Operator_Read& op) {
  std::array<int, 9> v{};
  auto& t = op.translation;
  // Each row of the matrix is followed by its translation component, so the values alternate as
  // three integers and one real.
  if (!read_data_line("iiifiiifiiif", {v[0], v[1], v[2], t[0], v[3], v[4], v[5], t[1], v[6], v[7], v[8], t[2]}))
    return false;
  op.rotation = from_rows(v);
  runtime::Fixed_Text<80> text;
  // The block has no text in this form, so it is written from the numbers; rebuild_group and the
  // error messages need it.
  symmetry::Write_SymOp_Triplet(op.rotation, t, text.ref());
  set_operator_text(k, text.view());
  const auto matrix_line = [](Matrix3<int>& m, float& phase) {
    std::array<int, 9> w{};
    if (!read_data_line("IIIIIIIIIF", {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], phase})) return false;
    m = from_rows(w);
    return true;
  };
  // The displacement matrices stand before the magnetic ones in the file. Swapping the two loops
  // would read each set from the other's lines.
  if (b.jbt == 15)
    for (int j = 0; j < Phase_Tables.DepMat(b.i); ++j)
      if (!matrix_line(op.dep[static_cast<std::size_t>(j)], op.dep_phase[static_cast<std::size_t>(j)])) return false;
  if (b.magnetic)
    for (int j = 0; j < Phase_Tables.MagMat(b.i); ++j)
      if (!matrix_line(op.mag[static_cast<std::size_t>(j)], op.mag_phase[static_cast<std::size_t>(j)])) return false;
  return true;
}

bool read_shubnikov_operator(Block& b, int k, Operator_Read& op, const std::string& line) {
  std::string body = line;
  // Anything from an exclamation mark on is a remark and must go before the words are counted, or
  // it would push the count past 4.
  if (const std::size_t bang = body.find('!'); bang != std::string::npos && bang > 0) body.resize(bang);
  std::array<runtime::Fixed_Text<40>, 10> words;
  int count = 0;
  text::Split_Into_Words(body, words, count);
  const std::string trimmed(runtime::Trim_Right(line));
  // The first word is not examined here, the second is the operator, and the third, if given, is
  // the time-inversion sign or the moment operator.
  if (count < 2 || count > 4) {
    store_error({format_line("(a,a,a,i2)", {" Error in Shubnikov operator: ", trimmed, ", for phase: ", b.i})});
    return false;
  }
  const auto sign_error = [&] {
    store_error({format_line("(a,a,a,i2)", {" Error Reading the time inversion part of the operator: ", trimmed,
                                            "  for phase: ", b.i})});
    return false;
  };
  std::string text(words[1].trimmed());
  int sign = 0;
  bool from_sign = false;
  float phase = 0.0f;
  Matrix3<int> mag;
  if (count == 2) {
    // With two words the sign is the part after the last comma: "x,y,z,-1" splits into the
    // operator "x,y,z" and the sign -1. The operator text is cut here because it is parsed and
    // stored further down.
    const std::size_t comma = text.find_last_of(',');
    const std::string after = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    if (comma != std::string::npos) text.resize(comma);
    if (!list_read(after, {sign})) return sign_error();
    from_sign = true;
  } else {
    const std::string third(words[2].trimmed());
    // The test for the letters is made on an upper-case copy, so either case is accepted, while
    // the parsing works on the word as written.
    const std::string upper = text::Upper_Case(third);
    const bool uvw = upper.find('U') != std::string::npos;
    const bool mxyz = upper.find("MX") != std::string::npos;
    if (!uvw && !mxyz) {
      // Each line's moment word is taken on its own: a block may mix signs
      // and moment operators, as the refinement program reads it.
      if (!list_read(third, {sign})) return sign_error();
      from_sign = true;
    } else {
      std::string moments;
      if (uvw) {
        moments = third;
      } else {
        // Rewrites the moment form into u, v, w: "mx,-my,mz" becomes "u,-v,w" once the blanks left
        // by the letter m are removed. With the phase added below, the parser gets "u,-v,w,0.0".
        for (char c : third) {
          if (c == 'm' || c == 'M') c = ' ';
          else if (c == 'x' || c == 'X') c = 'u';
          else if (c == 'y' || c == 'Y') c = 'v';
          else if (c == 'z' || c == 'Z') c = 'w';
          moments += c;
        }
        moments = text::Remove_Blanks(moments);
      }
      moments += ",0.0";
      symmetry::Read_Magnetic_SymOp_String(moments, mag, phase);
      if (symmetry::Symmetry_Error_State.flag) {
        operator_error(b.i, third);
        return false;
      }
    }
  }
  set_operator_text(k, text);
  symmetry::Read_SymOp_String(text, 1, op.rotation, &op.translation);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.i, text);
    return false;
  }
  // Comes after the operator is parsed because signed_matrix needs its rotation. Only the first
  // matrix is filled, which agrees with the header setting MagMat to 1 for this kind of block.
  op.mag[0] = from_sign ? signed_matrix(op.rotation, sign) : mag;
  op.mag_phase[0] = 0.0f;
  return true;
}

// A BASR or BASI line: N_Bas triples from column 5.
bool read_basis_line(Block& b, int k, int rep, bool imaginary) {
  std::string line;
  if (!next_text_line(b, line)) return false;
  const int nbas = Phase_Tables.N_Bas(b.i);
  std::vector<float> v(static_cast<std::size_t>(3 * nbas), 0.0f);
  // The items refer to the elements of v, so v must keep its size until list_read has filled it.
  std::vector<runtime::In_Item> items(v.begin(), v.end());
  if (!list_read(line.size() > 4 ? line.substr(4) : std::string(), items)) {
    phase_error_i2(imaginary ? " Error Reading BASI! ...less Basis Functions than asked. Phase: "
                             : " Error Reading BASR! ...less Basis Functions than asked. Phase: ",
                   b.i);
    return false;
  }
  // The line has been consumed even though the operator has no place in the table, which keeps the
  // following lines in step.
  if (k > Max_Operators) return true;
  auto& basis = imaginary ? Job_Tables.Basis_Imag : Job_Tables.Basis_Real;
  // Values run by function, then component: with two functions the fourth value is component 1 of
  // function 2.
  for (int f = 1; f <= nbas; ++f)
    for (int c = 1; c <= 3; ++c) basis(c, f, rep, k) = v[static_cast<std::size_t>(3 * (f - 1) + c - 1)];
  return true;
}

// A SYMM or GEN line with its basis functions, DSYM and MSYM lines.
bool read_text_operator(Block& b, int k, Operator_Read& op, const std::string& line) {
  const std::string text = line.size() > 5 ? line.substr(5) : std::string();
  set_operator_text(k, text);
  // Column 6 counts from 1 and is the same place as substr(5) above, just after a four-letter
  // keyword and one blank.
  symmetry::Read_SymOp_String(line, 6, op.rotation, &op.translation);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.i, line);
    return false;
  }
  // In this mode the operator is followed by one BASR line for each representation, each with its
  // BASI line directly behind it when the basis is complex. The early return is right because
  // there are no matrix lines to read.
  if (b.irreps) {
    for (int r = 1; r <= std::abs(Phase_Tables.MagMat(b.i)); ++r) {
      // The offset places this phase's representations after those of the earlier phases in the
      // shared basis arrays.
      if (!read_basis_line(b, k, b.first_irrep + r, false)) return false;
      if (b.complex_basis && !read_basis_line(b, k, b.first_irrep + r, true)) return false;
    }
    return true;
  }
  const auto matrix_line = [&](Matrix3<int>& m, float& phase) {
    std::string l;
    if (!next_text_line(b, l)) return false;
    symmetry::Read_Magnetic_SymOp_String(l, m, phase);
    if (symmetry::Symmetry_Error_State.flag) {
      operator_error(b.i, l);
      return false;
    }
    return true;
  };
  if (b.jbt == 15)
    for (int j = 0; j < Phase_Tables.DepMat(b.i); ++j)
      if (!matrix_line(op.dep[static_cast<std::size_t>(j)], op.dep_phase[static_cast<std::size_t>(j)])) return false;
  if (b.magnetic)
    for (int j = 0; j < Phase_Tables.MagMat(b.i); ++j)
      if (!matrix_line(op.mag[static_cast<std::size_t>(j)], op.mag_phase[static_cast<std::size_t>(j)])) return false;
  return true;
}

// The stored operator with the same rotation whose translation plus a
// centring vector (each component reduced once below 1) is this one's.
bool is_duplicate(const Block& b, int idx, const Vector3<float>& t) {
  const auto& lat = symmetry::Current_Lattice;
  for (int c = b.stored; c >= 1; --c) {
    // The index is signed, so an operator and its product with the inversion are not taken for the
    // same rotation.
    if (Phase_Tables.Op_Rotation_Index(c, b.i) != idx) continue;
    // Vector 0 is passed over and only the further centring vectors are tried. With the centring
    // (1/2,1/2,1/2), a stored translation (1/2,0,0) gives (1,1/2,1/2), reduced to (0,1/2,1/2); a
    // new operator with that translation is a duplicate.
    for (int l = 1; l < lat.Num_Lattice_Points; ++l) {
      float sum = 0.0f;
      for (int a = 0; a < 3; ++a) {
        float v = Phase_Tables.Op_Translation(c, a + 1, b.i) + lat.Centring_Vectors[static_cast<std::size_t>(l)][static_cast<std::size_t>(a)];
        if (v >= 1.0f) v -= 1.0f;
        sum += std::fabs(v - t[static_cast<std::size_t>(a)]);
      }
      if (sum < 1.0e-4f) return true;
    }
  }
  return false;
}

// Stores operator k with its matrices. A duplicate that is not stored takes
// its matrices with it, so that no stored operator's matrices change.
bool store_operator(Block& b, int k, const Operator_Read& op, std::string_view text) {
  auto& ph = Phase_Tables;
  const int i = b.i;
  int idx = 0;
  // Unlike in matrix_index, a rotation that is not found here ends the reading, since an operator
  // cannot be stored without its index.
  symmetry::Find_Rotation_Index(op.rotation, b.first, b.last, idx);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(i, text);
    return false;
  }
  // The test depends on the lattice count the caller left in Current_Lattice: with a count of 1 no
  // operator is dropped. Shubnikov operators (Isy 2) are kept even when they differ by a centring
  // vector only, as each carries its own moment matrix. Returning true lets the caller go on with
  // the next operator.
  if (k > 1 && symmetry::Current_Lattice.Num_Lattice_Points > 1 && ph.Isy(i) != 2 && is_duplicate(b, idx, op.translation))
    return true;
  // A full table is a warning and not an error: the remaining operators are still read, so the
  // reader ends up behind the block, but they are not stored.
  if (b.stored == Max_Operators) {
    editor_model::Editor_Write_Message(" Warning!!, symmetry op. are possibly wrong!");
    editor_model::Editor_Write_Message(" Please, supply your own symmetry operators");
    return true;
  }
  // The place is the count of stored operators and not k, so dropped duplicates leave no gaps.
  const int c = ++b.stored;
  ph.Op_Rotation_Index(c, i) = idx;
  for (int a = 1; a <= 3; ++a) ph.Op_Translation(c, a, i) = op.translation[static_cast<std::size_t>(a - 1)];
  if (b.jbt == 15)
    for (int j = 1; j <= ph.DepMat(i); ++j) {
      ph.Dep_Rotation_Index(j, c, i) = matrix_index(op.dep[static_cast<std::size_t>(j - 1)]);
      ph.Dep_Phase(j, c, i) = op.dep_phase[static_cast<std::size_t>(j - 1)];
    }
  // With basis functions MagMat counts representations and may be negative, so there are no
  // matrices to index.
  if (b.magnetic && !b.irreps)
    for (int j = 1; j <= ph.MagMat(i); ++j) {
      ph.Mag_Rotation_Index(j, c, i) = matrix_index(op.mag[static_cast<std::size_t>(j - 1)]);
      ph.Mag_Phase(j, c, i) = op.mag_phase[static_cast<std::size_t>(j - 1)];
    }
  return true;
}

bool read_header(Block& b) {
  auto& ph = Phase_Tables;
  const int i = b.i;
  int n = 0;
  // The header has three forms and the first condition that holds decides. Type 15 gives the count
  // of displacement matrices before that of magnetic ones; Isy -2 adds the number of basis
  // functions and a second line.
  if (b.jbt == 15) {
    if (!read_data_line("iiiii", {n, ph.Cen(i), ph.Laue(i), ph.DepMat(i), ph.MagMat(i)})) return false;
  } else if (ph.Isy(i) == -2) {
    if (!read_data_line("iiiii", {n, ph.Cen(i), ph.Laue(i), ph.MagMat(i), ph.N_Bas(i)})) return false;
    // Tested before the second line is read, as N_Bas later bounds loops over arrays of Max_Basis
    // entries.
    if (ph.N_Bas(i) < 0 || ph.N_Bas(i) > editor_model::Max_Basis) {
      store_error({format_line("(a,i6,a,i3,a,i3)", {" Too many basis functions:", ph.N_Bas(i), " in Phase: ", i,
                                                    " # limited to: ", editor_model::Max_Basis})});
      return false;
    }
    std::array<int, editor_model::Max_Basis> kind{};
    std::vector<runtime::In_Item> items(kind.begin(), kind.end());
    if (!read_data_line("iiiiiiiiiiii", items)) return false;
    for (int f = 1; f <= ph.N_Bas(i); ++f) ph.Coefficient_Kind(f, i) = kind[static_cast<std::size_t>(f - 1)];
  } else {
    if (!read_data_line("iiii", {n, ph.Cen(i), ph.Laue(i), ph.MagMat(i)})) return false;
  }
  // Cen is used as a factor in the symmetry factors, so a value of zero or less becomes 1.
  if (ph.Cen(i) <= 0) ph.Cen(i) = 1;
  if (ph.Isy(i) == 2) ph.MagMat(i) = 1;
  if (b.irreps) {
    // The sign of MagMat is a flag here and its size the count: -2 stands for two representations
    // with real and imaginary basis lines.
    b.complex_basis = ph.MagMat(i) < 0;
    // Representations are numbered over the phases read in this mode.
    int earlier = 0;
    // If earlier phases of this mode have MagMat -2 and 1, this phase starts after representation
    // 3 and its first is number 4.
    for (int k = 1; k < i; ++k)
      if (ph.Isy(k) == -2 && magnetic_type(std::abs(ph.Jbt(k)))) earlier += std::abs(ph.MagMat(k));
    b.first_irrep = earlier;
    Job_Controls.Total_Irreps = earlier + std::abs(ph.MagMat(i));
    if (Job_Controls.Total_Irreps > editor_model::Max_Irreps) {
      store_error({format_line("(a,i3)", {" Too many irreducible representations. Phase: ", i})});
      return false;
    }
  }
  // Counts that do not apply to the phase type are cleared here, before the limits are tested.
  // Later code can then rely on them: the caller compares MagMat with 0 to choose the symmetry
  // factor and the handling of centring.
  if (!b.magnetic) ph.MagMat(i) = 0;
  if (b.jbt != 15) ph.DepMat(i) = 0;
  if (ph.MagMat(i) > editor_model::Max_Matrices) {
    phase_error_i2(" Too many magnetic rotation matrices in phase ", i);
    return false;
  }
  if (ph.DepMat(i) > editor_model::Max_Matrices) {
    phase_error_i2(" Too many atomic shifts rotation matrices in phase ", i);
    return false;
  }
  // A negative MagMat is accepted only with basis functions, where the sign has a meaning.
  if (n < 0 || ph.DepMat(i) < 0 || (!b.irreps && ph.MagMat(i) < 0)) {
    store_error({format_line("(a,i3)", {" Negative count in the symmetry header of Phase: ", i})});
    return false;
  }
  // This is the count announced in the header; the caller replaces it by the number stored once
  // the block is read.
  ph.Nsym(i) = n;
  return true;
}

// The operator list handed to Set_SpaceGroup in FIX mode: the stored
// operators, their products with the inversion when the header gives Cen 2,
// and all of these with every centring vector of the symbol's lattice,
// repeats modulo whole cells left out. A list that holds them already comes
// out as it was.
std::vector<runtime::Fixed_Text<80>> complete_list(const Block& b, std::string_view symbol) {
  std::vector<Matrix3<int>> rot;
  std::vector<Vector3<float>> tr;
  // The operators listed so far by rotation, so that a candidate is compared
  // with those of its own rotation only.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> by_rotation;
  // The nine elements become the digits of a number in base 7, each limited to -3..3 and moved to
  // 0..6. Larger elements can share a key after the limiting, so add still compares the full
  // matrices.
  const auto key_of = [](const Matrix3<int>& r) {
    std::uint64_t key = 0;
    for (int a = 1; a <= 3; ++a)
      for (int c = 1; c <= 3; ++c) key = key * 7 + static_cast<std::uint64_t>(std::clamp(r(a, c), -3, 3) + 3);
    return key;
  };
  // Brings a component into the cell: -0.25 becomes 0.75. A value just under 1, such as 0.99995,
  // becomes 0, so that rounding does not make two translations out of one.
  const auto wrapped = [](float x) {
    x -= std::floor(x);
    return x > 0.9999f ? 0.0f : x;
  };
  const auto add = [&](const Matrix3<int>& r, Vector3<float> t) {
    for (float& x : t) x = wrapped(x);
    auto& same = by_rotation[key_of(r)];
    for (const std::size_t k : same) {
      if (!(rot[k] == r)) continue;
      float d = 0.0f;
      for (int a = 0; a < 3; ++a) {
        const float e = std::fabs(tr[k][static_cast<std::size_t>(a)] - t[static_cast<std::size_t>(a)]);
        // The distance is taken round the cell: 0.00005 and 0.99985 are 0.0002 apart and not
        // nearly 1.
        d += std::min(e, 1.0f - e);
      }
      if (d < 1.0e-4f) return;
    }
    same.push_back(rot.size());
    rot.push_back(r);
    tr.push_back(t);
  };
  const int i = b.i;
  // The stored operators go in first, so they keep their order at the head of the list.
  for (int c = 1; c <= b.stored; ++c)
    add(table_matrix(Phase_Tables.Op_Rotation_Index(c, i)),
        {Phase_Tables.Op_Translation(c, 1, i), Phase_Tables.Op_Translation(c, 2, i), Phase_Tables.Op_Translation(c, 3, i)});
  if (Phase_Tables.Cen(i) == 2) {
    // The length is fixed before the loop because add extends the list; otherwise the products
    // would be multiplied by the inversion again.
    const std::size_t listed = rot.size();
    for (std::size_t k = 0; k < listed; ++k) {
      // A copy is needed, as the signs are changed in place and the listed operator must stay as
      // it is.
      Matrix3<int> r = rot[k];
      for (int a = 1; a <= 3; ++a)
        for (int c = 1; c <= 3; ++c) r(a, c) = -r(a, c);
      add(r, {-tr[k][0], -tr[k][1], -tr[k][2]});
    }
  }
  // The vectors are made again because the caller may have set the lattice count to 1 after its
  // own call. An error from this step is cleared below, so that rebuild_group does not take it for
  // a failure of Set_SpaceGroup.
  symmetry::Make_Centring_Vectors(symbol);
  const auto lat = symmetry::Current_Lattice;
  symmetry::Reset_Symmetry_Error();
  const std::size_t base = rot.size();
  // Each further centring vector is added to the operators listed up to here. Four operators with
  // Cen 2 and a body-centred lattice give at most 4 x 2 x 2 = 16 entries, fewer when the block
  // already holds some of the products.
  for (int l = 1; l < lat.Num_Lattice_Points; ++l)
    for (std::size_t k = 0; k < base; ++k) {
      const auto& v = lat.Centring_Vectors[static_cast<std::size_t>(l)];
      add(rot[k], {tr[k][0] + v[0], tr[k][1] + v[1], tr[k][2] + v[2]});
    }
  std::vector<runtime::Fixed_Text<80>> texts(rot.size());
  for (std::size_t k = 0; k < rot.size(); ++k) symmetry::Write_SymOp_Triplet(rot[k], tr[k], texts[k].ref());
  return texts;
}

bool rebuild_group(const Block& b, std::string_view symbol, int n) {
  auto& group = editor_model::Phase_Space_Group(b.i);
  if (b.generators) {
    std::vector<runtime::Fixed_Text<80>> texts;
    // Generators are passed as the texts kept while reading, not from the stored indices. The
    // bound keeps the loop inside the text table when the header announces more.
    for (int k = 1; k <= std::min(n, Max_Operators); ++k) texts.push_back(Job_Tables.Operator_Texts(k));
    symmetry::Set_SpaceGroup(symbol, group, text::Const_Text_Array(std::as_const(texts)), static_cast<int>(texts.size()),
                             "GEN");
  } else {
    const auto texts = complete_list(b, symbol);
    // The completed list can be much longer than the block, so it is measured here and not when
    // the header is read.
    if (static_cast<int>(texts.size()) > symmetry::Max_Given_Operators) {
      store_error({format_line("(a,i6,a,i2)", {" The symmetry operators make", static_cast<int>(texts.size()),
                                               " operators, more than 384. Phase: ", b.i})});
      return false;
    }
    symmetry::Set_SpaceGroup(symbol, group, text::Const_Text_Array(std::as_const(texts)), static_cast<int>(texts.size()),
                             "FIX");
  }
  // A group without operators counts as a failure even when no error flag was raised. The message
  // is copied into the stored error before the reset.
  if (symmetry::Symmetry_Error_State.flag || group.Multiplicity == 0) {
    store_error({format_line("(a,i2)", {" The symmetry operators build no space group. Phase: ", b.i}),
                 std::string(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()))});
    symmetry::Reset_Symmetry_Error();
    return false;
  }
  Phase_Tables.Fixed_Operators(b.i) = !b.generators;
  return true;
}

bool read_time_reversal(const Block& b) {
  auto& ph = Phase_Tables;
  const int i = b.i;
  // One magnetic matrix for each operator, made below from the signs.
  ph.MagMat(i) = 1;
  const int nsym = ph.Nsym(i);
  // One value for each operator kept, and one more for the inversion when the group is
  // centrosymmetric: 8 operators with Cen 2 need 9 values.
  const int m = nsym + (ph.Cen(i) != 1 ? 1 : 0);
  constexpr int Max_Values = 25;
  if (m > Max_Values) {
    store_error({format_line("(a,i6,a,i3,a,i3)", {" Too many time reversal values:", m, " in Phase: ", i,
                                                  " # limited to: ", Max_Values})});
    return false;
  }
  std::array<int, Max_Values> s{};
  std::vector<runtime::In_Item> items(s.begin(), s.end());
  if (!read_data_line(std::string(Max_Values, 'i'), items)) return false;
  for (int k = 1; k <= Max_Values; ++k) ph.Time_Reversal(k, i) = s[static_cast<std::size_t>(k - 1)];
  // A zero is how a value that was not given shows up, so the first m must differ from it. The
  // values after them are stored but not tested.
  for (int k = 0; k < m; ++k)
    if (s[static_cast<std::size_t>(k)] == 0) {
      store_error({format_line("(a,i2,a)", {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first ",
                                            m, " symmetry operators"})});
      return false;
    }
  // The index form of signed_matrix: for a rotation with determinant -1 and the value +1, the sign
  // turns and the index stored is -idx, which table_matrix reads as the negated matrix.
  for (int c = 1; c <= nsym; ++c) {
    const int idx = ph.Op_Rotation_Index(c, i);
    int tr = s[static_cast<std::size_t>(c - 1)];
    if (math3d::Determinant_3x3_Int(table_matrix(idx)) < 0) tr = -tr;
    ph.Mag_Rotation_Index(1, c, i) = idx * tr;
    ph.Mag_Phase(1, c, i) = 0.0f;
  }
  // The operators nsym + 1 to 2 nsym stand for the products with the inversion. When the inversion
  // reverses time, their moment matrix is the negative of the partner's: with nsym 8, operator 9
  // takes the negated index of operator 1.
  if (ph.Cen(i) != 1 && s[static_cast<std::size_t>(nsym)] == -1)
    for (int c = nsym + 1; c <= 2 * nsym; ++c) {
      ph.Mag_Rotation_Index(1, c, i) = -ph.Mag_Rotation_Index(1, c - nsym, i);
      ph.Mag_Phase(1, c, i) = 0.0f;
    }
  return true;
}

}  // namespace

// The order of the steps matters: the lattice and the table range are set before any operator is
// stored, the group is rebuilt from the stored operators, and time reversal comes last. An error
// returns at once and leaves the phase tables as far as they were filled.
void Editor_Read_Symmetry_Block(int i, std::string_view symbol, int max_matrices) {
  auto& ph = Phase_Tables;
  (void)max_matrices;  // the tables hold 8 matrices per operator
  symmetry::Current_Lattice.Num_Lattice_Points = 1;
  Block b;
  b.i = i;
  b.jbt = std::abs(ph.Jbt(i));
  b.magnetic = magnetic_type(b.jbt);
  b.irreps = b.magnetic && ph.Isy(i) == -2;
  const int isy = ph.Isy(i);
  // For Isy 0 the group must have been built before this call, as its operators are the input; in
  // the other cases rebuild_group fills it at the end.
  const auto& group = editor_model::Phase_Space_Group(i);
  int n = 0;
  if (isy == 0) {
    ph.Laue(i) = symmetry::Find_Laue_Class_Number(group.Laue_Class.view());
    n = group.Multiplicity;
    ph.Cen(i) = std::max(group.Centrosymmetry, 1);
    // Sets the lattice count that store_operator uses, so that of the group's operators only those
    // not related by centring are stored.
    symmetry::Make_Centring_Vectors(symbol);
    const int n_lat = symmetry::Current_Lattice.Num_Lattice_Points;
    // A centrosymmetric group with a body-centred lattice gives 2 x 2 = 4, and the square 16.
    ph.Symmetry_Factor(i) = static_cast<float>(ph.Cen(i) * n_lat);
    ph.Symmetry_Factor_Sq(i) = (ph.Cen(i) * n_lat) * (ph.Cen(i) * n_lat);
    Job_Controls.Hexagonal_Axes = group.Hexagonal_Axes;
  } else {
    if (!read_header(b)) return;
    n = ph.Nsym(i);
    symmetry::Make_Centring_Vectors(symbol);
    const int n_lat = symmetry::Current_Lattice.Num_Lattice_Points;
    if (ph.MagMat(i) == 0) {
      ph.Symmetry_Factor(i) = static_cast<float>(ph.Cen(i) * n_lat);
      ph.Symmetry_Factor_Sq(i) = (ph.Cen(i) * n_lat) * (ph.Cen(i) * n_lat);
      // Must follow the use of n_lat above. With the count at 1 store_operator drops no operator,
      // so a block without magnetic matrices is stored as given.
      symmetry::Current_Lattice.Num_Lattice_Points = 1;
    } else {
      // With magnetic matrices or basis functions Cen is left out of the factor and the lattice
      // count stays, so centring duplicates can still be dropped.
      ph.Symmetry_Factor(i) = static_cast<float>(n_lat);
      ph.Symmetry_Factor_Sq(i) = n_lat * n_lat;
    }
    Job_Controls.Hexagonal_Axes = ph.Laue(i) >= 8 && ph.Laue(i) <= 12;
    // Clears texts left from an earlier phase, which must not mix with those of this block.
    for (int k = 1; k <= Max_Operators; ++k) Job_Tables.Operator_Texts(k).blank();
  }
  // The centring step may have raised the flag, and the first operator would then be refused for
  // it.
  symmetry::Reset_Symmetry_Error();
  if (Job_Controls.Hexagonal_Axes) {
    b.first = 25;
    b.last = 36;
  }
  editor_model::Symmetry_Text_Lines.lines(i).clear();
  for (int k = 1; k <= n; ++k) {
    // A new object for each operator, so that matrices not given on its lines do not carry over
    // from the one before.
    Operator_Read op;
    std::string text;
    if (isy == 0) {
      const auto& g = group.Ops[static_cast<std::size_t>(k - 1)];
      op.rotation = g.Rotation;
      op.translation = g.Translation;
      text = group.Op_Texts[static_cast<std::size_t>(k - 1)].trimmed();
    } else if (isy == 1) {
      if (!read_matrix_operator(b, k, op)) return;
      text = Job_Tables.Operator_Texts(std::min(k, Max_Operators)).trimmed();
    } else {
      std::string line;
      if (!next_text_line(b, line)) return;
      if (isy != 2) {
        const auto keyword = pcr_rules::Operator_Line_Keyword(line);
        if (keyword == pcr_rules::Operator_Keyword::None) {
          store_error({format_line("(a,a,a,i2,a,i6)", {" Error in the symmetry operator line, its keyword is not SYMM or GEN: ",
                                                       runtime::Trim_Right(line), "  for phase: ", i, " at line",
                                                       text::FindFMT_Line_Number})});
          return;
        }
        // Only the first operator line decides whether the block is a list of generators; a GEN
        // keyword further down does not change it.
        if (k == 1 && keyword == pcr_rules::Operator_Keyword::Gen) b.generators = true;
      } else if (k == 1 && text::Upper_Case(line.substr(0, std::min<std::size_t>(3, line.size()))) == "GEN") {
        b.generators = true;
      }
      if (isy == 2) {
        if (!read_shubnikov_operator(b, k, op, line)) return;
      } else if (!read_text_operator(b, k, op, line)) {
        return;
      }
      text = line;
    }
    if (!store_operator(b, k, op, text)) return;
  }
  // For Isy 0 the group already exists. In the other cases it replaces the one held for the phase,
  // and n is the number of lines read, not of operators stored.
  if (isy != 0 && !rebuild_group(b, symbol, n)) return;
  ph.N_Symmetry_Text_Lines(i) = b.text_lines;
  if (isy == 0 && ph.Cen(i) == 2) {
    int m = 0;
    for (int c = 1; c <= b.stored; ++c) {
      // A negative index marks the product of a table rotation with the inversion, which Cen 2
      // already implies. The others move up in place; m never passes c, so no entry is overwritten
      // before it is read. Of 8 stored operators in such pairs 4 remain.
      if (ph.Op_Rotation_Index(c, i) < 0) continue;
      ++m;
      ph.Op_Rotation_Index(m, i) = ph.Op_Rotation_Index(c, i);
      for (int a = 1; a <= 3; ++a) ph.Op_Translation(m, a, i) = ph.Op_Translation(c, a, i);
    }
    // Clears the places behind the shortened list, which still hold operators that were moved or
    // dropped.
    for (int c = m + 1; c <= b.stored; ++c) {
      ph.Op_Rotation_Index(c, i) = 0;
      for (int a = 1; a <= 3; ++a) ph.Op_Translation(c, a, i) = 0.0f;
    }
    ph.Nsym(i) = m;
  } else {
    ph.Nsym(i) = b.stored;
  }
  // Has to follow the shortening, since it matches its values to the operators left and uses the
  // new Nsym. Its result is not needed: nothing comes after it, and a failure has stored its own
  // error.
  if ((b.jbt == 10 || b.jbt == 15) && isy == 0 && ph.Mag_Symmetry_Below(i) == 1) read_time_reversal(b);
}

}  // namespace qv::editor_reader
