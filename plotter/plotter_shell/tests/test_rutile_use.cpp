// The shell on the rutile example's calculated-profile file through the real
// readers and openers: a mouse move onto the strongest reflection in the
// tick row names the reflections near it in the read-out box, a click there
// copies them into the clipboard dialog; zoomed to 30..40 degrees a click on
// the strongest reflection there adds a block of one line; Exit. What a window script cannot
// read (the texts drawn in the box, the clipboard's lines with their line
// ends) is read here, from the window's display list and the dialog, and
// compared with the file's own columns.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/display_list.h"
#include "platform/runtime/edit_format.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"

using namespace shell_test;
namespace guikit = qv::guikit;

namespace {

struct File_Reflection {
  double position;  // as written, before the zero is taken off
  std::string hkl;  // "(  2  1  0)"
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream s(line);
  while (std::getline(s, field, '\t')) out.push_back(field);
  return out;
}

bool blank(const std::string& s) { return s.find_first_not_of(" \r") == std::string::npos; }

// The file's zero (the fifth number of its second line), its points and its
// reflections, read from its columns.
void read_file(const std::string& path, double& zero, std::vector<double>& x, std::vector<double>& ycalc,
               std::vector<File_Reflection>& refl) {
  std::ifstream f(path);
  std::string line;
  std::getline(f, line);
  std::getline(f, line);
  std::istringstream head(line);
  double v = 0;
  for (int i = 0; i < 5; ++i) head >> v;
  zero = v;
  while (std::getline(f, line) && line.rfind(" 2Theta", 0) != 0) {
  }
  while (std::getline(f, line)) {
    const auto c = split_tabs(line);
    if (c.size() >= 8 && blank(c[1])) {
      refl.push_back({std::stod(c[0]), c[6]});
      continue;
    }
    if (c.size() < 5) continue;
    x.push_back(std::stod(c[0]));
    ycalc.push_back(std::stod(c[2]));
    if (c.size() >= 9 && !blank(c[5])) refl.push_back({std::stod(c[5]), c[7]});
  }
}

// Blanks squeezed, for comparing the indices of a label with the file's.
std::string squeezed(const std::string& s) {
  std::string out;
  for (const char ch : s)
    if (ch != ' ') out += ch;
  return out;
}

}  // namespace

TEST_F(Shell, TheRutileFileReadOutAndClipboard) {
  const std::string source = std::string(QV_SOURCE_DIR) + "/plotter/datafiles/tests/rutile/rutile_prf3.prf";
  fs::copy_file(source, dir / "work" / "rutile.prf");
  // The live reflection read-out switched on in the preferences file.
  std::string prefs = read(fs::path(QV_SOURCE_DIR) / "plotter/datafiles/tests/data/prefs_golden.set");
  const std::string off = "\n     32768         1  F\n";
  ASSERT_NE(prefs.find(off), std::string::npos);
  prefs.replace(prefs.find(off), off.size(), "\n     32768         1  T\n");
  write(dir / "home" / ".zqs" / "srpnt050.set", prefs);

  double zero = 0;
  std::vector<double> x, ycalc;
  std::vector<File_Reflection> refl;
  read_file(source, zero, x, ycalc, refl);
  ASSERT_GT(x.size(), 1000u);
  ASSERT_GT(refl.size(), 10u);
  // The strongest reflection: the one nearest the highest calculated point.
  const double top = x[static_cast<std::size_t>(std::max_element(ycalc.begin(), ycalc.end()) - ycalc.begin())];
  const auto strongest = std::min_element(refl.begin(), refl.end(), [top](const auto& a, const auto& b) {
    return std::abs(a.position - top) < std::abs(b.position - top);
  });
  const float at = static_cast<float>(strongest->position - zero);

  // The strongest reflection between 30 and 40 degrees (as drawn, the zero
  // taken off): the one nearest the highest calculated point there.
  double top2 = 0, high = -1;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] - zero > 30 && x[i] - zero < 40 && ycalc[i] > high) {
      high = ycalc[i];
      top2 = x[i];
    }
  File_Reflection in_zoom{0, ""};
  for (const auto& r : refl) {
    const double p = r.position - zero;
    if (p > 30 && p < 40 && (in_zoom.hkl.empty() || std::abs(r.position - top2) < std::abs(in_zoom.position - top2)))
      in_zoom = r;
  }
  ASSERT_FALSE(in_zoom.hkl.empty());
  const float at2 = static_cast<float>(in_zoom.position - zero);

  // The program on the file, played up to a stage; at the script's end,
  // before the window closes (by the script's end or by Exit), the
  // window's texts and the clipboard are read.
  std::vector<std::string> drawn;
  std::string clip;
  const auto run_to = [&](int stages) {
    fresh();
    std::vector<const char*> argv{"Serapont-2006", "rutile.prf"};
    qv::runtime::Set_Command_Arguments(2, argv.data());
    ASSERT_TRUE(h->load_script(""));
    sh::Plotter_Start_Up();
    ASSERT_TRUE(ps::Mode_Is("single"));
    ASSERT_EQ(ps::ProfilePRFactive, 1);
    const auto& L = ps::Plot_Limits;
    const double gx = sh::graphics_x(at);
    const double gy = sh::graphics_y(L.tick_band_bottom + 0.5f * (L.tick_top[0] + L.tick_bottom[0]));
    auto& s = h->script();
    s.mouse_move(0, 0, gx, gy);
    s.expect_status(3, " X= " + std::string(qv::runtime::Trim_Right(qv::runtime::Format_Text("(f12.4)", {at}))));
    if (stages >= 2) {
      s.mouse_down(0, 0, 1, gx, gy).mouse_up(0, 0, 1, gx, gy);
      s.expect_shown(128);
      // Zoomed to 30..40 degrees the read-out takes 0.2 degrees either side:
      // the strongest reflection there is taken alone.
      const double x30 = sh::graphics_x(30.0f), x40 = sh::graphics_x(40.0f);
      s.mouse_down(0, 0, 1, x30, 680).mouse_move(0, 0, 0.5 * (x30 + x40), 400).mouse_up(0, 0, 1, x40, 120);
      // Straight onto the reflection after the zoom: the zoom's redraw
      // wiped the box, so the list found there is shown again.
      const double gx2 = 180.0 + (at2 - 30.0) / 10.0 * 840.0;  // the frame spans 30..40 now
      s.mouse_move(0, 0, gx2, gy);
      if (stages >= 3) s.mouse_down(0, 0, 1, gx2, gy).mouse_up(0, 0, 1, gx2, gy);
    }
    play();
    drawn.clear();
    for (const auto& it : *guikit::display_list(guikit::Target_Ref::window(guikit::Main_Window)))
      if (it.kind == guikit::Item_Kind::Text) drawn.push_back(it.text);
    clip.clear();
    if (guikit::dialog_select(128)) guikit::field_get_text(1264, clip);
    if (stages >= 3) s.command(40005);
    loop();
    if (stages >= 2) {
      EXPECT_NEAR(L.x_min, 30.0, 1e-3);
      EXPECT_NEAR(L.x_max, 40.0, 1e-3);
    }
  };
  run_to(1);
  const std::vector<std::string> drawn1 = drawn;
  EXPECT_EQ(clip, "") << "no clipboard before the click";
  run_to(2);
  const std::vector<std::string> drawn2 = drawn;
  const std::string clip2 = clip;
  run_to(3);
  // Exit wrote the recent files: the file is the first, by its whole name.
  const std::string memory = read(dir / "home" / ".zqs" / "serapont.mlf");
  EXPECT_EQ(memory.substr(0, memory.find('\n')), (dir / "work" / "rutile.prf").string());

  // The reflections within 2 % of the window of the cursor, in file order.
  const double w = 0.02 * (x.back() - x.front());
  std::vector<const File_Reflection*> near;
  for (const auto& r : refl)
    if (std::abs(r.position - zero - at) < w) near.push_back(&r);
  ASSERT_GE(near.size(), 1u);
  ASSERT_LE(near.size(), 28u);
  // Each named in the read-out box by a label holding its indices; the
  // strongest among them.
  std::vector<std::string> labels;
  for (const auto* r : near) {
    const auto hit = std::find_if(drawn1.begin(), drawn1.end(),
                                  [r](const std::string& t) { return squeezed(t).find(squeezed(r->hkl)) != std::string::npos; });
    ASSERT_NE(hit, drawn1.end()) << "no label with " << r->hkl << " in the read-out box";
    labels.push_back(*hit);
  }
  EXPECT_NE(std::find(near.begin(), near.end(), &*strongest), near.end());
  // The clipboard: the block, numbered, newest line first, each position in
  // (F10.4) as drawn (the zero taken off) and the label as in the box.
  std::string expected;
  for (std::size_t i = near.size(); i-- > 0;) {
    const float pos = static_cast<float>(near[i]->position - zero);
    std::string label = labels[i];
    label.erase(label.find_last_not_of(' ') + 1);
    expected += qv::runtime::Format_Text("(I4)", {static_cast<int>(i + 1)}) + ") " +
                qv::runtime::Format_Text("(F10.4)", {pos}) + label + "\r\n";
  }
  expected += "---------\r\n";
  EXPECT_EQ(clip2, expected);
  // The zoomed click's block of one line stands above it.
  std::string label2;
  for (const auto& t : drawn2)
    if (squeezed(t).find(squeezed(in_zoom.hkl)) != std::string::npos) label2 = t;
  ASSERT_FALSE(label2.empty()) << "no label with " << in_zoom.hkl << " in the read-out box";
  label2.erase(label2.find_last_not_of(' ') + 1);
  const std::string newest = "   1) " + qv::runtime::Format_Text("(F10.4)", {at2}) + label2 + "\r\n---------\r\n";
  EXPECT_EQ(clip, newest + expected);
}
