/*
 * Finds the neighbours of each atom and turns them into a distance and angle listing, a file of
 * suggested restraints and the geometry loops of a CIF, each of them optional. For one atom at a
 * time, search_atom fills both the shared Coordination_Tables and a private neighbour list, and
 * angles_of_atom then pairs up that list, so the two must run in this order before the next atom.
 * Listing lines and angle help lines are written at once, while restraint lines and CIF rows are
 * collected and written after the last atom. Problems are reported through Geometry_Error_State.
 */
#include "library/geometry/restraints_file.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/coordination.h"
#include "library/geometry/distance_sigma.h"
#include "library/geometry/neighbour_search.h"
#include "library/math/math_core.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/fraction_text.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::geometry {

namespace {

constexpr double to_deg = 57.29577951308232;
constexpr int line_length = 132;

// Sets an exact width: longer text is cut as well as shorter text filled.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string left_adjusted(std::string_view s) { return runtime::Adjust_Left(s); }

// width can only shorten the text, which is formed in a field of 20 characters.
std::string value_sigma(float v, float s, int width) {
  runtime::Fixed_Text<20> t;
  text::Value_Sigma_Text(v, s, t);
  return std::string(t.view().substr(0, static_cast<std::size_t>(width)));
}

std::string site_code(int op, const Vector3& t) {
  runtime::Fixed_Text<20> code;
  symmetry::Format_Site_Symm_Code(op, t, code);
  return trimmed(code.view());
}

// A label as the CIF loops write it: blank-padded to four characters, whole
// when longer, so that it matches _atom_site_label.
std::string cif_label(std::string_view label) {
  std::string s = trimmed(label);
  return s.size() < 4 ? padded(s, 4) : s;
}

// The angle loop's label field: the first four characters of the short name
// for labels of up to three characters, the whole label otherwise.
std::string cif_angle_label(std::string_view label, std::size_t width) {
  const std::string s = trimmed(label);
  if (s.size() <= 3) return Short_Name(label).substr(0, width);
  // The third label is asked for with width 6 and is followed directly by the angle value, so a
  // long label needs its own separating blank. After the first two labels the caller adds it.
  return width > 4 ? s + " " : s;
}

// Writes the operator number and the three lattice translations offset by 5, as CIF symmetry codes
// require: operator 3 with translation (0, 1, -1) gives "3_564", and 555 means no translation.
// Only translations from -5 to 4 fit the single digits. The flag adds a "?" as the value of the
// publication flag column.
std::string cif_symmetry(int op, const Vector3& t, bool flag) {
  const int t1 = static_cast<int>(std::lround(t[0] + 5.0f)), t2 = static_cast<int>(std::lround(t[1] + 5.0f)),
            t3 = static_cast<int>(std::lround(t[2] + 5.0f));
  return flag ? runtime::Format_Text("(a,i3,a,3i1,a)", {" ", op, "_", t1, t2, t3, " ?"})
              : runtime::Format_Text("(a,i3,a,3i1)", {" ", op, "_", t1, t2, t3});
}

void put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(unit, fmt, items);
}
void line(int unit, std::string_view text) { runtime::Write_Formatted(unit, "(a)", {text}); }

// One neighbour of the current central atom.
struct Neighbour {
  int atom = 0;       // 1-based
  int op = 0;         // 1-based
  Vector3 x{};        // position of the image
  Vector3 sigma{};    // X_Sigma of the atom
  Vector3 lattice{};  // lattice translation
  float d = 0.0f, s = 0.0f;
};

void write_restraints_header(int u) {
  line(u, " FILE with lines for soft distance and angle constraints (restraints).");
  line(u, " It is intended to help editing PCR files with restraints by pasting, ");
  line(u, " after correcting the values as wished, to the appropriate lines.  ");
  line(u, " Lines with repeated identical distances have been excluded because symmetry ");
  line(u, " already force a hard constraint.");
  line(u, " Accidental coincidences have also been excluded, check that in list of distances! ");
  put(u, "(/,a)", {" Warning! "});
  put(u, "(a,/,a,/)", {" Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!"});
}

void write_cif_header(int u, const symmetry::SpaceGroup_Type& sg) {
  line(u, " ");
  line(u, "#=============================================================================#");
  line(u, "#                      UNIT CELL INFORMATION                                  #");
  line(u, "#=============================================================================#");
  line(u, "_symmetry_cell_setting                " + trimmed(sg.Crystal_System.view()));
  line(u, "_symmetry_space_group_name_H-M       '" + trimmed(sg.HM_Symbol.view()) + "'");
  line(u, "_symmetry_space_group_name_Hall      '" + trimmed(sg.Hall_Symbol.view()) + "'");
  line(u, " ");
  line(u, "loop_");
  line(u, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // The smaller of the two counts is used, so a group record with fewer operator texts than its
  // multiplicity is not read past its end.
  const int m = std::min(sg.Multiplicity, static_cast<int>(sg.Op_Texts.size()));
  for (int k = 0; k < m; ++k) line(u, "'" + trimmed(sg.Op_Texts[k].view()) + "'");
  line(u, " ");
  line(u, "#=============================================================================#");
  line(u, "#                       MOLECULAR GEOMETRY                                    #");
  line(u, "#=============================================================================#");
}

// True when `stored` has the same pair of labels (either order) and the same
// columns 51 to 132 as `fresh`.
bool same_restraint(const std::string& stored, const std::string& fresh) {
  const std::string_view a(stored), b(fresh);
  // The offsets follow the format in restraint(): labels in columns 1-4 and 7-10, distance and
  // deviation from column 51. The operator number and translations between them are ignored, so
  // equal distances to symmetry images count as one restraint.
  const bool labels = (a.substr(0, 4) == b.substr(0, 4) && a.substr(6, 4) == b.substr(6, 4)) ||
                      (a.substr(0, 4) == b.substr(6, 4) && a.substr(6, 4) == b.substr(0, 4));
  return labels && a.substr(50) == b.substr(50);
}

// Holds the state of one run. The cell, group and atoms are kept by reference and must outlive the
// object. Collected lines accumulate and are not cleared, so each run needs a fresh object.
class Restraints_Writer {
 public:
  Restraints_Writer(float dmax, float dangl, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                    const atoms::Atom_Site_List_Type& atoms)
      : dmax_(dmax), dangl_(dangl), cell_(cell), sg_(sg), atoms_(atoms) {}

  void run(std::optional<int> lun, std::optional<int> lun_rest, std::optional<int> lun_cif,
           std::optional<std::string_view> file_rest, std::optional<float> dmax_rest, std::optional<float> ang_min);

 private:
  bool search_atom(int i);
  void angles_of_atom(int i);
  void distance_line(int i, const Neighbour& nb);
  void restraint(int i, const Neighbour& nb);
  void cif_bond(int i, const Neighbour& nb);
  void afix(const std::string& text_line);
  void finish_restraints();
  void finish_cif();
  std::string label(int atom) const { return std::string(atoms_.Atoms[atom - 1].Label.view()); }
  // Joins the operator's own translation to the lattice translation, giving the full shift that
  // goes with the rotation number in the restraints file.
  Vector3 full_translation(const Neighbour& nb) const {
    const Vector3& t = sg_.Ops[nb.op - 1].Translation;
    return {t[0] + nb.lattice[0], t[1] + nb.lattice[1], t[2] + nb.lattice[2]};
  }
  // Gives 0 for an operator outside the table, which stays empty unless the restraints file was
  // opened.
  int itnum(int op) const { return op >= 1 && op <= static_cast<int>(itnum_.size()) ? itnum_[op - 1] : 0; }

  float dmax_, dangl_;
  const cell::Cell_Type& cell_;
  const symmetry::SpaceGroup_Type& sg_;
  const atoms::Atom_Site_List_Type& atoms_;
  // Number of atoms, number of operators applied, and the neighbour capacity per atom in the
  // coordination tables.
  int n_ = 0, m_ = 0, max_ = 0;
  bool listing_ = false;
  // A negative rest_ or cif_ means that output is off; the later steps test for this before they
  // write.
  int lun_ = 6, rest_ = -1, cif_ = -1;
  float dmax_rest_ = 0.0f, ang_min_ = 45.0f;
  int identity_ = 1;
  cell::Orth_Derivatives deriv_{};
  std::vector<int> itnum_;
  // Neighbours of the current atom only, in search order. Entry c - 1 here corresponds to row c of
  // the coordination tables.
  std::vector<Neighbour> nbs_;
  // restraints_ and dfix_ grow together, one entry each per distance kept.
  std::vector<std::string> restraints_, dfix_, afix_, cif_bonds_, cif_angles_;
  std::string angle_format_;
  std::vector<Vector3> images_cache_;   // every atom under every operator
  bool afix_pair_start_empty_ = false;  // no AFIX line stored when the pair began
};

void Restraints_Writer::run(std::optional<int> lun, std::optional<int> lun_rest, std::optional<int> lun_cif,
                            std::optional<std::string_view> file_rest, std::optional<float> dmax_rest,
                            std::optional<float> ang_min) {
  listing_ = lun && *lun >= 1;
  if (listing_) lun_ = *lun;
  // A restraint limit above dmax_ has no further effect, because restraints are drawn only from
  // neighbours found within dmax_.
  dmax_rest_ = dmax_rest ? *dmax_rest : dmax_;
  ang_min_ = ang_min ? *ang_min : 45.0f;
  Reset_Geometry_Error();
  n_ = atoms::atom_count(atoms_);
  m_ = std::min(sg_.Multiplicity, static_cast<int>(sg_.Ops.size()));
  Allocate_Coordination_Tables(atoms_, sg_.Multiplicity, dmax_, max_);
  // The tables must exist before any search writes to them. Leaving here means that no output file
  // has been opened or replaced yet.
  if (Geometry_Error_State.flag) return;
  cell::Calc_Orth_Matrix_Derivatives(cell_, deriv_, "A");
  if (lun_rest) {
    const std::string name = trimmed(file_rest ? *file_rest : Default_Restraints_File);
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Replace;
    opt.action = runtime::File_Action::Write;
    const int status = runtime::Open_Unit(*lun_rest, name, opt);
    if (status == runtime::Io_Ok) {
      rest_ = *lun_rest;
      write_restraints_header(rest_);
      // The identity is the first number of the range searched below: 25 of 25 to 36 on hexagonal
      // axes, 1 of 1 to 24 otherwise. angles_of_atom compares against it, so the value and the
      // ranges must change together.
      identity_ = sg_.Hexagonal_Axes ? 25 : 1;
      itnum_.resize(static_cast<std::size_t>(std::max(m_, 0)));
      for (int k = 0; k < m_; ++k) {
        if (sg_.Hexagonal_Axes)
          symmetry::Find_Rotation_Index(sg_.Ops[k].Rotation, 25, 36, itnum_[k]);
        else
          symmetry::Find_Rotation_Index(sg_.Ops[k].Rotation, 1, 24, itnum_[k]);
      }
    } else {
      // A failed opening sets the error but does not end the run: rest_ stays negative, and the
      // listing and the CIF part are still produced.
      lib::Set_Error(Geometry_Error_State, " => Cannot open the restraints file " + name + " (I/O status " +
                                               std::to_string(status) + ")");
    }
  }
  // The CIF unit is neither opened nor closed here, unlike the restraints unit; the caller has to
  // do both.
  if (lun_cif) {
    cif_ = *lun_cif;
    write_cif_header(cif_, sg_);
  }
  if (dangl_ > 0.001f && listing_)
    angle_format_ = "(3(a,a,a,a,a,a,a,a12,/),a,a,a,3f9.5,a,a,a,3f9.5)";
  nbs_.reserve(static_cast<std::size_t>(max_));
  for (int i = 1; i <= n_; ++i) {
    if (!search_atom(i)) {
      // Too many distances: what the file holds so far is closed as it is.
      if (rest_ >= 0) runtime::Close_Unit(rest_);
      // The collected restraint lists and the CIF loops are not written in this case. Table
      // entries of earlier atoms remain.
      return;
    }
    if (dangl_ > 0.001f) angles_of_atom(i);
  }
  if (rest_ >= 0) finish_restraints();
  if (cif_ >= 0) finish_cif();
}

// Runs the shared search around atom i and records each accepted image in the tables, in nbs_ and
// in the outputs that are switched on. Returns false when the atom has more neighbours than the
// tables can hold.
bool Restraints_Writer::search_atom(int i) {
  auto& tab = Coordination_Tables;
  const atoms::Atom_Site_Type& ai = atoms_.Atoms[i - 1];
  const Vector3 x0 = ai.X, s0 = ai.X_Sigma;
  const std::string si = Short_Name(ai.Label.view());
  if (listing_) {
    put(lun_, "(/,/,a)", {"    -------------------------------------------------------------------"});
    put(lun_, "(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax_, "  to atom: ", si, x0[0], x0[1], x0[2]});
    put(lun_, "(a,/,/)", {"    -------------------------------------------------------------------"});
    put(lun_, "(/,/,a,/,/)",
        {" Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op."});
  }
  // The images depend only on the atoms and operators, so the first call computes them and later
  // atoms reuse them.
  if (images_cache_.empty()) {
    std::vector<Vector3> xs(static_cast<std::size_t>(n_));
    for (int k = 0; k < n_; ++k) xs[k] = atoms_.Atoms[k].X;
    std::vector<detail::Image_Generator> gens(static_cast<std::size_t>(std::max(m_, 0)));
    // The generators carry no extra shift, so generator g stands for operator g + 1 in the
    // callback below.
    for (int k = 0; k < m_; ++k) gens[k].op = k + 1;
    images_cache_ = detail::all_images(xs, sg_, gens);
  }
  std::array<int, 3> box{};
  // The added 2.5 widens the box for atoms whose coordinates or images lie outside the cell. With
  // dmax 3 and an edge of 5, 0.6 + 2.5 = 3.1 rounds to 3, so translations -3 to 3 are allowed; the
  // search then narrows this range itself.
  for (int l = 0; l < 3; ++l) box[l] = detail::box_extent(std::round(static_cast<double>(dmax_ / cell_.Lengths[l] + 2.5f)));
  nbs_.clear();
  std::vector<Vector3> found;
  bool overflow = false;
  // An image that falls on the central atom, or on an image of the same atom already kept, is not
  // passed on. On a special position the first operator to reach a point is therefore the one
  // recorded.
  detail::search_around(x0, cell_, n_, m_, images_cache_, box, dmax_, found,
                        [&](int j, int g, const std::array<int, 3>& t, const Vector3& x1, float) {
                          Neighbour nb;
                          nb.atom = j + 1;
                          nb.op = g + 1;
                          nb.x = x1;
                          nb.sigma = atoms_.Atoms[j].X_Sigma;
                          nb.lattice = {static_cast<float>(t[0]), static_cast<float>(t[1]),
                                        static_cast<float>(t[2])};
                          // The distance is computed again here because the search supplies it
                          // without a deviation.
                          Distance_and_Sigma(cell_, deriv_, x0, x1, s0, nb.sigma, nb.d, nb.s);
                          // Tested before storing, so exactly max_ neighbours still fit and only
                          // the next one stops the search.
                          if (static_cast<int>(nbs_.size()) >= max_) {
                            overflow = true;
                            return false;
                          }
                          nbs_.push_back(nb);
                          const int c = static_cast<int>(nbs_.size());
                          tab.Neighbour_Distance(c, i) = nb.d;
                          tab.Neighbour_Distance_Sigma(c, i) = nb.s;
                          tab.Neighbour_Index(c, i) = nb.atom;
                          tab.Neighbour_Operator(c, i) = nb.op;
                          tab.Neighbour_Translation(c, i) = nb.lattice;
                          if (listing_) distance_line(i, nb);
                          if (rest_ >= 0 && nb.d <= dmax_rest_) restraint(i, nb);
                          if (cif_ >= 0) cif_bond(i, nb);
                          return true;
                        });
  if (overflow) {
    lib::Set_Error(Geometry_Error_State, " => Too many distances around atom: " + si);
    return false;
  }
  // Set only after a complete search; an atom that overflowed does not get its count updated.
  tab.Coordination_Number[i - 1] = static_cast<int>(nbs_.size());
  return true;
}

void Restraints_Writer::distance_line(int i, const Neighbour& nb) {
  runtime::Fixed_Text<40> tt;
  text::Fraction_Vector_Text(nb.lattice, tt);
  // The operator column is left empty when the group has no text for this operator.
  const std::string op_text = nb.op <= static_cast<int>(sg_.Op_Texts.size()) ? trimmed(sg_.Op_Texts[nb.op - 1].view())
                                                                             : std::string();
  put(lun_, "(a,3i4,a,a,a,a,a,a12,3f8.4,a,t85,a)",
      {" ", i, nb.atom, nb.op, "  (", Short_Name(label(i)), ")-(", Short_Name(label(nb.atom)), "):",
       value_sigma(nb.d, nb.s, 20), nb.x[0], nb.x[1], nb.x[2], "  " + std::string(tt.view()), op_text});
}

void Restraints_Writer::restraint(int i, const Neighbour& nb) {
  const Vector3 t = full_translation(nb);
  runtime::Fixed_Text<line_length> ln;
  // same_restraint() depends on these column positions, so the format and its offsets must be
  // changed together.
  runtime::Write_Internal(ln, "(a4,2x,a4,i5,3f10.5,5x,2f7.4)",
                          {label(i), label(nb.atom), itnum(nb.op), t[0], t[1], t[2], nb.d, nb.s});
  const std::string fresh(ln.view());
  // A bond met again from its other end has the labels swapped but the same distance and
  // deviation, and is dropped. Six equal distances from one atom to images of one other atom
  // likewise leave a single line.
  for (auto it = restraints_.rbegin(); it != restraints_.rend(); ++it)
    if (same_restraint(*it, fresh)) return;
  restraints_.push_back(fresh);
  runtime::Fixed_Text<line_length> df;
  runtime::Write_Internal(df, "(a,2f9.5,a)",
                          {"DFIX ", nb.d, nb.s, "  " + trimmed(label(i)) + "  " + trimmed(label(nb.atom))});
  // Reached only for a line that was kept, which holds dfix_ to the same length as restraints_.
  // Trimming first puts the site code directly behind the second label.
  dfix_.push_back(trimmed(df.view()) + site_code(nb.op, nb.lattice));
}

// Makes one row per neighbour without looking for repeats, so symmetry-equal bonds and the same
// bond seen from its other atom have rows of their own.
void Restraints_Writer::cif_bond(int i, const Neighbour& nb) {
  cif_bonds_.push_back(cif_label(label(i)) + "  " + cif_label(label(nb.atom)) + " " +
                       value_sigma(nb.d, nb.s, 12) + padded(cif_symmetry(nb.op, nb.lattice, true), 12));
}

// Stores an angle restraint unless an equivalent one is present. Lines are compared up to and
// including the first underscore, or over their whole text when there is none, so what follows the
// underscore does not make a line distinct.
void Restraints_Writer::afix(const std::string& fresh) {
  const std::string ln = padded(fresh, line_length);
  // While the first pair that stores lines is being handled the comparison is skipped, so all its
  // lines are kept.
  if (!afix_.empty() && !afix_pair_start_empty_) {
    const std::size_t u = ln.find('_');
    const std::size_t p = u != std::string::npos ? u + 1 : static_cast<std::size_t>(runtime::Trimmed_Length(ln));
    for (auto it = afix_.rbegin(); it != afix_.rend(); ++it)
      if (it->compare(0, p, ln, 0, p) == 0) return;
  }
  afix_.push_back(ln);
}

// Treats each pair of neighbours within dangl_ as a triangle with atom i. It reads nbs_, so
// search_atom must have just run for the same atom.
void Restraints_Writer::angles_of_atom(int i) {
  const std::string L = label(i);
  const std::string si = Short_Name(L);
  const Vector3 x0 = atoms_.Atoms[i - 1].X;
  if (rest_ >= 0) put(rest_, "(a,a)", {"=> Help for possible angle restraints around atom ", L});
  if (listing_) {
    put(lun_, "(/,/,a)", {"   -------------------------------------------------------"});
    put(lun_, "(a,a,3f8.4)", {"   -  Angles around atom: ", si, x0[0], x0[1], x0[2]});
    put(lun_, "(a,/)", {"   -------------------------------------------------------"});
  }
  const int c = static_cast<int>(nbs_.size());
  for (int j = 0; j < c; ++j) {
    const Neighbour& nj = nbs_[j];
    if (!(nj.d >= 0.001f && nj.d <= dangl_)) continue;
    const int ij = itnum(nj.op);
    const Vector3 tj = full_translation(nj);
    // Starting at j + 1 visits each pair once; the restraint cases below add the reversed order
    // where it is wanted.
    for (int k = j + 1; k < c; ++k) {
      const Neighbour& nk = nbs_[k];
      if (!(nk.d >= 0.001f && nk.d <= dangl_)) continue;
      const int ik = itnum(nk.op);
      const Vector3 tk = full_translation(nk);
      float djk, sjk;
      Distance_and_Sigma(cell_, deriv_, nk.x, nj.x, nk.sigma, nj.sigma, djk, sjk);
      // Two different atoms can share one site and both be neighbours. Their separation is then
      // zero and would be a divisor in the angles at j and k.
      if (djk < 0.0001f) continue;
      const float dj = nj.d, dk = nk.d, sj = nj.s, sk = nk.s;
      // Law of cosines for the angle at the central atom, then at neighbour k; the angle at j is
      // the remainder to 180. Sides dj = dk = 2 and djk = 2.828 give 90, 45 and 45 degrees.
      const float ai = math::Acos_Degrees((dj / dk + dk / dj - djk * djk / (dj * dk)) / 2.0f);
      const float ak = math::Acos_Degrees((djk / dk + dk / djk - dj * dj / (djk * dk)) / 2.0f);
      const float aj = 180.0f - ai - ak;
      auto sq = [](double x) { return x * x; };
      // Each deviation combines the relative deviations of the two sides that meet at the angle
      // with a term for the side opposite it, in the same form as Angle_and_Sigma.
      const float s_i = static_cast<float>(to_deg * std::sqrt(sq(sj / dj) + sq(sk / dk) + sq(sjk * djk / (dj * dk))));
      const float s_k = static_cast<float>(to_deg * std::sqrt(sq(sk / dk) + sq(sjk / djk) + sq(sj * dj / (dk * djk))));
      const float s_j = static_cast<float>(to_deg * std::sqrt(sq(sj / dj) + sq(sjk / djk) + sq(sk * dk / (dj * djk))));
      const std::string Nj = Short_Name(label(nj.atom)), Nk = Short_Name(label(nk.atom));
      if (listing_) {
        // Brings each text to the width of its a21 field, so the three distances stay in columns
        // whatever their length.
        auto cut21 = [](std::string s) { return padded(std::move(s), 21); };
        put(lun_, "(/,a,3a21)",
            {"     Atm-1   Atm-2   Atm-3           ", cut21(" d12 =" + value_sigma(dj, sj, 20)),
             cut21("  d23 =" + value_sigma(dk, sk, 20)), cut21("   d13 =" + value_sigma(djk, sjk, 20))});
        put(lun_, angle_format_,
            {"    (", Nj, ")-(", si, ")-(", Nk, "):", value_sigma(ai, s_i, 20), "    (", si, ")-(", Nk, ")-(", Nj,
             "):", value_sigma(ak, s_k, 20), "    (", si, ")-(", Nj, ")-(", Nk, "):", value_sigma(aj, s_j, 20),
             "         (", Nj, ") :", nj.x[0], nj.x[1], nj.x[2], "  (", Nk, ") :", nk.x[0], nk.x[1], nk.x[2]});
      }
      if (rest_ >= 0) {
        // Cases a and b have their vertex at neighbour j or k and start from the central atom,
        // which is in its listed position. Their output has operator numbers and translations for
        // the second and third atoms only.
        const bool case_a = aj >= ang_min_, case_b = ak >= ang_min_;
        // With the vertex at the central atom, a neighbour comes first in the line, where no
        // operator can be given. It must therefore be unmoved: identity rotation and zero total
        // translation. Case d is the same test for the other neighbour, and both can hold for one
        // pair.
        const bool case_c = ai >= ang_min_ && ij == identity_ &&
                            std::fabs(tj[0]) + std::fabs(tj[1]) + std::fabs(tj[2]) < 0.001f;
        const bool case_d = ai >= ang_min_ && ik == identity_ &&
                            std::fabs(tk[0]) + std::fabs(tk[1]) + std::fabs(tk[2]) < 0.001f;
        constexpr std::string_view help = "(3(a6,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)";
        if (case_a) put(rest_, help, {L, Nj, Nk, ij, ik, tj[0], tj[1], tj[2], tk[0], tk[1], tk[2], aj, s_j});
        if (case_b) put(rest_, help, {L, Nk, Nj, ik, ij, tk[0], tk[1], tk[2], tj[0], tj[1], tj[2], ak, s_k});
        if (case_c)
          put(rest_, help,
              {left_adjusted(Nj), L, Nk, identity_, ik, tj[0], tj[1], tj[2], tk[0], tk[1], tk[2], ai, s_i});
        if (case_d)
          put(rest_, help,
              {left_adjusted(Nk), " " + L, Nj, identity_, ij, tk[0], tk[1], tk[2], tj[0], tj[1], tj[2], ai, s_i});
        // The site codes use the lattice translation alone, while the help lines above show the
        // full translation.
        const std::string cj = site_code(nj.op, nj.lattice), ck = site_code(nk.op, nk.lattice);
        const std::string tl = trimmed(L), tnj = trimmed(Nj), tnk = trimmed(Nk);
        auto afix_line = [](float a, float s, const std::string& text) {
          runtime::Fixed_Text<line_length> ln;
          runtime::Write_Internal(ln, "(a,2f9.3,a)", {"AFIX ", a, s, text});
          return trimmed(ln.view());
        };
        // Must be taken before the four calls below, since the first stored line would otherwise
        // switch on the comparison for the rest of the pair.
        afix_pair_start_empty_ = afix_.empty();
        if (case_a) afix(afix_line(aj, s_j, "  " + tl + " " + tnj) + cj + " " + tnk + ck);
        if (case_b) afix(afix_line(ak, s_k, "  " + tl + " " + tnk) + ck + " " + tnj + cj);
        // Only the third atom gets a site code here: the first is unmoved by the condition of the
        // case and the vertex is the central atom.
        if (case_c) afix(afix_line(ai, s_i, " " + tnj + "  " + tl) + " " + tnk + ck);
        if (case_d) afix(afix_line(ai, s_i, " " + tnk + "  " + tl) + " " + tnj + cj);
      }
      // The limit for CIF angles is fixed at 45 degrees and does not follow ang_min_. Only the
      // angle at the central atom is recorded, since those at j and k are not angles between bonds
      // of that atom.
      if (cif_ >= 0 && ai > 45.0f)
        cif_angles_.push_back(cif_angle_label(label(nj.atom), 4) + " " + cif_angle_label(L, 4) + " " +
                              cif_angle_label(label(nk.atom), 6) + value_sigma(ai, s_i, 12) + " " +
                              trimmed(cif_symmetry(nj.op, nj.lattice, false)) + " " +
                              trimmed(cif_symmetry(nk.op, nk.lattice, true)));
    }
  }
}

void Restraints_Writer::finish_restraints() {
  // Also the right count for the DFIX list further down, because both lists receive their entries
  // together.
  const int r = static_cast<int>(restraints_.size());
  put(rest_, "(/,a,i5)", {"=> Total number of independent distances: ", r});
  put(rest_, "(a,/)", {"   List of possible restraints: "});
  line(rest_, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const std::string& s : restraints_) put(rest_, "(2x,a)", {trimmed(s)});
  put(rest_, "(/,a)", {"   ========================================= "});
  line(rest_, "   List of possible restraints in CFL format ");
  put(rest_, "(a,/)", {"   ========================================= "});
  put(rest_, "(/,a,i5)", {"=> Total number of independent distance restraints: ", r});
  for (const std::string& s : dfix_) line(rest_, trimmed(s));
  put(rest_, "(/,a,i5)", {"=> Total number of possible angle restraints: ", static_cast<int>(afix_.size())});
  for (const std::string& s : afix_) line(rest_, trimmed(s));
  // Closed here because run() opened this unit.
  runtime::Close_Unit(rest_);
}

void Restraints_Writer::finish_cif() {
  // The loop header is written only when rows exist, since a CIF loop without values is not valid.
  if (!cif_bonds_.empty()) {
    // The order of these names must match the order in which cif_bond() joins its fields; the last
    // one takes the "?" from cif_symmetry().
    for (const char* s : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                          "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      line(cif_, s);
    for (const std::string& s : cif_bonds_) line(cif_, trimmed(s));
  }
  if (!cif_angles_.empty()) {
    line(cif_, "");
    // Here too the names follow the row built in angles_of_atom: three labels with the central
    // atom second, the angle, then the symmetry codes of the first and third atoms.
    for (const char* s : {"loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                          "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                          "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      line(cif_, s);
    for (const std::string& s : cif_angles_) line(cif_, trimmed(s));
  }
}

}  // namespace

void Write_Restraints_File(float Dmax, float Dangl, const cell::Cell_Type& Cell, const symmetry::SpaceGroup_Type& SpG,
                           const atoms::Atom_Site_List_Type& Atoms, std::optional<int> Lun, std::optional<int> Lun_Rest,
                           std::optional<int> Lun_Cif, std::optional<std::string_view> File_Rest,
                           std::optional<float> Dmax_Rest, std::optional<float> Ang_Min) {
  // A new writer for each call, so no collected lines or cached images carry over. The
  // coordination tables and the error state are what remains for the caller besides the written
  // output.
  Restraints_Writer w(Dmax, Dangl, Cell, SpG, Atoms);
  w.run(Lun, Lun_Rest, Lun_Cif, File_Rest, Dmax_Rest, Ang_Min);
}

}  // namespace qv::geometry
