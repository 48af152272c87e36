// What the calculator's tests share: a scratch folder entered as the
// current directory, the job reset, the two test structures written as job
// files, and the references of tests/data (perturbed when
// GRELLAND_PERTURB_REFERENCE is set, so that a run can show that each
// comparison fails on a wrong reference).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/powder_calculator/powder_calculator.h"
#include "platform/runtime/units.h"

namespace powder_test {

namespace fs = std::filesystem;
namespace pc = qv::powder_calculator;

// GRELLAND_PERTURB_REFERENCE names what is perturbed: tth, mult, f2 (one
// reflection of every case), pattern (the maximum of every profile); the
// peak-shape references take tch, shape, area and deriv.
inline bool perturbed(const char* what) {
  const char* v = std::getenv("GRELLAND_PERTURB_REFERENCE");
  return v != nullptr && std::string(v) == what;
}

inline void reset_job() {
  pc::Powder_Job = pc::Powder_Job_Type{};
  pc::Powder_Conditions = pc::Powder_Conditions_Type{};
  pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  pc::Job_Loaded = false;
  pc::Saved_Form.clear();
  qv::runtime::Reset_All_Units();
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The invented monoclinic structure of the references: Mn on the centre 2a.
inline const char* P21c_Job =
    "Title  Invented P21/c structure\n"
    "Cell    5.1000    7.3000    6.2000     90.00    103.50     90.00\n"
    "Spgr  P 1 21/c 1\n"
    "Atom  Mn1  Mn   0.0000  0.0000  0.0000  0.6100  0.5000\n"
    "Atom  O1   O    0.2310  0.1180  0.3070  0.8500  1.0000\n"
    "Atom  O2   O    0.6520  0.3710  0.0940  0.9200  1.0000\n"
    "Atom  C1   C    0.4170  0.2130  0.7810  1.1000  1.0000\n";

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_job();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    qv::runtime::Reset_All_Units();
    fs::current_path(top);
    reset_job();
  }
  // Loads, into a job reset to its defaults, one of the two structures ("SrTiO3": the template as the Template
  // command writes it; "P21c") with the radiation and wavelength given.
  void load(const std::string& name, int job, float lambda) {
    reset_job();  // the template takes the conditions in force
    if (name == "SrTiO3") {
      pc::Powder_Job.Input_File = "SrTiO3_Template.cfl";
      pc::Powder_Job.File_Code = "SrTiO3_Template";
      pc::Powder_Job.Pattern_File = "SrTiO3_Template_velnar.dat";
      ASSERT_TRUE(pc::Write_Powder_Template());
    } else {
      write_file("P21c.cfl", P21c_Job);
      pc::Powder_Job.Input_File = "P21c.cfl";
      pc::Powder_Job.File_Code = "P21c";
    }
    pc::Read_Powder_Input();
    ASSERT_EQ(pc::Powder_Job.Stop_Flag, 0);
    pc::Powder_Conditions.Job = job;
    pc::Powder_Conditions.Lambda = lambda;
    pc::Powder_Conditions.Stl_Max = pc::Powder_Stl_Max(pc::Powder_Conditions);
  }
  fs::path top, dir;
};

// One block of structures.txt.
struct Reference_Case {
  std::string name, radiation;
  double lambda = 0, volume = 0;
  struct Row {
    int h, k, l, mult;
    double d, tth, f2;
  };
  std::vector<Row> rows;
  std::map<std::array<int, 3>, int> index;  // every equivalent -> row (0-based)
};

inline const std::vector<Reference_Case>& reference_cases() {
  static const std::vector<Reference_Case> cases = [] {
    std::vector<Reference_Case> out;
    std::ifstream in(std::string(QV_POWDER_DATA) + "/structures.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string head;
      s >> head;
      if (head == "case") {
        Reference_Case c;
        int n = 0;
        s >> c.name >> c.radiation >> c.lambda >> c.volume >> n;
        for (int i = 0; i < n && std::getline(in, line); ++i) {
          std::istringstream r(line);
          Reference_Case::Row row{};
          r >> row.h >> row.k >> row.l >> row.mult >> row.d >> row.tth >> row.f2;
          if (i == n / 2) {
            if (perturbed("f2")) row.f2 *= 1.01;
            if (perturbed("tth")) row.tth += 0.001;
            if (perturbed("mult")) row.mult += 1;
          }
          c.rows.push_back(row);
        }
        out.push_back(c);
      } else if (head == "equivalents") {
        int n = 0;
        s >> n;
        for (int i = 0; i < n && std::getline(in, line); ++i) {
          std::istringstream r(line);
          std::array<int, 3> h{};
          int row = 0;
          r >> h[0] >> h[1] >> h[2] >> row;
          out.back().index[h] = row - 1;
        }
      }
    }
    return out;
  }();
  return cases;
}

inline const Reference_Case& reference_case(const std::string& name, const std::string& radiation) {
  for (const auto& c : reference_cases())
    if (c.name == name && c.radiation == radiation) return c;
  static Reference_Case none;
  ADD_FAILURE() << "no reference " << name << " " << radiation;
  return none;
}

inline std::vector<double> reference_pattern(const std::string& name) {
  std::ifstream in(std::string(QV_POWDER_DATA) + "/patterns.txt");
  std::string line;
  std::vector<double> y;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string head, n;
    int count = 0;
    s >> head >> n >> count;
    if (head != "pattern" || n != name) continue;
    for (int i = 0; i < count && std::getline(in, line); ++i) y.push_back(std::stod(line));
    break;
  }
  if (perturbed("pattern") && !y.empty()) {
    std::size_t top = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
      if (y[i] > y[top]) top = i;
    y[top] *= 1.001;
  }
  return y;
}

}  // namespace powder_test
