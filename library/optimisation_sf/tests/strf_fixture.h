// The reference values of tests/data/strf_reference.txt (gen_strf_reference.py:
// cctbx and numpy) as the module's own records, for the tests and the
// benchmark: form-factor curves, operator products and structures with their
// structure factors.
#pragma once
#include <array>
#include <complex>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/reflections.h"

namespace strf_test {

// One form-factor curve as (s, f0) pairs in file order.
struct F0_Curve {
  std::string species, type;
  std::vector<std::pair<double, double>> s_f0;
};

// Every operator of cctbx's group, and per reflection and operator numpy's
// h.r and h.t.
struct Ops_Table {
  struct Op {
    std::array<int, 9> r;  // row by row
    std::array<double, 3> t;
  };
  std::string group;
  std::vector<Op> ops;
  std::vector<qv::reflections::Hkl> h;
  std::vector<std::vector<std::array<double, 4>>> products;  // [reflection][operator]: h.r (3), h.t
};

// One structure with its reference structure factors. F[i] belongs to refl.Ref[i], since one loop
// fills both, so neither may be sorted or filtered without the other.
struct Fixture {
  std::string name, group, radiation;
  std::optional<float> wavelength;
  qv::atoms::Atom_Site_List_Type atoms;
  qv::reflections::Hkl_Reflection_List_Type refl;  // H, Mult and S filled
  std::vector<std::complex<double>> F;             // per reflection
};

struct Reference {
  std::vector<F0_Curve> f0;
  std::vector<Ops_Table> ops;
  std::vector<Fixture> fixtures;

  // The first match in file order is returned as a reference into fixtures, valid while this
  // object is alive and unchanged. An unknown name throws.
  const Fixture& fixture(const std::string& name) const {
    for (const auto& f : fixtures)
      if (f.name == name) return f;
    throw std::runtime_error("no fixture " + name);
  }
  // The symbol must match character for character the form middle_words builds, with single blanks
  // between its parts, as in "P 1 21/c 1".
  const Ops_Table& ops_of(const std::string& group) const {
    for (const auto& o : ops)
      if (o.group == group) return o;
    throw std::runtime_error("no operator table " + group);
  }
};

// "ops P 1 21/c 1 4 60": the text between the keyword and the last two numbers.
inline std::string middle_words(const std::string& line, std::size_t skip, int tail) {
  std::istringstream is(line);
  std::vector<std::string> w;
  for (std::string x; is >> x;) w.push_back(x);
  std::string out;
  // The example above has 7 words. With skip = 1 and tail = 2 the loop runs while i + 2 < 7, so i
  // = 1 to 4 gives "P 1 21/c 1". The tail is added to i and not subtracted from w.size(), because
  // the unsigned difference would wrap around on a line with fewer words than tail.
  for (std::size_t i = skip; i + static_cast<std::size_t>(tail) < w.size(); ++i) out += (out.empty() ? "" : " ") + w[i];
  return out;
}
// Everything after the first skip words, joined by single blanks. Runs of blanks shrink to one,
// and a line with nothing left gives an empty string.
inline std::string rest_of(const std::string& line, std::size_t skip) { return middle_words(line, skip, 0); }

// The first word of a line selects the kind of block, and each branch reads its block to the end.
// Blank lines and unknown keywords match no branch and are passed over.
inline Reference load_reference(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Reference ref;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string key;
    head >> key;
    if (key == "f0") {
      F0_Curve c;
      int n = 0;
      head >> c.species >> c.type >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream is(line);
        double s, f;
        is >> s >> f;
        c.s_f0.emplace_back(s, f);
      }
      ref.f0.push_back(c);
    } else if (key == "ops") {
      Ops_Table t;
      // A group symbol contains blanks and a varying number of words, so it cannot be read with
      // >>. It is whatever stands between the keyword and the two counts at the end of the line.
      t.group = middle_words(line, 1, 2);
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      // The counts are found from the end of the line: "... 4 60" means 4 operator lines followed
      // by 60 reflection lines.
      const int n_ops = std::stoi(w[w.size() - 2]), n_refl = std::stoi(w.back());
      for (int i = 0; i < n_ops && std::getline(in, line); ++i) {
        std::istringstream is(line);
        Ops_Table::Op op{};
        for (int& v : op.r) {
          // Reading through a double consumes an entry written as -1.0 whole. Read straight into
          // an int, it would stop at the point and leave ".0" for the next entry.
          double x;
          is >> x;
          v = static_cast<int>(x);
        }
        for (double& v : op.t) is >> v;
        t.ops.push_back(op);
      }
      for (int i = 0; i < n_refl && std::getline(in, line); ++i) {
        std::istringstream is(line);
        qv::reflections::Hkl h;
        is >> h[0] >> h[1] >> h[2];
        // One entry per operator in the order of t.ops, so products[r][k] belongs to h[r] and
        // ops[k].
        std::vector<std::array<double, 4>> p(static_cast<std::size_t>(n_ops));
        for (auto& v : p) is >> v[0] >> v[1] >> v[2] >> v[3];
        t.h.push_back(h);
        t.products.push_back(p);
      }
      ref.ops.push_back(t);
    } else if (key == "fixture") {
      Fixture f;
      f.name = rest_of(line, 1);
      std::getline(in, line);
      f.group = rest_of(line, 1);
      std::getline(in, line);
      f.radiation = rest_of(line, 1);
      std::getline(in, line);
      // The word "none" leaves the wavelength empty.
      if (const std::string w = rest_of(line, 1); w != "none") f.wavelength = std::stof(w);
      std::getline(in, line);
      const int n_at = std::stoi(rest_of(line, 1));
      qv::atoms::Allocate_Atom_List(n_at, f.atoms);
      for (int i = 0; i < n_at && std::getline(in, line); ++i) {
        std::istringstream is(line);
        std::string label, sp, chem, thermal;
        auto& a = f.atoms.Atoms[static_cast<std::size_t>(i)];
        is >> label >> sp >> chem >> a.X[0] >> a.X[1] >> a.X[2] >> a.Occ >> a.Biso >> thermal;
        for (auto& b : a.U) is >> b;
        a.Label = label;
        a.Species = sp;
        a.Chem_Symbol = chem;
        a.Thermal_Type = thermal;
      }
      std::getline(in, line);
      const int n_ref = std::stoi(rest_of(line, 1));
      // Gives the list its n_ref entries before the loop below writes Ref by index.
      qv::reflections::Init_Reflection_List(f.refl, n_ref);
      for (int i = 0; i < n_ref && std::getline(in, line); ++i) {
        std::istringstream is(line);
        auto& r = f.refl.Ref[static_cast<std::size_t>(i)];
        double a, b;
        is >> r.H[0] >> r.H[1] >> r.H[2] >> r.Mult >> r.S >> a >> b;
        // The last two numbers of the line are the real and imaginary parts of F.
        f.F.emplace_back(a, b);
      }
      ref.fixtures.push_back(std::move(f));
    }
  }
  return ref;
}

inline qv::symmetry::SpaceGroup_Type group_of(const std::string& symbol) {
  qv::symmetry::SpaceGroup_Type g;
  qv::symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

}  // namespace strf_test
