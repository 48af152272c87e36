// The error boxes and the standard output of the geometry routines, and the
// reference file of the numpy and cctbx scripts.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/kit_types.h"
#include "platform/guikit/session_table.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace geometry_test {

inline std::vector<std::string>& boxes() {
  static std::vector<std::string> b;
  return b;
}
inline int record_box(const qv::guikit::Box_Request& box) {
  boxes().push_back(box.text);
  return qv::guikit::Answer_Ok;
}

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::reciprocal_input::Reset_Reciprocal_Data();
    boxes().clear();
    qv::guikit::Session_Table t = qv::guikit::unattended_session();
    t.message_box = record_box;
    qv::guikit::install_session(t);
    qv::runtime::Connect_Unit_To_Memory(6);
  }
  void TearDown() override {
    qv::runtime::Reset_All_Units();
    qv::guikit::install_session(qv::guikit::unattended_session());
  }
  std::string output() const { return qv::runtime::Memory_Unit_Output(6); }
};

// The lines of geometry_reference.txt whose first word is `tag`, as words.
inline std::vector<std::vector<std::string>> reference(const std::string& tag) {
  std::ifstream f(std::string(QV_SOURCE_DIR) + "/visualiser/reciprocal_geometry/tests/data/geometry_reference.txt");
  std::vector<std::vector<std::string>> r;
  for (std::string line; std::getline(f, line);) {
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string x; s >> x;) w.push_back(x);
    if (!w.empty() && w[0] == tag) r.push_back(w);
  }
  return r;
}

}  // namespace geometry_test
