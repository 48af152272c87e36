// The atom lines of a phase: the format chosen by |Jbt| (nuclear, magnetic,
// Jbt 10 with form-factor types and local frames, Jbt 15 with Fourier
// components, rigid bodies), the range warnings, the displacement and
// form-factor pairs with the SASH block, and the lines that close the atom
// list (symmetry modes, cell transformation, the CONN request of each
// comment). The shared control-file rules decide which lines an atom has.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_reader/atom_support.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/reader_io.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/findfmt.h"
#include "library/text/text_basics.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Atom_Tables;
using editor_model::Job_Controls;
using editor_model::Phase_Tables;

namespace detail {

// Atom first, slot second, the reverse of the table's own order. The result is a reference, so a
// read through it stores straight into the model.
float& atom_value(int k, int slot) { return Atom_Tables.Atom_Param_Value(slot, k); }
float& atom_code(int k, int slot) { return Atom_Tables.Atom_Param_Code(slot, k); }

// The slots are given in the order of the numbers on the line, which need not be ascending. The
// format gets one 'f' for each slot, so the two always agree in length.
bool read_atom_slots(int k, std::initializer_list<int> slots, bool codes) {
  std::vector<runtime::In_Item> items;
  for (int s : slots) items.emplace_back(codes ? atom_code(k, s) : atom_value(k, s));
  return read_data_line(std::string(slots.size(), 'f'), items);
}

// Reads consecutive slots from one line: from 13 and count 6 cover slots 13 to 18. The same call
// with codes set reads the matching line of codewords.
bool read_atom_run(int k, int from, int count, bool codes) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(codes ? atom_code(k, from + i) : atom_value(k, from + i));
  return read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items);
}

// For a line with more numbers than the atom has slots for. The numbers go through a buffer, so
// the surplus never touches the next slot and a failed read leaves the atom as it was. The caller
// must keep count within 16 and used within count.
bool read_atom_run_using(int k, int from, int count, int used, bool codes) {
  std::array<float, 16> tmp{};
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(tmp[static_cast<std::size_t>(i)]);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items)) return false;
  for (int i = 0; i < used; ++i) (codes ? atom_code(k, from + i) : atom_value(k, from + i)) = tmp[static_cast<std::size_t>(i)];
  return true;
}

// Only writes a message; no error is stored, so the reading goes on after a warning.
void warn_atom(std::string_view opening, int k, std::string_view closing) {
  editor_model::Text<80> line(std::string(opening) + std::string(Atom_Tables.Atom_Label(k).view()) +
                              std::string(closing));
  editor_model::Editor_Write_Message(line.view());
}

// Keeps the text from '#' on, the sign included. It must run before the next line is read, since
// Current_Line then holds the codes instead. A line without '#' leaves the stored comment alone.
void take_atom_comment(int k) {
  const std::size_t h = Current_Line.find('#');
  if (h != std::string::npos) Atom_Tables.Atom_Comment(k) = std::string_view(Current_Line).substr(h);
}

// The flag chooses the wording and also whether a nonzero layer axis skips the coordinate test;
// with the flag false the coordinates are tested regardless. The occupation limit comes from the
// caller: with -1 a value of -0.5 passes silently, with 0 it is reported.
void check_atom_ranges(int k, int layer_axis, bool coordidate, float occ_limit) {
  if (!coordidate || layer_axis == 0)
    for (int s = 1; s <= 3; ++s)
      if (std::fabs(atom_value(k, s)) > 1.2f)
        warn_atom(coordidate ? " Warning!!, Fractional coordidate of atom " : " Warning!!, Fractional coordinate of atom ",
                  k, " exceeds 1.2!");
  if (atom_value(k, 4) < -1.0f) warn_atom(" Warning!!, Isotropic temperature factor of atom ", k, " is strongly negative !");
  if (atom_value(k, 5) < occ_limit) warn_atom(" Warning!!, Occupation factor of atom ", k, " is negative !");
}

// Warns once for each slot, so an atom with three large betas gives three messages.
void check_atom_betas(int k) {
  for (int s = 13; s <= 18; ++s)
    if (std::fabs(atom_value(k, s)) > 0.5f) warn_atom(" Warning!!, Some anisotropic Beta of atom ", k, " exceeds 0.5!");
}

void check_atom_moments(int k) {
  for (int s = 6; s <= 11; ++s)
    if (std::fabs(atom_value(k, s)) > 14.0f)
      warn_atom(" Warning!!, Some magnetic moment component of atom ", k, " exceeds 14 muB!");
}

// Values first, codes second. The range check waits until both lines are read, so a failed pair
// gives no warning.
bool read_betas(int k) {
  if (!read_atom_run(k, 13, 6, false) || !read_atom_run(k, 13, 6, true)) return false;
  check_atom_betas(k);
  return true;
}

// Each pair is a line of seven values and a line of seven codes. Pair r starts at slot 19 + 7 * r,
// so two pairs fill slots 19 to 32 and five pairs reach slot 53.
bool read_form_factor_pairs(int k, int pairs) {
  for (int r = 0; r < pairs; ++r)
    if (!read_atom_run(k, 19 + 7 * r, 7, false) || !read_atom_run(k, 19 + 7 * r, 7, true)) return false;
  return true;
}

bool read_sash_block(int k, int phase) {
  auto& count = Job_Controls.N_Sash;
  // N_Sash counts through the whole job and not for one phase. Testing before the increment lets
  // the last entry be used and refuses the one after it.
  if (count >= editor_model::Form_Factor_Entries) {
    store_error({format_line("(a,a,a,i3,a,i3)", {" Too many SASH atoms: ", Atom_Tables.Atom_Label(k).trimmed(),
                                                 " of Phase: ", phase, " # limited to: ",
                                                 editor_model::Form_Factor_Entries})});
    return false;
  }
  // Spc now holds the number of the atom's SASH record, counted from 1, in place of what the atom
  // line gave.
  Atom_Tables.Spc(k) = ++count;
  auto& rec = editor_model::Job_Tables.Sash_Table(count);
  auto& m = rec.Matrix;
  if (!read_data_line("4ifffffffff", {rec.Name, rec.N_Terms, m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2],
                                      m[2][0], m[2][1], m[2][2]}))
    return false;
  // The count is checked before anything is indexed with it; the loop at the end relies on that.
  if (rec.N_Terms < 0 || rec.N_Terms > editor_model::Max_Sash_Terms) {
    store_error({format_line("(a,i6,a,a,a,i3,a,i3)",
                             {" Too many SASH entries:", rec.N_Terms, " of atom ", Atom_Tables.Atom_Label(k).trimmed(),
                              " in Phase: ", phase, " # limited to: ", editor_model::Max_Sash_Terms})});
    return false;
  }
  float sum = 0.0f;
  for (const auto& row : m)
    for (float v : row) sum += std::fabs(v);
  // The sum is cut to an integer, so any matrix whose absolute values add up to less than 1 counts
  // as not given. A lone 0.9 gives 0 and the diagonal is set to ones; a sum of 1 or more leaves
  // the matrix as read.
  if (static_cast<int>(sum) == 0) m[0][0] = m[1][1] = m[2][2] = 1.0f;
  // Clearing first leaves 0 in the terms beyond N_Terms and in the third index of a klj term,
  // which has only two.
  for (auto& t : rec.Terms) t[0] = t[1] = t[2] = 0;
  text::Lower_Case_In_Place(rec.Name.ref());
  const std::string type(rec.Name.trimmed());
  // Number of integers in one term; 0 marks an unknown type, refused before its term line is read.
  const int per = type == "ylmp" ? 3 : type == "klj" ? 2 : 0;
  if (per == 0) {
    store_error({" Error in the type of SASH! allowed types: ylmp or klj ! "});
    return false;
  }
  // The terms stand on one line as a flat list of up to 36 integers. The second ylmp term (e = 1)
  // takes entries 3, 4 and 5, the second klj term entries 2 and 3.
  std::array<int, 36> v{};
  std::vector<runtime::In_Item> items(v.begin(), v.end());
  if (!read_data_line(std::string(36, 'i'), items)) return false;
  for (int e = 0; e < rec.N_Terms; ++e)
    for (int c = 0; c < per; ++c) rec.Terms[e][c] = v[static_cast<std::size_t>(per * e + c)];
  return true;
}

// Betas, form factors with the SASH block, and the betas of N_t 5, in file
// order: the lines of a nuclear or free rigid-body atom.
bool read_atom_tail(int k, int phase) {
  const int nt = Atom_Tables.N_type(k);
  if (nt == 2 && !read_betas(k)) return false;
  if (pcr_rules::Form_Factor_Lines_Present(nt)) {
    if (!read_form_factor_pairs(k, 2)) return false;
    if (Atom_Tables.Typ(k).view() == "SASH" && !read_sash_block(k, phase)) return false;
  }
  // These betas follow the form factors and any SASH block, whereas N_type 2 has them directly
  // after the codes. Swapping the two tests would read the wrong lines.
  if (nt == 5 && !read_betas(k)) return false;
  return true;
}

// Atoms of all phases share one list, so this is the number of atoms before the phase, whose own
// atoms start at the result plus 1. A negative Nat counts as none: with Nat 4, -1 and 3, phase 4
// gets 7.
int first_atom(int phase) {
  int first = 0;
  for (int p = 1; p < phase; ++p) first += std::max(Phase_Tables.Nat(p), 0);
  return first;
}

}  // namespace detail

namespace {

// A line that fails simply ends the loop. The caller learns of it from FindFMT_Error_Code, as with
// the other readers of this kind.
void read_nuclear(int i, int nat, int first) {
  auto& at = Atom_Tables;
  for (int k = first + 1; k <= first + nat; ++k) {
    if (!read_data_line("64fffffiiii", {at.Atom_Label(k), at.Typ(k), atom_value(k, 1), atom_value(k, 2),
                                        atom_value(k, 3), atom_value(k, 4), atom_value(k, 5), at.In_Fin(1, k),
                                        at.In_Fin(2, k), at.N_type(k), at.Spc(k)}))
      return;
    take_atom_comment(k);
    check_atom_ranges(k, Phase_Tables.Layer_Axis(i), true, -1.0f);
    if (!read_atom_run(k, 1, 5, true)) return;
    if (!read_atom_tail(k, i)) return;
    // The code lines have to be read to keep the place in the file, but for these phases none of
    // the codes is kept. The clearing comes after the tail, so its codes go too.
    if (std::abs(Phase_Tables.Jbt(i)) == 2)
      for (int s = 1; s <= editor_model::N_Atom_Slots; ++s) atom_code(k, s) = 0.0f;
  }
}

// Vek 0 stands for vector 1; a vector outside the phase's vectors is
// refused.
bool flag_vector(int i, int k, int vek, int column) {
  // Column 1 lifts a Vek below 1 to vector 1, while column 2 keeps 0 as an index of its own. A
  // phase with Nvk 0 still accepts vector 1, because the upper limit is at least 1.
  const int v = column == 1 ? std::max(vek, 1) : vek;
  const int nvk = Phase_Tables.Nvk(i);
  if (v < (column == 1 ? 1 : 0) || v > std::max(nvk, 1) || v > editor_model::Max_Operators) {
    store_error({format_line("(a,i8,a,a,a,i3,a,i4)", {" Propagation vector", vek, " of atom ",
                                                      Atom_Tables.Atom_Label(k).trimmed(), " outside the vectors of Phase: ",
                                                      i, " Nvk =", nvk})});
    return false;
  }
  Phase_Tables.Prop_Vector_Used(v, column, i) = 1;
  return true;
}

void read_magnetic(int i, int nat, int first) {
  auto& at = Atom_Tables;
  for (int k = first + 1; k <= first + nat; ++k) {
    // This line format has no N_type column, so the type is set here instead of being read.
    at.N_type(k) = 1;
    if (!read_data_line("64iiffffffff", {at.Atom_Label(k), at.Typ(k), at.Mag(k), at.Vek(k), atom_value(k, 1),
                                         atom_value(k, 2), atom_value(k, 3), atom_value(k, 4), atom_value(k, 5),
                                         atom_value(k, 6), atom_value(k, 7), atom_value(k, 8)}))
      return;
    take_atom_comment(k);
    // Without propagation vectors the number on the line means nothing. It is reset before
    // flag_vector sees it, which would otherwise refuse a value such as 2.
    if (Phase_Tables.Nvk(i) == 0) at.Vek(k) = 0;
    if (!read_atom_run(k, 1, 8, true)) return;
    // Slot 12 comes last on this line although its number is lower than the three before it. The
    // codes below must use the same order.
    if (!read_atom_slots(k, {9, 10, 11, 13, 14, 15, 12}, false)) return;
    if (!read_atom_slots(k, {9, 10, 11, 13, 14, 15, 12}, true)) return;
    if (at.Mag(k) != 0 && !flag_vector(i, k, at.Vek(k), 1)) return;
    check_atom_ranges(k, Phase_Tables.Layer_Axis(i), true, -1.0f);
    if (Phase_Tables.Jbt(i) == 1) check_atom_moments(k);
    check_atom_betas(k);
  }
}

bool is_local_frame_species(std::string_view t) {
  return t == "MULT" || t == "DIPO" || t == "QUAD" || t == "HXAP" || t == "DISP";
}

// The exponent line and the frame line of a local-frame species: four reals
// (angle and axis), or, when they do not read, the same line again as two
// integers and four reference-atom labels.
bool read_local_frame(int k) {
  // Works like the SASH count: one table for the whole job, tested before the increment, with the
  // record's number left in Spc.
  auto& count = Job_Controls.N_Radial;
  if (count >= editor_model::Form_Factor_Entries) {
    store_error({format_line("(a,a,a,i4)", {" Too many local frames at atom ", Atom_Tables.Atom_Label(k).trimmed(),
                                            " # limited to: ", editor_model::Form_Factor_Entries})});
    return false;
  }
  Atom_Tables.Spc(k) = ++count;
  auto& rec = editor_model::Job_Tables.Radial_Table(count);
  auto& e = rec.Exponents;
  if (!read_data_line("iiiiii", {e[0], e[1], e[2], e[3], e[4], e[5]})) return false;
  float angle = 0.0f, axis[3] = {};
  // The four reals go to local variables first, so an attempt that fails halfway leaves nothing in
  // the record.
  if (read_data_line("ffff", {angle, axis[0], axis[1], axis[2]})) {
    rec.Angle = angle;
    for (int c = 0; c < 3; ++c) rec.Axis[c] = axis[c];
  } else {
    // The error of the first attempt must be cleared, or the caller would stop the phase even when
    // the second form reads well. The line is then given back so that the next read gets it once
    // more.
    text::FindFMT_Error_Code = 0;
    give_back();
    int ia = 0, ip = 0;
    editor_model::Text<6> w1, w2, w3, w4;
    // The two integers and four labels are read only to prove that the line has this form. What is
    // kept is the text of the whole line.
    if (!read_data_line("ii6666", {ia, ip, w1, w2, w3, w4})) return false;
    rec.Frame_By_Atoms = 1;
    rec.Frame_Line = runtime::Trim_Right(Current_Line);
  }
  // A missing axis becomes the third one: "90 0 0 0" gives angle 90 about (0, 0, 1).
  if (std::fabs(rec.Axis[0]) + std::fabs(rec.Axis[1]) + std::fabs(rec.Axis[2]) <= 1.0e-7f)
    rec.Axis[0] = rec.Axis[1] = 0.0f, rec.Axis[2] = 1.0f;
  return true;
}

void read_jbt10(int i, int nat, int first) {
  auto& at = Atom_Tables;
  for (int k = first + 1; k <= first + nat; ++k) {
    if (!read_data_line("64iifffffii", {at.Atom_Label(k), at.Typ(k), at.Mag(k), at.Vek(k), atom_value(k, 1),
                                        atom_value(k, 2), atom_value(k, 3), atom_value(k, 4), atom_value(k, 5),
                                        at.N_type(k), at.Spc(k)}))
      return;
    if (Phase_Tables.Nvk(i) == 0) at.Vek(k) = 0;
    take_atom_comment(k);
    check_atom_ranges(k, Phase_Tables.Layer_Axis(i), false, 0.0f);
    if (!read_atom_run(k, 1, 5, true)) return;
    const int nt = at.N_type(k);
    if ((nt == 1 || nt == 3) && (!read_atom_run(k, 6, 7, false) || !read_atom_run(k, 6, 7, true))) return;
    if (nt == 2 || nt == 3) {
      // The line of codes carries a seventh number that has no slot among the betas. It is read
      // and dropped, so slot 19, where the form factors start, is not overwritten.
      if (!read_atom_run(k, 13, 6, false) || !read_atom_run_using(k, 13, 7, 6, true)) return;
      check_atom_betas(k);
    }
    // N_type -5 has form factors like 5 but no betas, because the test further down takes only the
    // positive value.
    if (nt == 4 || std::abs(nt) == 5) {
      const std::string_view t = at.Typ(k).view();
      // MULT uses slots 19 to 53, HXAP 19 to 39 and the other types 19 to 32. The species must be
      // right here, as it decides how many lines are consumed.
      if (!read_form_factor_pairs(k, t == "MULT" ? 5 : t == "HXAP" ? 3 : 2)) return;
      if (t == "SASH") {
        if (!read_sash_block(k, i)) return;
      } else if (is_local_frame_species(t) && !read_local_frame(k)) {
        return;
      }
    }
    if (nt == 5 && !read_betas(k)) return;
    if (at.Mag(k) != 0 && !flag_vector(i, k, at.Vek(k), 1)) return;
  }
}

// Six Fourier components fill the atom's slots up to 60.
constexpr int Max_Fourier_Components = 6;

// Returns false in every case, so a caller can report and leave in one statement.
bool refuse_atom(int k, int i, const std::string& what) {
  store_error({format_line("(a,a,a,a,i3)", {" Atom ", Atom_Tables.Atom_Label(k).trimmed(), what, " -> Phase#", i})});
  return false;
}

// The lines of a Jbt 15 atom are those the writers write: the moment pair
// for an N_type other than 0, 2, 4 and 5, the betas for 2 and 3, the
// form-factor pairs (and with 5 the betas) for |N_type| 4 and 5, then the
// Fourier components from slot 19 on (so none beside form factors).
bool read_jbt15_atom(int i, int k) {
  auto& at = Atom_Tables;
  editor_model::Text<4> label;
  // The line of this format has none of these three numbers, so they are cleared rather than left
  // from earlier contents.
  at.In_Fin(1, k) = at.In_Fin(2, k) = at.Spc(k) = 0;
  if (!read_data_line("44iifffffii", {label, at.Typ(k), at.Mag(k), at.Vek(k), atom_value(k, 1), atom_value(k, 2),
                                      atom_value(k, 3), atom_value(k, 4), atom_value(k, 5), at.N_type(k), at.Nki(k)}))
    return false;
  at.Atom_Label(k) = label.view();
  take_atom_comment(k);
  check_atom_ranges(k, Phase_Tables.Layer_Axis(i), true, 0.0f);
  const int nt = at.N_type(k), nki = at.Nki(k);
  // The count is checked before any component is read: a seventh term would start at slot 61,
  // beyond the six that fit.
  if (nki < 0 || nki > Max_Fourier_Components)
    return refuse_atom(k, i, format_line("(a,i6,a)", {" has", nki, " Fourier terms (0 to 6 fit its parameters)"}));
  const bool ff = pcr_rules::Form_Factor_Lines_Present(nt);
  if (ff && nki >= 1)
    return refuse_atom(k, i, format_line("(a,i2,a)", {" with N_type", nt,
                                                      " has form-factor parameters in the slots of Fourier terms"}));
  if (!read_atom_run(k, 1, 5, true)) return false;
  if (at.Mag(k) != 0 && !flag_vector(i, k, at.Vek(k), 1)) return false;
  if (ff && !read_form_factor_pairs(k, 2)) return false;
  if (nt == 5 && !read_betas(k)) return false;
  if (nt != 0 && nt != 2 && !ff) {
    if (!read_atom_run(k, 6, 7, false)) return false;
    check_atom_moments(k);
    if (!read_atom_run(k, 6, 7, true)) return false;
  }
  if ((nt == 2 || nt == 3) && !read_betas(k)) return false;
  const int depmat = Phase_Tables.DepMat(i);
  for (int c = 1; c <= nki; ++c) {
    // Term 1 starts at slot 19 and term 6 at 54, each with seven slots, so the last one used is
    // 60.
    const int s = 7 * c + 12;
    int& dep = at.Dep(c, k);
    int& dvek = at.Dvek(c, k);
    if (!read_data_line("fffffffii", {atom_value(k, s), atom_value(k, s + 1), atom_value(k, s + 2),
                                      atom_value(k, s + 3), atom_value(k, s + 4), atom_value(k, s + 5),
                                      atom_value(k, s + 6), dep, dvek}))
      return false;
    if (dep < 0 || dep > depmat)
      return refuse_atom(k, i, format_line("(a,i2,a,i6,a,i2)", {": Fourier term", c, " has Dep", dep,
                                                                 " outside 0 .. DepMat =", depmat}));
    // The vector of a term is refused outside the phase's vectors whether
    // or not the term has a shift matrix: it is written back as read.
    if (const int nvk = std::max(Phase_Tables.Nvk(i), 1); dvek < 0 || dvek > nvk)
      return refuse_atom(k, i, format_line("(a,i2,a,i6,a,i3)", {": Fourier term", c, " has Dvek", dvek,
                                                                 " outside 0 .. Nvk =", nvk}));
    if (!read_atom_run(k, s, 7, true)) return false;
    // Only a term with a shift matrix marks its vector as used, in the second column. A Dvek of 0
    // is valid there and marks entry 0.
    if (dep != 0 && !flag_vector(i, k, dvek, 2)) return false;
  }
  // Terms the atom does not have get zeros, so no matrix or vector number stays behind from
  // earlier contents.
  for (int c = nki + 1; c <= Max_Fourier_Components; ++c) at.Dep(c, k) = at.Dvek(c, k) = 0;
  return true;
}

void read_jbt15(int i, int nat, int first) {
  Phase_Tables.Used_Fourier_Kvec_Flags(0, i) = 1;
  for (int k = first + 1; k <= first + nat; ++k)
    if (!read_jbt15_atom(i, k)) return;
}

// The CONN request of a comment: the first two species symbols after the
// keyword get a capital and a small letter, and a sign right after a symbol
// is blanked with the character after it ("# conn fe+3 o-2 2.2" ->
// "# conn Fe   O   2.2").
void normalise_conn(editor_model::Text<80>& comment) {
  // Positions count from 1 as in the comment text. Outside 1 to 80 a read gives a blank and a
  // write does nothing, so looking ahead at the end of the comment needs no test of its own.
  auto at = [&](int q) { return q >= 1 && q <= 80 ? comment(q) : ' '; };
  auto put = [&](int q, char c) {
    if (q >= 1 && q <= 80) comment(q) = c;
  };
  // The search runs on a copy in capitals, so the keyword is found in any case and stays as typed.
  const std::size_t found = text::Upper_Case(comment.view()).find("CONN");
  if (found == std::string::npos) return;
  const int p = static_cast<int>(found) + 1;
  const int last = comment.trimmed_length();
  auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  auto low = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  // With p on the C, q starts on the last N and the first step moves it just behind the keyword.
  // In "# conn fe+3 o-2 2.2" p is 3 and q starts at 6.
  int q = p + 3, items = 0;
  // The bound is the number of characters after the keyword. Each pass moves at least one on, so
  // the loop cannot run past the text.
  for (int pass = 0; pass < last - p - 3; ++pass) {
    ++q;
    if (at(q) == ' ') continue;
    if (at(q + 1) == ' ') {
      put(q, up(at(q)));
    } else if (at(q + 1) == '+' || at(q + 1) == '-') {
      put(q, up(at(q)));
      put(q + 1, ' ');
      put(q + 2, ' ');
      q += 2;
    } else {
      put(q, up(at(q)));
      // In "fe+3" at position 8 this gives "Fe", blanks positions 10 and 11 and moves q to the
      // blank at 12. The next pass finds "o-2" at 13.
      put(q + 1, low(at(q + 1)));
      if (at(q + 2) == '+' || at(q + 2) == '-') {
        put(q + 2, ' ');
        put(q + 3, ' ');
        q += 4;
      } else {
        q += 1;
      }
    }
    // Stops after the second symbol, so the distance behind it is not taken for a species.
    if (++items == 2) break;
  }
}

}  // namespace

// Finds where the phase's atoms start, lets one reader take them by Jbt, then reads the closing
// lines in file order. Any failure ends the call at once, so later lines are not read from a wrong
// place.
void Editor_Read_Atom_Lines(int i, int n) {
  auto& ph = Phase_Tables;
  const int first = first_atom(i);
  // The limit is for the atoms of all phases so far, not for this one alone, and is tested before
  // any atom is stored.
  if (n < 0 || first + n > editor_model::Max_Atoms) {
    store_error({format_line("(a,i6,a,i3,a,i4)", {" Too many atoms:", first + n, " up to Phase: ", i,
                                                  " # limited to: ", editor_model::Max_Atoms})});
    return;
  }
  const int j = std::abs(ph.Jbt(i));
  if (j == 15) ph.Used_Fourier_Kvec_Flags(0, i) = 1;
  if (n > 0) {
    // The sign matters for 6 only: Jbt 6 is read as nuclear and -6 in the format of Jbt 10. The
    // other choices use the absolute value, and whatever is left is read as magnetic.
    if (j == 0 || j == 2 || ph.Jbt(i) == 6)
      read_nuclear(i, n, first);
    else if (j == 4)
      Read_Rigid_Body_Atoms(i, n, first);
    else if (j == 10 || ph.Jbt(i) == -6)  // magnetic modes: the atoms of a magnetic-group phase
      read_jbt10(i, n, first);
    else if (j == 15)
      read_jbt15(i, n, first);
    else
      read_magnetic(i, n, first);
    if (text::FindFMT_Error_Code != 0) return;
  }
  if (pcr_rules::Symmetry_Mode_Lines_Present(ph.Jbt(i), ph.Nat(i))) {
    Read_Symmetry_Modes(i);
    if (text::FindFMT_Error_Code != 0) return;
  }
  // The identity and a zero origin are set first, so a phase without transformation lines does not
  // keep an older matrix.
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) ph.Setting_Matrix(r, c, i) = r == c ? 1.0f : 0.0f;
    ph.Setting_Origin(r, i) = 0.0f;
  }
  if (pcr_rules::Transformation_Lines_Present(ph.Jbt(i), ph.Nat(i), ph.Jdi(i)))
    for (int r = 1; r <= 3; ++r)
      if (!read_data_line("ffff", {ph.Setting_Matrix(r, 1, i), ph.Setting_Matrix(r, 2, i), ph.Setting_Matrix(r, 3, i),
                                   ph.Setting_Origin(r, i)}))
        return;
  // Done last, when the whole atom block has been read; after an error the comments stay as they
  // were typed.
  for (int k = first + 1; k <= first + n; ++k) normalise_conn(Atom_Tables.Atom_Comment(k));
}

}  // namespace qv::editor_reader
