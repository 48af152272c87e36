/*
 * Writes a magnetic model and its atoms as a text listing on one output unit, only reading the
 * records it is given. The symmetry part comes first, then the atoms as entered, then the atoms
 * generated from them by the symmetry operators, and finally the domains. Irrep_Count and
 * Field_Induced choose between basis-function coefficients, field-induced susceptibilities and
 * plain Fourier coefficients, and that choice steers both atom sections. In the generated list
 * each operator does double duty: it moves the position and selects the matrix or basis functions
 * that transform the moment.
 */
#include "library/magnetic_structures/model_listing.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/math/array_utilities.h"
#include "library/math/math3d.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic_structures {

namespace {

using V3 = math3d::Vector3<float>;
using C3 = math3d::Vector3<std::complex<float>>;
using runtime::Out_Item;

// exp(2 pi i fraction), whole turns dropped first, so that a whole number
// gives exactly 1.
std::complex<float> turn(float fraction) {
  const double f = static_cast<double>(fraction);
  // Works in double and narrows only the result. A fraction of 1.25 leaves 0.25, a quarter turn,
  // so the result is i to within rounding.
  const double a = 2.0 * std::numbers::pi * (f - std::nearbyint(f));
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Puts the repeat count 3 directly before the descriptor, so "f8.4" becomes "(3f8.4)"; fmt must
// therefore be a single bare edit descriptor without parentheses.
std::string reals(std::string_view fmt, const V3& v) {
  return runtime::Format_Text(std::string("(3") + std::string(fmt) + ")", {v[0], v[1], v[2]});
}

V3 real_of(const C3& c) { return {c[0].real(), c[1].real(), c[2].real()}; }
V3 imag_of(const C3& c) { return {c[0].imag(), c[1].imag(), c[2].imag()}; }

std::string atom_line(const atoms::Magnetic_Atom_Type& a) {
  std::string s = "   Atom " + std::string(a.Label.view());
  // The resize cuts as well as pads: the lead-in takes 8 characters, so a label keeps at most 10
  // and the species starts in column 19 on each atom line.
  s.resize(18, ' ');
  s += std::string(a.Species.view());
  return s + runtime::Format_Text("(5f10.5)", {a.X[0], a.X[1], a.X[2], a.Biso, a.Occ});
}

}  // namespace

// Only domains and cell may be null. Without domains the last section is left out; without a cell
// a field-induced model still lists its susceptibilities, but the generated atoms then go through
// the Fourier coefficient branch, because the field cannot be scaled. The result is the status
// held by the record writer.
int Print_Magnetic_Model(int unit, const magnetic::Magnetic_Model_Type& m, const atoms::Magnetic_Atom_List_Type& atoms,
                         const magnetic::Magnetic_Domain_Set_Type* domains, const cell::Cell_Type* cell) {
  runtime::Record_Writer out{unit};
  const std::string eq35(35, '='), eq36(36, '=');
  out.line("");
  out.line(eq35);
  out.line("== Magnetic Symmetry Information ==");
  out.line(eq35);
  out.line("");
  out.line(" => Magnetic  model name: " + std::string(m.Model_Name.trimmed()));
  out.line(" => Crystal lattice type: " + std::string(m.Lattice_Symbol.view()));
  // The clamped count bounds the loops over the fixed-size irrep arrays, while the heading prints
  // the count as stored. Zero is the switch to magnetic matrices instead of basis functions.
  const int n_irreps = std::clamp(m.Irrep_Count, 0, magnetic::Max_Model_Irreps);
  if (m.Irrep_Count == 0) {
    out.formatted("(a,i2)", {" => Number of Magnetic operators/Crystallographic operator: ", m.Magnetic_Set_Count});
  } else {
    out.formatted("(a,i2)", {" => Number of Irreducible Representations: ", m.Irrep_Count});
    for (int r = 1; r <= n_irreps; ++r) {
      // The sign carries meaning: a negative count marks basis functions that also have an
      // imaginary part, and its absolute value is their number. With -3, three indicators are
      // printed here, and later both a BASR and a BASI line of three vectors.
      const int bc = m.Basis_Function_Count[static_cast<std::size_t>(r - 1)];
      std::string l = runtime::Format_Text("(a,i3,a,i3,a)", {" => Number of basis functions of Irreducible Representation #", r,
                                                             " :", bc, "  Indicators for real(0)/imaginary(1): "});
      for (int j = 1; j <= std::min(std::abs(bc), magnetic::Max_Basis_Functions); ++j)
        l += runtime::Format_Text("(i2)", {m.Coefficient_Kind[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(j - 1)]});
      out.line(l);
    }
  }
  // The stored atom count may differ from the length of the array, so the smaller one limits the
  // atom loops.
  const int n_atoms = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
  if (n_atoms >= 1) {
    out.line(m.Centre_Code == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                : " => The crystallographic structure is acentric  ");
    // The magnetic centre is tested first, so "anti-centric" is reached only when the crystal has
    // the inversion centre and the magnetic structure does not share it.
    out.line(m.Magnetic_Centre_Code == 2 ? " => The magnetic structure is centric "
             : m.Centre_Code == 2        ? " => The magnetic structure is anti-centric  "
                                         : " => The magnetic structure is acentric  ");
  }
  const int n_k = std::clamp(m.Propagation_Vector_Count, 0, magnetic::Max_Model_Kvectors);
  out.formatted("(a,i2)", {" => Number of propagation vectors: ", m.Propagation_Vector_Count});
  for (int v = 1; v <= n_k; ++v)
    out.line(runtime::Format_Text("(a,i2,a)", {" => Propagation vectors #", v, " = ("}) +
             reals("f8.4", m.Propagation_Vectors[static_cast<std::size_t>(v - 1)]) + " )");
  const int n_c = std::clamp(m.Centring_Count, 0, magnetic::Max_Model_Centrings);
  // The first centring entry is not listed, so the printed numbers start at 1 for the second entry
  // and a count of 1 prints nothing.
  if (n_c >= 2) {
    out.formatted("(a,i3)", {" => Centring vectors:", n_c - 1});
    std::vector<std::string> lines(1, std::string(100, ' '));
    for (int j = 2; j <= n_c; ++j) {
      runtime::Fixed_Text<40> t;
      text::Compact_Fraction_Vector_Text(m.Centring_Vectors[static_cast<std::size_t>(j - 1)], t);
      std::string piece = runtime::Format_Text("(a,i2,a)", {" => Latt(", j - 1, "): "}) + std::string(t.trimmed());
      piece.resize(50, ' ');
      // Vectors fill two columns of 50 characters. With four entries, j = 2 goes left, j = 3 goes
      // right and opens a new line, and j = 4 goes left on it. An even number of listed vectors
      // therefore ends with a blank line. The piece must be exactly 50 long, or the replacement
      // would shift the line's width.
      lines.back().replace((j - 1) % 2 == 1 ? 0 : 50, 50, piece);
      if ((j - 1) % 2 == 0) lines.emplace_back(100, ' ');
    }
    for (const auto& l : lines) out.line(l);
  }
  // An operator is listed only when both its matrix and its text exist, so the loops can index
  // either array without a further test.
  const int n_ops = std::min<int>({m.Reduced_Count, static_cast<int>(m.Operators.size()),
                                   static_cast<int>(m.Operator_Text.size())});
  // The magnetic matrix (operator f, set s), when the model holds it.
  auto magnetic_op = [&](int f, int s) -> const magnetic::Magnetic_Operator_Type* {
    // Both indices count from 1, and rows may differ in length, so the row is checked separately.
    // Callers must handle the null result, since the set number comes from the atom record.
    if (s < 1 || s > m.Magnetic_Set_Count || f < 1 || static_cast<std::size_t>(f) > m.Magnetic_Operators.size()) return nullptr;
    const auto& row = m.Magnetic_Operators[static_cast<std::size_t>(f - 1)];
    return static_cast<std::size_t>(s) <= row.size() ? &row[static_cast<std::size_t>(s - 1)] : nullptr;
  };
  if (m.Reduced_Count >= 1) {
    out.line("");
    out.line(" => List of all Symmetry Operators and Symmetry Symbols");
    out.line("");
    for (int f = 1; f <= n_ops; ++f) {
      const auto& text = m.Operator_Text[static_cast<std::size_t>(f - 1)];
      runtime::Fixed_Text<100> symbol;
      symmetry::Make_Text_SymOp_Symbol(text.view(), symbol);
      out.formatted("(a,i3,a,a,t50,a,a)", {" => SYMM(", f, "): ", text.trimmed(), "Symbol: ", symbol.trimmed()});
      if (m.Irrep_Count == 0) {
        for (int s = 1; s <= m.Magnetic_Set_Count; ++s) {
          std::string t;
          // A missing moment text still gives its MSYMM line, with nothing after the colon, so the
          // numbering of the sets stays complete.
          if (static_cast<std::size_t>(f) <= m.Moment_Operator_Text.size() &&
              static_cast<std::size_t>(s) <= m.Moment_Operator_Text[static_cast<std::size_t>(f - 1)].size())
            t = m.Moment_Operator_Text[static_cast<std::size_t>(f - 1)][static_cast<std::size_t>(s - 1)].trimmed();
          out.line(runtime::Format_Text("(a,i2,a,i2,a)", {"    MSYMM(", f, ",", s, "): "}) + t);
        }
      } else if (f <= magnetic::Max_Model_Operators) {
        for (int r = 1; r <= n_irreps; ++r) {
          const int bc = m.Basis_Function_Count[static_cast<std::size_t>(r - 1)];
          const int n = std::min(std::abs(bc), magnetic::Max_Basis_Functions);
          std::string re = runtime::Format_Text("(a,i2,a,i2,a)", {"    BASR(", f, ",", r, "): "});
          std::string im = runtime::Format_Text("(a,i2,a,i2,a)", {"    BASI(", f, ",", r, "): "});
          for (int j = 1; j <= n; ++j) {
            const C3& b = m.Basis_Functions(j, f, r);
            re += reals("f9.4", real_of(b)) + "  ";
            im += reals("f9.4", imag_of(b)) + "  ";
          }
          out.line(re);
          // The imaginary line is built in any case but written only for a negative count, which
          // marks complex basis functions.
          if (bc < 0) out.line(im);
        }
      }
    }
  }

  if (n_atoms >= 1) {
    out.line("");
    out.line(eq36);
    out.line("== Magnetic Structure Information ==");
    out.line(eq36);
    out.line("");
    out.line(" ");
    out.line("== Magnetic Asymmetric Unit Data ==");
    out.line(" ");
    out.line("");
    const bool basis = m.Irrep_Count != 0;
    // Irreps take precedence: a model with basis functions is listed by its coefficients even when
    // the atom list is marked as field-induced.
    const bool induced = !basis && atoms.Field_Induced;
    auto n_coef = [](const atoms::Magnetic_Atom_Type& a) { return std::clamp(a.N_Coef_Sets, 0, atoms::Max_Coef_Sets); };
    auto irrep_of = [&](int r) { return r >= 1 && r <= n_irreps; };
    if (basis) {
      out.line("  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}");
      out.line("  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat");
      for (int i = 0; i < n_atoms; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        out.line(atom_line(a));
        for (int v = 1; v <= n_coef(a); ++v) {
          const auto uv = static_cast<std::size_t>(v - 1);
          const int r = a.Imat[uv];
          std::string l = runtime::Format_Text("(a,i2,a)", {"  Coef_BasF(", v, ")"});
          // The irrep number comes from the atom record and indexes the model's arrays below, so
          // it has to be checked before the count is looked up.
          if (!irrep_of(r)) {
            out.line(l + " -> undefined set");
            continue;
          }
          l += " = 1/2 {(";
          const int n = std::min(std::abs(m.Basis_Function_Count[static_cast<std::size_t>(r - 1)]), atoms::Max_Coef_Sets);
          for (int j = 0; j < n; ++j) l += runtime::Format_Text("(f11.5)", {a.Coef_BasF[uv][static_cast<std::size_t>(j)]});
          l += runtime::Format_Text("(a,f9.5,a,i4)", {")}  exp { -2pi i ", a.Mphask[uv], "}  -> Irrep #", r});
          out.line(l);
        }
      }
    } else if (induced) {
      out.formatted("(a,f8.3,a)", {"  The magnetic structure is induced by an applied magnetic field of ", atoms.Field_Tesla, " Tesla"});
      out.line("  The direction of the applied magnetic field is: [" + reals("f8.3", atoms.Field_Direction) + " ] in crystal space");
      for (int i = 0; i < n_atoms; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        out.line(atom_line(a));
        out.line("     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (" +
                 runtime::Format_Text("(6f10.5)", {a.Chi[0], a.Chi[1], a.Chi[2], a.Chi[3], a.Chi[4], a.Chi[5]}) + ")");
      }
    } else {
      out.line("  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}");
      out.line("  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> MagMatrix # imat");
      out.line("  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)");
      for (int i = 0; i < n_atoms; ++i) {
        const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        out.line(atom_line(a));
        for (int v = 1; v <= n_coef(a); ++v) {
          const auto uv = static_cast<std::size_t>(v - 1);
          // Coefficient set v belongs to propagation vector v; a set beyond the vector array is
          // treated as having k = 0.
          const V3 k = uv < m.Propagation_Vectors.size() ? m.Propagation_Vectors[uv] : V3{};
          // For a k accepted as equivalent to its negative, only the real part is written, without
          // the factor 1/2 or the phase.
          if (kvectors::Check_K_Equal_Minus_K(k, m.Lattice_Symbol.view()))
            out.line(runtime::Format_Text("(a,i2,a)", {"     Sk(", v, ") =  ("}) + reals("f11.5", a.Rk[uv]) +
                     runtime::Format_Text("(a,i4)", {")  -> MagMatrix #", a.Imat[uv]}));
          else
            out.line(runtime::Format_Text("(a,i2,a)", {"     Sk(", v, ") = 1/2 {("}) + reals("f11.5", a.Rk[uv]) + ") + i (" +
                     reals("f11.5", a.Ik[uv]) +
                     runtime::Format_Text("(a,f9.5,a,i4)", {")}  exp { -2pi i ", a.Mphask[uv], "}  -> MagMatrix #", a.Imat[uv]}));
        }
      }
    }

    out.line("");
    out.line(" ");
    out.line("== List of all atoms and Fourier coefficients in the primitive cell ==");
    out.line(" ");
    out.line("");
    const std::string lattice(m.Lattice_Symbol.view());
    const bool induced_cell = induced && cell != nullptr;
    V3 h{};
    if (induced_cell) {
      const float l = math3d::Transformed_Length(cell->Cr_Orth_cel, atoms.Field_Direction);
      // Scales the direction to a vector in cell axes whose length is the field in tesla. A
      // direction (0, 0, 2) with l = 20 in a field of 5 gives h = (0, 0, 0.5). A zero direction
      // skips the division and leaves h, and hence the induced moments, zero.
      if (l > 0.0f)
        for (std::size_t c = 0; c < 3; ++c) h[c] = atoms.Field_Tesla * atoms.Field_Direction[c] / l;
    }
    auto reduce = [](const V3& x) {
      V3 y{};
      math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(y.data(), 3));
      return y;
    };
    for (int i = 0; i < n_atoms; ++i) {
      const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
      std::vector<V3> table;
      // Positions are reduced modulo the lattice only in the field-induced listing, both before
      // and after the operator; the other listings show them as the operator gives them.
      const V3 start = induced_cell ? reduce(a.X) : a.X;
      for (int f = 1; f <= n_ops; ++f) {
        const auto& op = m.Operators[static_cast<std::size_t>(f - 1)];
        V3 x = symmetry::Apply_SymOp_To_Point(op, start);
        if (induced_cell) x = reduce(x);
        bool seen = false;
        for (const V3& p : table)
          seen = seen || symmetry::Test_Lattice_Translation(V3{p[0] - x[0], p[1] - x[1], p[2] - x[2]}, lattice);
        // The first operator to reach a position keeps it, and later ones differing by a lattice
        // translation are dropped. An atom at the origin under x,y,z and -x,-y,-z is listed once.
        // The number in the heading is that of the operator, so it can have gaps.
        if (seen) continue;
        table.push_back(x);
        const std::string head = " =>  Atom " + std::string(a.Label.view()) + runtime::Format_Text("(a,i2,a)", {"(", f, ") :"});
        if (basis) {
          out.line(head + reals("f9.5", x));
          for (int v = 1; v <= n_coef(a); ++v) {
            const auto uv = static_cast<std::size_t>(v - 1);
            const int r = a.Imat[uv];
            const std::string sk = runtime::Format_Text("(a,i2,a)", {"     Sk(", v, ")"});
            // The operator limit matters as well as the irrep number, because the basis functions
            // are indexed by operator and n_ops is not bounded by that table's size.
            if (!irrep_of(r) || f > magnetic::Max_Model_Operators) {
              out.line(sk + " -> undefined set");
              continue;
            }
            const int n = std::min(std::abs(m.Basis_Function_Count[static_cast<std::size_t>(r - 1)]), atoms::Max_Coef_Sets);
            C3 s{};
            for (int j = 1; j <= n; ++j) {
              const float b = a.Coef_BasF[uv][static_cast<std::size_t>(j - 1)];
              const float kind = static_cast<float>(m.Coefficient_Kind[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(j - 1)]);
              // The indicator makes the coefficient purely real (0) or purely imaginary (1). With
              // b = 2 and kind 1, c is 2i, and a basis component of 0.5 contributes i to the sum.
              const std::complex<float> c(b * (1.0f - kind), b * kind);
              const C3& bf = m.Basis_Functions(j, f, r);
              for (std::size_t q = 0; q < 3; ++q) s[q] += c * bf[q];
            }
            // The atom's phase enters with a minus sign, matching the printed formula: a phase of
            // 0.25 multiplies the sum by -i. The factor 1/2 is only written as text, so the
            // numbers shown are the values before halving.
            const std::complex<float> e = turn(-a.Mphask[uv]);
            for (auto& q : s) q *= e;
            out.line(sk + " = 1/2 {(" + reals("f11.5", real_of(s)) + ") + i (" + reals("f11.5", imag_of(s)) + ")}");
          }
        } else if (induced_cell) {
          const auto& c = a.Chi;
          // The six values are stored as 11, 22, 33, 12, 13, 23 and are spread here into the full
          // symmetric matrix.
          const float C[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
          // Accumulates R C R-transposed, the tensor as seen at the generated atom. For a rotation
          // diag(-1, -1, 1) the 12 element keeps its sign while 13 and 23 change theirs. It must
          // start from zero because the loops add to it.
          float T[3][3] = {};
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
              for (int u = 0; u < 3; ++u)
                for (int w = 0; w < 3; ++w)
                  T[p][q] += static_cast<float>(op.Rotation(p + 1, u + 1)) * C[u][w] * static_cast<float>(op.Rotation(q + 1, w + 1));
          V3 mm{};
          // The moment is the rotated tensor applied to the scaled field; the field itself stays
          // fixed while the operator changes the atom.
          for (int p = 0; p < 3; ++p) mm[static_cast<std::size_t>(p)] = T[p][0] * h[0] + T[p][1] * h[1] + T[p][2] * h[2];
          out.line(head + reals("f11.5", x) + "   Induced moment: [" + reals("f11.5", mm) + " ]");
          out.line("             Local Susceptibility Tensor: ");
          for (const auto& row : T) out.line(std::string(28, ' ') + reals("f14.5", {row[0], row[1], row[2]}));
        } else {
          out.line(head + reals("f8.5", x));
          for (int v = 1; v <= n_coef(a); ++v) {
            const auto uv = static_cast<std::size_t>(v - 1);
            const std::string sk = runtime::Format_Text("(a,i2,a)", {"     Sk(", v, ")"});
            // The atom's Imat picks the magnetic set and f the operator, so the moment is
            // transformed by the matrix paired with the operator that moved the position.
            const auto* mo = magnetic_op(f, a.Imat[uv]);
            if (mo == nullptr) {
              out.line(sk + " -> undefined set");
              continue;
            }
            C3 s0{}, s{};
            for (std::size_t q = 0; q < 3; ++q) s0[q] = {a.Rk[uv][q], a.Ik[uv][q]};
            // The operator's phase is added and the atom's subtracted, each in turns. An operator
            // phase of 0.5 with an atom phase of 0 reverses the coefficient's sign.
            const std::complex<float> e = turn(mo->Phase) * turn(-a.Mphask[uv]);
            for (int p = 1; p <= 3; ++p) {
              std::complex<float> sum{};
              for (int q = 1; q <= 3; ++q) sum += static_cast<float>(mo->Rotation(p, q)) * s0[static_cast<std::size_t>(q - 1)];
              s[static_cast<std::size_t>(p - 1)] = sum * e;
            }
            out.line(sk + " = 1/2 {(" + reals("f10.5", real_of(s)) + ") + i (" + reals("f10.5", imag_of(s)) + ")}");
          }
        }
      }
      if (!induced_cell) out.line("  ");
    }
  }

  if (domains) {
    out.line(" => Magnetic S-Domains are present");
    if (domains->Chirality) out.line("    Chirality domains are also present                     Chir-1      Chir-2");
    // The domain number is clamped to the size of the fixed population and matrix arrays.
    const int nd = std::clamp(domains->Domain_Count, 0, magnetic::Max_Domains);
    for (int d = 1; d <= nd; ++d) {
      const auto ud = static_cast<std::size_t>(d - 1);
      // With chirality each domain has two populations, printed under the Chir-1 and Chir-2
      // headings; otherwise only the first is shown.
      if (domains->Chirality)
        out.formatted("(a,i2,a,2f12.4)", {"      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                                          domains->Populations[ud][0], domains->Populations[ud][1]});
      else
        out.formatted("(a,i2,a,f12.4)", {"      Matrix of Magnetic Domain #:", d, " -> Population: ", domains->Populations[ud][0]});
      const auto& dm = domains->Domain_Matrices[ud];
      for (int r = 1; r <= 3; ++r)
        out.line(std::string(20, ' ') + runtime::Format_Text("(3i4)", {dm(r, 1), dm(r, 2), dm(r, 3)}));
    }
  }
  return out.status;
}

}  // namespace qv::magnetic_structures
