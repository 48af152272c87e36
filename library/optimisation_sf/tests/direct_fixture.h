// The reference values of tests/data/direct_reference.txt
// (gen_direct_reference.py: cctbx and numpy): F(-h) of the structures of
// strf_reference.txt, derivatives of |F|^2 by central differences, and the
// structure factors of the three radiations of one structure.
#pragma once
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/optimisation_sf/tests/strf_fixture.h"
#include "library/structure/reflections.h"

namespace direct_test {

// One structure and the parameters its |F|^2 is differentiated by. The vectors d_single and
// d_powder of a row run parallel to params: entry p of either is the derivative by params[p].
struct Deriv_Fixture {
  std::string name, group;
  std::optional<float> wavelength;
  qv::atoms::Atom_Site_List_Type atoms;
  std::vector<std::pair<int, std::string>> params;  // atom (1-based), parameter name
  struct Row {
    qv::reflections::Hkl h;
    double s, sf_single, sf_powder;
    std::vector<double> d_single, d_powder;  // per parameter
  };
  std::vector<Row> rows;
};

// One structure with F for the three radiations on the same reflections. The atoms carry no
// imaginary scattering length, so bi supplies it by element.
struct Allrad_Fixture {
  std::string name, group;
  qv::atoms::Atom_Site_List_Type atoms;
  std::map<std::string, float> bi;  // element -> imaginary Fermi length
  struct Row {
    qv::reflections::Hkl h;
    double s;
    std::complex<double> fn, fx, fe;
  };
  std::vector<Row> rows;
};

struct Reference {
  std::map<std::string, std::vector<std::complex<double>>> f_minus;  // fixture -> F(-h)
  std::vector<Deriv_Fixture> derivs;
  std::vector<Allrad_Fixture> allrad;

  // Searches in file order, so the first of two equal names wins. The reference points into derivs
  // and holds only while this object lives and derivs does not change. An unknown name throws, so
  // a test stops with that name instead of running on empty data.
  const Deriv_Fixture& deriv(const std::string& name) const {
    for (const auto& d : derivs)
      if (d.name == name) return d;
    throw std::runtime_error("no derivative fixture " + name);
  }
};

// "label species chem x y z occ biso thermal b11 b22 b33 b12 b13 b23"
inline void read_atoms(std::istream& in, int n, qv::atoms::Atom_Site_List_Type& list) {
  // The list gets its n atoms first because the loop writes them by index. Input that ends early
  // leaves the remaining atoms as allocated.
  qv::atoms::Allocate_Atom_List(n, list);
  std::string line;
  for (int i = 0; i < n && std::getline(in, line); ++i) {
    std::istringstream is(line);
    std::string label, sp, chem, thermal;
    auto& a = list.Atoms[static_cast<std::size_t>(i)];
    is >> label >> sp >> chem >> a.X[0] >> a.X[1] >> a.X[2] >> a.Occ >> a.Biso >> thermal;
    // Fills U in the order of the line, b11 b22 b33 b12 b13 b23.
    for (auto& b : a.U) is >> b;
    a.Label = label;
    a.Species = sp;
    a.Chem_Symbol = chem;
    a.Thermal_Type = thermal;
  }
}

// The number after a one-word keyword, so a line of the form "word 12" gives 12. If no number
// follows, std::stoi throws, which stops a load that has lost its place in the file.
inline int count_after(const std::string& line) { return std::stoi(strf_test::rest_of(line, 1)); }

// Branches on the first word of a line. Each branch consumes its whole block, so the outer loop
// resumes at the next block's keyword, and a line with any other first word is skipped. Header
// lines inside a block are taken by position and their keywords are not compared, so the file must
// keep their order.
inline Reference load_reference(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Reference ref;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string key;
    head >> key;
    if (key == "fminus") {
      std::string name;
      int n = 0;
      head >> name >> n;
      // The entry exists even when n is 0, and a second block of the same name appends to the
      // first.
      auto& f = ref.f_minus[name];
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream is(line);
        double a, b;
        is >> a >> b;
        f.emplace_back(a, b);
      }
    } else if (key == "deriv") {
      Deriv_Fixture d;
      d.name = strf_test::rest_of(line, 1);
      std::getline(in, line);
      d.group = strf_test::rest_of(line, 1);
      std::getline(in, line);  // radiation XRA
      std::getline(in, line);
      // The word "none" leaves the wavelength empty, which keeps it distinct from a wavelength of
      // 0.
      if (const std::string w = strf_test::rest_of(line, 1); w != "none") d.wavelength = std::stof(w);
      std::getline(in, line);
      read_atoms(in, count_after(line), d.atoms);
      std::getline(in, line);
      const int n_par = count_after(line);
      for (int i = 0; i < n_par && std::getline(in, line); ++i) {
        std::istringstream is(line);
        int atom;
        std::string name;
        is >> atom >> name;
        d.params.emplace_back(atom, name);
      }
      std::getline(in, line);
      const int n_ref = count_after(line);
      for (int i = 0; i < n_ref && std::getline(in, line); ++i) {
        std::istringstream is(line);
        Deriv_Fixture::Row r;
        is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s >> r.sf_single >> r.sf_powder;
        // Both vectors need their size before the loops below, which read into existing elements.
        // All single derivatives come first on the line, then all powder ones: with 3 parameters a
        // line holds 6 + 3 + 3 = 12 numbers.
        r.d_single.resize(static_cast<std::size_t>(n_par));
        r.d_powder.resize(static_cast<std::size_t>(n_par));
        for (auto& v : r.d_single) is >> v;
        for (auto& v : r.d_powder) is >> v;
        d.rows.push_back(r);
      }
      ref.derivs.push_back(std::move(d));
    } else if (key == "allrad") {
      Allrad_Fixture f;
      f.name = strf_test::rest_of(line, 1);
      std::getline(in, line);
      f.group = strf_test::rest_of(line, 1);
      std::getline(in, line);
      read_atoms(in, count_after(line), f.atoms);
      std::getline(in, line);
      const int n_bi = count_after(line);
      for (int i = 0; i < n_bi && std::getline(in, line); ++i) {
        std::istringstream is(line);
        std::string el;
        float v;
        is >> el >> v;
        // If an element is listed twice, the later value wins.
        f.bi[el] = v;
      }
      std::getline(in, line);
      const int n_ref = count_after(line);
      for (int i = 0; i < n_ref && std::getline(in, line); ++i) {
        std::istringstream is(line);
        Allrad_Fixture::Row r;
        double a, b, c, d, e, g;
        is >> r.h[0] >> r.h[1] >> r.h[2] >> r.s >> a >> b >> c >> d >> e >> g;
        // The last six numbers of the line are real and imaginary parts in the order fn, fx, fe.
        r.fn = {a, b};
        r.fx = {c, d};
        r.fe = {e, g};
        f.rows.push_back(r);
      }
      ref.allrad.push_back(std::move(f));
    }
  }
  return ref;
}

}  // namespace direct_test
