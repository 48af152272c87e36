// The block of lines of the basis functions for the control file (SYMM,
// BASR and BASI lines per atom) and the symbolic Fourier coefficients Sk(j)
// of the listing, with the values of their real constants.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/site_analysis.h"

namespace qv::representation_analysis {

namespace {

// Pads on the left to at least w columns. A longer number is not cut: 1234 in width 3 stays 1234.
std::string int_field(int v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < w) s.insert(0, static_cast<std::size_t>(w) - s.size(), ' ');
  return s;
}

// A real in Fw.d, or, when it does not fit, one blank and as many columns
// as it needs: the block file never holds asterisks.
std::string real_field(float v, int w, int d) {
  // The edit format fills the field with asterisks when the number is too wide. For example,
  // -123.4567 needs nine columns, so F8.4 fails and the second format writes it in full behind a
  // blank.
  std::string s = runtime::Format_Text("(f" + std::to_string(w) + "." + std::to_string(d) + ")", {v});
  if (s.find('*') != std::string::npos) s = " " + runtime::Format_Text("(f0." + std::to_string(d) + ")", {v});
  return s;
}

// Cuts blanks at the right end only; a blank that stands in for a leading plus sign stays.
std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// A value of a BASR or BASI line as its field holds it, with one blank put
// in front when it fills the field (-11.8328 in F8.4, -10 in I3): the
// reader takes the values list-directed, and two values that touch would
// read as one.
std::string separated(std::string s) {
  if (s.empty() || s[0] != ' ') s.insert(0, 1, ' ');
  return s;
}

void listing(std::string_view s) { put_line(Listing_Unit, s); }
void block(std::string_view s) { put_line(Block_Unit, s); }

// The names are packed two characters each and k counts from 1, so k = 3 starts at offset 4. There
// is no range check: callers keep k between 1 and Named_Constants.
std::string constant_name(int k) { return std::string(Constant_Names + 2 * (k - 1), 2); }

// Tells a name such as r0 from the digits of a constant written out by value, which also stand in
// front of a dot.
bool is_constant_name(std::string_view f) {
  if (f.size() != 2 || !std::isdigit(static_cast<unsigned char>(f[1]))) return false;
  return std::string_view("rpqst").find(f[0]) != std::string_view::npos;
}

// The name of the constant of value |v| in an expression: its two-character
// name, or past the fiftieth its value in F7.4; empty when none matches.
std::string constant_text(const std::vector<float>& constants, float v) {
  // The sign is dropped here because the caller has already written it. The first constant within
  // 0.001 wins.
  const float x = std::abs(v);
  for (std::size_t k = 0; k < constants.size(); ++k)
    if (std::abs(constants[k] - x) < 0.001f) {
      // The dot after the name is more than decoration: Factor_Common_Constant and Simplify_Sk
      // find the constants by it.
      if (k < static_cast<std::size_t>(Named_Constants)) return constant_name(static_cast<int>(k) + 1) + ".";
      return std::string(runtime::Adjust_Left(runtime::Format_Text("(f7.4)", {constants[k]}))) + ".";
    }
  return {};
}

// The BASR or BASI line of atom `atom` and the three component expressions
// of that part; `any` tells whether an expression got a term.
struct Part_Text {
  std::string line;
  std::string e[3];
  bool any = false;
};

// Atoms and functions count from 1, and each atom has three rows in w.basis: atom 2 uses rows 4 to
// 6. A function adds its numbers to the line and, if it has a letter, its terms to the
// expressions.
Part_Text build_part(const Site_Work& w, int atom, bool imag) {
  Part_Text p;
  p.line = imag ? "BASI" : "BASR";
  for (int n = 1; n <= w.n_basis; ++n) {
    float v[3];
    for (int c = 0; c < 3; ++c) {
      const auto z = w.basis(3 * (atom - 1) + c + 1, n);
      v[c] = imag ? z.imag() : z.real();
    }
    // Functions past the last letter still go into the line with their numbers; only the
    // expressions leave them out.
    const bool named = n <= Named_Coefficients;
    const char x = named ? Coefficient_Letters[n - 1] : ' ';
    // The form is chosen for the whole vector: (0.5, 1, 0) is written as three decimals, and only
    // three integers give the short fields.
    if (!math::Is_Integer_Vector(lib::Vector_View<const float>(v, 3))) {
      for (int c = 0; c < 3; ++c) {
        // Components of at most 0.001 in size count as zero and give no term.
        if (!named || !(std::abs(v[c]) > 0.001f)) continue;
        std::string& e = p.e[c];
        e += v[c] > 0.0f ? "+" : "-";
        if (!math::Is_Integer_Value(v[c])) {
          e += constant_text(w.real_constants, v[c]);
        } else {
          const int m = std::abs(Round_Count(v[c]));
          // A factor of 1 is not written: with the letter u, 2 gives +2u and -1 gives -u.
          if (m != 1) e += std::to_string(m);
        }
        e += x;
        p.any = true;
      }
      p.line += " ";
      for (int c = 0; c < 3; ++c) p.line += separated(real_field(v[c], 8, 4));
    } else {
      int m[3];
      for (int c = 0; c < 3; ++c) m[c] = Round_Count(v[c]);
      for (int c = 0; c < 3; ++c) {
        if (!named || m[c] == 0) continue;
        std::string& e = p.e[c];
        e += m[c] < 0 ? "-" : "+";
        // Widened before taking the absolute value, because the lowest int has no positive
        // counterpart in int.
        if (std::abs(m[c]) != 1) e += std::to_string(std::abs(static_cast<long long>(m[c])));
        e += x;
        p.any = true;
      }
      p.line += " ";
      for (int c = 0; c < 3; ++c) p.line += separated(int_field(m[c], 3));
    }
  }
  // A plus at the front becomes a blank and not nothing, so the first term keeps a one-character
  // sign column.
  for (auto& e : p.e)
    if (!e.empty() && e[0] == '+') e[0] = ' ';
  // Components without a term become 0 only if another component has one. If none has, all stay
  // empty and the caller leaves the whole part out.
  if (p.any)
    for (auto& e : p.e)
      if (trim(e).empty()) e = "0";
  return p;
}

std::string blanks_removed(std::string_view s) { return text::without_blanks(s); }

float constant_value(const std::vector<float>& constants, std::string_view name) {
  // Only named constants can be found; an unknown name gives 0.
  for (std::size_t k = 0; k < constants.size() && k < static_cast<std::size_t>(Named_Constants); ++k)
    if (constant_name(static_cast<int>(k) + 1) == name) return constants[k];
  return 0.0f;
}

// B with the first term of each component negated ("u,-v,w" gives
// "-u,v,-w"), as text.
std::string negated(std::string b) {
  // Both commas are located before any change. The last component is edited first, then the middle
  // one, then the first, because an insertion shifts only what stands behind it and the earlier
  // positions stay valid.
  const std::size_t first = b.find(','), last = b.rfind(',');
  auto negate_after = [&](std::size_t comma) {
    if (comma + 1 < b.size() && b[comma + 1] == '-') {
      // The minus turns into a blank, so the length holds while editing; the blanks go at the end.
      // A component that is 0 stays as it is.
      b[comma + 1] = ' ';
    } else if (comma + 1 >= b.size() || b[comma + 1] != '0') {
      b.insert(comma + 1, "-");
    }
  };
  if (last != std::string::npos) negate_after(last);
  if (first != std::string::npos && first != last) negate_after(first);
  if (!b.empty()) {
    if (b[0] == '-') b[0] = ' ';
    else if (b[0] != '0') b.insert(0, "-");
  }
  return blanks_removed(b);
}

}  // namespace

// Writes the three components in parentheses and takes a constant out in front if each term has
// it. With r0.u+r0.v, 0 and -r0.u the result is r0.(u+v,0,-u), and e then holds the shortened
// components. Without a common constant e is unchanged. Only the constant at the first dot is
// tried.
std::string Factor_Common_Constant(std::string (&e)[3]) {
  std::string t[3];
  for (int j = 0; j < 3; ++j) t[j] = trim(e[j]);
  const std::string result = "(" + t[0] + "," + t[1] + "," + t[2] + ")";
  const std::size_t dot = result.find('.');
  // A name needs two characters behind the opening parenthesis, so its dot stands at index 3 or
  // later; this also keeps the substr below in range.
  if (dot == std::string::npos || dot < 3) return result;
  const std::string f = result.substr(dot - 2, 2);
  if (!is_constant_name(f)) return result;
  for (int j = 0; j < 3; ++j) {
    const std::string& c = t[j];
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c[i] == '+' || c[i] == '-') starts.push_back(i);
    // A component without a sign is a single term, which must hold the constant or be the plain 0.
    if (starts.empty()) {
      if (c.find(f) == std::string::npos && c != "0") return result;
      continue;
    }
    // The first term may have a blank in place of its plus, so its start is added by hand.
    if (starts.front() != 0) starts.insert(starts.begin(), 0);
    for (std::size_t k = 0; k < starts.size(); ++k) {
      // Each piece runs on to the sign of the next term, which does not matter for the search.
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] + 1 : c.size();
      if (c.substr(starts[k], end - starts[k]).find(f) == std::string::npos) return result;
    }
  }
  for (int j = 0; j < 3; ++j) {
    std::string& c = t[j];
    // Name and dot are overwritten with blanks of the same length, so the search can go on from
    // the same place; the blanks are removed afterwards.
    for (std::size_t at = c.find(f); at != std::string::npos; at = c.find(f, at))
      c.replace(at, std::min<std::size_t>(3, c.size() - at), std::string(std::min<std::size_t>(3, c.size() - at), ' '));
    c = blanks_removed(c);
    e[j] = c;
  }
  return f + ".(" + t[0] + "," + t[1] + "," + t[2] + ")";
}

// Joins the real and imaginary parts and folds them into one complex factor when their vectors
// agree, or agree after negation. Sk(1):r0.(u,v,0) with +ir1.(u,v,0) becomes Sk(1):
// (r0+i.r1).(u,v,0), followed by its phase form. Other input only gets a blank after the colon and
// a dot after the i.
std::string Simplify_Sk(const std::string& sk_real, const std::string& sk_imag, const std::vector<float>& constants) {
  std::string s = blanks_removed(sk_real) + blanks_removed(sk_imag);
  const std::size_t p1 = s.find('.'), p2 = s.rfind('.');
  if (p1 != std::string::npos && p1 != p2) {
    const std::size_t q = s.find('i');
    // These bounds ensure that both vectors, with their parentheses, lie inside the string before
    // they are cut out.
    if (q != std::string::npos && q >= 3 && q > p1 + 3 && p2 > q && s.size() >= p2 + 3) {
      const std::size_t e = s.size();  // 0-based: the last character is e-1
      // In the example above p1 is 8 and q is 17, so A is the five characters from index 10,
      // u,v,0, without parentheses.
      const std::string A = s.substr(p1 + 2, q - 3 - (p1 + 1));
      const std::string B = s.substr(p2 + 2, (e - 1) - (p2 + 2));
      const std::string nB = negated(B);
      const bool equal = A == B, conjugate = !equal && A == nB;
      if (equal || conjugate) {
        // "Sk(1):r0.(A)+ir1.(A)" -> "Sk(1): (r0+i.r1).(A)"
        const std::string head = s.substr(0, p1);           // "Sk(1):r0"
        const std::string sign_i = s.substr(q - 1, 2);       // "+i"
        const std::string im_name = s.substr(q + 1, p2 - (q + 1));  // "r1"
        std::string r = head + sign_i + im_name + ")";
        // The sign stands right behind the head, so it has to be changed before the insertions
        // below shift it. An imaginary vector of opposite sign turns r0+ir1 into r0-ir1.
        if (conjugate) r[head.size()] = '-';
        const std::size_t colon = r.find(':');
        if (colon != std::string::npos) r.insert(colon + 1, " (");
        const std::size_t i = r.find('i');
        if (i != std::string::npos) r.insert(i + 1, ".");
        s = r + ".(" + A + ")";
      }
    }
  }
  // Text folded above already has this blank and the dot after the i, so nothing is inserted
  // twice.
  if (const std::size_t colon = s.find(':'); colon != std::string::npos && (colon + 1 >= s.size() || s[colon + 1] != ' '))
    s.insert(colon + 1, " ");
  if (const std::size_t i = s.find('i'); i != std::string::npos && (i + 1 >= s.size() || s[i + 1] != '.'))
    s.insert(i + 1, ".");
  if (const std::size_t o = s.find(").("); o != std::string::npos && o >= 7) {
    // The names are read by their distance from the closing parenthesis: in (r0+i.r1).( the last
    // two characters are r1, the sign stands five before the parenthesis and r0 begins seven
    // before it.
    const std::string im_name = s.substr(o - 2, 2), re_name = s.substr(o - 7, 2);
    const double cr = constant_value(constants, re_name);
    double ci = constant_value(constants, im_name);
    if (s[o - 5] == '-') ci = -ci;
    // A fraction of a full turn between -0.5 and 0.5. With r0 = 0.5 and r1 = 0.8660254 it is 1/6,
    // printed as 0.1666667; with a minus before the i the text begins exp{-2.pi.i. and the number
    // stays positive.
    const double phase = std::atan2(ci, cr) / (2.0 * std::numbers::pi);
    const std::string vec = trim(s.substr(o + 2));
    std::string tail = phase >= 0.0 ? " . exp{ 2.pi.i." : " . exp{-2.pi.i.";
    tail += runtime::Format_Text("(f10.7)", {std::abs(phase)}) + "}";
    s += " = " + vec + tail;
  }
  return s;
}

void Write_Block_Header(const Irreps_Run_State& st, int site, int t, const Site_Work& w) {
  // The cast serves for reading the labels; nothing is written through s.
  auto& s = const_cast<Irreps_Run_State&>(st);
  // The atom table is written with the first representation only, so a caller has to start each
  // site at t = 1 to get it.
  if (t == 1) {
    block("                 X       Y       Z           for site: " + int_field(site, 2));
    for (int i = 1; i <= st.n_sub(site); ++i) {
      const auto& p = st.atom_pos(i, site);
      block(" -> " + runtime::Format_Text("(a8)", {s.atom_label(i, site)}) + ": " +
            runtime::Format_Text("(3f8.4)", {p[0], p[1], p[2]}) + "  : " + std::string(st.atom_op_text(i, site).view()));
    }
  }
  block("");
  block(" => Basis functions of Representation IRrep(" + int_field(t, 2) + ") of dimension " +
        int_field(st.irrep_dim(t), 2) + " contained" + int_field(const_cast<Site_Work&>(w).n_nu(t), 2) +
        " times in GAMMA");
  block("    Representation number    : " + int_field(t, 2) + " for Site: " + int_field(site, 2));
  block("    Number of basis functions: " + int_field(w.n_basis, 2));
}

// Fills two outputs in one pass over the atoms: the block unit gets the plain numbers of BASR and
// BASI, the listing gets the symbolic expressions. w must hold the functions of the representation
// being written.
void Write_Basis_Block(const Irreps_Run_State& st, int site, const Site_Work& w) {
  const int N = st.n_sub(site);
  listing("");
  listing(" ----- The Fourier coefficients are LINEAR COMBINATIONS of Basis Functions: coefficients u,v,w,p,q ....(may be complex!)");
  listing("       ");
  listing("       The general expressions of the Fourier coefficients Sk(j) of the atoms non-related ");
  listing("       by lattice translations are the following:");
  if (w.n_basis > Named_Coefficients)
    listing(" => Warning! the expressions name the first 36 basis functions only: functions 37 to " +
            std::to_string(w.n_basis) + " are left out of them");

  block("");
  block(" ----- Block-of-lines for PCR start just below this line");
  const std::string symbol = runtime::Adjust_Left(st.spg_symbol.view());
  // Takes the lattice letter from the group symbol, so P 4/m m m gives P -1 in the next line. With
  // a blank symbol the run state's own lattice letter is used.
  const char letter = symbol.empty() || symbol[0] == ' ' ? st.lattice_symbol : symbol[0];
  block(std::string(1, letter) + " -1                           <--Space group symbol for hkl generation");
  block("! Nsym   Cen  Laue Ireps N_Bas ");
  block(int_field(N, 6) + int_field(1, 6) + int_field(1, 6) + int_field(-1, 6) + int_field(w.n_basis, 6));
  block("! Real(0)-Imaginary(1) indicator for Ci");
  // Twelve to a line, not nine: the refinement's reader takes the indicators
  // of a representation's (at most 12) functions from one line, so a block
  // of 10 to 12 functions written nine to a line could not be read back.
  if (w.n_basis == 0) block("");
  for (int first = 1; first <= w.n_basis; first += 12) {
    std::string zeros;
    // With 14 functions the first line holds twelve zeros and the second holds two.
    for (int n = first; n <= std::min(w.n_basis, first + 11); ++n) zeros += "  0";
    block(zeros);
  }
  for (int i = 1; i <= N; ++i) {
    block("SYMM " + std::string(st.atom_symop(i, site).view()));
    const auto& p = st.atom_pos(i, site);
    listing("");
    listing("       SYMM " + std::string(st.atom_symop(i, site).view()) + "   Atom: " +
            runtime::Format_Text("(a8,3f8.4)", {const_cast<Irreps_Run_State&>(st).atom_label(i, site), p[0], p[1], p[2]}));
    Part_Text re = build_part(w, i, false);
    block(trim(re.line));
    std::string sk_line = "       Sk(" + int_field(i, 2) + "): ";
    // Called only when the part has a term, since three empty components would give a pair of bare
    // commas.
    if (re.any) sk_line += Factor_Common_Constant(re.e);
    Part_Text im = build_part(w, i, true);
    block(trim(im.line));
    std::string sk_imag;
    // Without a real part the trimmed line is just the heading, 14 characters for Sk( 1):, and the
    // i stands without a plus. An expression makes it longer than 16, and the plus joins the two
    // parts.
    if (im.any) sk_imag = (trim(sk_line).size() >= 16 ? "  + i  " : "    i  ") + Factor_Common_Constant(im.e);
    listing("       " + trim(Simplify_Sk(sk_line, sk_imag, w.real_constants)));
  }
  // Constants past the last name are written by value in the expressions and need no entry here.
  const int nc = std::min(static_cast<int>(w.real_constants.size()), Named_Constants);
  if (nc >= 1) {
    listing("");
    listing("");
    listing("        Values of real constants r0,r1,...");
    std::string line(10, ' ');
    for (int k = 1; k <= nc; ++k) {
      line += "    " + constant_name(k) + " = " +
              runtime::Format_Text("(f10.6)", {w.real_constants[static_cast<std::size_t>(k - 1)]});
      // Ten constants go on a line, and the last line is written even when it is not full. Only
      // the first line has the indent of ten blanks.
      if (k % 10 == 0 || k == nc) {
        listing(line);
        line.clear();
      }
    }
    if (st.full_output) {
      listing("");
      const std::string seven(7, ' ');
      listing(seven + " To simplify the expressions of the Fourier vector coefficients Sk(j), check combinations of values by pairs ");
      listing(seven + " Usually these real constants are related to k-vector, they can constitute real and/or imaginary parts of exp{+/-2.pi.i.K.T },");
      listing(seven + " being T the translation associated to a symmetry operator");
      listing(seven + " In many simple cases r0=cos(2.pi.k.t) and r1=sin(2.pi.k.t), etc ...");
      listing(seven + " Look for common factors and conjugation operations to further simplify the expressions ");
    }
  }
  block(" ----- End-of-block of lines for PCR ");
}

}  // namespace qv::representation_analysis
