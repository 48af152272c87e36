// What the expansion of a rigid-body phase reports: the banner, the phase
// header, the centres of mass of three-point groups, the group, atom and
// satellite lines, the TLS tensors with the eigen-analysis of T and L, the
// free atoms, and the conversion of free-atom Uij into betas.
#include <cmath>
#include <string>

#include "library/math/geometric_fits.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::structure_factors {
namespace {

using run_services::Write_Message;
using runtime::Format_Text;
using runtime::Write_Formatted;

// Reports the expansion of a rigid-body phase as messages and in the listing, and turns the Uij of
// free atoms into betas on the way. List_Rigid_Body_Phase drives the work: it copies the phase's
// two cell matrices, goes through the groups, then through the atoms, and picks the free-atom,
// standard or satellite form for them. Negative group options ask for output. With |Cry| of 2 or
// more the lists are off, but the conversion still runs and changes the atom table.
// Write_TL_Diagonalisation also copies its text to a second unit in the last cycle.
void out(std::string_view line) { Write_Formatted(Listing_Unit, "(A)", {line}); }
void both(std::string_view line) {
  Write_Message(line);
  out(line);
}
void both_blank() {
  Write_Message(" ");
  out(" ");
}

// Matrix times column vector; Mat3f is indexed from 1 and Vec3f from 0, hence the i - 1 on the
// left.
Vec3f mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 1; i <= 3; ++i) r[static_cast<std::size_t>(i - 1)] = m(i, 1) * v[0] + m(i, 2) * v[1] + m(i, 3) * v[2];
  return r;
}

// Rounds instead of truncating, so a flag held as the float 0.9999 reads as 1, not 0.
int nint(float x) { return static_cast<int>(std::lround(x)); }

// The fractional centre of mass of a group.
Vec3f centre_of_mass(const Rigid_Body_Group& g, const Mat3f& orth_cr) {
  // Mass_Centre is a Cartesian offset from the group's origin, so it is carried to crystal axes
  // before the fractional Centre is added. Along a 10 A orthogonal axis an offset of 0.5 A adds
  // 0.05.
  const Vec3f c = mul(orth_cr, g.Mass_Centre);
  return {c[0] + g.Centre[0], c[1] + g.Centre[1], c[2] + g.Centre[2]};
}

// The three tensor lines of a TLS group (L in square degrees, S in
// degree angstroms).
void list_tls(const Rigid_Body_Group& g, const Mat3f& orth_cr) {
  const Vec3f c = centre_of_mass(g, orth_cr);
  Write_Formatted(Listing_Unit, "(A,3F6.3)", {" ==> TLS option: coord. of centre of mass:", c[0], c[1], c[2]});
  Write_Message(Format_Text("(A,3F7.3)", {" ==> TLS option: coord. of centre of mass:", c[0], c[1], c[2]}));
  const auto& T = g.T;
  float L[6], S[9];
  // L is quadratic in the angle and takes (180/pi)^2, S is linear and takes 180/pi: an L11 of
  // 0.001 rad^2 prints as 3.28. Only these local copies are scaled; the group keeps radians.
  for (int k = 0; k < 6; ++k) L[k] = g.L[static_cast<std::size_t>(k)] * 3282.8064f;
  for (int k = 0; k < 9; ++k) S[k] = g.S[static_cast<std::size_t>(k)] * 57.29578f;
  // S11 S22 S33 S12 S13 S23 S21 S31 S32 at 0..8.
  Write_Formatted(Listing_Unit,
                  "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',"
                  "2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
                  " '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', 3(f6.4,' '),'|')",
                  {T[0], T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4], T[1], T[5], L[1], L[5], S[6], S[1], S[5],
                   T[2], L[2], S[7], S[8], S[2]});
  // The messages carry the same 21 values as the listing, split 9, 7 and 5 by row. T and L are
  // symmetric, so their lower triangles stay blank; S is not, so its rows are printed in full, the
  // second being S21 S22 S23 from S[6], S[1], S[5].
  Write_Message(Format_Text("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')",
                            {T[0], T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4]}));
  Write_Message(Format_Text("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')",
                            {T[1], T[5], L[1], L[5], S[6], S[1], S[5]}));
  Write_Message(Format_Text(
      "(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')",
      {T[2], L[2], S[7], S[8], S[2]}));
}

// The atom line of a satellite atom a with its reference atoms i and j.
void list_satellite_atom(const Rigid_Body_Group& g, int a, const Mat3f& cr_orth) {
  auto& RB = Rigid_Body_Tables;
  const auto& atom = tables::Atom_Tables(a);
  const auto& P = atom.Value;
  const int i = g.Ref_Atom1, j = g.Ref_Atom2;
  const Vec3f pa{P[1], P[2], P[3]};
  const Vec3f& pi = g.Ref_Pos1;
  // Takes fractional positions; their difference goes through cr_orth, so the result is a true
  // length in any cell.
  auto length = [&](const Vec3f& p, const Vec3f& q) {
    return math3d::Transformed_Length(cr_orth, Vec3f{p[0] - q[0], p[1] - q[1], p[2] - q[2]});
  };
  auto label = [](int k) { return std::string(tables::Atom_Tables(k).Label.view()); };
  auto zero = [&](int p, int q) { both(" **** The distance (" + label(p) + ")-(" + label(q) + ") is zero ****"); };
  const float D1 = length(pi, pa);
  if (D1 < 1e-6f) zero(a, i);
  // Stays 0 when there is no second reference atom or a side next to the angle has no length; 0
  // selects the short line below.
  float alpha = 0;
  if (j != 0) {
    const Vec3f& pj = g.Ref_Pos2;
    const float D12 = length(pj, pi);
    if (D12 < 1e-6f) {
      Write_Message(" *** PB of distance in the main chain ***");
      zero(j, i);
    }
    const float D2 = length(pj, pa);
    if (D2 < 1e-6f) zero(a, j);
    if (D1 >= 1e-6f && D12 >= 1e-6f) {
      // Law of cosines for the angle at reference atom i, between a and j. With D1 = D12 = 1 and
      // D2 = 1.414, c is about 0 and alpha about 90 degrees.
      float c = (D1 * D1 + D12 * D12 - D2 * D2) / (2 * D1 * D12);
      // Rounding can push c just past 1 for atoms in line, where the arc cosine is undefined.
      c = std::fmax(-1.0f, std::fmin(1.0f, c));
      alpha = math::Acos_Degrees(c);
    }
  }
  const int na = RB.Label_Number[static_cast<std::size_t>(a)], ni = RB.Label_Number[static_cast<std::size_t>(i)];
  const float rz = RB.Rgb_Spher[static_cast<std::size_t>(a)][2];
  // A non-zero alpha can only come from the branch with j != 0, so the lookup of j's number below
  // has a real atom.
  if (std::fabs(alpha) > 1e-7f) {
    const int nj = RB.Label_Number[static_cast<std::size_t>(j)];
    both(Format_Text("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)",
                     {na, P[1], P[2], P[3], P[4], na, ni, D1, na, ni, nj, alpha, rz}));
  } else {
    both(Format_Text("(1X,I2,3F6.3,F8.3,A,I2,A,I2,A,F6.3,A,F6.3)",
                     {na, P[1], P[2], P[3], P[4], " D(", na, "-", ni, ") :", D1, "                      RZ:", rz}));
  }
}

// Uij (ADP type 1 in P7) of a free atom become betas once; type 0 is kept.
void convert_free_atom_adps(tables::Atom_Entry& a, const Mat3f& orth_cr, bool list) {
  auto& P = a.Value;
  float sum = 0;
  for (int i = 13; i <= 18; ++i) sum += std::fabs(P[static_cast<std::size_t>(i)]);
  // An atom whose six values are all zero leaves here, before its type is read, converted or
  // reset.
  if (sum < 1e-7f) return;
  const int t = nint(P[7]);
  bool converted = false;
  if (t == 1) {
    // B = 2 pi^2 M U M^T.
    float U[3][3] = {{P[13], P[16], P[17]}, {P[16], P[14], P[18]}, {P[17], P[18], P[15]}};
    float B[3][3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) s += orth_cr(i + 1, k + 1) * U[k][l] * orth_cr(j + 1, l + 1);
        // The factor is 2 pi^2. For an orthogonal 10 A axis the matrix entry is 0.1, so U11 = 0.01
        // gives 19.739 * 0.1 * 0.01 * 0.1 = 0.000197 * 10 = 0.00197.
        B[i][j] = 19.739208802178716f * s;
      }
    // B is symmetric, so six elements hold it, in the order 11 22 33 12 13 23 of the Uij they
    // replace. U was copied beforehand, so overwriting the slots does not disturb the sums.
    P[13] = B[0][0];
    P[14] = B[1][1];
    P[15] = B[2][2];
    P[16] = B[0][1];
    P[17] = B[0][2];
    P[18] = B[1][2];
    tables::Job_Controls.Dum = 1;
    converted = true;
  } else if (t != 0) {
    // Any type other than 0 or 1 is reported, and the values and their type stay as they were.
    Write_Message("Error in converting atomic temperature factors");
    run_services::Stop_Warning_Box("Parameter xl(iat,15) is 1 (Uij)", 1);
    return;
  }
  // A negative P[8] asks for the line; betas that were already there (type 0) are listed too,
  // without the conversion notice.
  if (list && P[8] < 0) {
    if (converted) both("==> Converting Uij factors into Betaij factors");
    both(Format_Text("(A,6F10.5)", {" Betaij: ", P[13], P[14], P[15], P[16], P[17], P[18]}));
  }
  // Marks the values as betas. Without this the next call would take them for Uij and scale them a
  // second time.
  P[7] = 0;
}

}  // namespace

void Write_Rigid_Body_Banner() {
  const char* title = "        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)";
  const char* credit = "    Groups of atoms moved as rigid units, with translation, libration and screw tensors";
  const char* rule = "    ========================================================================";
  Write_Message(" ");
  Write_Message(title);
  Write_Message(" ");
  Write_Message(credit);
  Write_Message(rule);
  out(" ");
  out(title);
  out(" ");
  out(credit);
  out(rule);
  out(" ");
}

// Lists eigenvalues and eigenvectors of T, then of L, both given in the order 11 22 33 12 13 23.
// The text goes to out_unit at every call and also to sum_unit when cycle equals ncy.
void Write_TL_Diagonalisation(const runtime::Fixed_Text<2>& element, const std::array<float, 6>& T,
                              const std::array<float, 6>& L, int group, int out_unit, int sum_unit, int cycle,
                              int ncy) {
  const bool last = cycle == ncy;
  // Formats once and writes the finished text to both units, so the two copies cannot differ.
  auto line = [&](std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    const std::string text = Format_Text(fmt, items);
    Write_Formatted(out_unit, "(A)", {text});
    if (last) Write_Formatted(sum_unit, "(A)", {text});
  };
  if (last) {
    Write_Formatted(sum_unit, "(A)", {" "});
    Write_Formatted(sum_unit, "(A)", {" => TL-tensors of RBG defined for the refined phase(s) below:"});
    Write_Formatted(sum_unit, "(A)", {" "});
  }
  for (int part = 0; part < 2; ++part) {
    const auto& X = part == 0 ? T : L;
    // Scales T by 100 and L from rad^2 to degrees^2 to keep digits in F10.4: a T11 of 0.0123
    // enters as 1.23. Scaling changes the eigenvalues but not the eigenvectors.
    const float f = part == 0 ? 100.0f : 3282.8064f;
    const float a[3][3] = {{f * X[0], f * X[3], f * X[4]}, {f * X[3], f * X[1], f * X[5]}, {f * X[4], f * X[5], f * X[2]}};
    Vec3f values{};
    Mat3f vectors;
    math3d::Diagonalize_3x3_Symmetric(Mat3f::from_rows(a), values, vectors);
    line("(A,I2,A,A2,A)", {part == 0 ? " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no."
                                     : " => Diagonalization of L-tensor(degrees**2) of RBG no.",
                           group, "(", element, ")"});
    line("(A)", {"    Eigen Value ---->    Eigen vector(Orth. syst.)"});
    // Eigenvector k is column k of the matrix, so its components are read down the rows beside
    // value k.
    for (int k = 1; k <= 3; ++k)
      line("(3X,F10.4,3X,A,3(1X,F10.5))",
           {values[static_cast<std::size_t>(k - 1)], "----", vectors(1, k), vectors(2, k), vectors(3, k)});
  }
  if (last) Write_Formatted(sum_unit, "(A)", {" "});
}

// The phase's atoms are entries off + 1 to off + nat of the atom table. The group records and
// per-atom group tables must be filled before the call, since they are only read here.
void List_Rigid_Body_Phase(int phase, int nat, int off) {
  auto& RB = Rigid_Body_Tables;
  const auto& jc = tables::Job_Controls;
  const bool list = std::abs(jc.Cry) < 2;
  const auto& PM = tables::Phase_Matrix_Tables[static_cast<std::size_t>(phase)];
  Mat3f cr_orth, orth_cr;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      cr_orth(i + 1, j + 1) = PM.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      orth_cr(i + 1, j + 1) = PM.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
  // The phase owns groups g0 + 1 to g1; equal bounds mean it has none and the group loops do
  // nothing.
  const int g0 = RB.Groups_Before[static_cast<std::size_t>(phase)], g1 = RB.Groups_After[static_cast<std::size_t>(phase)];
  if (list) {
    bool negative = false;
    // One negative option is enough for the phase header.
    for (int g = g0 + 1; g <= g1; ++g) negative = negative || RB.Group[static_cast<std::size_t>(g)].Option < 0;
    if (negative) {
      Write_Message(" ");
      Write_Message(Format_Text("(A,I2)", {"==========> Phase ", phase}));
      out(" ");
      out(Format_Text("(A,I2)", {" ==========> Phase ", phase}));
    }
    // Three-point groups with IPG 1: their centre of mass, once (they are
    // standard groups from the next expansion on).
    for (int g = g0 + 1; g <= g1; ++g) {
      const auto& G = RB.Group[static_cast<std::size_t>(g)];
      if (std::abs(G.Option) != 3 || G.Code != 1) continue;
      const Vec3f c = centre_of_mass(G, orth_cr);
      out(" ");
      out(Format_Text("(A,I2,A,F8.1,A)", {" => Mass of RBG no.: ", g, " is ", G.Mass_Sum, " atomic units"}));
      out(Format_Text("(A,3F9.4)", {" => Fractional coordinates of the Center of Mass:", c[0], c[1], c[2]}));
      out(" ");
    }
  }
  for (int a = 1; a <= nat; ++a) {
    const int J = off + a;
    auto& atom = tables::Atom_Tables(J);
    const auto& P = atom.Value;
    const int num = RB.Label_Number[static_cast<std::size_t>(J)];
    // Number 0 marks an atom outside the groups.
    if (num == 0) {
      if (list && P[6] < 0)
        both(Format_Text("(1X,A6,3F6.3,A,F6.3)", {atom.Label.view(), P[1], P[2], P[3], "  Biso:", P[4]}));
      // Stands outside the list test because the betas are needed even when nothing is printed.
      convert_free_atom_adps(atom, orth_cr, list);
      continue;
    }
    const int gn = RB.Atom_Group[static_cast<std::size_t>(J)];
    if (!list || gn < 1) continue;
    const auto& g = RB.Group[static_cast<std::size_t>(gn)];
    const int opt = g.Option;
    if (opt >= 0 || opt == -4) continue;
    const bool standard = opt == -1 || opt == -3 || opt == -5;
    const std::string elem(g.Element.view());
    // The group header is printed when the atom numbered 1 comes up, so that atom has to precede
    // the others of its group in the table for the header to stand on top.
    if (num == 1) {
      if (standard) {
        both_blank();
        both(Format_Text("(A,A,A,I2)", {" ==> Standard option : rigid-body group ", elem, " Nr ", gn}));
      }
      if (opt == -3) both(" ==> Generating spherical coordinates");
      if (opt == -2) {
        // With one reference atom its label is printed twice, which avoids a lookup of atom 0.
        const int i = g.Ref_Atom1, j = g.Ref_Atom2 != 0 ? g.Ref_Atom2 : g.Ref_Atom1;
        both(Format_Text("(A,A,A,I2,A,A6,A,A6,A,I2)",
                         {" ==> Satellite group ", elem, " Nr ", gn, "  -> reference atoms : (",
                          tables::Atom_Tables(i).Label.view(), ",", tables::Atom_Tables(j).Label.view(),
                          ") of group Nr ", g.Main_Group}));
      }
      both(Format_Text("(A,A,A,3F6.3,A,F6.3,A,F6.3,A,F6.3)",
                       {" ", elem, " :", g.Centre[0], g.Centre[1], g.Centre[2], "    Theta :", g.Theta, "  Phi :", g.Phi,
                        "  Chi :", g.Chi}));
      if (opt == -5) {
        list_tls(g, orth_cr);
        Write_TL_Diagonalisation(g.Element, g.T, g.L, gn, Listing_Unit, Summary_Unit, jc.Current_Cycle, jc.NCY);
      }
      if (standard) both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    if (standard) {
      const auto& s = RB.Rgb_Spher[static_cast<std::size_t>(J)];
      // The three stored values fill the D, Alpha and Rz columns of the header.
      both(Format_Text("(1X,I2,3F6.3,4F8.3)", {num, P[1], P[2], P[3], P[4], s[0], s[1], s[2]}));
    } else if (opt == -2) {
      list_satellite_atom(g, J, cr_orth);
    }
  }
}

}  // namespace qv::structure_factors
