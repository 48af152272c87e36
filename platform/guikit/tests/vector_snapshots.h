// What the drawing tests share: a scratch folder of their own, and the check
// that a window's SVG snapshot, rasterised by rsvg-convert, looks like its
// PNG snapshot.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/images/image.h"
#include "platform/os/process.h"

namespace qv::guikit::snapshot_test {

// An empty folder of that name in the test's output folder.
inline std::filesystem::path scratch(const char* name) {
  const std::filesystem::path d = std::filesystem::path(QV_TEST_OUTPUT_DIR) / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The main window as <stem>.png and <stem>.svg in `dir`; the SVG
// rasterised again must differ from the PNG by less than 3 levels of 255
// on average.
inline void snapshots_agree(const std::filesystem::path& dir, const std::string& stem, int width, int height) {
  const Target_Ref win = Target_Ref::window(Main_Window);
  const std::string png = (dir / (stem + ".png")).string(), svg = (dir / (stem + ".svg")).string();
  ASSERT_TRUE(write_png(win, png));
  ASSERT_TRUE(write_svg(win, svg));
  const std::string back = (dir / (stem + "_svg.png")).string();
  const os::Run_Result r = os::run({QV_RSVG_CONVERT, "-o", back, svg}, os::Run_Wait);
  ASSERT_EQ(r.exit_status, 0) << r.reason;
  images::Image a, b;
  std::string e;
  ASSERT_TRUE(images::read_image_file(png, a, e)) << e;
  ASSERT_TRUE(images::read_image_file(back, b, e)) << e;
  ASSERT_EQ(b.width, width);
  ASSERT_EQ(b.height, height);
  double sum = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) sum += std::abs(static_cast<int>(a.rgb[k]) - b.rgb[k]);
  const double mean = sum / static_cast<double>(a.rgb.size());
  std::printf("%s: the SVG rasterised differs from the PNG by %.2f on average\n", stem.c_str(), mean);
  EXPECT_LT(mean, 3.0) << stem;
}

}  // namespace qv::guikit::snapshot_test
