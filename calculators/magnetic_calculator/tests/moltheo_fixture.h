// What the calculator's tests share: a fresh headless kit with the
// calculator's resources and dialog 102 loaded, the module data reset, the
// database loaded once for the test program, and the field helpers.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calculators/magnetic_calculator/magnetic_calculator.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit_session/harness.h"

namespace moltheo_test {

namespace mc = qv::magnetic_calculator;
namespace gk = qv::guikit;

class Moltheo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!qv::magnetic::Magnetic_Database_Allocated) qv::magnetic::Load_Magnetic_Database_Text();
    ASSERT_FALSE(qv::magnetic::Magnetic_Database_Error_State.flag)
        << qv::magnetic::Magnetic_Database_Error_State.message.trimmed();
  }
  void SetUp() override {
    h = std::make_unique<qv::guikit_session::test::Harness>(mc::Magnetic_Resources());
    mc::Reset_Module_Data();
    ASSERT_TRUE(gk::dialog_load(mc::Main_Dialog));
  }
  void TearDown() override {
    mc::Reset_Module_Data();
    EXPECT_TRUE(h->passed()) << h->report();
    h.reset();
  }
  static void put(int field, std::string_view text) { ASSERT_TRUE(gk::field_put_text(field, text)); }
  static std::string text(int field) {
    std::string t;
    gk::dialog_select(mc::Main_Dialog);
    gk::field_get_text(field, t);
    return t;
  }
  static int integer(int field) {
    int v = -1;
    gk::dialog_select(mc::Main_Dialog);
    gk::field_get_int(field, v);
    return v;
  }
  // Go! on a group in a setting.
  static void go(std::string_view group, std::string_view setting = "a,b,c;0,0,0") {
    put(mc::F_Group, group);
    put(mc::F_Setting, setting);
    mc::Magnetic_Symmetry_Dialog(mc::F_Go);
  }
  // The lines of a text whose lines end with carriage return and line feed
  // (the last one may lack it).
  static std::vector<std::string> lines_of(const std::string& t) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < t.size()) {
      std::size_t p = t.find("\r\n", start);
      if (p == std::string::npos) p = t.size();
      out.push_back(t.substr(start, p - start));
      start = p + 2;
    }
    return out;
  }
  qv::guikit_session::Script& script() { return h->script(); }
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace moltheo_test
