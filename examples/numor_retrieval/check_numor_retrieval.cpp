// Checks a run of the numor-retrieval example against the generator's
// expected values (data/expected.txt):
//   check_numor_retrieval <run folder> <expected.txt>
// Exit 0 when every check holds; each failure is named on standard error.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared tally: check raises it and main turns any non-zero count into exit status 1, so one
// failed check does not stop the later ones.
int failures = 0;

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "check failed: " << what << "\n";
    ++failures;
  }
}

// Binary mode keeps sizes and byte offsets exact for the checks below. A file that cannot be
// opened yields an empty string, which the size and text checks then report as failures.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Builds the integer from its highest byte down, so the file's order is little-endian whatever the
// host: bytes 80 00 00 00 (hex) give 128. The cast to unsigned char stops bytes above 7F from
// sign-extending into the others. The caller must make sure that four bytes exist at the offset.
std::int32_t int_at(const std::string& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = (u << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
  return static_cast<std::int32_t>(u);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: check_numor_retrieval <run folder> <expected.txt>\n";
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  std::map<std::string, std::string> want;
  {
    std::ifstream e(argv[2]);
    // The value is the rest of the line without its leading blanks, so it may hold several
    // numbers, as the three of "grid" do. Each key needs a value on its line, because substr
    // throws when nothing but blanks follows.
    for (std::string key, rest; e >> key && std::getline(e, rest);) want[key] = rest.substr(rest.find_first_not_of(' '));
  }
  // The pattern: its highest point at the ring's angle plus the zero shift.
  std::vector<double> x, y;
  {
    std::istringstream s(slurp(dir + "ring_000501.xys"));
    for (std::string l; std::getline(s, l);) {
      std::istringstream ls(l);
      double a, b, c;
      // A point line starts with a blank and holds three numbers; other lines are passed over. The
      // third number only helps to recognise the line.
      if (!l.empty() && l[0] == ' ' && (ls >> a >> b >> c)) {
        x.push_back(a);
        y.push_back(b);
      }
    }
  }
  check(x.size() > 10, "the pattern file holds its points");
  if (x.size() > 10) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < y.size(); ++i)
      if (y[i] > y[best]) best = i;
    // The spacing of the first two points stands for the whole pattern, and the guard above
    // ensures they exist.
    const double step = x[1] - x[0];
    const double peak = std::stod(want["peak"]);
    check(std::fabs(x[best] - peak) <= step + 1e-6,
          "the ring's peak at " + std::to_string(x[best]) + ", expected " + want["peak"] + " within one step");
  }
  const std::string image = slurp(dir + "y8r.bin");
  const int points = std::stoi(want["image_points"]);
  // Two 4-byte integers, then 128 values of 4 bytes for each of the P points: P = 10 needs 8 +
  // 5120 = 5128 bytes.
  check(image.size() == 8 + 512 * static_cast<std::size_t>(points), "y8r.bin holds 128 x P values");
  if (image.size() >= 8) check(int_at(image, 0) == 128 && int_at(image, 4) == points, "y8r.bin header: 128 and P");
  const std::string grid = slurp(dir + want["grid_file"]);
  int n[3] = {0, 0, 0};
  std::istringstream(want["grid"]) >> n[0] >> n[1] >> n[2];
  // A 112-byte header, then 4 bytes a cell: a 10 x 10 x 2 grid takes 112 + 800 = 912 bytes.
  check(grid.size() == 112 + 4 * static_cast<std::size_t>(n[0] * n[1] * n[2]), "the grid file's size");
  if (grid.size() >= 112) {
    check(grid.substr(0, 17) == "Z_HKL Binary File", "the grid file's title");
    check(int_at(grid, 100) == n[0] && int_at(grid, 104) == n[1] && int_at(grid, 108) == n[2], "nh, nk, nl");
    // Copied as raw bytes, so unlike int_at this takes the float in the host's own byte order.
    float astar = 0;
    std::memcpy(&astar, grid.data() + 80, 4);
    check(std::fabs(astar - std::stof(want["astar"])) < 1e-3f, "100 a* of the cell");
  }
  // The brightest cell of the grid is the one of the reflection whose spot
  // the generator put on the detector: its centre lies within one step of
  // that reflection's indices.
  if (grid.size() == 112 + 4 * static_cast<std::size_t>(n[0] * n[1] * n[2]) && n[0] > 0 && n[1] > 0 && n[2] > 0) {
    double lo[3], hi[3], spot[3];
    std::istringstream(want["grid_low"]) >> lo[0] >> lo[1] >> lo[2];
    std::istringstream(want["grid_high"]) >> hi[0] >> hi[1] >> hi[2];
    std::istringstream(want["spot_hkl"]) >> spot[0] >> spot[1] >> spot[2];
    std::size_t best = 0;
    // Starts below zero so that even a grid of zeros selects a cell; among equal values the first
    // one stays.
    float most = -1;
    const std::size_t cells = static_cast<std::size_t>(n[0] * n[1] * n[2]);
    for (std::size_t k = 0; k < cells; ++k) {
      float v = 0;
      std::memcpy(&v, grid.data() + 112 + 4 * k, 4);
      if (v > most) {
        most = v;
        best = k;
      }
    }
    // Unravels the flat position with the first index running fastest, and counts from 1. With n =
    // 4, 3, 2 and best = 17 this gives 17 % 4 + 1 = 2, 4 % 3 + 1 = 2 and 17 / 12 + 1 = 2.
    const std::size_t q[3] = {best % static_cast<std::size_t>(n[0]) + 1,
                              best / static_cast<std::size_t>(n[0]) % static_cast<std::size_t>(n[1]) + 1,
                              best / static_cast<std::size_t>(n[0] * n[1]) + 1};
    for (int m = 0; m < 3; ++m) {
      const double step = (hi[m] - lo[m]) / n[m];
      // As q starts at 1, the first cell lies one step above the low limit and the last on the
      // high one: limits 0 and 2 with n = 4 give 0.5 to 2.
      const double centre = lo[m] + static_cast<double>(q[m]) * step;
      check(std::fabs(centre - spot[m]) <= step + 1e-6,
            "the brightest grid cell's index " + std::to_string(m + 1) + " at " + std::to_string(centre) +
                ", the spot's reflection at " + std::to_string(spot[m]));
    }
  }
  int info = 0;
  {
    std::istringstream s(slurp(dir + "info_data_y3k.inf"));
    for (std::string l; std::getline(s, l);)
      if (l.rfind("     601  ", 0) == 0 || l.rfind("     602  ", 0) == 0) ++info;
  }
  check(info == std::stoi(want["info_lines"]), "one information line a numor");
  const std::string log = slurp(dir + "pul_varo.log");
  check(log.find(" => Writing file: ring_000501.xys\n") != std::string::npos, "the log names the pattern file");
  check(log.find(" => Information file: info_data_y3k.inf\n") != std::string::npos, "the log names the information file");
  // The rutile numors added: every cell of the two positions but the dead
  // one's, and the run's count of files.
  int powder_points = 0;
  {
    std::istringstream s(slurp(dir + want["powder_file"]));
    for (std::string l; std::getline(s, l);) {
      std::istringstream ls(l);
      double a, b, c;
      if (!l.empty() && l[0] == ' ' && (ls >> a >> b >> c)) ++powder_points;
    }
  }
  check(powder_points == std::stoi(want["powder_points"]),
        want["powder_file"] + " holds " + std::to_string(powder_points) + " points, expected " + want["powder_points"]);
  // The closing newline is part of the search, so an expected count of 2 does not match a logged
  // 25.
  check(log.find(" => Files written: " + want["files_written"] + "\n") != std::string::npos,
        "the log's count of files written: " + want["files_written"]);
  return failures == 0 ? 0 : 1;
}
