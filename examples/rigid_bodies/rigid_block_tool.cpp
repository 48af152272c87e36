// What the rigid-body example needs beside Zandilo and zq2k:
//   rigid_block_tool paste <file.tpcr> <template.pcr> spherical|zmatrix <out.pcr>
//     puts the block of the first framed molecule in place of the template's
//     line "!RIGID-BODY BLOCK", with the x, y, z columns of its atoms set to
//     zero, so that the positions the refinement program writes back come
//     from the rigid-body expansion alone;
//   rigid_block_tool check <rewritten.pcr> <molecules.cfl> <tolerance>
//     compares the atom positions of the rewritten control file with the
//     fractional coordinates of the molecule in the .cfl file, by label.
// Exit status 0 when all is well, 1 otherwise (with a line naming why).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int paste(const std::string& tpcr, const std::string& tmpl, const std::string& kind, const std::string& out_path) {
  const std::string title = kind == "zmatrix" ? " => Z-matrix type" : " => Spherical internal";
  const auto t = lines_of(tpcr);
  std::vector<std::string> block;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].rfind(title, 0) != 0) continue;
    for (std::size_t j = i + 2; j < t.size() && !t[j].empty(); ++j) block.push_back(t[j]);
    break;
  }
  if (block.empty()) {
    std::cerr << tpcr << ": no block \"" << title << "\"\n";
    return 1;
  }
  // The first line of each atom: four lines an atom after the two comments.
  for (std::size_t j = 2; j < block.size(); j += 4)
    if (block[j].size() >= 38) block[j] = block[j].substr(0, 11) + "  0.00000  0.00000  0.00000" + block[j].substr(38);
  std::ofstream out(out_path);
  bool pasted = false;
  for (const std::string& l : lines_of(tmpl)) {
    if (l == "!RIGID-BODY BLOCK") {
      for (const std::string& b : block) out << b << "\n";
      pasted = true;
    } else {
      out << l << "\n";
    }
  }
  if (!pasted) std::cerr << tmpl << ": no line \"!RIGID-BODY BLOCK\"\n";
  return pasted && out ? 0 : 1;
}

int check(const std::string& pcr, const std::string& cfl, double tol) {
  // The .cfl: label and x y z of the first molecule's atom lines.
  std::map<std::string, std::vector<double>> want;
  bool in_molecule = false;
  int left = 0;
  for (const std::string& l : lines_of(cfl)) {
    std::istringstream s(l);
    std::string w;
    s >> w;
    if (w == "MOLEX" || w == "MOLE") {
      if (!want.empty()) break;
      s >> left;
      in_molecule = true;
      continue;
    }
    if (!in_molecule || left == 0) continue;
    std::string typ;
    double x, y, z;
    if (std::isalpha(static_cast<unsigned char>(w[0])) && (s >> typ >> x >> y >> z)) {
      want[w] = {x, y, z};
      --left;
    }
  }
  int seen = 0, bad = 0;
  for (const std::string& l : lines_of(pcr)) {
    std::istringstream s(l);
    std::string label, typ;
    double x, y, z;
    if (!(s >> label >> typ >> x >> y >> z) || !want.count(label)) continue;
    ++seen;
    const auto& w = want[label];
    const double d = std::max({std::fabs(x - w[0]), std::fabs(y - w[1]), std::fabs(z - w[2])});
    if (d > tol) {
      std::cerr << pcr << ": atom " << label << " at " << x << " " << y << " " << z << ", the molecule has " << w[0]
                << " " << w[1] << " " << w[2] << "\n";
      ++bad;
    }
  }
  if (seen != static_cast<int>(want.size())) {
    std::cerr << pcr << ": " << seen << " of the molecule's " << want.size() << " atoms found\n";
    return 1;
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv, argv + argc);
  if (argc == 6 && a[1] == "paste") return paste(a[2], a[3], a[4], a[5]);
  if (argc == 5 && a[1] == "check") return check(a[2], a[3], std::stod(a[4]));
  std::cerr << "usage: rigid_block_tool paste <file.tpcr> <template.pcr> spherical|zmatrix <out.pcr>\n"
               "       rigid_block_tool check <rewritten.pcr> <molecules.cfl> <tolerance>\n";
  return 1;
}
