/*
 * Works out how the symmetry operators act on the atoms of one site and how often each irrep
 * occurs in the resulting representation, writing the listing along the way. Analyse_Sites applies
 * each operator to each atom and leaves images, returning vectors, phases and characters in the
 * Site_Work record. Decompose_Gamma then projects those characters onto the irreps, so it has to
 * follow Analyse_Sites for the same site, and only when that step returned Done. The counts pass
 * through checked_count, which warns about a doubtful value but still returns a rounded one.
 */
#include "representations/representation_analysis/site_analysis.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>

#include "library/math/math_core.h"
#include "library/spacegroups/rotation_tables.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/site_sublattices.h"

namespace qv::representation_analysis {

namespace {

using V3 = math3d::Vector3<float>;
using C = std::complex<double>;

constexpr double Two_Pi = 2.0 * std::numbers::pi;

// An integer in `w` columns, or in the columns it needs when wider.
std::string int_field(int v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

std::string fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(f, items);
}

std::string rule(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

void listing(std::string_view s) { put_line(Listing_Unit, s); }

// The operator block of the listing: atoms in groups of four.
void list_operator(const Irreps_Run_State& st, int site, int op, const Site_Work& w, std::string_view elem,
                   std::string_view vtext, const std::vector<char>& signs) {
  const int n = st.n_sub(site);
  listing(" " + std::string(st.op_name(op).view()) + ": " + std::string(st.op_text(op).view()) + " : " + std::string(elem));
  for (int first = 1; first <= n; first += 4) {
    const int last = std::min(n, first + 3);
    std::string atoms = first == 1 ? "       Atoms:" : std::string(11, ' ');
    std::string phase = "       Phase:";
    std::string vector = "      Vector:";
    for (int j = first; j <= last; ++j) {
      // Both cases end the first number in column 24: the 13-character label plus 11, or the 11
      // blanks of a continuation line plus 13. Later atoms follow every 16 columns, as do the
      // phases and vectors.
      const int width = j == first ? (first == 1 ? 11 : 13) : 16;
      atoms += int_field(w.site_image(op, j), width);
      if (st.k_equiv_minus_k) {
        phase += (j == first ? std::string(10, ' ') : std::string(15, ' ')) + signs[static_cast<std::size_t>(j)];
      } else {
        phase += fmt("(f13.4,3x)", {w.site_phase(op, j)});
      }
      // The cast is needed because site_return_vector has no const overload; the vector is only
      // read.
      const V3& a = const_cast<Site_Work&>(w).site_return_vector(op, j);
      vector += "    " + fmt("(3f4.1)", {a[0], a[1], a[2]});
    }
    listing(atoms);
    listing(phase);
    listing(vector);
  }
  listing("      Vector Representation: " + std::string(vtext));
  // The character of the total representation is the product of the vector and permutation
  // characters. When k is equivalent to -k, the imaginary part stays 0 in Analyse_Sites, so the
  // short form leaves it out.
  const float cv = w.char_v(op), cr = w.char_perm_re(op), ci = w.char_perm_im(op);
  if (st.k_equiv_minus_k) {
    listing("     " + fmt("(a,f4.1,a,f4.1,a,f4.1)", {" Ch(V): ", cv, "  Chr(P): ", cr, "  Chr(T): ", cv * cr}));
  } else {
    listing("     " + fmt("(a,f6.3,a,f6.3,a,f6.3,a,f6.3,a,f6.3)",
                          {" Ch(V): ", cv, " Chr(P): ", cr, " Chi(P): ", ci, " Chr(T): ", cv * cr, " Chi(T): ", cv * ci}));
  }
  listing(rule('-', 80));
}

C irrep_char(const Irreps_Run_State& st, int nu, int g) {
  auto& s = const_cast<Irreps_Run_State&>(st);
  return {static_cast<double>(s.char_re(nu, g)), static_cast<double>(s.char_im(nu, g))};
}

// The count of a decomposition with its warnings on the console.
// `what` names the count: "N_nu!", "N_nu(Perm)!" or "N_nu! (In exchange Multiplets)".
int checked_count(C a, std::string_view what) {
  const double re = a.real(), im = a.imag();
  // The finiteness test comes first, so an infinite or NaN value is reported without reaching the
  // integer test.
  if (!std::isfinite(re) || !math::Is_Integer_Value(static_cast<float>(re)))
    put_line(Console_Unit, " => Warning! Non-integer " + std::string(what) + " ->" + fmt("(f8.5)", {re}));
  // Written as a negated <= so that NaN, for which every ordered comparison is false, also brings
  // the warning.
  if (!(std::abs(im) <= static_cast<double>(0.0002f)))
    put_line(Console_Unit, " => Warning! Imaginary " + std::string(what) + " ->" + fmt("(f8.5)", {im}));
  return Round_Count(re);
}

}  // namespace

int Round_Count(double x) {
  if (std::isnan(x)) return 0;
  // The bounds are compared as doubles before the cast, because converting NaN or an out-of-range
  // double to int is undefined behaviour.
  constexpr double hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
  const double r = std::round(x);  // halves away from zero
  if (r >= hi) return std::numeric_limits<int>::max();
  if (r <= lo) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

std::string Site_Not_Analysed_Line(int site) {
  return " => Site " + std::to_string(site) +
         " is not analysed: an image of one of its atoms is no atom of the site (see the warnings above)";
}

std::string Decomposition_Text(const int* counts, int n) {
  std::string text;
  for (int nu = 1; nu <= n; ++nu) {
    const int c = counts[nu - 1];
    if (c == 0) continue;
    text += " +" + int_field(c, 2) + " Irep_k(" + int_field(nu, 2) + ")";
  }
  // Each term begins with " +", so position 1 holds the leading plus sign, which is blanked.
  // Counts 1, 0, 2 first give " + 1 Irep_k( 1) + 2 Irep_k( 3)".
  if (text.size() >= 2) text[1] = ' ';
  return text;
}

Site_Step Analyse_Sites(Irreps_Run_State& st, int site, Site_Work& w) {
  const int n = st.n_sub(site);
  // The record is reused from site to site, so a failure at the previous site must be cleared
  // here.
  w.returning_vectors_found = true;
  listing("");
  listing("");
  listing("     ========================== ");
  listing("     CALCULATIONS FOR SITE :" + int_field(site, 2));
  listing("     ========================== ");
  listing("");
  if (st.full_output) {
    listing(rule('=', 80));
    listing("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
    listing("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
    listing(rule('=', 80));
  }
  // One element more than the atom limit, so that atom numbers starting at 1 index it directly.
  std::vector<char> signs(static_cast<std::size_t>(Max_Site_Atoms) + 1, '+');
  for (int op = 1; op <= st.n_ops; ++op) {
    const math3d::Matrix3<int>& R = st.op_rot(op);
    const V3& t = st.op_trans(op);
    runtime::Fixed_Text<30> elem;
    symmetry::Write_Symm_Element_Symbol(R, elem);
    // Axial vectors take the factor det(R), polar ones do not. For the inversion, the axial matrix
    // is the identity with character 3, while the polar one is minus the identity with character
    // -3.
    const int d = st.polar_vectors != 0 ? 1 : st.op_det(op);
    math3d::Matrix3<int>& vm = w.vec_matrix(op);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) vm(i, j) = d * R(i, j);
    w.char_v(op) = static_cast<float>(vm(1, 1) + vm(2, 2) + vm(3, 3));
    float cr = 0.0f, ci = 0.0f;
    runtime::Fixed_Text<19> vtext;
    symmetry::Write_Rotation_Triplet(vm, vtext);
    for (int j = 1; j <= n; ++j) {
      const V3& r = st.atom_pos(j, site);
      V3 img{};
      for (int i = 1; i <= 3; ++i) {
        // The image is R r + t, started from the translation and not brought back into the cell;
        // the returning vector accounts for the offset.
        float s = t[static_cast<std::size_t>(i - 1)];
        for (int c = 1; c <= 3; ++c) s += static_cast<float>(R(i, c)) * r[static_cast<std::size_t>(c - 1)];
        img[static_cast<std::size_t>(i - 1)] = s;
      }
      int m = 0;
      V3 a{};
      // On success m is the atom of the site that the image falls on, and a is the vector leading
      // from the image to that atom, as the substitute below also forms it.
      if (!Find_Returning_Vector(st, site, img, m, a, false)) {
        put_line(Console_Unit, " => Warning! no returning vector found for atom at: " + fmt("(3f8.4)", {img[0], img[1], img[2]}));
        listing(" => Warning! no returning vector found for atom at: " + fmt("(3f8.4)", {img[0], img[1], img[2]}));
        listing(" subsequent calculations are wrong!!!");
        listing(" => Check the list of atoms in your input file!");
        w.returning_vectors_found = false;
        // The last atom stands in for the missing one, so the tables and the operator listing
        // still get an index in range and a matching vector. The loop goes on, so further atoms
        // without a returning vector are reported too before the site is skipped.
        m = n;
        const V3& rn = st.atom_pos(n, site);
        a = {rn[0] - img[0], rn[1] - img[1], rn[2] - img[2]};
      }
      w.site_image(op, j) = m;
      w.site_return_vector(op, j) = a;
      // The phase k.a is counted in whole turns, hence the factor 2 pi in the angle.
      const float p = a[0] * st.kvec[0] + a[1] * st.kvec[1] + a[2] * st.kvec[2];
      w.site_phase(op, j) = p;
      const double angle = Two_Pi * static_cast<double>(p);
      if (!st.k_equiv_minus_k) {
        // Only an atom mapped onto itself stands on the diagonal of the permutation matrix and
        // adds to its trace. The term is exp(-2 pi i p): p = 0.25 adds 0 to the real part and -1
        // to the imaginary part.
        if (m == j) {
          cr = static_cast<float>(cr + std::cos(angle));
          ci = static_cast<float>(ci - std::sin(angle));
        }
      } else {
        // With k equivalent to -k the phase factor is treated as a real sign, and rounding the
        // cosine keeps the character a whole number: p = 0.5 gives -1.
        const int s = Round_Count(std::cos(angle));
        if (s > 0) signs[static_cast<std::size_t>(j)] = '+';
        if (s < 0) signs[static_cast<std::size_t>(j)] = '-';
        w.phase_sign(j) = signs[static_cast<std::size_t>(j)];
        if (m == j) cr += static_cast<float>(s);
      }
    }
    w.char_perm_re(op) = cr;
    w.char_perm_im(op) = ci;
    if (st.full_output) list_operator(st, site, op, w, elem.view(), vtext.view(), signs);
  }
  if (!w.returning_vectors_found) {
    listing(Site_Not_Analysed_Line(site));
    // The line goes to the block file as well, so that the site does not vanish from it without a
    // word.
    put_line(Block_Unit, Site_Not_Analysed_Line(site));
    return Site_Step::Skipped;
  }
  return Site_Step::Done;
}

Site_Step Decompose_Gamma(Irreps_Run_State& st, Site_Work& w) {
  const int N = st.n_ops;
  // With no operators the factor is 0, which makes the counts 0 instead of dividing by zero.
  const double inv_n = N > 0 ? 1.0 / N : 0.0;
  for (int nu = 1; nu <= st.n_irreps; ++nu) {
    // Each count is the sum over the operators of the character times the conjugate irrep
    // character, divided by the group order; a includes the vector character, b the permutation
    // part alone. For two operators with vector characters 3 and -1 and permutation characters 1
    // and 1, the irrep (1, 1) gets a = (3 - 1) / 2 = 1 and b = 1, the irrep (1, -1) gets 2 and 0.
    C a = 0, b = 0;
    for (int g = 1; g <= N; ++g) {
      const C p(w.char_perm_re(g), w.char_perm_im(g));
      const C x = std::conj(irrep_char(st, nu, g));
      a += static_cast<double>(w.char_v(g)) * p * x;
      b += p * x;
    }
    w.n_nu(nu) = checked_count(a * inv_n, "N_nu!");
    w.n_nu_perm(nu) = checked_count(b * inv_n, "N_nu(Perm)!");
  }
  const std::string text = Decomposition_Text(w.n_nu.v.data(), st.n_irreps);
  listing("");
  listing(" => Decomposition of the Magnetic/Mechanic representation:");
  listing("");
  if (st.full_output) {
    listing(" -> Characters of GAMMA and IRreps:");
    listing("");
    std::string head = "  GAMMA   ", values(10, ' ');
    for (int g = 1; g <= N; ++g) {
      head += "    G(" + int_field(g, 2) + ")";
      const float v = w.char_v(g);
      values += " " + fmt("(2f4.1)", {v * w.char_perm_re(g), v * w.char_perm_im(g)});
    }
    listing(head);
    listing(values);
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      listing("");
      std::string h = "Irep_k(" + int_field(nu, 2) + ")", v(10, ' ');
      for (int g = 1; g <= N; ++g) {
        h += "    G(" + int_field(g, 2) + ")";
        v += " " + fmt("(2f4.1)", {st.char_re(nu, g), st.char_im(nu, g)});
      }
      listing(h);
      listing(v);
    }
  }
  listing("");
  listing((st.polar_vectors != 0 ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") + text);
  listing("  ");
  listing(rule('-', 80));
  // The short listing ends here, but the permutation counts are already stored in w.
  if (!st.full_output) return Site_Step::Done;

  listing("");
  listing(" => Decomposition of the Permutational Representation:");
  listing("");
  listing(" -> GAMMA(Permutation):" + Decomposition_Text(w.n_nu_perm.v.data(), st.n_irreps));
  if (st.polar_vectors == 0) {
    listing("");
    listing(" => Exchange multiplets: ");
    bool any = false;
    Table_1<int, Max_Irreps> counts;
    for (int nu = 1; nu <= st.n_irreps; ++nu) {
      // Only irreps that occur in the permutation representation are multiplied by the axial
      // vector representation.
      if (w.n_nu_perm(nu) == 0) continue;
      for (int mu = 1; mu <= st.n_irreps; ++mu) {
        // The product of irrep nu with the vector character is itself decomposed, by the same sum
        // over operators; the permutation character plays no part in it.
        C c = 0;
        for (int g = 1; g <= N; ++g)
          c += irrep_char(st, nu, g) * static_cast<double>(w.char_v(g)) * std::conj(irrep_char(st, mu, g));
        counts(mu) = checked_count(c * inv_n, "N_nu! (In exchange Multiplets)");
      }
      const std::string t = Decomposition_Text(counts.v.data(), st.n_irreps);
      if (t.empty()) continue;
      any = true;
      listing("");
      listing("    Representation Irep_k(" + int_field(nu, 2) + ") x Axial:" + t);
    }
    if (!any) listing("    No mixing of representations allowed for isotropic exchange   ");
  }
  listing("  ");
  listing(rule('-', 80));
  return Site_Step::Done;
}

}  // namespace qv::representation_analysis
