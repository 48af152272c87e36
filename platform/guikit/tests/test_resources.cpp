/*
 * Checks the reader of the resource text from which dialogs, menus, toolbars and other parts of
 * the interface are built. A text goes through read_resources, which either fills a Resource_Set
 * or returns false with a message that starts with file name and line. The filled set is then
 * searched by number or key. For pictures a second step, load_resource_bitmaps, reads the files
 * named in the set, and resource_source turns the set into C++ source for embedding, so it has to
 * come last. The faults are kept in tables of input and expected message, with a fresh set for
 * each case.
 */
#include "platform/guikit/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/images/image.h"

using namespace qv;

using namespace guikit;

TEST(Resources, ReadsDialogsAndMenus) {
  // The raw string needs the delimiter rc: the edit format "(f6.4)" contains a closing bracket
  // followed by a quote, which would end a plain raw literal.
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
  // The text is passed in directly; the name t.kitrc serves to label messages, and no such file is
  // opened here.
  ASSERT_TRUE(read_resources(text, "t.kitrc", set, error)) << error;
  const Dialog_Resource* d = set.find_dialog(101);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Quorvane Sequential Options");
  EXPECT_EQ(d->width, 420);
  // Fields keep the order of the text: integer, real, check, button. The count is asserted because
  // the lines after it index the vector.
  ASSERT_EQ(d->fields.size(), 4u);
  EXPECT_EQ(d->fields[0].hi, 99999999);
  EXPECT_EQ(d->fields[1].format, "(f6.4)");
  EXPECT_EQ(d->fields[1].state, Field_State::Read_Only);
  EXPECT_EQ(d->fields[2].caption, "Save \"PRF\" files");
  EXPECT_TRUE(d->fields[3].is_default);
  const Menu_Resource* m = set.find_menu(30001);
  ASSERT_NE(m, nullptr);
  // A menu is stored as one flat list, with the nesting kept in depth. The four items are Load,
  // the popup Mode, Normal at depth 1 and Exit back at depth 0; the popup's own end adds no item.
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
      {"window 3\n", "r.kitrc:1: expected 'dialog', 'menu', 'toolbar', 'layout', 'bitmap', 'string' or 'accelerator', found 'window'"},
      {"accelerator \"Ctrl+O\" 1\naccelerator \"ctrl+o\" 2\n", "r.kitrc:2: duplicate accelerator \"Ctrl+O\""},
      {"accelerator \"O\" 1\n", "r.kitrc:1: unknown accelerator key \"O\""},
      {"accelerator \"Ctrl+F13\" 1\n", "r.kitrc:1: unknown accelerator key \"Ctrl+F13\""},
      {"accelerator \"Ctrl+Ctrl+O\" 1\n", "r.kitrc:1: unknown accelerator key \"Ctrl+Ctrl+O\""},
      {"accelerator \"Ctrl+\" 1\n", "r.kitrc:1: unknown accelerator key \"Ctrl+\""},
      {"accelerator F1 1\n", "r.kitrc:1: accelerator needs a quoted key"},
      {"accelerator \"F1\" 0\n", "r.kitrc:1: command number must be positive: 0"},
      {"accelerator \"F1\" 5 6\n", "r.kitrc:1: unexpected '6' in accelerator line"},
      {"toolbar 5\n button 1 help\nend\n", "r.kitrc:2: help needs a quoted text"},
      {"dialog 1\n check 2 \"x\" default\nend\n", "r.kitrc:2: 'default' needs a button"},
  };
  for (const auto& c : cases) {
    // A new set for each case keeps numbers read earlier from showing up as duplicates.
    Resource_Set set;
    std::string error;
    EXPECT_FALSE(read_resources(c.text, "r.kitrc", set, error)) << c.text;
    // rfind with position 0 can match only at the start, so this tests for a prefix: the message
    // may go on after the expected words.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwant: " << c.error;
  }
}

TEST(Resources, ReadsEveryControlKindWithItsOptions) {
  const char* text = R"rc(bitmap 1 "strip.png"
string 40006 "New Data"
dialog 911 "Controls" size 300 200
  radio 1153 "X-Ray" checked
  radio 1154 "Neutron"
  radio 1161 "First" group
  list 1413 options "None" "Axial" selected 2
  combo 1046 options "a" "b" maxlen 8
  listbox 1051 options "P1" "P2" multiple
  spinner 1356 range 0 500 step 1 value 3 background 255 255 0
  real-spinner 1201 range -50 50 step 0.25 format "(f8.2)" value 1.5
  trackbar 1005 step 2
  progress 1006 range 1 40
  picture 1287 bitmap 1 at 1 2 30 40
  button 1136 "First" bitmap 1
  label 1001 "Running" font "MS Sans Serif" 18 bold colour 255 0 0
  text 1390 multiline hidden chars 48
  tree 1445
  tabs 1208
    page 920 "Strain"
    page 921 "Size" disabled
  end
  grid 1353 rows 3
    column text "Atom" width 60 maxlen 6
    column option "Kind" options "Iso" "Aniso"
    column real "x" format "(f10.5)"
    column check
    column spinner "M" range 0 500 step 2 readonly
  end
  grid 1013 rows 24 layout 103 disabled
end
dialog 920 "Strain"
  tabs 1410
    page 922
  end
end
dialog 921
end
dialog 922
end
layout 103
  column text "Symbol" maxlen 4
  column real "x/a" format "(f9.5)"
end
menu 30010
  popup 40001 "&File" help "File"
    item 40006 "&New"
    separator
  end
end
toolbar 30101 size 24 24 bitmap 1
  button 40006
  separator
  button 40182 "Shift" checked disabled
end
)rc";
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources(text, "c.kitrc", set, error)) << error;
  const Dialog_Resource* d = set.find_dialog(911);
  ASSERT_NE(d, nullptr);
  // Finds a field by its number, so the checks don't depend on positions in the text. A missing
  // number is recorded with ADD_FAILURE, which works in a function that returns a value; the first
  // field is then returned so that the reference is valid and the other checks still run.
  auto field = [&](int id) -> const Field_Resource& {
    for (const auto& f : d->fields)
      if (f.id == id) return f;
    ADD_FAILURE() << "no field " << id;
    return d->fields.front();
  };
  // The first radio button starts a group without being told to, 1154 joins it, and 1161 starts a
  // second one through the word group.
  EXPECT_TRUE(field(1153).group && field(1153).checked);
  EXPECT_FALSE(field(1154).group);
  EXPECT_TRUE(field(1161).group);
  EXPECT_EQ(field(1413).options, (std::vector<std::string>{"None", "Axial"}));
  // Options count from 1, so 2 means "Axial", the last of the two.
  EXPECT_EQ(field(1413).selected, 2);
  EXPECT_EQ(field(1046).max_length, 8);
  EXPECT_TRUE(field(1051).multiple);
  // Colours are packed as R + 256 G + 65536 B, so 255 255 0 gives 65535.
  EXPECT_EQ(field(1356).back_colour, 255 + 256 * 255);
  // 0.25 has an exact binary form, so the values can be compared for equality.
  EXPECT_EQ(field(1201).step, 0.25);
  EXPECT_EQ(field(1201).kind, Field_Kind::Real_Spinner);
  EXPECT_EQ(field(1005).hi, 100) << "a track bar's own range";
  EXPECT_EQ(field(1006).lo, 1);
  // The four numbers after at are x, y, width and height, so the height is the last one, 40.
  EXPECT_EQ(field(1287).height, 40);
  EXPECT_EQ(field(1136).bitmap, 1);
  EXPECT_EQ(field(1001).font.size, 18);
  EXPECT_EQ(field(1001).text_colour, 255);
  EXPECT_TRUE(field(1390).multiline);
  EXPECT_EQ(field(1390).state, Field_State::Hidden);
  EXPECT_EQ(field(1390).shown_chars, 48);
  EXPECT_EQ(field(1445).kind, Field_Kind::Tree);
  ASSERT_EQ(field(1208).pages.size(), 2u);
  EXPECT_FALSE(field(1208).pages[1].enabled);
  EXPECT_EQ(field(1208).pages[1].caption, "Size");
  // The column check has no caption and still counts as a column.
  ASSERT_EQ(field(1353).columns.size(), 5u);
  EXPECT_EQ(field(1353).columns[1].options.size(), 2u);
  EXPECT_EQ(field(1353).columns[4].state, Field_State::Read_Only);
  EXPECT_EQ(field(1353).columns[4].step, 2);
  // The grid lists no columns of its own. They come from layout 103, which the text defines
  // further down, while the row count stays the grid's.
  ASSERT_EQ(field(1013).columns.size(), 2u) << "the layout's columns";
  EXPECT_EQ(field(1013).columns[1].format, "(f9.5)");
  EXPECT_EQ(field(1013).rows, 24);
  int tab = 0;
  // Dialog 922 is a page of tab control 1410 in dialog 920, which is itself a page of 911.
  // page_host gives the direct host, 920, and not the outermost one. A dialog that is no page
  // gives 0, and the second argument may be left out.
  EXPECT_EQ(set.page_host(922, &tab), 920);
  EXPECT_EQ(tab, 1410);
  EXPECT_EQ(set.page_host(911), 0);
  const Menu_Resource* m = set.find_menu(30010);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->items[0].command, 40001);
  // Separators take a place in the list: the popup is item 0, New is 1 and the separator is 2.
  EXPECT_TRUE(m->items[2].separator);
  const Toolbar_Resource* t = set.find_toolbar(30101);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->button_width, 24);
  ASSERT_EQ(t->buttons.size(), 3u);
  // The separator is stored as a button with command number 0.
  EXPECT_EQ(t->buttons[1].command, 0);
  // The word checked does two things: it makes the button one that can be checked, and it sets its
  // first state.
  EXPECT_TRUE(t->buttons[2].checkable && t->buttons[2].checked && !t->buttons[2].enabled);
  // Each kind of resource has its own numbers: 40006 is at once a string, a menu item and a
  // toolbar button.
  EXPECT_EQ(set.find_string(40006)->text, "New Data");
  EXPECT_EQ(set.find_bitmap(1)->file, "strip.png");
  // The line is kept with the bitmap because its file is read later, and a fault found then must
  // still name the place in the text.
  EXPECT_EQ(set.find_bitmap(1)->line, 1);
}

TEST(Resources, FaultsOfControlsNameFileAndLine) {
  const struct { const char* text; const char* error; } cases[] = {
      {"dialog 1\n slider 5\nend\n", "r.kitrc:2: unknown field kind 'slider'"},
      {"dialog 1\n text 5 step 2\nend\n", "r.kitrc:2: 'step' needs a spinner or a track bar"},
      {"dialog 1\n check 5 options \"a\"\nend\n", "r.kitrc:2: 'options' needs a list"},
      {"dialog 1\n button 5 multiline\nend\n", "r.kitrc:2: 'multiline' needs a text field"},
      {"dialog 1\n button 5 chars 40\nend\n", "r.kitrc:2: 'chars' needs a text field"},
      {"dialog 1\n list 5 options \"a\" selected 2\nend\n", "r.kitrc:2: selected option 2 of field 5 beyond its 1 options"},
      {"dialog 1\n list 5\n combo 5\nend\n", "r.kitrc:3: duplicate field number 5 in dialog 1"},
      {"toolbar 7\nend\ntoolbar 7\nend\n", "r.kitrc:3: duplicate toolbar number 7"},
      {"toolbar 7\n button 40 \n button 40\nend\n", "r.kitrc:3: duplicate command number 40 in toolbar 7"},
      {"bitmap 2 \"a.png\"\nbitmap 2 \"b.png\"\n", "r.kitrc:2: duplicate bitmap number 2"},
      {"dialog 1\n grid 2 rows 3\n  column \"x/a\"\n end\nend\n", "r.kitrc:3: grid column without a kind"},
      {"dialog 1\n grid 2 rows 3\n  column slider\n end\nend\n", "r.kitrc:3: unknown column kind 'slider'"},
      {"dialog 1\n grid 2 rows 3\n end\nend\n", "r.kitrc:3: grid 2 has no columns"},
      {"dialog 1\n grid 2\n  column option\n end\nend\n", "r.kitrc:3: option column without options"},
      {"dialog 1\n grid 2 rows 100001\nend\n", "r.kitrc:2: row count outside 0 to 100000"},
      {"dialog 1\n grid 2 layout 9\nend\n", "r.kitrc:2: no layout 9"},
      {"dialog 1\n page 2\nend\ndialog 2\nend\n", "r.kitrc:2: tab page outside a tab control"},
      {"page 2\n", "r.kitrc:1: tab page outside a tab control"},
      // A placed field must fit its dialog's size, or no window can lay it out.
      {"dialog 1 size 100 50\n text 5 at 60 10 50 12\nend\n",
       "r.kitrc:2: field 5 at 60 10 50 12 lies outside dialog 1 of size 100 50"},
      {"dialog 1 size 100 50\n button 6 \"OK\" at 10 40 30 14\nend\n",
       "r.kitrc:2: field 6 at 10 40 30 14 lies outside dialog 1 of size 100 50"},
      {"dialog 1\n tabs 2\n  text 3\n end\nend\n", "r.kitrc:3: expected 'page' or 'end' in tab control 2"},
      {"dialog 1\n tabs 2\n  page 3\n end\nend\n", "r.kitrc:3: tab page 3 is no dialog"},
      {"dialog 1\n tabs 2\n  page 1\n end\nend\n", "r.kitrc:3: dialog 1 holds itself through its tab pages"},
      {"dialog 1\n tabs 2\n  page 3\n end\nend\ndialog 3\n tabs 4\n  page 1\n end\nend\n",
       "r.kitrc:3: dialog 3 holds itself through its tab pages"},
      {"dialog 1\n tabs 2\n  page 3\n end\nend\ndialog 4\n tabs 5\n  page 3\n end\nend\ndialog 3\nend\n",
       "r.kitrc:8: dialog 3 is already a page of dialog 1"},
      {"dialog 1\n button 2 bitmap 5\nend\n", "r.kitrc:2: no bitmap 5"},
      {"dialog 1\n grid 2 rows 3\n  column text\n", "r.kitrc:1: dialog not closed by 'end'"},
      {"layout 3\n column text\n", "r.kitrc:1: layout not closed by 'end'"},
      {"toolbar 3\n button 4\n", "r.kitrc:1: toolbar not closed by 'end'"},
      {"dialog 1\n label 2 font 0\nend\n", "r.kitrc:2: font size outside 1 to 200: 0"},
      {"dialog 1\n label 2 colour 255 0 256\nend\n", "r.kitrc:2: colour component outside 0 to 255: 256"},
      {"menu 5\n popup 5 \"a\"\n  item 5 \"b\"\n end\nend\n", "r.kitrc:3: duplicate command number 5 in menu 5"},
      {"dialog 1\n text 2\n endgroup\nend\n", "r.kitrc:3: 'endgroup' without an open group box"},
      {"dialog 1\n group 2 \"g\"\n endgroup\n endgroup\nend\n", "r.kitrc:4: 'endgroup' without an open group box"},
      {"dialog 1\n table 2\n  text 3\nend\n", "r.kitrc:2: table not closed by 'endtable'"},
      {"dialog 1\n gap\nend\n", "r.kitrc:2: 'gap' outside a table"},
      {"dialog 1\n table 1 \"a\" \"b\"\n endtable\nend\n", "r.kitrc:2: more headers than columns"},
      {"dialog 1\n table 0\n endtable\nend\n", "r.kitrc:2: number of columns outside 1 to 64: 0"},
      {"dialog 1\n table 2\n endtable\nend\n", "r.kitrc:3: table without fields"},
      {"dialog 1\n table 2\n  table 2\nend\n", "r.kitrc:3: a table inside a table"},
      {"dialog 1\n table 2\n  group 3\n endtable\nend\n", "r.kitrc:3: a group box or tab control inside a table"},
  };
  for (const auto& c : cases) {
    Resource_Set set;
    std::string error;
    EXPECT_FALSE(read_resources(c.text, "r.kitrc", set, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwant: " << c.error;
  }
}

// Group boxes end at `endgroup`; tables keep their headers and the cell of
// each field, gaps left empty.
TEST(Resources, GroupsEndAndTablesFillTheirCells) {
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources("dialog 1\n"
                             " group 10 \"Weights\"\n"
                             " radio 11 \"Least squares\" group\n"
                             " radio 12 \"Unit\"\n"
                             " endgroup\n"
                             " group 13 \"Open\"\n"
                             " table 3 \"Item\" \"\" \"Size\"\n"
                             "  label 20 \"Title\"\n"
                             "  list 21 options \"a\"\n"
                             "  spinner 22\n"
                             "  label 23 \"Legend\"\n"
                             "  gap\n"
                             "  spinner 24\n"
                             " endtable\n"
                             " button 1 \"OK\"\n"
                             "end\n",
                             "r.kitrc", set, error))
      << error;
  const Dialog_Resource& d = set.dialogs.front();
  // Two radio buttons stand between the group and its endgroup. The second box has no endgroup,
  // and -1 marks it as open.
  EXPECT_EQ(d.fields[0].members, 2);
  EXPECT_EQ(d.fields[3].members, -1);  // up to the next group box
  ASSERT_EQ(d.tables.size(), 1u);
  const Table_Resource& t = d.tables.front();
  // first is an index into the dialog's fields: the two boxes and two radio buttons take 0 to 3,
  // so the table starts at 4. count is 5, since a gap is not a field.
  EXPECT_EQ(t.first, 4);
  EXPECT_EQ(t.count, 5);
  EXPECT_EQ(t.columns, 3);
  EXPECT_EQ(t.headers, (std::vector<std::string>{"Item", "", "Size"}));
  // A cell is row * columns + column. Fields 20 to 22 fill cells 0 to 2 and field 23 takes cell 3;
  // the gap uses up cell 4, so field 24 lands in cell 5.
  EXPECT_EQ(t.cells, (std::vector<int>{0, 1, 2, 3, 5}));
}

TEST(Resources, BitmapFilesAreCheckedAndEmbedded) {
  const std::string dir = QV_TEST_OUTPUT_DIR;
  // Small pictures of each format, decoded whole by the check.
  const auto encoded = [](int w, int h, images::Image_Format format) {
    images::Image im;
    im.width = w;
    im.height = h;
    // Three bytes per pixel, all mid-grey. Only the size of the picture matters to the checks.
    im.rgb.assign(static_cast<std::size_t>(w * h * 3), 128);
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_TRUE(images::encode_image(im, format, out, error)) << error;
    return std::string(out.begin(), out.end());
  };
  const std::string png = encoded(4, 2, images::Image_Format::Png);
  const std::string bmp = encoded(3, 2, images::Image_Format::Bmp);
  const std::string jpeg = encoded(5, 2, images::Image_Format::Jpeg);
  std::string huge = bmp;
  // A BMP holds its width as a little-endian number from byte 18. Byte 18 keeps the 3 and byte 19
  // becomes the next higher byte, so the header claims far more pixels than the file holds, and
  // the size limit has to refuse it.
  huge[19] = 0x7f;  // 0x7f03 = 32515 pixels wide
  // A null error marks a file that must load. The width is compared only for those, so the others
  // carry 0.
  const struct { const char* name; std::string bytes; int width; const char* error; } files[] = {
      {"ok.png", png, 4, nullptr},
      {"ok.bmp", bmp, 3, nullptr},
      {"ok.jpg", jpeg, 5, nullptr},
      {"huge.bmp", huge, 0, "32515 x 2 pixels is larger than 16384 a side"},
      {"truncated.png", png.substr(0, 40), 0, "truncated.png': PNG: "},
      {"text.png", "not an image", 0, "not a PNG, BMP or JPEG file"},
  };
  for (const auto& f : files) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the file is read back.
    std::ofstream(dir + "/" + f.name, std::ios::binary) << f.bytes;
    Resource_Set set;
    std::string error;
    const std::string text = std::string("# one bitmap\nbitmap 7 \"") + f.name + "\"\n";
    // Reading the text succeeds even for the bad pictures, because the files are not looked at
    // until load_resource_bitmaps.
    ASSERT_TRUE(read_resources(text, "b.kitrc", set, error)) << error;
    const bool ok = load_resource_bitmaps(set, dir, "b.kitrc", error);
    EXPECT_EQ(ok, f.error == nullptr) << f.name << ": " << error;
    if (f.error == nullptr) {
      // The set keeps the bytes of the file as they are, not decoded pixels; the picture is
      // decoded again below to prove that they are usable.
      EXPECT_EQ(set.bitmaps[0].data, f.bytes);
      images::Image im;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(f.bytes.data());
      ASSERT_TRUE(images::read_image({bytes, f.bytes.size()}, f.name, im, error)) << error;
      EXPECT_EQ(im.width, f.width);
      EXPECT_EQ(im.height, 2);
      const std::string src = resource_source(set, "r", "b.kitrc");
      // The array is named after the bitmap's position in the set, 0, and not after its number, 7.
      EXPECT_NE(src.find("data.assign(bitmap_0, " + std::to_string(f.bytes.size()) + ")"), std::string::npos);
    } else {
      EXPECT_EQ(error.rfind("b.kitrc:2: bitmap 7: ", 0), 0u) << error;
      // The reason is searched for anywhere in the message, since some messages have the file's
      // path between the prefix and the reason.
      EXPECT_NE(error.find(f.error), std::string::npos) << error;
    }
  }
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources("bitmap 7 \"missing.png\"\n", "b.kitrc", set, error));
  EXPECT_FALSE(load_resource_bitmaps(set, dir, "b.kitrc", error));
  EXPECT_NE(error.find("b.kitrc:1: bitmap 7: cannot read"), std::string::npos) << error;
}

TEST(Resources, AcceleratorKeysInAnySpellingAreOneKey) {
  // The accepted spellings end in one form: modifiers in the order Ctrl, Shift, Alt, whatever
  // order they were typed in, and the letter in upper case. A null pointer marks a text that must
  // be refused.
  const struct { const char* text; const char* keys; } cases[] = {
      {"Ctrl+O", "Ctrl+O"}, {"ctrl+o", "Ctrl+O"}, {"F1", "F1"}, {"f12", "F12"}, {"Shift+F3", "Shift+F3"},
      {"shift+ctrl+s", "Ctrl+Shift+S"}, {"ALT+1", "Alt+1"}, {"Ctrl+Alt+Shift+Z", "Ctrl+Shift+Alt+Z"},
      // Refused: a plain or shifted letter (a text field's own key), F0, F13,
      // F01, an unknown modifier or key, a modifier twice, nothing.
      {"O", nullptr}, {"Shift+O", nullptr}, {"F0", nullptr}, {"F13", nullptr}, {"F01", nullptr},
      {"Meta+O", nullptr}, {"Ctrl+Enter", nullptr}, {"Ctrl+Ctrl+O", nullptr}, {"", nullptr}, {"+", nullptr},
  };
  for (const auto& c : cases) {
    // The starting value matches no expected key, so a call that returns true without writing its
    // result fails the comparison.
    std::string keys = "unchanged";
    EXPECT_EQ(accelerator_keys(c.text, keys), c.keys != nullptr) << c.text;
    if (c.keys != nullptr) {
      EXPECT_EQ(keys, c.keys) << c.text;
    }
  }
  Resource_Set set;
  std::string error;
  ASSERT_TRUE(read_resources("accelerator \"ctrl+o\" 40007\naccelerator \"F1\" 40006\n", "r.kitrc", set, error))
      << error;
  ASSERT_EQ(set.accelerators.size(), 2u);
  // The search brings its argument into the same form as the stored key, so "CTRL+O" finds what
  // was written as "ctrl+o". A text that is no key at all gives null, just like a key that isn't
  // in the set.
  ASSERT_NE(set.find_accelerator("CTRL+O"), nullptr);
  EXPECT_EQ(set.find_accelerator("CTRL+O")->command, 40007);
  EXPECT_EQ(set.find_accelerator("F1")->command, 40006);
  EXPECT_EQ(set.find_accelerator("F2"), nullptr);
  EXPECT_EQ(set.find_accelerator("not a key"), nullptr);
}
