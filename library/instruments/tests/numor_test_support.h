// Test support: the description of the good numors written by
// tests/data/gen_numors.py (numors/expected.txt), and the paths of the
// test files.
#pragma once
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::instruments::test {

// Turns the text list expected.txt into Expected_Numor records that tests can compare with what a
// reader returns. data_file builds the path, and expected_numors reads the list line by line,
// letting the first word choose the field to fill and floats_of take the rest of a number line.
inline std::string data_file(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/numors/" + name; }

struct Expected_Numor {
  std::string name, code, family;
  int number = 0;
  std::map<std::string, std::string> texts;
  std::vector<float> reals, frames, counts;
  int n_frames = 0, n_counts = 0, n_values = 0;
};

inline std::vector<float> floats_of(std::istringstream& in) {
  std::vector<float> v;
  std::string w;
  while (in >> w) v.push_back(std::strtof(w.c_str(), nullptr));
  return v;
}

inline std::vector<Expected_Numor> expected_numors() {
  std::ifstream in(data_file("expected.txt"));
  if (!in) throw std::runtime_error("no expected.txt");
  std::vector<Expected_Numor> all;
  std::string line;
  Expected_Numor cur;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "numor") {
      cur = Expected_Numor{};
      s >> cur.name >> cur.code >> cur.family;
    } else if (key == "number") {
      s >> cur.number;
    } else if (key == "text") {
      const auto bar = line.find('|');
      // The name starts after the five characters of "text " and the value loses its closing
      // character: "text title|abc|" has its bar at 10, which gives "title" and "abc".
      const std::string name = line.substr(5, bar - 5);
      cur.texts[name] = line.substr(bar + 1, line.size() - bar - 2);
    } else if (key == "reals") {
      // The leading count is read and dropped, or it would become the first of the reals.
      int n = 0;
      s >> n;
      cur.reals = floats_of(s);
    } else if (key == "sizes") {
      s >> cur.n_frames >> cur.n_counts >> cur.n_values;
    } else if (key == "frames") {
      cur.frames = floats_of(s);
    } else if (key == "counts") {
      cur.counts = floats_of(s);
    } else if (key == "end") {
      // A record joins the list here, at its "end" line.
      all.push_back(cur);
    }
  }
  return all;
}

}  // namespace qv::instruments::test
