// The outputs of the map window: the PostScript file, the SVG file that
// stands for the Windows metafile and the printer's PDF, each rendered
// (rsvg-convert, pdftoppm) and held against the window's snapshot; the
// section text file; the proposed names and the names written.
#include "fourier/tests/map_fixture.h"
#include "platform/images/image.h"
#include "platform/os/process.h"
#include "platform/runtime/edit_format.h"

using namespace fourier_test;

namespace {

qv::images::Image picture(const fs::path& p) {
  qv::images::Image im;
  std::string why;
  EXPECT_TRUE(qv::images::read_image_file(p.string(), im, why)) << p << ": " << why;
  return im;
}

// The share of pixels whose colours differ by more than a quarter of the
// range in any channel.
double differing(const qv::images::Image& a, const qv::images::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 1.0;
  long bad = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((q >> s) & 255)) > 64) {
          ++bad;
          break;
        }
    }
  return static_cast<double>(bad) / (static_cast<double>(a.width) * a.height);
}

bool run(const std::vector<std::string>& argv) {
  const auto r = qv::os::run(argv, qv::os::Run_Wait);
  return r.outcome == qv::os::Run_Outcome::Exited && r.exit_status == 0;
}

}  // namespace

class MapOutputs : public Map_Fixture {};

TEST_F(MapOutputs, PicturesMatchTheWindow) {
  load_rutile();
  fr::Map_View.Legends_On = true;
  script("snapshot 0 0 \"window.png\"\n"
         "toolbar 0 40042\nanswer-file \"view\"\n"
         "toolbar 0 40041\nanswer-file \"map.old.wmf\"\n"
         "toolbar 0 40040\nanswer-file \"printed.pdf\"\n"
         "toolbar 0 40043\nanswer-file \"section.txt\"\n"
         "toolbar 0 40033\n");
  fr::Show_Density_Map();
  passed();
  // The chosen names: the last extension replaced, or one added.
  EXPECT_EQ(fr::PostScript_Name.trimmed(), "view.ps");
  EXPECT_EQ(fr::Metafile_Name.trimmed(), "map.old.svg");
  EXPECT_EQ(fr::Ascii_File.trimmed(), "section.asc");
  const auto window = picture(work() / "window.png");
  ASSERT_GT(window.width, 100);
  // PostScript: its header and one page.
  const std::string ps = read(work() / "view.ps");
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
  // The SVG and the PDF, rendered, are the window's picture; anti-aliased
  // edges of lines and letters may differ, on at most 2 % of the pixels of
  // the SVG (the window's size). The printer's page is the A4 width, 0.58 of
  // the window here: its one-point lines and its letters, scaled up to the
  // window's size, are wider, and may differ on 8 % of the pixels.
  ASSERT_TRUE(run({"rsvg-convert", "-o", (work() / "svg.png").string(), (work() / "map.old.svg").string()}));
  EXPECT_LT(differing(picture(work() / "svg.png"), window), 0.02);
  ASSERT_TRUE(run({"pdftoppm", "-png", "-singlefile", "-scale-to-x", std::to_string(window.width), "-scale-to-y",
                   std::to_string(window.height), (work() / "printed.pdf").string(), (work() / "pdf").string()}));
  EXPECT_LT(differing(picture(work() / "pdf.png"), window), 0.08);
  // The section text file: the title, the cell and the nodes of layer 1.
  std::ifstream in(work() / "section.asc");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u + 17u * 17u);
  EXPECT_EQ(lines[1].rfind("CELL ", 0), 0u);
  const auto& d = fr::Density;
  for (int r = 1; r <= 17; r += 5)
    for (int s = 1; s <= 17; s += 4) {
      const std::string want = qv::runtime::Format_Text(
          "(2f10.4,3x,f15.3)", {(r - 1) / 16.0f, (s - 1) / 16.0f, d.rho_ext(r, s, 1)});
      EXPECT_EQ(lines[static_cast<std::size_t>(2 + (r - 1) * 17 + (s - 1))], want);
    }
}

TEST_F(MapOutputs, ProposedAndWrittenNames) {
  fr::Model.File_Code.blank();
  EXPECT_EQ(fr::Proposed_Export_Name("wmf"), "vlumeria.wmf");
  EXPECT_EQ(fr::Proposed_Export_Name("ps"), "vlumeria.ps");
  EXPECT_EQ(fr::Proposed_Export_Name("asc"), "vlumeria.asc");
  fr::Model.File_Code = "rutile";
  EXPECT_EQ(fr::Proposed_Export_Name("ps"), "rutile.ps");
  struct Case { const char* chosen; const char* ext; const char* written; };
  for (const Case c : {Case{"map.old.wmf", "svg", "map.old.svg"}, Case{"picture", "ps", "picture.ps"},
                       Case{"/tmp/a.b/picture", "asc", "/tmp/a.b/picture.asc"}, Case{"x.ps", "ps", "x.ps"}})
    EXPECT_EQ(fr::Export_Name(c.chosen, c.ext), c.written);
}

// An export whose written file the chooser did not see as it (a bare name,
// the metafile's .wmf that is written as .svg): the file written is asked
// about by its name; No keeps it and gives the chooser back, Yes replaces
// it.
TEST_F(MapOutputs, AnExportReplacesAFileOnlyAfterAQuestionNamingIt) {
  load_rutile();
  { std::ofstream(work() / "view.ps") << "another picture\n"; }
  { std::ofstream(work() / "map.svg") << "another drawing\n"; }
  script("toolbar 0 40042\nanswer-file \"view\"\n"
         "expect-box \"Graphics File\" \"view.ps already exists. Do you want to replace it?\"\nanswer-box no\n"
         "answer-file cancel\n"
         "toolbar 0 40041\nanswer-file \"map.wmf\"\n"
         "expect-box \"Graphics File\" \"map.svg already exists. Do you want to replace it?\"\nanswer-box yes\n"
         "toolbar 0 40033\n");
  fr::Show_Density_Map();
  passed();
  EXPECT_EQ(read(work() / "view.ps"), "another picture\n");
  EXPECT_NE(read(work() / "map.svg").find("<svg"), std::string::npos);
}
