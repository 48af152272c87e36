// compare_dumps: whether the tables of a saved control file differ from
// those of the same job saved unchanged only where a dialog changed them.
// Both are the flat JSON dumps of the refinement program's reader (one
// "key": value a line; lines before the opening brace are skipped).
//   compare_dumps base.json changed.json [--drop-pattern N] [--drop-phase N]
//                 [--allow REGEX]... [--want KEY=VALUE]...
// --drop-pattern and --drop-phase take the slot out of the base and number
// the later ones down, as a deletion does; a key then differs when its value
// differs or it is in one dump only. Every key that differs must match an
// --allow expression, and every --want must hold in the changed dump and
// differ from the base (the change is there). Exit 0 when all hold, 1
// otherwise (listing what failed), 2 for a file that cannot be read.
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using Dump = std::map<std::string, std::string>;

bool read_dump(const std::string& path, Dump& d) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool open = false;
  while (std::getline(in, line)) {
    if (!open) {
      open = line == "{";
      continue;
    }
    const std::size_t q1 = line.find('"'), q2 = line.find("\": ", q1 + 1);
    if (q1 == std::string::npos || q2 == std::string::npos) continue;
    std::string value = line.substr(q2 + 3);
    if (!value.empty() && value.back() == ',') value.pop_back();
    d[line.substr(q1 + 1, q2 - q1 - 1)] = value;
  }
  return open;
}

// The key with slot `word`N renumbered: N == drop gives "", N > drop N - 1.
std::string renumbered(const std::string& key, const std::string& word, int drop) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t w = key.find(word, at);
    if (w == std::string::npos) break;
    // A slot word starts the key or follows a ".".
    const std::size_t digits = w + word.size();
    std::size_t end = digits;
    while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end]))) ++end;
    if ((w != 0 && key[w - 1] != '.') || end == digits || (end < key.size() && key[end] != '.')) {
      out += key.substr(at, digits - at);
      at = digits;
      continue;
    }
    const int n = std::stoi(key.substr(digits, end - digits));
    if (n == drop) return {};
    out += key.substr(at, digits - at) + std::to_string(n > drop ? n - 1 : n);
    at = end;
  }
  return out + key.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: compare_dumps base.json changed.json [--drop-pattern N] [--drop-phase N] [--allow RE]... "
                 "[--want KEY=VALUE]...\n";
    return 2;
  }
  Dump base, changed;
  if (!read_dump(argv[1], base) || !read_dump(argv[2], changed)) {
    std::cerr << "compare_dumps: cannot read " << argv[1] << " or " << argv[2] << "\n";
    return 2;
  }
  std::vector<std::regex> allow;
  std::vector<std::pair<std::string, std::string>> want;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], arg = argv[i + 1];
    if (opt == "--drop-pattern" || opt == "--drop-phase") {
      Dump d;
      for (const auto& [k, v] : base) {
        const std::string r = renumbered(k, opt == "--drop-pattern" ? "pattern" : "phase", std::stoi(arg));
        if (!r.empty()) d[r] = v;
      }
      base = std::move(d);
    } else if (opt == "--allow") {
      allow.emplace_back(arg);
    } else if (opt == "--want") {
      const std::size_t eq = arg.find('=');
      want.emplace_back(arg.substr(0, eq), eq == std::string::npos ? "" : arg.substr(eq + 1));
    }
  }
  int faults = 0;
  const auto allowed = [&](const std::string& k) {
    for (const auto& re : allow)
      if (std::regex_match(k, re)) return true;
    return false;
  };
  std::map<std::string, std::string> keys;
  for (const auto& [k, v] : base) keys[k];
  for (const auto& [k, v] : changed) keys[k];
  for (const auto& [k, ignored] : keys) {
    const auto b = base.find(k), c = changed.find(k);
    const std::string bv = b == base.end() ? "(none)" : b->second, cv = c == changed.end() ? "(none)" : c->second;
    if (bv == cv || allowed(k)) continue;
    std::cout << "changed outside the dialog's items: " << k << ": " << bv << " -> " << cv << "\n";
    ++faults;
  }
  for (const auto& [k, v] : want) {
    const auto c = changed.find(k);
    const auto b = base.find(k);
    const std::string cv = c == changed.end() ? "(none)" : c->second;
    if (cv != v) {
      std::cout << "wanted " << k << " = " << v << ", found " << cv << "\n";
      ++faults;
    } else if (b != base.end() && b->second == v) {
      std::cout << "wanted a change of " << k << ", but the base holds " << v << " too\n";
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}
