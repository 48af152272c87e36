// What the calculator's tests share: a fresh headless kit with the
// calculator's resources and dialog 102 loaded, the module data reset, and
// the field helpers.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calculators/symmetry_calculator/symmetry_calculator.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit_session/harness.h"

namespace orlenza_test {

namespace sc = qv::symmetry_calculator;
namespace gk = qv::guikit;

class Orlenza : public ::testing::Test {
 protected:
  void SetUp() override {
    h = std::make_unique<qv::guikit_session::test::Harness>(sc::Symmetry_Resources());
    sc::Shown_Group = {};
    sc::Setting_Group = {};
    sc::Setting_Done = false;
    sc::Info_Text.clear();
    sc::Untransformed_Orbits.clear();
    ASSERT_TRUE(gk::dialog_load(sc::Main_Dialog));
  }
  void TearDown() override {
    EXPECT_TRUE(h->passed()) << h->report();
    h.reset();
  }
  static void put(int field, std::string_view text) { ASSERT_TRUE(gk::field_put_text(field, text)); }
  static std::string text(int field) {
    std::string t;
    gk::field_get_text(field, t);
    return t;
  }
  static int integer(int field) {
    int v = -1;
    gk::field_get_int(field, v);
    return v;
  }
  // Go! on a symbol in a setting.
  static void go(std::string_view symbol, std::string_view setting = "a,b,c;0,0,0") {
    put(sc::F_Symbol, symbol);
    put(sc::F_Setting, setting);
    sc::Symmetry_Calculator_Dialog(sc::F_Go);
  }
  // The texts of the operator grid.
  static std::vector<std::string> grid_ops() {
    int rows = 0;
    gk::grid_rows(sc::F_Operators, rows);
    std::vector<std::string> out;
    for (int r = 1; r <= rows; ++r) {
      std::string t;
      gk::grid_get_text(sc::F_Operators, 1, r, t);
      out.push_back(t);
    }
    return out;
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

}  // namespace orlenza_test
