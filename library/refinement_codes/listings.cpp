/*
 * Writes fixed-column reports about a refinement: the refined fields with their vector entries,
 * the constraints between them, the restraints and how well these are met. Each public function
 * builds a Listing for one unit, sends all its records through it and returns the status of the
 * first failed write, or Io_Ok. The rows combine the codes and multipliers of the model passed in
 * with the module-wide Refinable_Vector and restraint tables, which are only read. Constraints are
 * worked out from the codes: a code held by two or more fields is a shared parameter, and the
 * field named like its vector entry is the father that the others depend on.
 */
#include "library/refinement_codes/listings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/molecule_codes.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::refinement_codes {

namespace {

// The headings are laid out by hand over the columns of the format in parameter_row, so a change
// to one needs a change to the other.
constexpr std::string_view Column_Header_Head = "    Name      N.Param   Code-Name       Value        L.Bound       ";
constexpr std::string_view Atom_Header_Tail = "U.Bound         Step    Condition   Multiplier    N.Atom";
constexpr std::string_view Global_Header_Tail = "U.Bound         Step    Condition   Multiplier   Order in Model";
constexpr int Symm_Text_Length = 25;

// Writes records to one unit until the first failure, which it keeps.
class Listing {
 public:
  // Without a unit the records go to unit 6.
  explicit Listing(std::optional<int> unit) : unit_(unit.value_or(6)) {}
  void line(std::string_view record) {
    // After a failure later records are dropped, so status_ keeps the first error and callers need
    // not test each write.
    if (status_ == runtime::Io_Ok) status_ = runtime::Write_Record(unit_, record);
  }
  void put(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    // Checked here too, so that nothing is formatted once writing has failed.
    if (status_ == runtime::Io_Ok) line(runtime::Format_Text(fmt, items));
  }
  void title(std::string_view text, int count) {
    line(" ");
    put("(a,i5)", {text, count});
    line(" ");
  }
  // Loops test this to end early after a failure; the records themselves are already held back by
  // line().
  bool ok() const { return status_ == runtime::Io_Ok; }
  int status() const { return status_; }

 private:
  int unit_;
  int status_ = runtime::Io_Ok;
};

// The name of a refined field: code-name and label, trimmed, cut to 20.
std::string field_text(int index, std::string_view label) {
  return std::string(field_name(code_name(index), label).trimmed());
}

std::string vector_name(int p) {
  // A code outside the vector gives an empty name, so the row is still printed, with a blank in
  // that column.
  if (p < 1 || p > static_cast<int>(Refinable_Vector.Vector_Names.size())) return {};
  return std::string(Refinable_Vector.Vector_Names[static_cast<std::size_t>(p - 1)].trimmed());
}

// Missing elements read as 0, which lets parameter_row print a code that has no entry behind it.
float vector_value(const std::vector<float>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0f; }
int vector_int(const std::vector<int>& v, std::size_t i) { return i < v.size() ? v[i] : 0; }

// The parameter row of the common layout for entry p.
void parameter_row(Listing& out, std::string_view name, int p, float multiplier) {
  const Refinable_Vector_Type& v = Refinable_Vector;
  // Turns the 1-based code into an index. Vector_Bounds keeps lower bound, upper bound and step
  // together, so entry 2 has k = 1 and uses elements 3, 4 and 5. Callers leave out fields with
  // code 0.
  const auto k = static_cast<std::size_t>(p - 1);
  const std::string vname = vector_name(p);
  out.put("(t5,a,t16,i3,t27,a,t39,f8.4,t53,f8.4,t67,f8.4,t81,f8.4,t97,i2,t105,f8.3,t113,i9)",
          {name, p, vname, vector_value(v.Vector_Values, k), vector_value(v.Vector_Bounds, 3 * k),
           vector_value(v.Vector_Bounds, 3 * k + 1), vector_value(v.Vector_Bounds, 3 * k + 2),
           vector_int(v.Vector_Conditions, k), multiplier, vector_int(v.Vector_Owners, k)});
}

void column_header(Listing& out, std::string_view tail, int rule) {
  out.line(std::string(Column_Header_Head) + std::string(tail));
  out.line(" " + std::string(static_cast<std::size_t>(rule), '='));
}

// The label of atom n of the list, or "#n" for a number outside it.
std::string atom_label(const atoms::Atom_Site_List_Type& atoms, int n) {
  if (n < 1 || n > atoms::atom_count(atoms)) return "#" + std::to_string(n);
  return std::string(atoms.Atoms[static_cast<std::size_t>(n - 1)].Label.trimmed());
}

// Whether a stored symmetry code reads as "[label_]n[.abc]": an operator
// number of digits, optionally a point and three translation digits.
bool code_reads(std::string_view code) {
  std::string_view c = runtime::Trim_Right(code);
  // For a text of blanks only, the search finds nothing and the minimum removes the whole text
  // instead of running past it.
  c.remove_prefix(std::min(c.find_first_not_of(' '), c.size()));
  // Drops everything up to the last underscore, so a label that itself contains underscores does
  // no harm: "O_2_3.555" leaves "3.555".
  if (const std::size_t u = c.rfind('_'); u != std::string_view::npos) c.remove_prefix(u + 1);
  const std::size_t dot = c.find('.');
  const std::string_view op = c.substr(0, dot);
  auto digits = [](std::string_view s) {
    // An empty part is not a number, so a code such as ".555" is refused.
    if (s.empty()) return false;
    // The cast is needed because isdigit is undefined for negative char values.
    for (char ch : s)
      if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return true;
  };
  // Nine digits is the longest number that always fits in a 32-bit int.
  if (!digits(op) || op.size() > 9) return false;
  // "3.555" passes, as 5 - 1 - 1 = 3 digits follow the point; "3.55" does not.
  return dot == std::string_view::npos || (c.size() - dot - 1 == 3 && digits(c.substr(dot + 1)));
}

// Label, colon and the operator of the code: "O2: -x,y+1/2,-z+1/2", "O2:" for a blank code.
std::string atom_with_operator(const atoms::Atom_Site_List_Type& atoms, int n, std::string_view code,
                               const symmetry::SpaceGroup_Type& group) {
  runtime::Fixed_Text<Symm_Text_Length> text;
  if (runtime::Trimmed_Length(code) != 0) {
    int op = 0;
    math3d::Vector3<float> t{};
    // The operator number is checked against both the multiplicity and the operators actually
    // stored, so indexing Ops stays in range.
    const int ops = std::min(group.Multiplicity, static_cast<int>(group.Ops.size()));
    // A code is parsed only after code_reads accepts it; otherwise op stays 0 and the code is
    // shown as it was stored.
    if (code_reads(code)) symmetry::Parse_Site_Symm_Code(code, op, t);
    if (op >= 1 && op <= ops) {
      const symmetry::Symmetry_Operator_Type& s = group.Ops[static_cast<std::size_t>(op - 1)];
      // Adds the operator's own translation to the one from the code, so that one triplet shows
      // both: (1, 0, 0) and (0, 0.5, 0.5) are written as (1, 0.5, 0.5).
      for (int i = 0; i < 3; ++i) t[i] += s.Translation[i];
      symmetry::Write_SymOp_Triplet(s.Rotation, t, text.ref());
    } else {
      text = runtime::Trim_Right(code);
    }
  }
  // The colon and blank count towards the 25 characters, so 23 remain for the operator and longer
  // text is cut. Trimming leaves just ":" when the code is blank.
  const runtime::Fixed_Text<Symm_Text_Length> shown(": " + std::string(text.view()));
  return atom_label(atoms, n) + std::string(shown.trimmed());
}

// Field indices in the order of the parameter block and of the constraint block.
constexpr std::array<int, 11> Parameter_Order = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11};
// Biso (4) comes before occupancy (5) here, the reverse of the parameter block. atom_relations can
// leave an atom at either field, so this order decides which fields it still examines.
constexpr std::array<int, 11> Constraint_Order = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A field's code and multiplier, copied so that the different members of an atom can be handled in
// one loop.
struct Const_Field {
  int code;
  float multiplier;
};
// Maps a field index to its members: 1 to 3 are the coordinates, 4 Biso, 5 occupancy and 6 to 11
// the elements of U. Index 8, for instance, reads U_Code[2]. Other indices are not checked.
Const_Field field_of(const atoms::Atom_Site_Type& a, int index) {
  if (index <= 3) return {a.X_Code[static_cast<std::size_t>(index - 1)], a.X_Mult[static_cast<std::size_t>(index - 1)]};
  if (index == 4) return {a.Biso_Code, a.Biso_Mult};
  if (index == 5) return {a.Occ_Code, a.Occ_Mult};
  return {a.U_Code[static_cast<std::size_t>(index - 6)], a.U_Mult[static_cast<std::size_t>(index - 6)]};
}

void constraint_head(Listing& out) {
  // The number in the title is the module's own count of relations; the rows below it are found
  // separately by comparing codes.
  out.title(" => Constraints relations: ", Num_Constraint_Relations);
  out.line("       N.Constr     Name      Father    Factor");
  out.line("    " + std::string(45, '='));
}

void relation_row(Listing& out, int row, std::string_view name, std::string_view father, float factor) {
  out.put("(t10,i3,t21,a,t31,a,t39,f8.4)", {row, name, father, factor});
}

// The relation rows of atoms 1..n of a list; `row` counts on.
void atom_relations(Listing& out, const std::vector<atoms::Atom_Site_Type>& list, int n, int& row) {
  // Looks at each vector entry in turn, first counting the fields that hold it and then writing a
  // row for each holder except the father. The list must have at least n atoms, which the callers
  // ensure by clipping.
  for (int q = 1; q <= Refinable_Vector.Vector_Count && out.ok(); ++q) {
    int held = 0;
    for (int i = 0; i < n; ++i)
      for (int f = 1; f <= 11; ++f) held += field_of(list[static_cast<std::size_t>(i)], f).code == q;
    // An entry with a single holder is an ordinary parameter and no constraint. Two fields of the
    // same atom are enough to make one.
    if (held < 2) continue;
    const std::string father = vector_name(q);
    for (int i = 0; i < n; ++i) {
      const atoms::Atom_Site_Type& a = list[static_cast<std::size_t>(i)];
      for (int f : Constraint_Order) {
        const Const_Field c = field_of(a, f);
        if (c.code != q) continue;
        const std::string name = field_text(f, a.Label.view());
        // The father is recognised by name alone, by comparing the field's name with the name
        // stored for the entry.
        if (name == father) {
          // Fields later in Constraint_Order are not examined for this atom: after a Biso father
          // neither the occupancy nor the U elements are. A coordinate father is skipped and the
          // atom's other fields are still looked at.
          if (f == 4 || f == 5) break;  // the father is Biso or occupancy: next atom
          continue;
        }
        // The number is raised before printing and belongs to the caller, so it runs on across
        // entries and blocks.
        relation_row(out, ++row, name, father, c.multiplier);
      }
    }
  }
}

void constraint_block(Listing& out, const atoms::Atom_Site_List_Type& atoms) {
  constraint_head(out);
  int row = 0;
  atom_relations(out, atoms.Atoms, atoms::atom_count(atoms), row);
}

// A refined field of a molecule, with the name its rows carry.
struct Named_Field {
  std::string name;
  int code;
  float multiplier;
};

// The atom fields of molecule atom j in the order x, y, z, occupancy, Biso
// (or x, y, z, Biso, occupancy for the constraint block).
std::array<Named_Field, 5> molecule_atom_fields(const molecules::Molecule_Record_Type& m, int j, bool biso_first) {
  // Molecule atoms are kept as parallel arrays, so the same index picks label, codes and
  // multipliers.
  const auto i = static_cast<std::size_t>(j - 1);
  const std::string_view label = m.Atom_Label[i].view();
  std::array<Named_Field, 5> f;
  for (std::size_t k = 0; k < 3; ++k)
    f[k] = {field_text(static_cast<int>(k) + 1, label), m.Atom_Coords_Code[i][k], m.Atom_Coords_Mult[i][k]};
  const Named_Field occ{field_text(5, label), m.Atom_Occ_Code[i], m.Atom_Occ_Mult[i]};
  const Named_Field biso{field_text(4, label), m.Atom_Biso_Code[i], m.Atom_Biso_Mult[i]};
  // The order is more than layout: List_Molecule_Params asks for Biso first and relies on finding
  // it at index 3.
  f[3] = biso_first ? biso : occ;
  f[4] = biso_first ? occ : biso;
  return f;
}

// The 27 group fields: centre, angles, T (named Th_L_), L (Th_T_), S row by row.
std::array<Named_Field, 27> group_fields(const molecules::Molecule_Record_Type& m) {
  // The size must equal what the loops below fill in, 3 + 3 + 6 + 6 + 9 = 27, because n is not
  // checked.
  std::array<Named_Field, 27> f;
  std::size_t n = 0;
  for (std::size_t k = 0; k < 3; ++k)
    f[n++] = {field_text(13 + static_cast<int>(k), "entre"), m.Centre_Code[k], m.Centre_Mult[k]};
  for (std::size_t k = 0; k < 3; ++k)
    f[n++] = {field_text(16 + static_cast<int>(k), "Orient"), m.Angles_Code[k], m.Angles_Mult[k]};
  // The elements of a tensor all carry the same name here, so rows of one tensor differ by
  // parameter number, not by name.
  for (std::size_t k = 0; k < 6; ++k) f[n++] = {"Th_L_", m.T_Tensor_Code[k], m.T_Tensor_Mult[k]};
  for (std::size_t k = 0; k < 6; ++k) f[n++] = {"Th_T_", m.L_Tensor_Code[k], m.L_Tensor_Mult[k]};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) f[n++] = {"Th_S_", m.S_Tensor_Code(i, j), m.S_Tensor_Mult(i, j)};
  return f;
}

// A molecule's parameter rows: its atoms, a blank line, its group fields.
void molecule_rows(Listing& out, const molecules::Molecule_Record_Type& m) {
  const int n = molecule_atom_count(m);
  // Atoms come in list order, and only fields with a code other than 0 get a row.
  for (int j = 1; j <= n && out.ok(); ++j)
    for (const Named_Field& f : molecule_atom_fields(m, j, false))
      if (f.code != 0) parameter_row(out, f.name, f.code, f.multiplier);
  // Written even if no group field is refined, so that the atom rows are always closed off.
  out.line(" ");
  for (const Named_Field& f : group_fields(m))
    if (f.code != 0) parameter_row(out, f.name, f.code, f.multiplier);
}

// The relation rows of one molecule's group fields for parameter q; a
// father match does not stop the examination.
void group_relations(Listing& out, const molecules::Molecule_Record_Type& m, int q, int& row) {
  const std::array<Named_Field, 27> fields = group_fields(m);
  int held = 0;
  // Counts holders within this one molecule; each true comparison adds 1.
  for (const Named_Field& f : fields) held += f.code == q;
  if (held < 2) return;
  const std::string father = vector_name(q);
  // Fields that share the father's name are all left out, which includes the other elements of a
  // tensor when the father carries that tensor's name.
  for (const Named_Field& f : fields)
    if (f.code == q && f.name != father) relation_row(out, ++row, f.name, father, f.multiplier);
}

}  // namespace

// Writes up to five blocks, each only if its count is at least 1: parameters, constraints, and
// distance, angle and torsion restraints. The group is needed to spell out the symmetry operators
// of the restraint atoms.
int List_Refinable_Params(const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                          std::optional<int> unit) {
  Listing out(unit);
  const int n = atoms::atom_count(atoms);
  if (Refinable_Vector.Vector_Count >= 1) {
    out.title(" => Refinable Parameters: ", Refinable_Vector.Vector_Count);
    column_header(out, Atom_Header_Tail, 123);
    for (int i = 0; i < n && out.ok(); ++i) {
      const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
      for (int f : Parameter_Order) {
        const Const_Field c = field_of(a, f);
        // A negative code would be printed too; only 0 means that the field is not refined.
        if (c.code != 0) parameter_row(out, field_text(f, a.Label.view()), c.code, c.multiplier);
      }
    }
  }
  if (Num_Constraint_Relations >= 1) constraint_block(out, atoms);

  if (Num_Dist_Restraints >= 1) {
    out.title(" => Distance Restraints relations: ", Num_Dist_Restraints);
    out.line("   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op");
    out.line(" " + std::string(63, '='));
    // The title shows the module's count, while the loop also stops at the end of the table, so a
    // count larger than the table cannot lead outside it.
    const int count = std::min(Num_Dist_Restraints, static_cast<int>(Dist_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Dist_Type& r = Dist_Restraints[static_cast<std::size_t>(k - 1)];
      // The first atom stands for itself and is shown by label alone; the symmetry code applies to
      // the second atom.
      out.put("(i7,t11,f8.4,t23,f6.3,t34,a,t43,a)",
              {k, r.Dobs, r.Sigma, atom_label(atoms, r.Atoms[0]),
               atom_with_operator(atoms, r.Atoms[1], r.Symm_Code.view(), group)});
    }
  }
  if (Num_Angle_Restraints >= 1) {
    out.title(" => Angle Restraints relations: ", Num_Angle_Restraints);
    out.line("   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op              Angle   Sigma");
    out.line(" " + std::string(94, '='));
    const int count = std::min(Num_Angle_Restraints, static_cast<int>(Angle_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Angle_Type& r = Angle_Restraints[static_cast<std::size_t>(k - 1)];
      // Symm_Codes has no element for the first atom, so it runs one behind Atoms: code 0 belongs
      // to atom 1 and code 1 to atom 2. The torsion rows go on with code 2 for atom 3.
      out.put("(i7,t13,a,t22,a,t50,a,t75,f12.4,t90,f7.4)",
              {k, atom_label(atoms, r.Atoms[0]), atom_with_operator(atoms, r.Atoms[1], r.Symm_Codes[0].view(), group),
               atom_with_operator(atoms, r.Atoms[2], r.Symm_Codes[1].view(), group), r.Ang_obs, r.Sigma});
    }
  }
  if (Num_Torsion_Restraints >= 1) {
    out.title(" => Torsion Angle Restraints relations: ", Num_Torsion_Restraints);
    out.line("   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      Atom4: Symmetry_Op"
             "              Angle   Sigma");
    out.line(" " + std::string(118, '='));
    const int count = std::min(Num_Torsion_Restraints, static_cast<int>(Torsion_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Torsion_Type& r = Torsion_Restraints[static_cast<std::size_t>(k - 1)];
      out.put("(i7,t13,a,t26,a,t50,a,t74,a,t99,f12.4,t114,f7.4)",
              {k, atom_label(atoms, r.Atoms[0]), atom_with_operator(atoms, r.Atoms[1], r.Symm_Codes[0].view(), group),
               atom_with_operator(atoms, r.Atoms[2], r.Symm_Codes[1].view(), group),
               atom_with_operator(atoms, r.Atoms[3], r.Symm_Codes[2].view(), group), r.Ang_obs, r.Sigma});
    }
  }
  return out.status();
}

int List_Molecular_Crystal_Params(const molecules::Molecular_Crystal_Record_Type& crystal, std::optional<int> unit) {
  Listing out(unit);
  // Both counts are clipped to the stored vectors, so a negative or too large count is harmless in
  // the loops.
  const int nf = std::clamp(crystal.N_Free_Atoms, 0, static_cast<int>(crystal.Free_Atoms.size()));
  const int nm = std::clamp(crystal.N_Molecules, 0, static_cast<int>(crystal.Molecules.size()));
  if (Refinable_Vector.Vector_Count >= 1) {
    out.title(" =>  Refinable Parameters: ", Refinable_Vector.Vector_Count);
    column_header(out, Atom_Header_Tail, 123);
    for (int i = 0; i < nf && out.ok(); ++i) {
      const atoms::Atom_Site_Type& a = crystal.Free_Atoms[static_cast<std::size_t>(i)];
      for (int f : Parameter_Order) {
        const Const_Field c = field_of(a, f);
        if (c.code != 0) parameter_row(out, field_text(f, a.Label.view()), c.code, c.multiplier);
      }
    }
    // Rows of the free atoms come first, then each molecule with its atoms and group fields.
    for (int m = 0; m < nm && out.ok(); ++m) molecule_rows(out, crystal.Molecules[static_cast<std::size_t>(m)]);
  }
  if (Num_Constraint_Relations >= 1) {
    constraint_head(out);
    int row = 0;
    atom_relations(out, crystal.Free_Atoms, nf, row);
    // The free atoms are finished for all entries before this loop starts. For the molecules it
    // covers the group fields, and row continues the numbering of the free atoms.
    for (int q = 1; q <= Refinable_Vector.Vector_Count && out.ok(); ++q)
      for (int m = 0; m < nm; ++m) group_relations(out, crystal.Molecules[static_cast<std::size_t>(m)], q, row);
  }
  return out.status();
}

int List_Molecule_Params(const molecules::Molecule_Record_Type& molecule, std::optional<int> unit) {
  Listing out(unit);
  const int count = Refinable_Vector.Vector_Count;
  if (count >= 1) {
    out.title(" => Refinable Parameters: ", count);
    out.line(" ");
    column_header(out, Atom_Header_Tail, 123);
    molecule_rows(out, molecule);
  }
  // The constraint block does not depend on the one above, so a listing may have either, both or
  // neither.
  if (Num_Constraint_Relations < 1) return out.status();
  constraint_head(out);
  int row = 0;
  const int n = molecule_atom_count(molecule);
  for (int q = 1; q <= count && out.ok(); ++q) {
    int held = 0;
    // Adds up the holders over all atoms of the molecule, so a parameter shared by two atoms is
    // found even if each holds it once.
    for (int j = 1; j <= n; ++j)
      for (const Named_Field& f : molecule_atom_fields(molecule, j, true)) held += f.code == q;
    if (held < 2) continue;
    const std::string father = vector_name(q);
    for (int j = 1; j <= n; ++j) {
      // Asking for Biso first puts it at k = 3 and the occupancy at k = 4, which the break below
      // depends on.
      const std::array<Named_Field, 5> fields = molecule_atom_fields(molecule, j, true);
      for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].code != q) continue;
        if (fields[k].name == father) {
          if (k == 3) break;  // the father is the Biso: the occupancy is not examined
          continue;
        }
        relation_row(out, ++row, fields[k].name, father, fields[k].multiplier);
      }
    }
  }
  // Group fields follow after all atom relations and continue their numbering. An entry held by
  // one atom field and one group field reaches two holders in neither pass and gets no row.
  for (int q = 1; q <= count && out.ok(); ++q) group_relations(out, molecule, q, row);
  return out.status();
}

int List_Magnetic_Params(const atoms::Magnetic_Atom_List_Type& atoms, const magnetic::Magnetic_Domain_Set_Type& domains,
                         const magnetic::Magnetic_Model_Type& model, std::optional<int> unit) {
  Listing out(unit);
  // With an empty vector nothing is written, not even a title.
  if (Refinable_Vector.Vector_Count < 1) return out.status();
  out.title(" => Refinable Parameters: ", Refinable_Vector.Vector_Count);
  column_header(out, Atom_Header_Tail, 123);
  const int n = std::clamp(atoms.N_Atoms, 0, static_cast<int>(atoms.Atoms.size()));
  const bool spherical = model.Moment_Frame.view() == "Spherical_Frame";
  // Takes a 1-based index into Magnetic_Code_Names: 1 to 6 or 7 to 12 for the vector components,
  // 13 for the phase, and 14 to 25 for the twelve basis-function coefficients.
  auto name = [](int index, const atoms::Magnetic_Atom_Type& a) {
    return std::string(field_name(Magnetic_Code_Names[static_cast<std::size_t>(index - 1)], a.Label.view()).trimmed());
  };
  // An atom without a coefficient set has no column to list.
  auto column = [](const atoms::Magnetic_Atom_Type& a) {
    // Picks the last coefficient set in use: two sets give index 1. Max_Coef_Sets is not a valid
    // index and therefore stands for "nothing to list"; the loops below test for it before
    // indexing.
    return a.N_Coef_Sets >= 1 && a.N_Coef_Sets <= atoms::Max_Coef_Sets ? static_cast<std::size_t>(a.N_Coef_Sets - 1)
                                                                       : atoms::Max_Coef_Sets;
  };
  for (int i = 0; i < n && out.ok(); ++i) {
    const atoms::Magnetic_Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::size_t k = column(a);
    if (k == atoms::Max_Coef_Sets) continue;
    // The spherical frame uses the second group of six names. The Rk components take the first
    // three of the chosen group and the Ik components the next three, so in that frame Ik starts
    // at name 10.
    const int first = spherical ? 7 : 1;
    for (std::size_t c = 0; c < 3; ++c)
      if (a.Rk_Code[k][c] != 0)
        parameter_row(out, name(first + static_cast<int>(c), a), a.Rk_Code[k][c], a.Rk_Mult[k][c]);
    for (std::size_t c = 0; c < 3; ++c)
      if (a.Ik_Code[k][c] != 0)
        parameter_row(out, name(first + 3 + static_cast<int>(c), a), a.Ik_Code[k][c], a.Ik_Mult[k][c]);
    if (a.Mphask_Code[k] != 0) parameter_row(out, name(13, a), a.Mphask_Code[k], a.Mphask_Mult[k]);
  }
  // A second pass over the atoms, so that the coefficients of all atoms follow the components and
  // phases of all atoms.
  for (int i = 0; i < n && out.ok(); ++i) {
    const atoms::Magnetic_Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::size_t k = column(a);
    if (k == atoms::Max_Coef_Sets) continue;
    for (std::size_t j = 0; j < 12; ++j)
      if (a.Coef_BasF_Code[k][j] != 0)
        parameter_row(out, name(14 + static_cast<int>(j), a), a.Coef_BasF_Code[k][j], a.Coef_BasF_Mult[k][j]);
  }
  // Keeps the domain loop inside the fixed-size tables. The second column of a domain is read only
  // when the set is chiral.
  const int nd = std::clamp(domains.Domain_Count, 0, magnetic::Max_Domains);
  for (std::size_t d = 0; d < static_cast<std::size_t>(nd) && out.ok(); ++d)
    for (std::size_t r = 0; r < (domains.Chirality ? 2u : 1u); ++r)
      if (domains.Population_Codes[d][r] != 0)
        parameter_row(out, domains.Domain_Labels[d][r].trimmed(), domains.Population_Codes[d][r],
                      domains.Population_Multipliers[d][r]);
  return out.status();
}

int List_Global_Params(const Global_Param_List_Type& list, std::optional<int> unit) {
  Listing out(unit);
  if (Refinable_Vector.Vector_Count < 1) return out.status();
  // This is the number of parameters in the list, whether refined or not, so it may be larger than
  // the number of rows.
  out.title(" => Non-atomic refinable Parameters: ", list.Count);
  column_header(out, Global_Header_Tail, 125);
  const int n = global_count(list);
  for (int i = 0; i < n && out.ok(); ++i) {
    const Global_Param_Type& p = list.Params[static_cast<std::size_t>(i)];
    // A parameter that shares an entry gets its own row, with the same parameter number and values
    // as the one it follows.
    if (p.Code >= 1) parameter_row(out, p.Name.trimmed(), p.Code, p.Multiplier);
  }
  return out.status();
}

namespace {

// An atom column of the fit report: label and whole code, cut or padded to 14.
std::string fit_column(const atoms::Atom_Site_List_Type& atoms, int n, std::string_view code = {}) {
  // The padding is kept, so that several columns can be joined into one text and still line up.
  // The symmetry code is shown as stored, not turned into an operator as in the parameter listing.
  return std::string(runtime::Fixed_Text<14>(atom_label(atoms, n) + std::string(code)).view());
}

void section_head(Listing& out, int rule, std::string_view title, std::string_view header) {
  const std::string rule_line = " " + std::string(static_cast<std::size_t>(rule), '=');
  out.line("");
  out.line(rule_line);
  out.line(title);
  out.line(rule_line);
  out.line("");
  out.line(header);
}

// One row and its term of the cost: the four numbers after the atom columns.
float fit_row(Listing& out, int k, const std::string& atoms_text, float target, float calc, float sigma) {
  // With target 1.54, calculated 1.50 and sigma 0.02 the difference is 0.04, the last column shows
  // 2 and the cost term is 4. Sigma must not be 0, as both results divide by it.
  const float delta = target - calc;
  out.put("(i6,4x,a,4f12.5)", {k, atoms_text, target, calc, sigma, delta / sigma});
  return (delta * delta) / (sigma * sigma);
}

}  // namespace

// Prints observed against calculated values for each kind of restraint and ends each section with
// its own cost. The calculated values are taken from the tables as they stand, so they have to be
// brought up to date before the call.
int Report_Restraint_Fit(const atoms::Atom_Site_List_Type& atoms, std::optional<int> unit) {
  Listing out(unit);
  if (Num_Dist_Restraints >= 1) {
    section_head(out, 60, "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
                 " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   (Do-Dc)/Sigma");
    // Starts again at 0 in each section; the three costs are never added together.
    float cost = 0.0f;
    const int count = std::min(Num_Dist_Restraints, static_cast<int>(Dist_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Dist_Type& r = Dist_Restraints[static_cast<std::size_t>(k - 1)];
      // fit_row both writes the row and returns its share of the cost, so the sum covers exactly
      // the rows that were attempted.
      cost = cost + fit_row(out, k, fit_column(atoms, r.Atoms[0]) + fit_column(atoms, r.Atoms[1], r.Symm_Code.view()),
                            r.Dobs, r.Dcalc, r.Sigma);
    }
    out.line("");
    out.put("(a,f12.5)", {"   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = ", cost});
  }
  if (Num_Angle_Restraints >= 1) {
    section_head(out, 61, "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
                 " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc      Sigma   "
                 "(Ao-Ac)/Sigma");
    float cost = 0.0f;
    const int count = std::min(Num_Angle_Restraints, static_cast<int>(Angle_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Angle_Type& r = Angle_Restraints[static_cast<std::size_t>(k - 1)];
      cost = cost + fit_row(out, k,
                            fit_column(atoms, r.Atoms[0]) + fit_column(atoms, r.Atoms[1], r.Symm_Codes[0].view()) +
                                fit_column(atoms, r.Atoms[2], r.Symm_Codes[1].view()),
                            r.Ang_obs, r.Ang_calc, r.Sigma);
    }
    out.line("");
    out.put("(a,f12.5)", {"   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", cost});
  }
  if (Num_Torsion_Restraints >= 1) {
    section_head(out, 69, "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
                 " Rest#    Atom1         Atom2          Atom3          Atom4            Ang_obs    Ang_calc      "
                 "Sigma   (Ao-Ac)/Sigma");
    float cost = 0.0f;
    const int count = std::min(Num_Torsion_Restraints, static_cast<int>(Torsion_Restraints.size()));
    for (int k = 1; k <= count && out.ok(); ++k) {
      const Restraint_Torsion_Type& r = Torsion_Restraints[static_cast<std::size_t>(k - 1)];
      // Atom columns are joined in restraint order, and each atom after the first brings the
      // symmetry code one index below its own.
      cost = cost + fit_row(out, k,
                            fit_column(atoms, r.Atoms[0]) + fit_column(atoms, r.Atoms[1], r.Symm_Codes[0].view()) +
                                fit_column(atoms, r.Atoms[2], r.Symm_Codes[1].view()) +
                                fit_column(atoms, r.Atoms[3], r.Symm_Codes[2].view()),
                            r.Ang_obs, r.Ang_calc, r.Sigma);
    }
    out.line("");
    out.put("(a,f12.5)", {"   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", cost});
  }
  return out.status();
}

int List_Refinable_Vector(std::optional<int> unit) {
  Listing out(unit);
  const Refinable_Vector_Type& v = Refinable_Vector;
  // The arrays are indexed directly here, without the range checks of vector_value, so the loop
  // stops at the capacity even if the count is larger.
  const int count = std::min(v.Vector_Count, v.Vector_Capacity);
  if (v.Vector_Count < 1) return out.status();
  out.title(" => Number of Refinable Parameters: ", v.Vector_Count);
  for (int i = 1; i <= count && out.ok(); ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    // Shows the vector on its own, one row per entry with its stored name, value, lower bound,
    // upper bound, step, condition and owner, however many fields share the entry.
    out.put("(i6,5x,a20,4f14.5,i4,i6)",
            {i, v.Vector_Names[k], v.Vector_Values[k], v.Vector_Bounds[3 * k], v.Vector_Bounds[3 * k + 1],
             v.Vector_Bounds[3 * k + 2], v.Vector_Conditions[k], v.Vector_Owners[k]});
  }
  return out.status();
}

}  // namespace qv::refinement_codes
