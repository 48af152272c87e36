/*
 * Tests the tab control and tree calls from both sides: the program's, by direct calls, and the
 * user's, by steps queued on the Harness's script. The calls name a control but no dialog, so they
 * act on the current dialog or page, which dialog_load and dialog_select set. Queued steps run
 * when the program asks for a message or shows a modal dialog. A step that fails sends no message
 * and is added to h.failures(), which grows through a test, so its count and order are checked
 * along with the messages.
 */
#include "platform/guikit/tabs_trees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

const guikit::Resource_Set& control_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

// Dialog 920: tab control 1208 with pages 921 "Strain" and 922 "Size"
// (disabled); page 921 holds tab control 1410 with pages 923 and 924.
TEST(Tabs, PagesLoadWithTheirDialogAndAreSetWhenCurrent) {
  Harness h(control_resources());
  clear_error();
  EXPECT_FALSE(dialog_load(921));  // a page is loaded with its dialog only
  EXPECT_EQ(error_code(), Error_Bad_Dialog);
  ASSERT_TRUE(dialog_load(920));
  int page = 0;
  ASSERT_TRUE(tab_get(1208, page));
  EXPECT_EQ(page, 921);
  // Starts as true, the opposite of what is expected, so the check below fails if the call leaves
  // it unwritten.
  bool on = true;
  ASSERT_TRUE(tab_enabled(1208, 922, on));
  EXPECT_FALSE(on);
  ASSERT_TRUE(tab_set_caption(1208, 921, "General Parameters"));
  std::string caption;
  ASSERT_TRUE(tab_caption(1208, 921, caption));
  EXPECT_EQ(caption, "General Parameters");
  // Each page is made current to set its fields, the nested tab control too.
  ASSERT_TRUE(dialog_select(921));
  // Field 1310 is on page 921, which the select above made current; the call itself has no
  // argument for the page.
  ASSERT_TRUE(field_put_option(1310, 2));
  ASSERT_TRUE(tab_select(1410, 924));
  ASSERT_TRUE(dialog_select(923));
  ASSERT_TRUE(field_put_real(1247, 0.5));
  ASSERT_TRUE(dialog_select(921));
  clear_error();
  // Page 922 exists, but under tab control 1208, so the control is found and the page is the bad
  // argument.
  EXPECT_FALSE(tab_select(1410, 922));  // not a page of this tab control
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  // The current page decides which controls can be found, so 1208 is now an unknown field. The
  // error code moves from Error_Bad_Argument to Error_Bad_Field with no clear between, so a new
  // error replaces the old one.
  EXPECT_FALSE(tab_get(1208, page));  // 1208 belongs to dialog 920, not to the page
  EXPECT_EQ(error_code(), Error_Bad_Field);
  // Unloading a page unloads the dialog that holds it, with every page.
  ASSERT_TRUE(dialog_unload());
  for (const int d : {920, 921, 922, 923, 924}) EXPECT_FALSE(dialog_select(d)) << d;
}

TEST(Tabs, UserPicksEnabledTabsOnlyAndTabChangesAreReported) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(920));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  enable_messages(Message_Kind::Tab_Changed, true);
  // These steps are only queued here and run inside next_message. The refused tab sends nothing,
  // so the first message to come back is that of the button, and the refusal shows only in the
  // failures.
  h.script()
      .expect_shown(921)
      .expect_tab(921, 1410, 923)
      .select_tab(920, 1208, 922)  // disabled: refused
      .press(920, 1342);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button);
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("the tab of page 922 is disabled"), std::string::npos) << h.failures()[0];

  ASSERT_TRUE(dialog_select(920));
  ASSERT_TRUE(tab_set_enabled(1208, 922, true));
  ASSERT_TRUE(h.load_script("select-tab 920 1208 922\n"
                            "choose-option 921 1310 3\n"   // page 921 is not shown now
                            "check 922 1020 on\n"
                            "select-tab 921 1410 924\n"    // nor is its tab control
                            "select-tab 920 1208 921\n"
                            "select-tab 921 1410 924\n"
                            "expect-tab 921 1410 924\n"
                            "press 924 1399\n",
                            "tabs.script"));
  Message m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Tab_Changed);
  EXPECT_EQ(m.window, 920);
  EXPECT_EQ(m.value1, 1208);
  EXPECT_EQ(m.value2, 922);
  // A tab change carries the tab control in value1, the page now shown in value2 and the page just
  // left in fields[0].
  EXPECT_EQ(m.fields[0], 921);
  m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Tab_Changed);
  EXPECT_EQ(m.fields[0], 922);
  EXPECT_EQ(m.value2, 921);
  m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Tab_Changed);
  // For the nested tab control the window is page 921, which holds it, not the outer dialog 920.
  EXPECT_EQ(m.window, 921);
  EXPECT_EQ(m.value1, 1410);
  m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Push_Button);
  EXPECT_EQ(m.window, 924) << "a page's button names its page";
  EXPECT_EQ(m.value1, 1399);
  ASSERT_EQ(h.failures().size(), 3u) << h.report();
  EXPECT_NE(h.failures()[1].find("tabs.script:2: choose-option 921 1310 3: dialog 921 is not shown"),
            std::string::npos)
      << h.failures()[1];
  EXPECT_NE(h.failures()[2].find("tabs.script:4:"), std::string::npos) << h.failures()[2];
  // Page 922 is no longer the one shown, yet it can be made current and still has the tick set by
  // the user.
  ASSERT_TRUE(dialog_select(922));
  bool ticked = false;
  ASSERT_TRUE(field_get_check(1020, ticked));
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(transcript_has("tab 1208 of dialog 920 shows page 922 \"Size\""));

  // Switched off, a tab change sends nothing.
  enable_messages(Message_Kind::Tab_Changed, false);
  h.script().select_tab(920, 1208, 922).press(920, 1342);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button);
}

TEST(Tabs, AModalDialogClosesFromItsPages) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(920));
  ASSERT_TRUE(dialog_select(921));  // shown from a page: the dialog that holds it shows
  // The steps must be queued before the dialog is shown, as the modal dialog_show returns only
  // after the dialog has closed. Button 2 is what closes it here.
  h.script().select_tab(921, 1410, 924).press(920, 2);
  ASSERT_TRUE(dialog_show(Dialog_Mode::Modal));
  EXPECT_EQ(dialog_exit_button(), 2);
  EXPECT_FALSE(dialog_shown(920));
  EXPECT_FALSE(dialog_shown(924));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Trees, NodesWithParentsInsertionAndSelection) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(930));
  // Relations r with members 1000 r + k, as the constraints dialog fills them.
  ASSERT_TRUE(tree_insert(1445, 1, 0, Tree_First, "Scale_ph1"));
  ASSERT_TRUE(tree_insert(1445, 2, 0, 1, "B_O1"));
  ASSERT_TRUE(tree_insert(1445, 1001, 1, Tree_Last, "Scale_ph2"));
  ASSERT_TRUE(tree_insert(1445, 1002, 1, Tree_Last, "Scale_ph3"));
  ASSERT_TRUE(tree_insert(1445, 3, 0, 1, "X_Ti"));  // after relation 1 and its members
  // The roots are now 1, 3, 2, since 3 went in after 1 and pushed 2 back. Under node 1, Tree_First
  // puts 1000 before 1001 and 1002. The list below gives each parent followed by its children: 1,
  // 1000, 1001, 1002, 3, 2.
  ASSERT_TRUE(tree_insert(1445, 1000, 1, Tree_First, "Scale_ph0"));
  std::vector<int> ids;
  ASSERT_TRUE(tree_get_nodes(1445, ids));
  EXPECT_EQ(ids, (std::vector<int>{1, 1000, 1001, 1002, 3, 2}));
  // The lambdas capture nothing, so they convert to plain function pointers. Identifier 9 is free,
  // which leaves the parent or the neighbour as the only reason to refuse an insertion; node 2 is
  // a root and so cannot be a neighbour under node 1.
  const struct { const char* what; bool (*call)(); } refused[] = {
      {"identifier taken", [] { return tree_insert(1445, 2, 0, Tree_Last, "x"); }},
      {"identifier not positive", [] { return tree_insert(1445, 0, 0, Tree_Last, "x"); }},
      {"unknown parent", [] { return tree_insert(1445, 9, 7, Tree_Last, "x"); }},
      {"after a node of another parent", [] { return tree_insert(1445, 9, 1, 2, "x"); }},
      {"text of an unknown node", [] { return tree_set_text(1445, 9, "x"); }},
      {"select an unknown node", [] { return tree_select(1445, 9); }},
  };
  for (const auto& c : refused) {
    clear_error();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(error_code(), Error_Bad_Argument) << c.what;
  }
  ASSERT_TRUE(tree_get_nodes(1445, ids));
  EXPECT_EQ(ids.size(), 6u);
  ASSERT_TRUE(tree_set_expanded(1445, 1, true));
  ASSERT_TRUE(tree_set_text(1445, 1001, "Scale_ph2  Factor:  0.5"));
  // Neither starting value is the answer for "nothing selected", which is -1 with an empty text.
  int id = 0;
  std::string text = "x";
  ASSERT_TRUE(tree_get_selected(1445, id, text));
  EXPECT_EQ(id, -1);
  EXPECT_EQ(text, "");

  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  enable_messages(Message_Kind::Field_Changed, true);
  h.script().select_node(930, 1445, 1001).expect_node(930, 1445, 1001).select_node(930, 1445, 77).press(930, 1);
  Message m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Field_Changed);
  // A tree reports a selection as a field change with its own number in both values; the node
  // comes in fields[0].
  EXPECT_EQ(m.value1, 1445);
  EXPECT_EQ(m.value2, 1445);
  EXPECT_EQ(m.fields[0], 1001);
  while (m.kind != Message_Kind::Push_Button) m = next_message();
  // Reading up to the button's message has played every queued step, so the refused selection of
  // node 77 is recorded by now. It left node 1001 selected.
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("tree 1445 has no node 77"), std::string::npos);
  ASSERT_TRUE(tree_get_selected(1445, id, text));
  EXPECT_EQ(id, 1001);
  EXPECT_EQ(text, "Scale_ph2  Factor:  0.5");
  bool open = false;
  ASSERT_TRUE(tree_get_expanded(1445, 1, open));
  EXPECT_TRUE(open);
  // Clearing the tree drops the selection as well: the selected node goes from 1001 to -1.
  ASSERT_TRUE(tree_clear(1445));
  ASSERT_TRUE(tree_get_selected(1445, id, text));
  EXPECT_EQ(id, -1);
  int n = -1;
  ASSERT_TRUE(tree_node_count(1445, n));
  EXPECT_EQ(n, 0);
}
