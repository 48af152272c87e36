/*
 * Reads the symmetry block of one phase into the phase and phase-symmetry tables, and writes it
 * back. For Isy 0 the operators come from the space group already built from the symbol; otherwise
 * a header and one operator after another are read in matrix, Shubnikov or keyword form. Every
 * form ends in one common step that finds the rotation in the table, drops or keeps the operator
 * and stores its matrices. A block that was read then rebuilds the phase's space group from the
 * completed list. Failures go to the error store and end the read, so the caller must look there.
 * The centring vectors live in the shared Current_Lattice, whose point count also switches the
 * duplicate test on or off.
 */
#include "refinement/control_file/phase_symmetry.h"

#include <cmath>
#include <utility>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

using namespace detail;
using math3d::Matrix3;
using math3d::Vector3;
using tables::Phase_Symmetry_Tables;
using tables::Phase_Tables;

namespace {

constexpr int Op_Text_Length = 40;

// Takes Jbt without its sign; callers pass the absolute value.
bool magnetic_type(int j) { return j == 1 || j == 5 || j == 10 || j == 15; }

void phase_error_i2(std::string_view text, int n) { store_error({format_line("(a,i2)", {text, n})}); }

// Code 100 for an operator the symmetry routines refuse.
void operator_error(int n, std::string_view op) {
  std::string msg(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()));
  store_error({format_line("(a,a,a,i2)", {" Error in the symmetry operator: ", runtime::Trim_Right(op), "  for phase: ", n}),
               msg});
}

// The next record that does not begin with "!", left-adjusted when asked;
// `skipped` receives the "!" records passed over. False at the end of the
// file (the store is then set).
bool next_operator_record(std::string& rec, std::vector<std::string>* skipped = nullptr) {
  // Only a "!" in the first column marks a comment record here. A blank record is handed to the
  // caller like any other, so the keyword or word-count test there has to deal with it.
  for (;;) {
    if (const int st = read_record(rec); st != runtime::Io_Ok) {
      store_record_failure(st, "the symmetry operators");
      return false;
    }
    if (!rec.empty() && rec[0] == '!') {
      if (skipped != nullptr) skipped->push_back(rec);
      continue;
    }
    return true;
  }
}

// The nine values run along the rows: m(2,3) comes from v[3*1+3-1], which is v[5].
Matrix3<int> from_row_list(const std::array<int, 9>& v) {
  Matrix3<int> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = v[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
  return m;
}

// Indices are 1-based and signed: -5 stands for the negative of entry 5. Index 0, which marks an
// empty slot, and indices beyond the table give a default Matrix3 instead of reading outside the
// array.
Matrix3<int> table_matrix(int index) {
  if (index == 0 || std::abs(index) > symmetry::Num_Rotation_Entries) return Matrix3<int>{};
  Matrix3<int> m = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(std::abs(index) - 1)];
  if (index < 0)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) m(i, j) = -m(i, j);
  return m;
}

// The signed index of a magnetic or displacement matrix over all 36 entries;
// a failed search is listed and cleared, as the matrix is then unusable.
int matrix_index(const Matrix3<int>& m) {
  // Unlike the rotation search in keep_operator, this one covers the whole table whatever the axes
  // are, and a miss does not stop the read. The error flag must be cleared here, or the next
  // operator parsed would be taken as failed.
  int idx = 0;
  symmetry::Find_Rotation_Index(m, 1, symmetry::Num_Rotation_Entries, idx);
  if (symmetry::Symmetry_Error_State.flag) {
    run_services::Write_Message(symmetry::Symmetry_Error_State.message.trimmed());
    symmetry::Reset_Symmetry_Error();
  }
  return idx;
}

// Carried through the operator loop of one phase. `kept` counts accepted operators and is the
// 1-based slot of the last one, which can lag behind the number read. The matrix arrays have one
// extra element because they are used from index 1.
struct Block_State {
  int n = 0;
  int first = 1, last = 24;   // section of the rotation table
  // Set only by the first operator of the block. It decides whether the list is passed on as
  // generators or completed to the whole group first.
  bool generators = false;
  bool warned = false;
  int kept = 0;
  std::vector<runtime::Fixed_Text<Op_Text_Length>> texts;  // of the kept operators
  std::vector<runtime::Fixed_Text<256>> lines;             // text lines of the block
  // Matrices read for the operator being read.
  std::array<int, tables::Max_Operator_Matrices + 1> mag_index{}, dep_index{};
  std::array<float, tables::Max_Operator_Matrices + 1> mag_phase{}, dep_phase{};
};

void store_line(Block_State& b, std::string_view rec) { b.lines.emplace_back(rec); }

// Duplicate test over the lattice translations: the kept operator with the
// same rotation whose translation plus a centring vector equals t.
bool is_duplicate(const tables::Phase_Symmetry_Entry& sym, int kept, int index, const Vector3<float>& t) {
  // A point count of 1 turns the test off. Read_Phase_Symmetry uses this for blocks without
  // magnetic matrices, where every listed operator then keeps its slot.
  const auto& lat = symmetry::Current_Lattice;
  if (kept == 0 || lat.Num_Lattice_Points <= 1) return false;
  for (int m = kept; m >= 1; --m) {
    if (sym.Rotation_Index[static_cast<std::size_t>(m)] != index) continue;
    const auto& tk = sym.Translation[static_cast<std::size_t>(m)];
    // Starts at the second vector, so only copies shifted by a real centring vector are looked
    // for.
    for (int l = 1; l < lat.Num_Lattice_Points; ++l) {
      float sum = 0.0f;
      for (int i = 0; i < 3; ++i) {
        float v = tk[static_cast<std::size_t>(i)] + lat.Centring_Vectors[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)];
        // One subtraction is enough when both translations lie in 0 to 1. With a kept 0.5,0.5,0
        // and the centring vector 0.5,0.5,0 the sum 1,1,0 becomes 0,0,0 and matches t = 0,0,0. t
        // itself is not wrapped, so it has to arrive in that range.
        if (v >= 1.0f) v -= 1.0f;
        sum += std::fabs(v - t[static_cast<std::size_t>(i)]);
      }
      if (sum < 1e-4f) return true;
    }
  }
  return false;
}

// Keeps operator (R, t) read as operator j, with the matrices of b. False when
// the store is set.
bool keep_operator(Block_State& b, int j, const Matrix3<int>& r, const Vector3<float>& t, std::string_view op_text,
                   bool keep_duplicates) {
  auto& sym = Phase_Symmetry_Tables(b.n);
  const auto& ph = Phase_Tables(b.n);
  int index = 0;
  // The search is limited to the section chosen for the phase's axes, so a rotation that belongs
  // to the other section is refused here.
  symmetry::Find_Rotation_Index(r, b.first, b.last, index);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.n, op_text);
    return false;
  }
  // Returning true for a dropped operator lets the caller go on with the next one. Its lines have
  // been consumed by then, which keeps the reading position right.
  const bool dup = j > 1 && is_duplicate(sym, b.kept, index, t);
  if (dup && !keep_duplicates) return true;
  // Once the slots are full, further operators are still read but not stored, and the warning is
  // given once per block.
  if (b.kept == tables::Max_Phase_Operators) {
    if (!b.warned) {
      run_services::Write_Message(" Warning!!, symmetry op. are possibly wrong!");
      run_services::Write_Message(" Please, supply your own symmetry operators");
      b.warned = true;
    }
    return true;
  }
  const int m = ++b.kept;
  const auto mm = static_cast<std::size_t>(m);
  sym.Rotation_Index[mm] = index;
  sym.Translation[mm] = {t[0], t[1], t[2]};
  b.texts.emplace_back(op_text);
  const int jb = std::abs(ph.Jbt);
  // read_block_header leaves DepMat at 0 for types other than 15, so this loop does nothing for
  // them.
  for (int i = 1; i <= sym.DepMat; ++i) {
    sym.Dep_Index[mm][static_cast<std::size_t>(i)] = b.dep_index[static_cast<std::size_t>(i)];
    sym.Dep_Phase[mm][static_cast<std::size_t>(i)] = b.dep_phase[static_cast<std::size_t>(i)];
  }
  if (magnetic_type(jb) || ph.Isy == 2)
    for (int i = 1; i <= sym.MagMat && i <= tables::Max_Operator_Matrices; ++i) {
      sym.Mag_Index[mm][static_cast<std::size_t>(i)] = b.mag_index[static_cast<std::size_t>(i)];
      sym.Mag_Phase[mm][static_cast<std::size_t>(i)] = b.mag_phase[static_cast<std::size_t>(i)];
    }
  return true;
}

// Nine integers and a phase ("IIIIIIIIIF") of a matrix line of Isy 1.
bool read_matrix_line(int& index, float& phase) {
  std::array<int, 9> v{};
  if (!read_data_line("IIIIIIIIIF", {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], phase})) return false;
  index = matrix_index(from_row_list(v));
  return true;
}

// A u,v,w operator line with its phase (MagMat or DepMat lines of the text
// forms). False when the store is set.
bool read_uvw_line(Block_State& b, int& index, float& phase, bool store_comments, bool& counted) {
  // `counted` tells the caller whether a matrix was read. For a "!" record it is false and index
  // and phase stay untouched, so the caller repeats the same matrix number.
  std::string rec;
  if (const int st = read_record(rec); st != runtime::Io_Ok) {
    store_record_failure(st, "the magnetic matrices");
    return false;
  }
  counted = rec.empty() || rec[0] != '!';
  if (!counted) {
    // Comments kept here are written back in place. The caller asks for this with displacement
    // matrices and not with magnetic ones.
    if (store_comments) store_line(b, rec);
    return true;
  }
  store_line(b, rec);
  Matrix3<int> m;
  symmetry::Read_Magnetic_SymOp_String(left_adjusted(rec), m, phase);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.n, rec);
    return false;
  }
  index = matrix_index(m);
  return true;
}

// Basis functions of operator m from a BASR or BASI line. False when the store is set.
bool read_basis_line(Block_State& b, int rep, int m, bool imaginary) {
  // `rep` counts representations over all phases and `m` is the operator's slot. The record is
  // stored before it is parsed, so the writer can return it as it stood.
  auto& sym = Phase_Symmetry_Tables(b.n);
  std::string rec;
  if (!next_operator_record(rec)) return false;
  store_line(b, rec);
  const std::string l = left_adjusted(rec);
  std::vector<float> v(static_cast<std::size_t>(3 * sym.N_Bas), 0.0f);
  std::vector<runtime::In_Item> items(v.begin(), v.end());
  // The first four characters hold the keyword and are skipped without being compared. The rest
  // must supply 3*N_Bas numbers, which list_read puts into v through the items.
  if (!list_read(l.size() > 4 ? l.substr(4) : std::string(), items)) {
    phase_error_i2(imaginary ? " Error Reading BASI! ...less Basis Functions than asked. Phase: "
                             : " Error Reading BASR! ...less Basis Functions than asked. Phase: ",
                   b.n);
    return false;
  }
  auto& basis = Phase_Symmetry_Tables.Basis[static_cast<std::size_t>(rep)];
  for (int f = 1; f <= sym.N_Bas; ++f) {
    auto& dst = imaginary ? basis.imag(m, f) : basis.real(m, f);
    // Components are grouped by function: with N_Bas 2, function 1 takes v[0] to v[2] and function
    // 2 takes v[3] to v[5].
    for (int i = 0; i < 3; ++i) dst[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(3 * (f - 1) + i)];
  }
  return true;
}

// One operator of Isy 2: "label x,y,z,+1", "label x,y,z -1", "label x,y,z u,-v,w"
// or "label x,y,z mx,-my,mz". False when the store is set.
bool read_shubnikov_operator(Block_State& b, int j) {
  std::string rec;
  if (!next_operator_record(rec)) return false;
  store_line(b, rec);
  if (j == 1 && text::Upper_Case(left_adjusted(rec)).substr(0, 3) == "GEN") b.generators = true;
  std::string body = rec;
  // A trailing "!" remark is cut for parsing only; the stored record keeps it.
  if (const std::size_t bang = body.find('!'); bang != std::string::npos) body.resize(bang);
  std::array<runtime::Fixed_Text<80>, 6> words;
  int nw = 0;
  text::Split_Into_Words(body, words, nw);
  const std::string trimmed_line(runtime::Trim_Right(rec));
  // The label counts as a word, so two words mean the sign is attached to the triplet, and three
  // or four mean the sign or moment part is the third word. A fourth word is accepted and not
  // used.
  if (nw < 2 || nw > 4) {
    store_error({format_line("(a,a,a,i2)", {" Error in Shubnikov operator: ", trimmed_line, ", for phase: ", b.n})});
    return false;
  }
  std::string op(words[1].trimmed());
  int sign = 0;
  bool have_sign = false;
  Matrix3<int> mag;
  if (nw == 2) {
    // The sign follows the last comma: "x,y,z,+1" splits into the triplet "x,y,z" and the text
    // "+1".
    const std::size_t comma = op.find_last_of(',');
    const std::string tr = comma == std::string::npos ? std::string() : op.substr(comma + 1);
    if (comma != std::string::npos) op.resize(comma);
    if (!list_read(tr, {sign})) {
      store_error({format_line("(a,a,a,i2)", {" Error Reading the time inversion part of the operator: ", trimmed_line,
                                              "  for phase: ", b.n})});
      return false;
    }
    have_sign = true;
  } else {
    std::string third(words[2].trimmed());
    const std::string up = text::Upper_Case(third);
    // A "u" or an "mx" in either case marks a moment triplet; a third word with neither is read as
    // the time-inversion sign.
    if (up.find('U') == std::string::npos && up.find("MX") == std::string::npos) {
      if (!list_read(third, {sign})) {
        store_error({format_line("(a,a,a,i2)", {" Error Reading the time inversion part of the operator: ", trimmed_line,
                                                "  for phase: ", b.n})});
        return false;
      }
      have_sign = true;
    } else {
      std::string uvw;
      if (up.find('U') != std::string::npos) {
        uvw = third;
      } else {
        // Turns the moment notation into u,v,w by dropping each "m" and renaming the axes, so
        // "mx,-my,mz" becomes "u,-v,w".
        for (char c : third) {
          if (c == 'm' || c == 'M' || c == ' ') continue;
          if (c == 'x' || c == 'X') c = 'u';
          else if (c == 'y' || c == 'Y') c = 'v';
          else if (c == 'z' || c == 'Z') c = 'w';
          uvw += c;
        }
      }
      // The parser takes a phase after the triplet. This form has none, so a zero is added and the
      // value read back is discarded.
      uvw += ",0.0";
      float ph = 0.0f;
      symmetry::Read_Magnetic_SymOp_String(uvw, mag, ph);
      if (symmetry::Symmetry_Error_State.flag) {
        operator_error(b.n, third);
        return false;
      }
    }
  }
  Matrix3<int> r;
  Vector3<float> t{};
  symmetry::Read_SymOp_String(op, 1, r, &t);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.n, op);
    return false;
  }
  if (have_sign) {
    // Moments are axial vectors, so their matrix is the rotation times its determinant times the
    // time-inversion sign. For the mirror diag(1,1,-1) with sign +1 the determinant is -1 and the
    // result diag(-1,-1,1): a moment along z is unchanged and the in-plane components flip.
    const int s = math3d::Determinant_3x3_Int(r) * sign;
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k) mag(i, k) = s * r(i, k);
  }
  // A single matrix is filled because the header step sets MagMat to 1 for Isy 2 in magnetic
  // types.
  b.mag_index[1] = matrix_index(mag);
  b.mag_phase[1] = 0.0f;
  // Centred copies are kept in this form, so copies that differ in their moment matrix each hold a
  // slot.
  return keep_operator(b, j, r, t, op, true);
}

// One operator of the SYMM/GEN text form with its matrices or basis
// functions. False when the store is set.
bool read_text_operator(Block_State& b, int j, bool rep_form) {
  // The lines belonging to an operator are read before keep_operator decides about duplicates.
  // Skipping them for a dropped operator would make its matrix lines look like the next operator.
  auto& sym = Phase_Symmetry_Tables(b.n);
  const auto& ph = Phase_Tables(b.n);
  const int jb = std::abs(ph.Jbt);
  std::string rec;
  if (!next_operator_record(rec)) return false;
  store_line(b, rec);
  const std::string l = left_adjusted(rec);
  const auto keyword = pcr_rules::Operator_Line_Keyword(l);
  if (keyword == pcr_rules::Operator_Keyword::None) {
    store_error({format_line("(a,a,a,i2)", {" Error in the symmetry operator line, its keyword is not SYMM or GEN: ",
                                            runtime::Trim_Right(l), "  for phase: ", b.n})});
    return false;
  }
  if (j == 1 && keyword == pcr_rules::Operator_Keyword::Gen) b.generators = true;
  const std::string op = l.size() > 5 ? l.substr(5) : std::string();
  Matrix3<int> r;
  Vector3<float> t{};
  // Position 6 counts from 1 and is the same place as substr(5): in "SYMM x,y,z" both begin at the
  // first "x".
  symmetry::Read_SymOp_String(l, 6, r, &t);
  if (symmetry::Symmetry_Error_State.flag) {
    operator_error(b.n, l);
    return false;
  }
  if (rep_form) {
    // Basis functions belong to the operator's place in the block.
    const int reps = std::abs(sym.MagMat);
    // Operators past the last slot all write to that slot, which keeps the basis arrays within
    // bounds for a block that is too long.
    const int m = std::min(j, tables::Max_Phase_Operators);
    for (int k = 1; k <= reps; ++k) {
      // Representations of earlier phases come first. If those use 3 in all, this phase's first
      // one is number 4.
      const int rep = Phase_Symmetry_Tables.Irreps_Total + k;
      if (!read_basis_line(b, rep, m, false)) return false;
      // The sign of MagMat is a switch: when negative, each representation has an imaginary line
      // directly after its real one.
      if (sym.MagMat < 0 && !read_basis_line(b, rep, m, true)) return false;
    }
  } else {
    // The loop counters advance only on real matrix lines, so "!" records do not use up a matrix.
    // Displacement matrices come before magnetic ones, the same order as in the matrix form.
    bool counted = false;
    if (jb == 15)
      for (int i = 1; i <= sym.DepMat;) {
        auto k = static_cast<std::size_t>(i);
        if (!read_uvw_line(b, b.dep_index[k], b.dep_phase[k], true, counted)) return false;
        if (counted) ++i;
      }
    if (magnetic_type(jb))
      for (int i = 1; i <= sym.MagMat;) {
        auto k = static_cast<std::size_t>(i);
        if (!read_uvw_line(b, b.mag_index[k], b.mag_phase[k], false, counted)) return false;
        if (counted) ++i;
      }
  }
  return keep_operator(b, j, r, t, runtime::Trim_Right(op), false);
}

// One operator of the matrix form. False when the store is set.
bool read_matrix_operator(Block_State& b, int j) {
  auto& sym = Phase_Symmetry_Tables(b.n);
  const int jb = std::abs(Phase_Tables(b.n).Jbt);
  std::array<int, 9> v{};
  Vector3<float> t{};
  // Each row of the rotation is followed by its translation component, so the twelve values are
  // three groups of three integers and one real.
  if (!read_data_line("iiifiiifiiif", {v[0], v[1], v[2], t[0], v[3], v[4], v[5], t[1], v[6], v[7], v[8], t[2]}))
    return false;
  const Matrix3<int> r = from_row_list(v);
  runtime::Fixed_Text<Op_Text_Length> text;
  // This form has no operator text, so one is made from the matrix for the list that may go to the
  // space-group step. No record goes into the block's lines, which leaves the stored text empty
  // and makes the writer rebuild the lines from tables.
  symmetry::Write_SymOp_Triplet(r, t, text);
  if (jb == 15)
    for (int i = 1; i <= sym.DepMat; ++i)
      if (!read_matrix_line(b.dep_index[static_cast<std::size_t>(i)], b.dep_phase[static_cast<std::size_t>(i)])) return false;
  if (magnetic_type(jb))
    for (int i = 1; i <= sym.MagMat; ++i)
      if (!read_matrix_line(b.mag_index[static_cast<std::size_t>(i)], b.mag_phase[static_cast<std::size_t>(i)])) return false;
  return keep_operator(b, j, r, t, text.trimmed(), false);
}

// Header of a block in operator form. False when the store is set.
bool read_block_header(int n, bool rep_form, int max_mat) {
  auto& sym = Phase_Symmetry_Tables(n);
  const auto& ph = Phase_Tables(n);
  const int jb = std::abs(ph.Jbt);
  if (jb == 15) {
    if (!read_data_line("iiiii", {sym.Nsym, sym.Cen, sym.Laue_Class_Number, sym.DepMat, sym.MagMat})) return false;
  } else if (ph.Isy == -2) {
    if (!read_data_line("iiiii", {sym.Nsym, sym.Cen, sym.Laue_Class_Number, sym.MagMat, sym.N_Bas})) return false;
    // Checked before any basis line is read, because N_Bas sizes those reads and indexes the basis
    // arrays.
    if (sym.N_Bas < 0 || sym.N_Bas > tables::Max_Basis_Functions) {
      store_error({format_line("(a,i6,a,i3,a,i3)", {" Too many basis functions:", sym.N_Bas, " in Phase: ", n,
                                                    " # limited to: ", tables::Max_Basis_Functions})});
      return false;
    }
    auto& bi = sym.Bas_Indicator;
    // Twelve indicators are requested whatever N_Bas is; the writer gives only the first N_Bas.
    if (!read_data_line("iiiiiiiiiiii", {bi[1], bi[2], bi[3], bi[4], bi[5], bi[6], bi[7], bi[8], bi[9], bi[10], bi[11], bi[12]}))
      return false;
  } else {
    if (!read_data_line("iiii", {sym.Nsym, sym.Cen, sym.Laue_Class_Number, sym.MagMat})) return false;
  }
  // Cen is later a factor of the multiplicities, which a zero would wipe out.
  if (sym.Cen <= 0) sym.Cen = 1;
  // Has to stand before the test that clears MagMat for non-magnetic types, otherwise those would
  // end up with one matrix.
  if (ph.Isy == 2) sym.MagMat = 1;
  if (rep_form) {
    // Summed afresh over the phases before n, so their types and MagMat must already be in the
    // tables. Earlier MagMat values of 2 and -1 give 3, since the sign only asks for imaginary
    // parts.
    int total = 0;
    for (int k = 1; k < n; ++k)
      if (magnetic_type(std::abs(Phase_Tables(k).Jbt)) && Phase_Tables(k).Isy == -2)
        total += std::abs(Phase_Symmetry_Tables(k).MagMat);
    Phase_Symmetry_Tables.Irreps_Total = total;
    if (total + std::abs(sym.MagMat) > tables::Max_Representations) {
      store_error({format_line("(a,i3)", {" Too many irreducible representations. Phase: ", n})});
      return false;
    }
  }
  // Clearing the counts that do not apply lets later code loop over them and choose the
  // multiplicity rule without asking for the type again.
  if (!magnetic_type(jb)) sym.MagMat = 0;
  if (jb != 15) sym.DepMat = 0;
  if (!rep_form && sym.MagMat > max_mat) {
    phase_error_i2(" Too many magnetic rotation matrices in phase ", n);
    return false;
  }
  if (sym.DepMat > max_mat) {
    phase_error_i2(" Too many atomic shifts rotation matrices in phase ", n);
    return false;
  }
  // A negative MagMat passes down to the representation limit because its sign asks for imaginary
  // basis lines.
  if (sym.Nsym < 0 || sym.MagMat < -tables::Max_Representations || sym.DepMat < 0) {
    store_error({format_line("(a,i3)", {" Negative count in the symmetry header of Phase: ", n})});
    return false;
  }
  return true;
}

// Time-reversal line. False when the store is set.
bool read_time_reversal(int n) {
  // Needs the final Nsym and Rotation_Index, so it runs after the operator list has been reduced.
  auto& sym = Phase_Symmetry_Tables(n);
  sym.MagMat = 1;
  // With Cen 2 one more value is needed for the inversion itself: Nsym 4 then takes 5 values.
  const int count = sym.Nsym + (sym.Cen == 2 ? 1 : 0);
  if (count > tables::Max_Time_Reversal) {
    store_error({format_line("(a,i6,a,i3,a,i3)", {" Too many time reversal values:", count, " in Phase: ", n,
                                                  " # limited to: ", tables::Max_Time_Reversal})});
    return false;
  }
  auto& s = sym.Time_Reversal;
  std::vector<runtime::In_Item> items;
  for (int i = 1; i <= tables::Max_Time_Reversal; ++i) items.emplace_back(s[static_cast<std::size_t>(i)]);
  if (!read_data_line(std::string(tables::Max_Time_Reversal, 'i'), items)) return false;
  // The whole array is offered to the read, but only the first `count` values have to be non-zero.
  for (int i = 1; i <= count; ++i)
    if (s[static_cast<std::size_t>(i)] == 0) {
      store_error({format_line("(a,i2,a)", {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first ",
                                            count, " symmetry operators"})});
      return false;
    }
  for (int m = 1; m <= sym.Nsym; ++m) {
    const auto mm = static_cast<std::size_t>(m);
    const int idx = sym.Rotation_Index[mm];
    const int det = math3d::Determinant_3x3_Int(table_matrix(idx));
    // Applies the axial-vector rule to the signed index, where a minus sign negates the matrix. A
    // mirror with value +1 has determinant -1 and gets -idx; a proper rotation with value -1 gets
    // -idx too.
    const int sm = det < 0 ? -s[mm] : s[mm];
    sym.Mag_Index[mm][1] = sm * idx;
    sym.Mag_Phase[mm][1] = 0.0f;
  }
  // The inversion alone leaves a moment unchanged, so a time-reversed inversion only negates it.
  // The inverted partner of operator m sits at m + Nsym and takes the opposite matrix; the second
  // condition stops at the last slot.
  if (sym.Cen == 2 && s[static_cast<std::size_t>(sym.Nsym + 1)] == -1)
    for (int m = 1; m <= sym.Nsym && m + sym.Nsym <= tables::Max_Phase_Operators; ++m)
      sym.Mag_Index[static_cast<std::size_t>(m + sym.Nsym)][1] = -sym.Mag_Index[static_cast<std::size_t>(m)][1];
  return true;
}

// The operator texts of the whole group: the kept operators, their products
// with the inversion at the origin when the header says Cen 2 (the inversion
// is not listed then), and all of these with every centring vector of the
// symbol's lattice; repeats modulo whole cells are left out. A list that
// already holds the centred or inverted copies comes out unchanged.
std::vector<runtime::Fixed_Text<Op_Text_Length>> complete_operator_list(const Block_State& b, std::string_view symbol) {
  const auto& sym = Phase_Symmetry_Tables(b.n);
  std::vector<Matrix3<int>> rot;
  std::vector<Vector3<float>> tr;
  // Brings a translation into 0 to 1: -0.25 becomes 0.75. Values just under 1 from rounding are
  // set to 0, so they are not written as a full cell shift.
  auto wrapped = [](float x) {
    x -= std::floor(x);
    return x > 0.9999f ? 0.0f : x;
  };
  auto add = [&](const Matrix3<int>& r, Vector3<float> t) {
    for (float& x : t) x = wrapped(x);
    for (std::size_t k = 0; k < rot.size(); ++k) {
      if (!(rot[k] == r)) continue;
      float d = 0.0f;
      for (int i = 0; i < 3; ++i) {
        // Measures the distance around the cell edge, so 0.001 and 0.999 are 0.002 apart and not
        // 0.998.
        float e = std::fabs(tr[k][static_cast<std::size_t>(i)] - t[static_cast<std::size_t>(i)]);
        d += std::min(e, 1.0f - e);
      }
      if (d < 1e-4f) return;
    }
    // `r` may refer to an element of `rot` itself when a centred copy is added; push_back on a
    // std::vector copes with that even when it reallocates.
    rot.push_back(r);
    tr.push_back(t);
  };
  for (int m = 1; m <= b.kept; ++m) {
    const auto mm = static_cast<std::size_t>(m);
    add(table_matrix(sym.Rotation_Index[mm]), {sym.Translation[mm][0], sym.Translation[mm][1], sym.Translation[mm][2]});
  }
  // Generators are not expanded here; their kept texts are returned as they are and Set_SpaceGroup
  // is told to treat them as such.
  if (!b.generators) {
    // The count is fixed before the loop because `add` lengthens the list; the inverted copies
    // must not be inverted in turn.
    const std::size_t listed = rot.size();
    if (sym.Cen == 2)
      for (std::size_t k = 0; k < listed; ++k) {
        Matrix3<int> r = rot[k];
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) r(i, j) = -r(i, j);
        add(r, {-tr[k][0], -tr[k][1], -tr[k][2]});
      }
    // The vectors are made again because the caller sets the point count to 1 for blocks without
    // magnetic matrices, which would leave out the centred copies.
    symmetry::Make_Centring_Vectors(symbol);
    const auto lat = symmetry::Current_Lattice;
    symmetry::Reset_Symmetry_Error();
    // Covers the inverted copies as well. Four kept operators with Cen 2 give 8 and, on a lattice
    // with two points, 16, provided none coincide.
    const std::size_t base = rot.size();
    for (int l = 1; l < lat.Num_Lattice_Points; ++l)
      for (std::size_t k = 0; k < base; ++k) {
        const auto& c = lat.Centring_Vectors[static_cast<std::size_t>(l)];
        add(rot[k], {tr[k][0] + c[0], tr[k][1] + c[1], tr[k][2] + c[2]});
      }
  }
  std::vector<runtime::Fixed_Text<Op_Text_Length>> texts;
  if (b.generators) return b.texts;
  for (std::size_t k = 0; k < rot.size(); ++k) {
    runtime::Fixed_Text<Op_Text_Length> t;
    symmetry::Write_SymOp_Triplet(rot[k], tr[k], t);
    texts.push_back(t);
  }
  return texts;
}

}  // namespace

// Jbt and Isy must be set beforehand, and for Isy 0 the phase's Space_Group must be complete. A
// failure returns at once and leaves the tables as far as they were filled.
void Read_Phase_Symmetry(int n, std::string_view symbol, int max_mat) {
  auto& ph = Phase_Tables(n);
  auto& sym = Phase_Symmetry_Tables(n);
  symmetry::Current_Lattice.Num_Lattice_Points = 1;
  const int jb = std::abs(ph.Jbt);
  const bool rep_form = magnetic_type(jb) && ph.Isy == -2;
  Block_State b;
  b.n = n;
  int n_ops = 0;
  if (ph.Isy != 0) {
    if (!read_block_header(n, rep_form, std::min(max_mat, tables::Max_Operator_Matrices))) return;
    symmetry::Make_Centring_Vectors(symbol);
    const int lat = symmetry::Current_Lattice.Num_Lattice_Points;
    // With magnetic matrices the centring stays active for the duplicate test and Cen is left out
    // of the multiplicities: two lattice points and Cen 2 give 2 and 4 here, but 4 and 16 in the
    // other branch.
    if (sym.MagMat != 0) {
      sym.Multiplicity_Real = static_cast<float>(lat);
      sym.Multiplicity_Int = lat * lat;
    } else {
      // Switches the duplicate test off. The true count is already in `lat`, which the
      // multiplicities and the number of translations still need.
      symmetry::Current_Lattice.Num_Lattice_Points = 1;
      sym.Multiplicity_Real = static_cast<float>(lat * sym.Cen);
      sym.Multiplicity_Int = lat * sym.Cen * lat * sym.Cen;
    }
    sym.Num_Lattice_Translations = lat;
    // Selects the section of the rotation table that phases with hexagonal axes use in the Isy 0
    // branch.
    if (sym.Laue_Class_Number >= 8 && sym.Laue_Class_Number <= 12) {
      b.first = 25;
      b.last = 36;
    }
    n_ops = sym.Nsym;
    // The limit on operators read is four times the number of slots, because centred copies may be
    // listed and then dropped.
    if (n_ops > tables::Max_Phase_Operators * 4) {
      store_error({format_line("(a,i6,a,i3)", {" Too many symmetry operators:", n_ops, " in Phase: ", n})});
      return;
    }
  } else {
    const auto& g = ph.Space_Group;
    sym.Laue_Class_Number = symmetry::Find_Laue_Class_Number(g.Laue_Class.view());
    // Raises a Centrosymmetry below 1 to 1, as Cen is a factor in the products below.
    sym.Cen = std::max(g.Centrosymmetry, 1);
    symmetry::Make_Centring_Vectors(symbol);
    const int lat = symmetry::Current_Lattice.Num_Lattice_Points;
    sym.Num_Lattice_Translations = lat;
    sym.Multiplicity_Real = static_cast<float>(lat * sym.Cen);
    sym.Multiplicity_Int = lat * sym.Cen * lat * sym.Cen;
    if (g.Hexagonal_Axes) {
      b.first = 25;
      b.last = 36;
    }
    n_ops = g.Multiplicity;
  }
  for (int j = 1; j <= n_ops; ++j) {
    // Matrices left from the previous operator would otherwise be stored with one that does not
    // supply its own.
    b.mag_index.fill(0);
    b.dep_index.fill(0);
    b.mag_phase.fill(0.0f);
    b.dep_phase.fill(0.0f);
    bool ok = true;
    if (ph.Isy == 0) {
      const auto& op = ph.Space_Group.Ops[static_cast<std::size_t>(j - 1)];
      ok = keep_operator(b, j, op.Rotation, op.Translation, ph.Space_Group.Op_Texts[static_cast<std::size_t>(j - 1)].trimmed(), false);
    } else if (ph.Isy == 1) {
      ok = read_matrix_operator(b, j);
    } else if (ph.Isy == 2) {
      ok = read_shubnikov_operator(b, j);
    } else {
      ok = read_text_operator(b, j, rep_form);
    }
    if (!ok) return;
  }
  if (ph.Isy != 0) {
    // The symmetry tables hold the kept operators, while Space_Group gets the full group. "FIX"
    // passes a list already completed, "GEN" one still to be multiplied out.
    const std::vector<runtime::Fixed_Text<Op_Text_Length>> texts = complete_operator_list(b, symbol);
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group, text::Const_Text_Array(std::as_const(texts)),
                             static_cast<int>(texts.size()), b.generators ? "GEN" : "FIX");
    if (symmetry::Symmetry_Error_State.flag || ph.Space_Group.Multiplicity == 0) {
      store_error({format_line("(a,i2)", {" The symmetry operators build no space group. Phase: ", n}),
                   std::string(runtime::Trim_Right(symmetry::Symmetry_Error_State.message.view()))});
      return;
    }
    sym.Operators_Fixed = !b.generators;
    if (b.lines.size() > static_cast<std::size_t>(tables::Max_Magnetic_Group_Lines)) {
      store_error({format_line("(a,i8,a,i3,a,i5)", {" Too many lines in the symmetry block:", static_cast<int>(b.lines.size()),
                                                    " in Phase: ", n, " # limited to: ", tables::Max_Magnetic_Group_Lines})});
      return;
    }
    // Keeps the records as read for the writer, which returns them without rebuilding the
    // operators.
    ph.Magnetic_Group_Text = b.lines;
    ph.Magnetic_Group_Lines = static_cast<int>(b.lines.size());
  }
  // Cen 2 already stands for the inversion, so operators with a negative index are removed.
  // Indices 1, -1, 5, -5 become 1, 5 with slots 3 and 4 cleared and Nsym 2. Moving in place works
  // because m never passes k.
  if (ph.Isy == 0 && ph.Space_Group.Centrosymmetry == 2) {
    int m = 0;
    for (int k = 1; k <= b.kept; ++k) {
      const auto kk = static_cast<std::size_t>(k);
      if (sym.Rotation_Index[kk] < 0) continue;
      const auto mm = static_cast<std::size_t>(++m);
      sym.Rotation_Index[mm] = sym.Rotation_Index[kk];
      sym.Translation[mm] = sym.Translation[kk];
    }
    for (int k = m + 1; k <= b.kept; ++k) {
      sym.Rotation_Index[static_cast<std::size_t>(k)] = 0;
      sym.Translation[static_cast<std::size_t>(k)] = {0, 0, 0};
    }
    sym.Nsym = m;
  } else {
    sym.Nsym = b.kept;
  }
  // Comes last, since it derives the moment matrices from the reduced list. Its result is not
  // needed here: a failure is already in the store.
  if (const auto& p = tables::Phase_Tables(n); pcr_rules::Time_Reversal_Line_Present(p.Jbt, p.Isy, p.Mag_Symmetry_Below))
    read_time_reversal(n);
}

// ---- Writer -----------------------------------------------------------------

namespace {

// Gives the same order that read_matrix_line takes: nine integers along the rows, then the phase.
std::string matrix_fields(Control_File_Lines& out, const Matrix3<int>& m, float phase) {
  std::string s;
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) s += I(out, m(i, k), 4);
  return s + F(out, phase, 12, 6);
}

// The count the header gives for the block it precedes. The stored lines of
// an operator block are written back as read, while the reader keeps one
// operator of each set equal under the centring: Nsym may then be smaller
// than the count of SYMM and GEN lines, which the header must give for the
// file to read again.
int header_count(const tables::Phase_Entry& ph, const tables::Phase_Symmetry_Entry& sym) {
  // The matrix form stores no lines, so its operators are written from the tables and Nsym is the
  // right count. In the other forms, 8 SYMM lines of which 4 were kept must still give 8.
  if (ph.Isy == 1) return sym.Nsym;
  int count = 0;
  for (int i = 1; i <= ph.Magnetic_Group_Lines && i <= static_cast<int>(ph.Magnetic_Group_Text.size()); ++i) {
    if (pcr_rules::Operator_Line_Keyword(ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].view()) !=
        pcr_rules::Operator_Keyword::None)
      ++count;
  }
  // Falls back to Nsym when no stored line has one of the two keywords, as with free labels in the
  // Shubnikov form.
  return count > 0 ? count : sym.Nsym;
}

}  // namespace

// The operator block and the time-reversal line are decided separately, so a phase with Isy 0 can
// still get the latter. The order of the header numbers must match read_block_header.
void Write_Phase_Symmetry(Control_File_Lines& out, int n) {
  auto& ph = Phase_Tables(n);
  auto& sym = Phase_Symmetry_Tables(n);
  const int jb = std::abs(ph.Jbt);
  const int nsym = header_count(ph, sym);
  if (ph.Isy != 0 && !ph.Shubnikov_Phase) {
    if (jb == 15) {
      out.line("!Nsym Cen Laue DepMat MagMat");
      out.line(I(out, nsym, 4) + I(out, sym.Cen, 4) + I(out, sym.Laue_Class_Number, 4) + I(out, sym.DepMat, 4) + I(out, sym.MagMat, 4));
    } else if (ph.Isy == -2) {
      out.line("! Nsym   Cen  Laue Ireps N_Bas");
      out.line(I(out, nsym, 6) + I(out, sym.Cen, 6) + I(out, sym.Laue_Class_Number, 6) + I(out, sym.MagMat, 6) + I(out, sym.N_Bas, 6));
      out.line("! Real(0)-Imaginary(1) indicator for Ci");
      std::string s;
      for (int i = 1; i <= sym.N_Bas; ++i) s += I(out, sym.Bas_Indicator[static_cast<std::size_t>(i)], 3);
      out.line(s);
    } else {
      out.line("!Nsym Cen Laue MagMat");
      out.line(I(out, nsym, 4) + I(out, sym.Cen, 4) + I(out, sym.Laue_Class_Number, 4) + I(out, sym.MagMat, 4));
    }
    if (ph.Isy != 1) {
      out.line("!");
      for (int i = 1; i <= ph.Magnetic_Group_Lines && i <= static_cast<int>(ph.Magnetic_Group_Text.size()); ++i)
        out.line(ph.Magnetic_Group_Text[static_cast<std::size_t>(i - 1)].trimmed());
      out.line("!");
    } else {
      if (sym.Nsym != 0) out.line("!S11 S12 S13     T1        S21 S22 S23     T2    S31 S32 S33       T3");
      if (sym.MagMat != 0) out.line("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph");
      if (sym.DepMat != 0) out.line("!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph");
      const auto& g = ph.Space_Group;
      // Pairs operator j of Space_Group with slot j of the index tables, so the two lists must run
      // in the same order. The second limit guards against a group shorter than Nsym.
      for (int j = 1; j <= sym.Nsym && j <= static_cast<int>(g.Ops.size()); ++j) {
        const auto& op = g.Ops[static_cast<std::size_t>(j - 1)];
        std::string s;
        for (int i = 1; i <= 3; ++i) {
          for (int k = 1; k <= 3; ++k) s += I(out, op.Rotation(i, k), 4);
          s += F(out, op.Translation[static_cast<std::size_t>(i - 1)], 12, 6);
        }
        out.line(s);
        const auto jj = static_cast<std::size_t>(j);
        // Displacement lines go before magnetic ones, as read_matrix_operator expects; the stored
        // indices are turned back into matrices with their sign.
        if (jb == 15)
          for (int i = 1; i <= sym.DepMat; ++i)
            out.line(matrix_fields(out, table_matrix(sym.Dep_Index[jj][static_cast<std::size_t>(i)]),
                                   sym.Dep_Phase[jj][static_cast<std::size_t>(i)]));
        if (magnetic_type(jb))
          for (int i = 1; i <= sym.MagMat; ++i)
            out.line(matrix_fields(out, table_matrix(sym.Mag_Index[jj][static_cast<std::size_t>(i)]),
                                   sym.Mag_Phase[jj][static_cast<std::size_t>(i)]));
      }
    }
  }
  if (const auto& p = tables::Phase_Tables(n); pcr_rules::Time_Reversal_Line_Present(p.Jbt, p.Isy, p.Mag_Symmetry_Below)) {
    out.line("! Time Reversal Operations on Crystal Space Group");
    std::string s;
    // Includes the extra value for the inversion, as the reader demands, and stops at the size of
    // the array.
    const int count = std::min(sym.Nsym + (sym.Cen != 1 ? 1 : 0), tables::Max_Time_Reversal);
    for (int i = 1; i <= count; ++i) s += I(out, sym.Time_Reversal[static_cast<std::size_t>(i)], 3);
    out.line(s);
  }
}

}  // namespace qv::control_file
