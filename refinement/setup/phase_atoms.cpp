// The phase data of the run listing: counts, symmetry and initial atom tables.
#include "refinement/setup/phase_atoms.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/magnetic/magnetic_listing.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure/chem_tables.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/symmetry_listing.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::setup {
namespace {

using tables::Atom_Entry;

// Writes the data of one phase to the run listing and prepares the per-atom results that go with
// it. Set_Phase_Data drives the work: it lists counts and symmetry, lets Check_Phase_Atoms stop
// the run on indices out of range, sizes and fills the shared arrays, then picks the atom table
// that suits the phase type. While a table is written, each atom's site multiplicity and
// normalised occupation are computed just before its row, as the row and the optional
// site-symmetry block print the multiplicity. Atoms are counted from 1 within a phase, and the
// phase's first-atom offset turns that count into the run-wide index.
float v(const Atom_Entry& a, int s) { return a.Value[static_cast<std::size_t>(s)]; }
float c(const Atom_Entry& a, int s) { return a.Code[static_cast<std::size_t>(s)]; }

symmetry::Point position(const Atom_Entry& a) { return {v(a, 1), v(a, 2), v(a, 3)}; }


// Multiplicity and normalised occupation of atom k, i-th of its phase.
void site_of(int p, int k, int i) {
  // The occupation is scaled by group multiplicity over site multiplicity, so a fully occupied
  // site gives 1 wherever it lies. With a group multiplicity of 8 and a site of multiplicity 4, an
  // occupation of 0.5 gives 0.5 * 8 / 4 = 1. A multiplicity of 0 gives 0 instead of a division by
  // zero. Index k runs over the whole job and i within the phase, so Normalised_Occupation must
  // already hold more than i elements.
  const auto& g = tables::Phase_Tables(p).Space_Group;
  const auto& a = tables::Atom_Tables(k);
  const int m = symmetry::Count_Position_Multiplicity(position(a), g);
  tables::Atom_Multiplicity[static_cast<std::size_t>(k)] = m;
  Normalised_Occupation[static_cast<std::size_t>(i)] =
      m > 0 ? v(a, 5) * static_cast<float>(g.Multiplicity) / static_cast<float>(m) : 0.0f;
}

// One slot list serves both the value row and the codeword row, so the two rows stay in the same
// order as long as callers pass the same list twice.
std::vector<runtime::Out_Item> slots(const Atom_Entry& a, const char* what, std::initializer_list<int> s, bool codes) {
  std::vector<runtime::Out_Item> items{what};
  for (int k : s) items.emplace_back(codes ? c(a, k) : v(a, k));
  return items;
}

void sash_block(const Atom_Entry& a) {
  // Spc doubles as the number of the harmonics record, counted from 1; an atom whose Spc names no
  // record gets no block.
  if (a.Spc < 1 || a.Spc > tables::Max_SASH_Records) return;
  const auto& r = tables::SASH_Records[static_cast<std::size_t>(a.Spc)];
  Put(Out_Unit, "(2x,a,a,a,i3)", {"  Symmetry Adapted Spherical Harmonics: ", r.Type, "   Number of coefficients: ", r.N});
  Put(Out_Unit, "(2x,a)", {"  Transformation matrix to local cartesian axes: "});
  // The matrix is stored flat, row after row: the third row is elements 6, 7 and 8.
  for (int i = 0; i < 3; ++i)
    Put(Out_Unit, "(15x,3f10.4)", {r.Matrix[static_cast<std::size_t>(3 * i)], r.Matrix[static_cast<std::size_t>(3 * i + 1)],
                                   r.Matrix[static_cast<std::size_t>(3 * i + 2)]});
  const std::string kind(r.Type.trimmed());
  // The count is clamped before it is used as an index, since the entries are held up to
  // Max_SASH_Entries.
  const int n = std::clamp(r.N, 0, tables::Max_SASH_Entries);
  // A ylmp entry has three indices and a klj entry two. The format must repeat the same group size
  // as the item loop; other kinds end after the matrix.
  if (kind == "ylmp" || kind == "klj") {
    const int per = kind == "ylmp" ? 3 : 2;
    std::vector<runtime::Out_Item> items{per == 3 ? "  Indices of ylmp (l,m,p): " : "  Indices of Klj (l,j): "};
    for (int e = 1; e <= n; ++e)
      for (int q = 0; q < per; ++q) items.emplace_back(r.Entries[static_cast<std::size_t>(e)][static_cast<std::size_t>(q)]);
    Put(Out_Unit, per == 3 ? "(2x,a,12(3i3,2x))" : "(2x,a,12(2i3,2x))", items);
  }
}

void nuclear_table(int p, int n0) {
  const auto& ph = tables::Phase_Tables(p);
  Put(Out_Unit, "(/,a,/,a,/,a)",
      {" => Initial parameters ==>",
       " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
       "                             B11       B22       B33       B12       B13       B23"});
  for (int i = 1; i <= ph.Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    // This must run before the row and before Write_Site_Symmetry, which both print the
    // multiplicity it stores.
    site_of(p, k, i);
    if (tables::Job_Controls.Sym == 1) Write_Site_Symmetry(p, k);
    Put(Out_Unit, "(1x,a,1x,a,12x,5f10.5,7x,4i5)",
        {a.Label, a.Typ, v(a, 1), v(a, 2), v(a, 3), v(a, 4), v(a, 5), a.In, a.Fin, a.Spc,
         tables::Atom_Multiplicity[static_cast<std::size_t>(k)]});
    Put(Out_Unit, "(17x,a,5f10.5)", slots(a, "Codes: ", {1, 2, 3, 4, 5}, true));
    // The sign of N_t plays no part here. Kinds 2 and 5 add the six betas of slots 13 to 18, kind
    // 4 adds fourteen form-factor values, and others stop after the codes of the position, B and
    // occupation.
    const int nt = std::abs(a.N_t);
    if (nt == 2 || nt == 5) {
      Put(Out_Unit, "(17x,a,6f10.5)", slots(a, "Betas: ", {13, 14, 15, 16, 17, 18}, false));
      Put(Out_Unit, "(17x,a,6f10.5)", slots(a, "Codes: ", {13, 14, 15, 16, 17, 18}, true));
    } else if (nt == 4) {
      for (int row = 0; row < 2; ++row) {
        // The first row covers slots 19 to 25, the second 26 to 32.
        const int f = 19 + 7 * row;
        Put(Out_Unit, "(17x,a,7f10.5)", slots(a, "Formf: ", {f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6}, false));
        Put(Out_Unit, "(17x,a,7f10.5)", slots(a, "Codes: ", {f, f + 1, f + 2, f + 3, f + 4, f + 5, f + 6}, true));
      }
      if (a.Typ.view() == "SASH") sash_block(a);
    }
  }
  if (std::abs(ph.Jbt) == 6) List_Symmetry_Modes(p);
}

void magnetic_rows(int p, int n0) {
  auto& ph = tables::Phase_Tables(p);
  const char* seven = " Imm-> ";
  // The order of the two tests matters: for |Jbt| = 5 the later one wins, even when Isy or Hel has
  // blanked the label.
  if (ph.Isy == -2 || ph.Hel == 2) seven = "       ";
  if (std::abs(ph.Jbt) == 5) seven = "P9-15->";
  for (int i = 1; i <= ph.Nat; ++i) {
    const int k = n0 + i;
    const auto& a = tables::Atom_Tables(k);
    site_of(p, k, i);
    std::vector<runtime::Out_Item> line{a.Label, a.Typ, a.Mag, a.Vek};
    for (int s = 1; s <= 8; ++s) line.emplace_back(v(a, s));
    line.emplace_back(tables::Atom_Multiplicity[static_cast<std::size_t>(k)]);
    Put(Out_Unit, "(1x,a,1x,a,3x,i4,2x,i2,1x,8f10.5,i5)", line);
    Put(Out_Unit, "(17x,a,8f10.2)", slots(a, "Codes: ", {1, 2, 3, 4, 5, 6, 7, 8}, true));
    // Slot 12 is printed last, after 15. The codeword row below repeats this order, so a change to
    // one list must be made in both.
    Put(Out_Unit, "(17x,a,7f10.5)", slots(a, seven, {9, 10, 11, 13, 14, 15, 12}, false));
    Put(Out_Unit, "(17x,a,7f10.5)", slots(a, "Codes: ", {9, 10, 11, 13, 14, 15, 12}, true));
    // Vek 0 stands for every vector, a negative one for |Vek| and its
    // partner (checked by Check_Phase_Atoms).
    if (a.Mag != 0) ph.Vector_In_Use[static_cast<std::size_t>(a.Vek == 0 ? 1 : std::abs(a.Vek))] = 1;
  }
}

void refuse(int p, const Atom_Entry& a, const std::string& what) {
  run_services::Stop_Warning_Box(runtime::Format_Text("(a,i2,a,a,a)", {" => Phase ", p, ", atom ", a.Label.trimmed(), ": "}) + what, 1);
}

}  // namespace

// This gives code outside the file access to the site calculation. The caller must first size
// Normalised_Occupation for the phase, as Set_Phase_Data does.
void Set_Atom_Site(int p, int k, int i) { site_of(p, k, i); }
void List_SASH_Block(int k) { sash_block(tables::Atom_Tables(k)); }

void Check_Phase_Atoms(int p) {
  const auto& ph = tables::Phase_Tables(p);
  const int n0 = First_Atom_Offset(p);
  // The larger of the two operator counts is the bound, both for the limit on operators and for
  // the In and Fin numbers of the atoms.
  const int nops = std::max(tables::Phase_Symmetry_Tables(p).Nsym, ph.Space_Group.Multiplicity);
  const auto& psym = tables::Phase_Symmetry_Tables(p);
  auto refuse_phase = [&](const std::string& what) {
    run_services::Stop_Warning_Box(runtime::Format_Text("(a,i2,a)", {" => Phase ", p, ": "}) + what, 1);
  };
  // The kernels hold at most 384 operators per phase.
  const auto& mgroup = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)];
  // A phase without a magnetic group counts as 0 operators, so the test then depends on nops
  // alone.
  const int group_ops = mgroup.has_value() ? mgroup->Multiplicity : 0;
  if (group_ops > tables::Max_Phase_Operators || nops > tables::Max_Phase_Operators)
    refuse_phase(runtime::Format_Text("(a,i0,a,i0,a)", {"its group has ", std::max(group_ops, nops), " operators, more than the ",
                                                        tables::Max_Phase_Operators, " the structure factors hold"}));
  if (ph.Isy == -2 && (psym.N_Bas < 0 || psym.N_Bas > tables::Max_Basis_Functions))
    refuse_phase(runtime::Format_Text("(a,i0,a,i0,a)", {"N_Bas = ", psym.N_Bas, " basis functions, at most ",
                                                        tables::Max_Basis_Functions, " are held"}));
  // Representation sets are numbered over the job.
  int sets_before = 0;
  // Only earlier phases with Isy = -2 hold representation sets. If they hold 3 and 2 sets,
  // sets_before is 5 and Mag = 2 in this phase is set 7 of the job.
  for (int q = 1; q < p; ++q)
    if (tables::Phase_Tables(q).Isy == -2) sets_before += std::abs(tables::Phase_Symmetry_Tables(q).MagMat);
  for (int i = 1; i <= ph.Nat; ++i) {
    const auto& a = tables::Atom_Tables(n0 + i);
    // Mag and Vek of a rigid-body atom hold the kind and DEG of its group.
    // Vek 0 is every vector of the phase; a negative Vek names |Vek| and its
    // partner -k.
    if (std::abs(ph.Jbt) != 4 && a.Mag != 0 && a.Vek != 0 &&
        std::abs(a.Vek) > std::min(ph.Nvk, tables::Max_Propagation_Vectors))
      refuse(p, a, runtime::Format_Text("(a,i4,a,i4,a)", {"Vek =", a.Vek, " names no propagation vector of the phase (Nvk =", ph.Nvk, ")"}));
    // The magnetic-matrix set (or representation set) of a moment atom.
    const int sets = std::abs(tables::Phase_Symmetry_Tables(p).MagMat);
    // For |Jbt| = 1 Mag must lie from 0 to the number of sets, even if there are none. Types 10
    // and 15 are tested only when the phase has sets. With 3 sets, Mag = 4 stops the run and Mag =
    // 0 passes.
    const int jbt = std::abs(ph.Jbt);
    if ((jbt == 1 || ((jbt == 10 || jbt == 15) && sets >= 1)) && (a.Mag < 0 || a.Mag > sets))
      refuse(p, a, runtime::Format_Text("(a,i4,a,i4,a)", {"Mag =", a.Mag, " names no magnetic-matrix set of the phase (", sets,
                                                           " sets)"}));
    // The number within the phase can be valid while the number over the job is too large, so this
    // is tested separately.
    if (ph.Isy == -2 && a.Mag >= 1 && sets_before + a.Mag > tables::Max_Representations)
      refuse(p, a, runtime::Format_Text("(a,i4,a,i0,a)", {"Mag =", a.Mag, " is representation set ", sets_before + a.Mag,
                                                           " of the job, at most 9 are held"}));
    // Zero is accepted for both; the upper bound is the operator count of the phase.
    if (a.In < 0 || a.Fin < 0 || a.In > nops || a.Fin > nops)
      refuse(p, a, runtime::Format_Text("(a,i4,a,i4,a,i4,a)", {"In =", a.In, " or Fin =", a.Fin, " outside the", nops,
                                                                 " operators of the phase"}));
  }
}

void Write_Site_Symmetry(int p, int k) {
  const auto& ph = tables::Phase_Tables(p);
  const auto& g = ph.Space_Group;
  const auto& a = tables::Atom_Tables(k);
  const int u = Sym_Unit;
  // The heading shows the position as given, while the orbit and the stabilizer are worked out
  // from the copy reduced into the cell. The first orbit point can therefore differ from the
  // heading by whole cell translations.
  symmetry::Point x = position(a), r{};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(r.data(), 3));
  int mult = 0, order = 0;
  std::vector<symmetry::Point> orbit, shifts;
  std::vector<int> made_by, ops;
  symmetry::Build_Orbit(r, g, mult, orbit, &made_by);
  symmetry::Find_Site_Stabilizer(r, g, order, ops, shifts);
  Put(u, "(/,a,a,a,3f10.5,a,i3)", {"  -> Information on Atom: ", a.Label, " at position: ", x[0], x[1], x[2],
                                   "  Multiplicity: ", tables::Atom_Multiplicity[static_cast<std::size_t>(k)]});
  // The order counts the identity, which is the first operator and is not listed. An order of 1
  // therefore means a general position.
  if (order >= 2) {
    Put(u, "(a)", {"     List of symmetry operators and symmetry elements of the site point group:"});
    for (int s = 2; s <= order; ++s) {
      const int o = ops[static_cast<std::size_t>(s - 1)];
      // Operator numbers count from 1 while Ops counts from 0; a number outside the group is
      // passed over.
      if (o < 1 || o > static_cast<int>(g.Ops.size())) continue;
      const auto& op = g.Ops[static_cast<std::size_t>(o - 1)];
      math3d::Vector3<float> t = op.Translation;
      // The lattice shift is added so that the operator printed maps the point onto itself and not
      // onto an equivalent in another cell. At x = 1/2, for example, -x gives -1/2 and a shift of
      // 1 turns it into -x+1, which gives 1/2 again.
      for (int q = 0; q < 3; ++q) t[static_cast<std::size_t>(q)] += shifts[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(q)];
      runtime::Fixed_Text<40> triplet;
      runtime::Fixed_Text<80> symbol;
      // The triplet must be written first, because the symbol is derived from its text.
      symmetry::Write_SymOp_Triplet(op.Rotation, t, triplet.ref());
      symmetry::Make_Text_SymOp_Symbol(triplet.trimmed(), symbol.ref());
      Put(u, "(a,i2,a,t20,a,t50,a)", {"     Operator ", s, ": ", triplet, symbol.trimmed()});
    }
    // The codewords are shown only with automatic constraints on, and only for a special position,
    // where symmetry can tie coordinates or betas together.
    if (tables::Job_Controls.Aut == 1) {
      Put(u, "(a,3f10.4)", {"     Codes for atom coordinates  (Automatic Constraints):", c(a, 1), c(a, 2), c(a, 3)});
      Put(u, "(a,6f10.4)", {"     Codes for anisotropic betas (Automatic Constraints):", c(a, 13), c(a, 14), c(a, 15),
                            c(a, 16), c(a, 17), c(a, 18)});
    }
  } else {
    Put(u, "(a)", {"     The above atom is in a general position (no constraints in atom positions)"});
  }
  Put(u, "(/,a,a,/)", {"     --> Complete orbit of the atom: ", a.Label});
  const std::string label(a.Label.trimmed());
  for (int i = 1; i <= mult; ++i) {
    const auto& q = orbit[static_cast<std::size_t>(i - 1)];
    // made_by names the operator that produced the orbit point, counted from 1. If it has no
    // stored text, the column stays empty.
    const int o = made_by[static_cast<std::size_t>(i - 1)];
    std::string_view text;
    if (o >= 1 && o <= static_cast<int>(g.Op_Texts.size())) text = g.Op_Texts[static_cast<std::size_t>(o - 1)].trimmed();
    Put(u, "(a,i3,a,t20,3f9.5,4x,a)", {"         " + label + "(", i, ")", q[0], q[1], q[2], text.substr(0, 50)});
  }
}

void Set_Phase_Data(int p) {
  Trace_Entry("Set_Phase_Data", p);
  auto& ph = tables::Phase_Tables(p);
  // The sign of Jbt is kept for the tests against 0 and dropped elsewhere, so types such as 4 and
  // -4 take the same branches here.
  const int jbt = ph.Jbt, j = std::abs(jbt);
  Put(Out_Unit, "(/,a,i2)", {" =>-------> Data for PHASE:", p});
  const bool magnetic_counts = j == 1 || j == 5;
  if (magnetic_counts)
    List_Magnetic_Phase_Counts(p);
  else
    Put(Out_Unit, "(a,i4,/,a,i4,/,a,i4)", {" => Number of atoms: ", ph.Nat, " => Number of distance  constraints: ", ph.Dis,
                                           " => Number of angle     constraints: ", tables::Phase_Tables.Ang(p)});
  Write_Symmetry_Listing(p, Out_Unit);
  // Type 1 has its own group listing. Otherwise the choice depends on Shubnikov_Phase, and a phase
  // so marked but without a stored magnetic group prints no group information.
  if (j == 1)
    List_Magnetic_Phase_Group(p);
  else if (!ph.Shubnikov_Phase)
    symmetry::Print_SpaceGroup_Info(ph.Space_Group, Out_Unit);
  else if (const auto& mg = tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)])
    magnetic::Print_Magnetic_SpaceGroup_Info(*mg, Out_Unit);
  // The heading has to go out before the atom tables, which write their site-symmetry blocks to
  // the same file.
  if (tables::Job_Controls.Sym == 1) Write_Symmetry_File_Heading(p);
  // These phases have no atom table to write. Leaving here also skips the checks, the radii and
  // the cell transformation, and Normalised_Occupation keeps the content of the phase before.
  if ((j == 2 && ph.Nat == 0) || j == 3) return;

  // The checks come before any table, because the tables use numbers such as Vek as array indices.
  Check_Phase_Atoms(p);
  const int n0 = First_Atom_Offset(p);
  // One element more than the atom count, since atoms are numbered from 1. The array is reset for
  // each phase that gets this far, so it holds one phase at a time.
  Normalised_Occupation.assign(static_cast<std::size_t>(std::max(ph.Nat, 0) + 1), 0.0f);
  const bool radii = jbt == 0 || j == 4 || j == 10 || (j == 6 && (ph.Jdi == 3 || ph.Jdi == 4));
  if (radii)
    for (int i = 1; i <= ph.Nat; ++i) {
      const auto& a = tables::Atom_Tables(n0 + i);
      // Kinds 1, 4 and 5 look the radius up by the atom's label and the others by its type. Unlike
      // in the atom table, the sign counts: N_t = -4 goes by type.
      const bool by_label = a.N_t == 1 || a.N_t == 4 || a.N_t == 5;
      Covalent_Radius[static_cast<std::size_t>(n0 + i)] =
          chem_tables::Find_Covalent_Radius(by_label ? a.Label.view() : a.Typ.view());
    }
  math::Set_Math_Tolerance(0.001f);  // restored after the cell content
  // The order of the branches decides: Isy = 2 gives the nuclear table whatever the type, so a
  // type 1 or 4 phase with Isy = 2 does not reach its own branch below.
  if (jbt == 0 || j == 2 || j == 6 || ph.Isy == 2) {
    nuclear_table(p, n0);
  } else if (j == 1 || j == 5) {
    List_Magnetic_Atom_Heading(p);
    magnetic_rows(p, n0);
  } else if (j == 4) {
    List_Rigid_Body_Atoms(p);
  } else if (j == 10 || j == 15) {
    List_Magnetic_Atom_Tables(p);
  } else {
    magnetic_rows(p, n0);
  }
  // Both signs print the same matrix, one row per line with the matching origin component in the
  // fourth column. The sign selects only the convention named above it.
  if (std::abs(ph.Jdi) == 2) {
    Put(Out_Unit, "(a)", {" => Transformation Matrix for Multiple Cell coordinate calculations: "});
    Put(Out_Unit, "(a)", {ph.Jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                                      : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  "});
    for (int i = 0; i < 3; ++i) {
      const auto& m = ph.Cell_Transform_Matrix[static_cast<std::size_t>(i)];
      Put(Out_Unit, "(3f6.1,f8.5)", {m[0], m[1], m[2], ph.Cell_Transform_Origin[static_cast<std::size_t>(i)]});
    }
  }
}

}  // namespace qv::setup
