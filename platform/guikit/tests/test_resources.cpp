#include "platform/guikit/resources.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;

using namespace guikit;

TEST(Resources, ReadsDialogsAndMenus) {
  const char* text = R"rc(# comment
dialog 101 "Quorvane Sequential Options" size 420 300
  integer 1014 range 0 99999999 value 0   # trailing comment
  real    1030 range 0 1 format "(f6.4)" value 0.5 readonly
  check   1017 "Save \"PRF\" files" checked
  button  1 "OK" default
end
menu 30001
  item 40001 "Load" help "Load PCR File"
  popup "Mode"
    item 40006 "Normal" checked
  end
  item 40004 "Exit" disabled
end
)rc";
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources(text, "t.kitrc", set, error)) << error;
  const Dialog_Resource* d = set.find_dialog(101);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Quorvane Sequential Options");
  EXPECT_EQ(d->width, 420);
  ASSERT_EQ(d->fields.size(), 4u);
  EXPECT_EQ(d->fields[0].hi, 99999999);
  EXPECT_EQ(d->fields[1].format, "(f6.4)");
  EXPECT_EQ(d->fields[1].state, Field_State::Read_Only);
  EXPECT_EQ(d->fields[2].caption, "Save \"PRF\" files");
  EXPECT_TRUE(d->fields[3].is_default);
  const Menu_Resource* m = set.find_menu(30001);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->items.size(), 4u);
  EXPECT_TRUE(m->items[1].popup);
  EXPECT_EQ(m->items[2].depth, 1);
  EXPECT_TRUE(m->items[2].checked);
  EXPECT_EQ(m->items[3].depth, 0);
  EXPECT_FALSE(m->items[3].enabled);
  // The embedding source names the function and holds the checked text
  // (its quotes and backslashes escaped once more).
  const std::string src = resource_source(set, "my_resources", "t.kitrc");
  EXPECT_NE(src.find("const guikit::Resource_Set& my_resources()"), std::string::npos);
  EXPECT_NE(src.find(R"(\"Save \\\"PRF\\\" files\")"), std::string::npos);
}

TEST(Resources, FaultsNameFileAndLine) {
  const struct { const char* text; const char* error; } cases[] = {
      {"dialog 1\n text 5\n text 5\nend\n", "r.kitrc:3: duplicate field number 5 in dialog 1"},
      {"dialog 1\nend\ndialog 1\nend\n", "r.kitrc:3: duplicate dialog number 1"},
      {"dialog 1\n slider 5\nend\n", "r.kitrc:2: unknown field kind 'slider'"},
      {"dialog 1\n integer 5 range 10 1\nend\n", "r.kitrc:2: range minimum 10 above its maximum 1"},
      {"dialog 1\n real 5 range 0 1 value 2\nend\n", "r.kitrc:2: value outside the range of field 5"},
      {"dialog 1\n text 5 range 0 1\nend\n", "r.kitrc:2: 'range' needs an integer or real field"},
      {"dialog 1\n real 5 format \"(f6\"\nend\n", "r.kitrc:2: bad edit format"},
      {"dialog 1\n integer 5 range 0 1.5\nend\n", "r.kitrc:2: range needs two integers"},
      {"dialog 0\nend\n", "r.kitrc:1: dialog number must be positive: 0"},
      {"dialog 1\n button 1 \"OK\n", "r.kitrc:2: quoted text not closed"},
      {"dialog 1\n text 3\n", "r.kitrc:1: dialog not closed by 'end'"},
      {"menu 5\n item 1 \"a\"\n item 1 \"b\"\nend\n", "r.kitrc:3: duplicate command number 1 in menu 5"},
      {"menu 5\n popup \"p\"\n item 1 \"a\"\nend\n", "r.kitrc:1: menu not closed by 'end'"},
      {"menu 5\n item 2\nend\n", "r.kitrc:2: item needs a quoted caption"},
      {"window 3\n", "r.kitrc:1: expected 'dialog', 'menu', 'toolbar', 'layout', 'bitmap' or 'string', found 'window'"},
      {"dialog 1\n check 2 \"x\" default\nend\n", "r.kitrc:2: 'default' needs a button"},
  };
  for (const auto& c : cases) {
    Resource_Set set;
    std::string error;
    EXPECT_FALSE(read_resources(c.text, "r.kitrc", set, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwant: " << c.error;
  }
}
