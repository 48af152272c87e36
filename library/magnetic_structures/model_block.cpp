// The mag_structure block reader: the block found, the operator and atom
// arrays sized from it, one pass over its lines by keyword with the runs and
// switches of the format, then the operators parsed and completed.
#include "library/magnetic_structures/model_block.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/math3d.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure/chem_tables.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic_structures {

namespace {

using magnetic::Magnetic_Error_State;
using V3 = math3d::Vector3<float>;

// The msym lines looked for behind one symm line stop at this number, which thus also bounds the
// second dimension of the operator arrays.
constexpr int Max_Sets = magnetic::Max_Model_Sets;

// Free-format items from a text: false when one is missing or unreadable.
bool read_items(std::string_view text, std::span<const runtime::In_Item> items) {
  // The text is handed over as one record and then the source reports the end of the file. Without
  // this switch a text with too few items would be supplied again and the missing items filled
  // from its beginning.
  bool given = false;
  const runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, items) == runtime::Io_Ok;
}

// The size of `v` on entry fixes how many values are wanted, so the caller sizes it first. A value
// that is not finite counts as a failure, which keeps NaN and infinity out of the model.
bool read_reals(std::string_view text, std::vector<float>& v) {
  std::vector<runtime::In_Item> items;
  items.reserve(v.size());
  // The items refer to the elements of `v`, so `v` must not grow or move before the read is over.
  for (float& x : v) items.emplace_back(x);
  if (!read_items(text, items)) return false;
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Drops blanks at the left, not tabs, so a line indented with a tab keeps it and matches no
// keyword.
std::string left_adjusted(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  return std::string(runtime::Trim_Right(s.substr(k)));
}

// The text from column `c` (1-based) on.
std::string_view from(std::string_view s, std::size_t c) { return c - 1 < s.size() ? s.substr(c - 1) : std::string_view{}; }

// A prefix test: a text shorter than `k` does not match, while a longer word does, so "magdomt"
// also begins with "magdom". An empty `k` matches any text.
bool begins(std::string_view s, std::string_view k) { return s.substr(0, k.size()) == k; }

// The keyword whose consecutive lines are being read. A run ends at the first blank line or line
// with another keyword, and comment lines do not break it.
enum class Run { None, Kvect, Icomp, Msym, Basr, Magdom, Skp, Bfcoef };

// These words must stay the same as those tested in Reader::line, or a run would close after its
// first line. None gives an empty text, which begins() would match anywhere, so the caller tests
// for None first.
std::string_view run_keyword(Run r) {
  switch (r) {
    case Run::Kvect: return "kvect";
    case Run::Icomp: return "icomp";
    case Run::Msym: return "msym";
    case Run::Basr: return "basr";
    case Run::Magdom: return "magdom";
    case Run::Skp: return "skp";
    case Run::Bfcoef: return "bfcoef";
    case Run::None: break;
  }
  return {};
}

// The state carried from line to line in the main pass. It writes straight into the caller's
// model, atoms and domains, whose arrays must already be sized from the counting pass, because the
// methods index them without extending them. Call line() for the lines between the opening and the
// closing one in order, then end_run() once.
struct Reader {
  const structure_files::File_Lines_Type& lines;
  // Opening and closing lines of the block, from 1; `last` is the end_mag line itself.
  int first, last;
  magnetic::Magnetic_Model_Type& model;
  atoms::Magnetic_Atom_List_Type& atoms;
  // Null when the caller wants no domains; magdom lines are then passed over.
  magnetic::Magnetic_Domain_Set_Type* domains;
  // May be null; needed once Fourier coefficients are given in spherical components.
  const cell::Cell_Type* cell;
  // Filled by a shubnikov line and copied to the caller at the very end.
  magnetic::Shubnikov_Group_Type shubnikov;

  // Switches and counters of the pass.
  bool kvect_open = true, icomp_open = false, msym_open = false, basr_open = false, shub_given = false,
       magdom_open = true, skp_open = false, bfcoef_open = false;
  // n_ops is also the number, from 1, of the operator being read. n_sets and n_basr start again
  // from 0 at each symm line, so after the pass n_sets belongs to the last operator.
  int n_ops = 0, n_sets = 0, n_basr = 0, n_kvect = 0, n_icomp = 0, sets_allowed = 0, slots = 0;
  // `atom` is the current atom from 1, and 0 before the first matom line; `coefficients` starts
  // again at each atom. label_counter can run ahead of n_domains, since a domain with chirality
  // uses two labels.
  int atom = 0, coefficients = 0, n_domains = 0, label_counter = 0;
  Run run = Run::None;

  // Line `i`, from 1, ready for keyword tests: lower case, left-adjusted and cut at 132
  // characters. Whatever is read from it has lost its capitals.
  std::string work(int i) const {
    std::string w = text::Lower_Case(left_adjusted(lines.Lines[static_cast<std::size_t>(i - 1)].view()));
    if (w.size() > 132) w.resize(132);
    return w;
  }
  // The line with its capitals kept, for atom labels, species and the Shubnikov symbol.
  std::string stored(int i) const { return std::string(lines.Lines[static_cast<std::size_t>(i - 1)].trimmed()); }

  // Returns false so that a caller can record the error and leave in one statement.
  bool fail(std::string_view m) const {
    lib::Set_Error(Magnetic_Error_State, m);
    return false;
  }
  bool too_many(std::string_view what, int line, int limit) const {
    return fail(" Too many " + std::string(what) + " in line " + std::to_string(line) + ", the maximum allowed is " +
                std::to_string(limit) + "! ");
  }
  bool out_of_range(std::string_view what, int line, int limit) const {
    return fail(" " + std::string(what) + " out of range in line " + std::to_string(line) + ", it must lie in 1.." +
                std::to_string(limit) + "! ");
  }

  // Closes the switch of the keyword just finished, after which further lines with it are ignored
  // until something reopens it: symm for msym and basr, matom for skp and bfcoef, irreps for
  // icomp. Nothing reopens kvect or magdom, so with two kvect lines, a symm line and a third kvect
  // line, the third is not read.
  void end_run() {
    switch (run) {
      case Run::Kvect: kvect_open = false; break;
      case Run::Icomp: icomp_open = false; break;
      case Run::Msym: msym_open = false; break;
      case Run::Basr: basr_open = false; break;
      case Run::Magdom: magdom_open = false; break;
      case Run::Skp: skp_open = false; break;
      case Run::Bfcoef: bfcoef_open = false; break;
      case Run::None: break;
    }
    // line() ends a run before it handles the new keyword, so when a matom line ends it, `atom`
    // still points to the atom that owns the coefficients.
    if ((run == Run::Skp || run == Run::Bfcoef) && atom >= 1)
      atoms.Atoms[static_cast<std::size_t>(atom - 1)].N_Coef_Sets = coefficients;
    run = Run::None;
  }

  // A false result from any of these means that the error is set and the pass must stop.
  bool line(int& i);
  bool domain(const std::string& w, int i);
  bool basr(int& i, const std::string& w);
  bool skp(const std::string& w, int i);
  bool bfcoef(const std::string& w, int i);
};

// Reads "operator : populations". The part before the colon goes to the operator parsers, and the
// number behind its third comma decides whether one or two populations are expected. A line
// without a colon has no populations and so ends in the error below.
bool Reader::domain(const std::string& w, int i) {
  const bool translated = begins(w, "magdomt");
  const std::size_t colon = w.find(':');
  std::string t = colon == std::string::npos ? std::string{} : w.substr(translated ? 8 : 7, colon >= (translated ? 8u : 7u) ? colon - (translated ? 8 : 7) : 0);
  if (t.size() > 30) t.resize(30);
  const std::string populations = colon == std::string::npos ? std::string{} : w.substr(colon + 1);
  if (n_domains + 1 > magnetic::Max_Domains) return too_many("magnetic domains", i, magnetic::Max_Domains);
  math3d::Matrix3<int> matrix;
  V3 translation{};
  float c = 0.0f;
  if (!translated) {
    symmetry::Read_Magnetic_SymOp_String(t, matrix, c);
  } else {
    // The positions count from 1. For "x,y,z+1/2,1" they are 2, 4 and 10: the text from index 10
    // is "1", read into `c`, and the cut to 9 characters leaves "x,y,z+1/2" for the parser of
    // ordinary operators, which also gives the translation.
    int pos[8] = {}, count = 0;
    text::Find_Separator_Positions(t, ',', lib::Vector_View<int>(pos), count);
    if (count == 3) {
      const std::string tail = t.substr(static_cast<std::size_t>(pos[2]));
      // An unreadable last item counts as 0, that is, no chirality, and is not an error.
      if (!read_items(tail, std::vector<runtime::In_Item>{c}) || !std::isfinite(c)) c = 0.0f;
      t.resize(static_cast<std::size_t>(pos[2] - 1));
    }
    symmetry::Read_SymOp_String(t, 1, matrix, &translation);
  }
  // Counting starts from 0, so the first magdom line overwrites the identity domain put in place
  // before the pass.
  const int d = ++n_domains;
  auto& ds = *domains;
  const auto ud = static_cast<std::size_t>(d - 1);
  ds.Domain_Matrices[ud] = matrix;
  ds.Domain_Translations[ud] = translation;
  // Translated and Chirality are single values for the whole set and follow the latest line,
  // whereas Twin stays true once a line contains the word.
  ds.Translated = translated;
  ds.Chirality = c > 0.001f;
  if (w.find("twin") != std::string::npos) ds.Twin = true;
  // Labels are numbered through the whole set: a chiral first domain takes magdom01 and magdom02,
  // and the next domain starts at magdom03.
  ds.Domain_Labels[ud][0] = runtime::Format_Text("(a,i2.2)", {"magdom", ++label_counter});
  if (ds.Chirality) ds.Domain_Labels[ud][1] = runtime::Format_Text("(a,i2.2)", {"magdom", ++label_counter});
  std::vector<float> p(ds.Chirality ? 2 : 1);
  if (!read_reals(populations, p)) return fail(" Error reading magnetic S-domains");
  ds.Populations[ud][0] = p[0];
  if (ds.Chirality) ds.Populations[ud][1] = p[1];
  // Raised after the populations have been read, so a line that fails does not raise the count.
  ds.Domain_Count = d;
  return true;
}

// The r-th basr line after a symm line belongs to representation r. The irreps line must come
// earlier, because it gives the number of representations and of functions in each. `i` moves on
// when a basi line is used up.
bool Reader::basr(int& i, const std::string& w) {
  const int r = ++n_basr;
  const int o = n_ops;
  auto message = [&](std::string_view head) {
    return runtime::Format_Text("(a,i3,a,i3)", {head, r, " for symmetry operator # ", o});
  };
  if (r > model.Irrep_Count) return too_many("basis-function lines (BASR) for this operator", i, model.Irrep_Count);
  if (o > magnetic::Max_Model_Operators)
    return too_many("symmetry operators with basis functions", i, magnetic::Max_Model_Operators);
  // The sign carries information: a negative count means complex functions, whose imaginary parts
  // stand on a basi line. With -2, six real parts are read from basr and six imaginary parts from
  // basi; with 2, the imaginary parts stay zero.
  const int bc = model.Basis_Function_Count[static_cast<std::size_t>(r - 1)];
  const int n = std::abs(bc);
  // All slots are cleared, not just the `n` in use, so none keeps an older value.
  for (int f = 1; f <= magnetic::Max_Basis_Functions; ++f) model.Basis_Functions(f, o, r) = {};
  std::vector<float> re(static_cast<std::size_t>(3 * n)), im(static_cast<std::size_t>(3 * n), 0.0f);
  if (n > 0 && !read_reals(from(w, 5), re)) return fail(message(" Error reading basis fuctions (BASR) of irrep "));
  if (bc < 0) {
    // `last` is the end_mag line, so here the block has no line left for the imaginary parts. The
    // basi line must follow directly; even a comment in between is an error.
    if (i + 1 >= last) return fail(message(" Lacking BASI keyword of irrep "));
    const std::string next = work(i + 1);
    if (!begins(next, "basi")) return fail(message(" Lacking BASI keyword of irrep "));
    // Uses up the basi line. If the main loop met it, it would end the basr run and the basr lines
    // of the next representations would be ignored.
    ++i;
    if (!read_reals(from(next, 5), im)) return fail(message(" Error reading basis fuctions (BASI) of irrep "));
  }
  for (int f = 1; f <= n; ++f)
    for (int c = 0; c < 3; ++c) {
      // The values are stored function by function, three components each: component 1 of function
      // 2 is at 3*(2-1)+1 = 4.
      const auto k = static_cast<std::size_t>(3 * (f - 1) + c);
      model.Basis_Functions(f, o, r)[static_cast<std::size_t>(c)] = {re[k], im[k]};
    }
  return true;
}

// One line holds the vector number `k`, an integer, the three real parts, the three imaginary
// parts and the phase. `k` chooses the slot, while the number of skp lines read for the atom gives
// N_Coef_Sets, so the two need not agree.
bool Reader::skp(const std::string& w, int i) {
  auto& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
  const int count = coefficients + 1;
  if (count > atoms::Max_Coef_Sets) return fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
  int k = 0, s = 0;
  float v[7] = {};
  if (!read_items(from(w, 4), std::vector<runtime::In_Item>{k, s, v[0], v[1], v[2], v[3], v[4], v[5], v[6]}) ||
      !std::all_of(std::begin(v), std::end(v), [](float x) { return std::isfinite(x); }))
    return fail(runtime::Format_Text("(a,i3)", {" Error reading Fourier Coefficient #", count}));
  // `k` comes from the file and is used as an index, so it is checked before anything is stored.
  if (k < 1 || k > atoms::Max_Coef_Sets) return out_of_range("Fourier coefficient number", i, atoms::Max_Coef_Sets);
  const auto uk = static_cast<std::size_t>(k - 1);
  coefficients = count;
  a.N_Coef_Sets = count;
  a.Imat[uk] = s;
  a.Mphask[uk] = v[6];
  V3 re{v[0], v[1], v[2]}, im{v[3], v[4], v[5]};
  // Tested as each line is read, so the spherical line must stand before the skp lines it is meant
  // for.
  if (model.Moment_Frame.view() == "Spherical_Frame") {
    if (cell == nullptr)
      return fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    // The values as given are kept here, because `re` and `im` are replaced by the converted ones
    // before they go to Rk and Ik.
    a.Rk_Spher[uk] = re;
    a.Ik_Spher[uk] = im;
    auto convert = [&](const V3& sph) {
      V3 xyz{};
      // The routine is given the third component before the second; passing them in file order
      // would exchange the two angles.
      math3d::Cartesian_From_Spherical(sph[0], sph[2], sph[1], xyz, "D");
      V3 out{};
      for (int r = 1; r <= 3; ++r) {
        float sum = 0.0f;
        for (int c = 1; c <= 3; ++c) sum += cell->Orth_Cr_cel(r, c) * xyz[static_cast<std::size_t>(c - 1)];
        // The product with the matrix is scaled by the length of cell axis r: a sum of 0.2 along
        // an axis of length 10 is stored as 2. Without the factor the components would be
        // fractions of the cell edges.
        out[static_cast<std::size_t>(r - 1)] = sum * cell->Lengths[static_cast<std::size_t>(r - 1)];
      }
      return out;
    };
    re = convert(re);
    im = convert(im);
  }
  a.Rk[uk] = re;
  a.Ik[uk] = im;
  return true;
}

// The number of coefficients depends on the representation, so the line is read twice: first for
// `k` and `r`, then again from the start with the right number of items. If representation 2 has
// -2 functions, "bfcoef 1 2 0.5 0.3 0.1" gives coefficients 0.5 and 0.3 and phase 0.1.
bool Reader::bfcoef(const std::string& w, int i) {
  auto& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
  const int count = coefficients + 1;
  if (count > atoms::Max_Coef_Sets) return fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
  const std::string message = runtime::Format_Text("(a,i3)", {" Error reading Coefficient of Basis Functions #", count});
  int k = 0, r = 0;
  if (!read_items(from(w, 7), std::vector<runtime::In_Item>{k, r})) return fail(message);
  // Checked before `r` is used to look up the number of functions.
  if (r < 1 || r > model.Irrep_Count) return out_of_range("Irreducible representation", i, model.Irrep_Count);
  if (k < 1 || k > atoms::Max_Coef_Sets) return out_of_range("Fourier coefficient number", i, atoms::Max_Coef_Sets);
  const int n = std::abs(model.Basis_Function_Count[static_cast<std::size_t>(r - 1)]);
  std::vector<float> c(static_cast<std::size_t>(n));
  float phase = 0.0f;
  std::vector<runtime::In_Item> items{k, r};
  for (float& x : c) items.emplace_back(x);
  items.emplace_back(phase);
  if (!read_items(from(w, 7), items) || !std::isfinite(phase) ||
      !std::all_of(c.begin(), c.end(), [](float x) { return std::isfinite(x); }))
    return fail(message);
  const auto uk = static_cast<std::size_t>(k - 1);
  coefficients = count;
  a.N_Coef_Sets = count;
  a.Imat[uk] = r;
  a.Mphask[uk] = phase;
  for (int f = 0; f < n; ++f) a.Coef_BasF[uk][static_cast<std::size_t>(f)] = c[static_cast<std::size_t>(f)];
  return true;
}

// One line of the main pass; `i` may advance (basi lines).
bool Reader::line(int& i) {
  // Comments leave before the run is looked at, so a comment between two kvect lines does not
  // close the run, while a blank line does.
  const std::string w = work(i);
  if (!w.empty() && (w[0] == '!' || w[0] == '#')) return true;
  // The trace of a run of bfcoef lines: every line after its first.
  if (run == Run::Bfcoef) {
    // Must come before end_run(), which resets `run`; in this way the line that ends the run is
    // printed as well.
    runtime::Record_Writer out{6};
    out.formatted("(i6,a,a)", {i, "  -> ", w});
  }
  if (run != Run::None && (w.empty() || !begins(w, run_keyword(run)))) end_run();
  if (w.empty()) return true;

  if (begins(w, "magmod")) {
    std::string name;
    if (!read_items(from(w, 8), std::vector<runtime::In_Item>{name}))
      return fail(" Error reading magnetic model name in magnetic phase");
    model.Model_Name = left_adjusted(name.substr(0, std::min<std::size_t>(30, name.size())));
  } else if (begins(w, "mag_field")) {
    float v[4] = {};
    if (!read_items(from(w, 10), std::vector<runtime::In_Item>{v[0], v[1], v[2], v[3]}) ||
        !std::all_of(std::begin(v), std::end(v), [](float x) { return std::isfinite(x); }))
      return fail(" Error reading magnetic field in magnetic phase");
    atoms.Field_Tesla = v[0];
    atoms.Field_Direction = {v[1], v[2], v[3]};
    // A field above this threshold makes the caller replace the operators of the block by those of
    // the space group named in the file.
    atoms.Field_Induced = v[0] > 1.0e-4f;
  } else if (begins(w, "lattice")) {
    std::string l;
    if (!read_items(from(w, 9), std::vector<runtime::In_Item>{l}) || l.empty() || (l[0] == '-' && l.size() < 2))
      return fail(" Error reading lattice type in magnetic phase");
    // A leading minus stands for a centre of symmetry: "-I" gives Centre_Code 2 and symbol I, "I"
    // gives Centre_Code 1. The line was put in lower case, so the letter is raised again for the
    // centring switch at the end.
    if (l[0] == '-') {
      model.Centre_Code = 2;
      model.Lattice_Symbol = text::Upper_Case(l.substr(1, 1));
    } else {
      model.Centre_Code = 1;
      model.Lattice_Symbol = text::Upper_Case(l.substr(0, 1));
    }
  } else if (begins(w, "spherical")) {
    model.Moment_Frame = "Spherical_Frame";
    if (cell == nullptr) fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
  } else if (begins(w, "magcent")) {
    // With 2 the inversion partners take over the moment operators unchanged; with 1 they get them
    // with the sign reversed.
    model.Magnetic_Centre_Code = 2;
  } else if (begins(w, "kvect")) {
    if (!kvect_open) return true;
    std::vector<float> k(3);
    if (!read_reals(from(w, 6), k)) return fail(" Error reading propagation vectors");
    if (n_kvect + 1 > magnetic::Max_Model_Kvectors) return too_many("propagation vectors", i, magnetic::Max_Model_Kvectors);
    model.Propagation_Vectors[static_cast<std::size_t>(n_kvect++)] = {k[0], k[1], k[2]};
    run = Run::Kvect;
  } else if (begins(w, "magdom")) {
    if (domains == nullptr || !magdom_open) return true;
    if (!domain(w, i)) return false;
    run = Run::Magdom;
  } else if (begins(w, "irreps")) {
    // Read in two steps, since the first number tells how many follow: "irreps 2 1 -3" gives n = 2
    // and then the counts 1 and -3. All counts are checked before the model is changed.
    int n = 0;
    if (!read_items(from(w, 7), std::vector<runtime::In_Item>{n}))
      return fail(" Error reading number of irreducible representations");
    if (n > magnetic::Max_Model_Irreps || n < 0) return too_many("irreducible representations", i, magnetic::Max_Model_Irreps);
    std::vector<int> b(static_cast<std::size_t>(n));
    std::vector<runtime::In_Item> items{n};
    for (int& x : b) items.emplace_back(x);
    if (!read_items(from(w, 7), items))
      return fail(" Error reading number of basis functions of irreducible representations");
    for (int x : b)
      if (std::abs(x) > magnetic::Max_Basis_Functions) return too_many("basis functions", i, magnetic::Max_Basis_Functions);
    model.Irrep_Count = n;
    // The sign is kept, because basr() needs it to know whether a basi line follows. Other uses
    // take the absolute value.
    for (int r = 0; r < n; ++r) model.Basis_Function_Count[static_cast<std::size_t>(r)] = b[static_cast<std::size_t>(r)];
    icomp_open = true;
    n_icomp = 0;
  } else if (begins(w, "icomp")) {
    if (!icomp_open) return true;
    run = Run::Icomp;
    const int r = ++n_icomp;
    if (r > model.Irrep_Count) return true;  // more lines than representations: nothing to fill
    const auto ur = static_cast<std::size_t>(r - 1);
    // One indicator for each basis function of this representation; with no functions nothing is
    // read from the line.
    std::vector<int> kind(static_cast<std::size_t>(std::abs(model.Basis_Function_Count[ur])));
    std::vector<runtime::In_Item> items;
    for (int& x : kind) items.emplace_back(x);
    if (!kind.empty() && !read_items(from(w, 6), items))
      return fail(" Error reading real/imaginary indicators of BF coeff. of irreducible representations");
    for (std::size_t j = 0; j < kind.size(); ++j) model.Coefficient_Kind[ur][j] = kind[j];
  } else if (begins(w, "shubnikov")) {
    std::string symbol = left_adjusted(from(stored(i), 10));
    if (symbol.size() > 30) symbol.resize(30);
    magnetic::Set_Shubnikov_Group_From_Symbol(symbol, shubnikov, model);
    if (Magnetic_Error_State.flag) return false;
    // From here on symm, msym and basr lines are passed over, as the symbol has supplied the
    // group.
    shub_given = true;
  } else if (begins(w, "symm")) {
    if (shub_given) return true;
    ++n_ops;
    model.Operator_Text[static_cast<std::size_t>(n_ops - 1)] = left_adjusted(from(w, 5)).substr(0, 40);
    // msym and basr lines belong to the symm line above them, so both counters and both switches
    // start afresh with each operator.
    n_sets = 0;
    n_basr = 0;
    msym_open = basr_open = true;
  } else if (begins(w, "msym")) {
    if (!msym_open || shub_given) return true;
    // The limit is the width given to the arrays by the counting pass, so this test also keeps the
    // index below inside them.
    if (n_sets + 1 > sets_allowed) return too_many("magnetic operators (msym) for this symmetry operator", i, sets_allowed);
    ++n_sets;
    model.Moment_Operator_Text[static_cast<std::size_t>(n_ops - 1)][static_cast<std::size_t>(n_sets - 1)] =
        left_adjusted(from(w, 5)).substr(0, 40);
    run = Run::Msym;
  } else if (begins(w, "basr")) {
    if (!basr_open || shub_given) return true;
    if (!basr(i, w)) return false;
    run = Run::Basr;
  } else if (begins(w, "matom")) {
    // Taken from the stored line, not from `w`, so that label and species keep their capitals.
    const std::string s = left_adjusted(stored(i));
    std::string label, species;
    float v[5] = {};
    ++atom;
    if (!read_items(from(s, 6), std::vector<runtime::In_Item>{label, species, v[0], v[1], v[2], v[3], v[4]}) ||
        !std::all_of(std::begin(v), std::end(v), [](float x) { return std::isfinite(x); }))
      return fail(runtime::Format_Text("(a,i4)", {" Error reading magnetic atom #", atom}));
    auto& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
    a.Label = label;
    a.Species = species;
    a.X = {v[0], v[1], v[2]};
    a.Biso = v[3];
    a.Occ = v[4];
    // Each atom may have its own run of skp or bfcoef lines, counted from zero.
    skp_open = bfcoef_open = true;
    coefficients = 0;
  } else if (begins(w, "skp")) {
    if (!skp_open || atom < 1) return true;
    if (!skp(w, i)) return false;
    run = Run::Skp;
  } else if (begins(w, "chi")) {
    if (atom < 1) return fail(" Local susceptibility before any magnetic atom in line " + std::to_string(i) + "! ");
    std::vector<float> c(6);
    if (!read_reals(from(w, 4), c))
      return fail(runtime::Format_Text("(a,i3)", {" Error reading Local Susceptibility Coefficient for atom #", atom}));
    auto& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
    for (std::size_t k = 0; k < 6; ++k) a.Chi[k] = c[k];
    // Isotropic when the first three values agree within 1e-5 and the other three vanish: 0.5 0.5
    // 0.5 0 0 0 is isotr, 0.5 0.5 0.6 0 0 0 is aniso.
    const bool iso = std::fabs(c[0] - c[1]) < 1e-5f && std::fabs(c[1] - c[2]) < 1e-5f &&
                     std::fabs(c[3]) + std::fabs(c[4]) + std::fabs(c[5]) < 1e-5f;
    a.Chi_Type = iso ? "isotr" : "aniso";
  } else if (begins(w, "bfcoef")) {
    if (!bfcoef_open || atom < 1) return true;
    if (!bfcoef(w, i)) return false;
    run = Run::Bfcoef;
  }
  // A line with a keyword not listed above also arrives here and is skipped without an error.
  return true;
}

// The moment operator text that goes with a rotation: the triplet is written with zero
// translation, x, y, z become u, v, w, and a zero phase is added. The identity gives the letters
// u, v and w followed by ", 0.0".
std::string uvw_of(const math3d::Matrix3<int>& r) {
  runtime::Fixed_Text<80> t;
  symmetry::Write_SymOp_Triplet(r, V3{}, t);
  std::string s(t.trimmed());
  for (char& c : s) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  return s + ", 0.0";
}

}  // namespace

// Finds the block, counts and allocates, reads it line by line, then derives the remaining
// operators and counts. `first` and `last` are the search limits on entry, from 1, and the lines
// of the block on return, 0 for an end not found. Failures are reported through
// Magnetic_Error_State; the function then returns early with the outputs only partly filled, so
// callers must test the flag.
void Read_Magnetic_Model_Block(const structure_files::File_Lines_Type& lines, int& first, int& last,
                               magnetic::Magnetic_Model_Type& model, atoms::Magnetic_Atom_List_Type& atoms,
                               magnetic::Shubnikov_Group_Type* shubnikov, magnetic::Magnetic_Domain_Set_Type* domains,
                               const cell::Cell_Type* cell) {
  // Clear the outputs.
  model = magnetic::Magnetic_Model_Type{};
  atoms = atoms::Magnetic_Atom_List_Type{};
  atoms.Field_Direction = {0.0f, 0.0f, 0.0f};
  if (domains) *domains = magnetic::Magnetic_Domain_Set_Type{};
  if (shubnikov) *shubnikov = magnetic::Shubnikov_Group_Type{};
  magnetic::Reset_Magnetic_Error();
  symmetry::Symmetry_Error_State = {};
  const int n_lines = structure_files::usable_lines(lines);
  // Zero or negative limits mean the whole file, and `last` is cut to the lines present.
  if (first <= 0) first = 1;
  if (last <= 0 || last > n_lines) last = n_lines;

  // The block.
  auto work = [&](int i) {
    std::string w = text::Lower_Case(left_adjusted(lines.Lines[static_cast<std::size_t>(i - 1)].view()));
    if (w.size() > 132) w.resize(132);
    return w;
  };
  if (last < first) {
    first = last = 0;
    lib::Set_Error(Magnetic_Error_State, " No magnetic phase found in file!");
    return;
  }
  int opening = 0, closing = 0;
  // Stops at the first end_mag line. If several mag_structure lines precede it, the last one
  // counts; an end_mag line with no opening before it leaves `opening` at 0 and leads to the error
  // below.
  for (int i = first; i <= last && closing == 0; ++i) {
    const char c0 = lines.Lines[static_cast<std::size_t>(i - 1)].view()[0];
    if (c0 == '!' || c0 == '#') continue;
    const std::string w = work(i);
    if (begins(w, "mag_structure")) opening = i;
    else if (begins(w, "end_mag")) closing = i;
  }
  first = opening;
  last = closing;
  if (closing == 0 || opening == 0) {
    lib::Set_Error(Magnetic_Error_State, " No magnetic phase found in file!");
    return;
  }

  // Defaults.
  magnetic::Reset_Magnetic_Model(model);

  // Counts and allocations.
  Reader rd{lines, first, last, model, atoms, domains, cell, {}};
  // A pass for counting alone, because the arrays must have their final size before the main pass
  // stores into them by index.
  int n_symm = 0, n_matom = 0, sets = 0;
  bool counting = true;
  auto is_comment = [](const std::string& w) { return !w.empty() && (w[0] == '!' || w[0] == '#'); };
  for (int i = first; i <= last; ++i) {
    const std::string w = work(i);
    if (is_comment(w)) continue;
    if (begins(w, "matom")) ++n_matom;
    if (!begins(w, "symm")) continue;
    ++n_symm;
    if (!counting) continue;
    // Counts the msym lines that directly follow this symm line; any other line, even a comment,
    // ends the count. The first symm line with fewer than Max_Sets of them settles the width for
    // all operators.
    int c = 0;
    while (c < Max_Sets && i + c + 1 <= last && begins(work(i + c + 1), "msym")) ++c;
    sets = c;
    if (c < Max_Sets) counting = false;
  }
  rd.sets_allowed = sets;
  if (n_symm >= 1) {
    // Twice the number of symm lines: the second half is room for the inversion partners. Whether
    // there is a centre is not known yet, since the lattice line is read in the main pass.
    const auto n2 = static_cast<std::size_t>(2 * n_symm);
    model.Operator_Text.assign(n2, {});
    model.Operators.assign(n2, {});
    if (sets >= 1) {
      model.Moment_Operator_Text.assign(n2, std::vector<runtime::Fixed_Text<40>>(static_cast<std::size_t>(sets)));
      model.Magnetic_Operators.assign(n2, std::vector<magnetic::Magnetic_Operator_Type>(static_cast<std::size_t>(sets)));
    }
  }
  atoms::Allocate_MagAtom_List(n_matom, atoms);

  // The initial domain.
  if (domains) {
    // A single identity domain with population 1 holds when the block has no magdom line.
    domains->Domain_Count = 1;
    domains->Domain_Matrices[0] = math3d::Matrix3<int>::identity();
    domains->Populations[0][0] = 1.0f;
  }

  // The main pass.
  for (int i = first + 1; i <= last - 1; ++i)
    if (!rd.line(i)) return;
  // Closes a run that reaches up to end_mag, so the last atom also gets its coefficient count.
  rd.end_run();

  // Operators of a space group for field-induced moments.
  int reduced = rd.n_ops, set_count = rd.n_sets, kvectors = rd.n_kvect;
  bool from_space_group = false;
  if (atoms.Field_Induced) {
    // The whole file is searched, not just the block, and the first spg or spaceg line is used.
    for (int i = 1; i <= n_lines; ++i) {
      const std::string w = work(i);
      if (!begins(w, "spg") && !begins(w, "spaceg")) continue;
      // Taken from the unlowered line, because capitals matter in a space-group symbol; the symbol
      // is what follows the first blank.
      const std::string s = left_adjusted(lines.Lines[static_cast<std::size_t>(i - 1)].view());
      const std::size_t b = s.find(' ');
      symmetry::SpaceGroup_Type sg;
      symmetry::Set_SpaceGroup(b == std::string::npos ? std::string_view{} : std::string_view(s).substr(b + 1), sg);
      const int n = std::min<int>(sg.Num_Reduced_Ops, static_cast<int>(sg.Op_Texts.size()));
      // Codes other than 1 and 2 become 0, for which no inversion partners are made.
      const int c = sg.Centrosymmetry == 2 ? 2 : sg.Centrosymmetry == 1 ? 1 : 0;
      model.Centre_Code = c;
      model.Magnetic_Centre_Code = 1;
      model.Lattice_Symbol = sg.HM_Symbol.view().substr(0, 1);
      // Room for the partners when c is 2, and never less than n: four operators give 8 for c = 2
      // and 4 for c = 1 or 0.
      const auto size = static_cast<std::size_t>(std::max(n * c, n));
      model.Operator_Text.assign(size, {});
      model.Operators.assign(size, {});
      model.Moment_Operator_Text.assign(size, std::vector<runtime::Fixed_Text<40>>(1));
      model.Magnetic_Operators.assign(size, std::vector<magnetic::Magnetic_Operator_Type>(1));
      for (int k = 0; k < n; ++k) {
        const auto uk = static_cast<std::size_t>(k);
        model.Operator_Text[uk] = sg.Op_Texts[uk].view().substr(0, 40);
        model.Moment_Operator_Text[uk][0] = uvw_of(sg.Ops[uk].Rotation);
      }
      // These replace the counts of the block, so the steps below work on the space-group
      // operators with one moment operator each.
      reduced = n;
      set_count = 1;
      kvectors = 1;
      from_space_group = true;
      break;
    }
  }

  // Form-factor indices.
  chem_tables::Set_MagFF_Tables();
  for (auto& a : atoms.Atoms) {
    std::string key = text::Upper_Case(a.Species.view());
    // Rows count from 1 and the first match wins. The species is compared in capitals and by its
    // first four characters; without a match Index keeps its initial value.
    int row = 1;
    for (const auto& rec : chem_tables::MagFF_J0_Table) {
      if (rec.Symbol.view() == std::string_view(key).substr(0, 4)) {
        a.Index[0] = row;
        break;
      }
      ++row;
    }
  }

  // Counts.
  model.Magnetic_Set_Count = set_count;
  model.Reduced_Count = reduced;
  model.Propagation_Vector_Count = kvectors;

  // The operators parsed.
  const bool symmetry_failed_before = symmetry::Symmetry_Error_State.flag;
  auto symmetry_error = [] {
    lib::Set_Error(Magnetic_Error_State,
                   " Error reading symmetry: " + std::string(symmetry::Symmetry_Error_State.message.trimmed()));
  };
  if (from_space_group && symmetry_failed_before) return symmetry_error();
  if (reduced == 0 && symmetry_failed_before) return symmetry_error();
  for (int i = 0; i < reduced; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    auto& op = model.Operators[ui];
    symmetry::Read_SymOp_String(model.Operator_Text[ui].view(), 1, op.Rotation, &op.Translation);
    if (symmetry::Symmetry_Error_State.flag) return symmetry_error();
    for (int j = 0; j < set_count; ++j) {
      const auto uj = static_cast<std::size_t>(j);
      // Stops with an error instead of reading beyond the moment operators that were allocated.
      if (ui >= model.Magnetic_Operators.size() || uj >= model.Magnetic_Operators[ui].size()) {
        lib::Set_Error(Magnetic_Error_State, " Error reading symmetry: no magnetic operator (msym) for operator " +
                                                 std::to_string(i + 1));
        return;
      }
      auto& m = model.Magnetic_Operators[ui][uj];
      symmetry::Read_Magnetic_SymOp_String(model.Moment_Operator_Text[ui][uj].view(), m.Rotation, m.Phase);
      if (symmetry::Symmetry_Error_State.flag) return symmetry_error();
    }
  }

  // Inversion partners.
  if (model.Centre_Code == 2) {
    // The partner of operator i goes to n + i, the order for which the arrays were given their
    // double size.
    const int n = reduced;
    for (int i = 0; i < n && static_cast<std::size_t>(n + i) < model.Operators.size(); ++i) {
      const auto ui = static_cast<std::size_t>(i), up = static_cast<std::size_t>(n + i);
      auto& p = model.Operators[up];
      const auto& o = model.Operators[ui];
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) p.Rotation(a, b) = -o.Rotation(a, b);
      // Inversion reverses the translation as well as the rotation; the result is then brought
      // back by lattice translations.
      const V3 minus{-o.Translation[0], -o.Translation[1], -o.Translation[2]};
      math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(minus.data(), 3),
                                  lib::Vector_View<float>(p.Translation.data(), 3));
      runtime::Fixed_Text<80> t;
      // The text is written from the finished matrix and translation, so both forms of the partner
      // agree.
      symmetry::Write_SymOp_Triplet(p.Rotation, p.Translation, t);
      model.Operator_Text[up] = t.trimmed();
      for (int j = 0; j < set_count && up < model.Magnetic_Operators.size(); ++j) {
        const auto uj = static_cast<std::size_t>(j);
        // A copy, so that reversing the signs below leaves the original operator as it was.
        auto m = model.Magnetic_Operators[ui][uj];
        if (model.Magnetic_Centre_Code == 1) {
          for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) m.Rotation(a, b) = -m.Rotation(a, b);
          m.Phase = -m.Phase;
        }
        model.Magnetic_Operators[up][uj] = m;
      }
    }
  }

  // Centring vectors.
  model.Centring_Count = 1;
  model.Centring_Vectors.fill({});
  const char l = model.Lattice_Symbol.view()[0];
  auto set = [&](std::initializer_list<V3> v) {
    int k = 1;
    for (const V3& x : v) model.Centring_Vectors[static_cast<std::size_t>(k++)] = x;
    // The count enters the multiplicity below: 4 reduced operators with a centre and an F lattice
    // give 2*4*4 = 32.
    model.Centring_Count = k;
  };
  switch (l) {
    case 'A': set({{0.0f, 0.5f, 0.5f}}); break;
    case 'B': set({{0.5f, 0.0f, 0.5f}}); break;
    case 'C': set({{0.5f, 0.5f, 0.0f}}); break;
    case 'I': set({{0.5f, 0.5f, 0.5f}}); break;
    case 'R': set({{2.0f / 3, 1.0f / 3, 1.0f / 3}, {1.0f / 3, 2.0f / 3, 2.0f / 3}}); break;
    case 'F': set({{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}}); break;
    default: break;
  }

  // Multiplicity.
  if (model.Centre_Code == 1) model.Multiplicity = reduced * model.Centring_Count;
  else if (model.Centre_Code == 2) model.Multiplicity = 2 * reduced * model.Centring_Count;

  // The Shubnikov group.
  if (shubnikov) {
    // A caller that asks for the group gets an error when no shubnikov line was read, even though
    // the model itself is already complete; pass null when the group is not needed.
    if (rd.shub_given)
      *shubnikov = rd.shubnikov;
    else
      lib::Set_Error(Magnetic_Error_State, " Shubnikov Group has not been provided ");
  }
}

}  // namespace qv::magnetic_structures
