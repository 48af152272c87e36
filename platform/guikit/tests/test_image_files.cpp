// Bitmaps to and from PNG, BMP and JPEG files through the kit.
#include "platform/guikit/image_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"

// POSIX leaves the declaration of this variable to the program. run_capture passes it on, so that
// the child gets the test's own environment.
extern char** environ;

using namespace qv;
using namespace guikit;
using namespace guikit_session;
namespace fs = std::filesystem;

namespace {

// A folder of each test's own: CTest runs the tests of this program side by side.
fs::path scratch(const char* name) {
  const fs::path d = fs::path(QV_TEST_OUTPUT_DIR) / name;
  // Clears what an earlier run left behind. Two tests must not share a name, or one could delete
  // the other's files while both run.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// A bitmap with areas, a circle, lines and text: sharp edges that JPEG blurs.
int draw_card(int w, int h) {
  // EXPECT is used throughout because ASSERT cannot be used in a function that returns a value.
  // The shapes are in units of 0 to 1, so the card keeps its layout at 161 x 97 as well as at 40 x
  // 30.
  const int bmp = create_bitmap(w, h);
  EXPECT_GT(bmp, 0);
  EXPECT_TRUE(select_bitmap(bmp));
  EXPECT_TRUE(set_graphics_area(0, 0, 1, 1));
  EXPECT_TRUE(set_graphics_units(0, 0, 1, 1));
  EXPECT_TRUE(clear_target());
  set_fill(Fill_Mode::Solid);
  EXPECT_TRUE(set_colour(0x2080E0));
  EXPECT_TRUE(draw_rectangle(0.05, 0.05, 0.45, 0.6));
  EXPECT_TRUE(set_colour(0x10A010));
  EXPECT_TRUE(draw_circle(0.7, 0.5, 0.2));
  set_fill(Fill_Mode::Outline);
  EXPECT_TRUE(set_colour(0));
  EXPECT_TRUE(draw_line(0, 0.9, 1, 0.1));
  EXPECT_TRUE(set_char_size(0.05, 0.1));
  EXPECT_TRUE(draw_text(0.1, 0.75, "Quorvane"));
  return bmp;
}

// Runs a program by its argument vector with its standard output into
// `out`; returns its exit status (-1 when it could not run).
int run_capture(const std::vector<std::string>& argv, const fs::path& dir, std::string& out) {
  const std::string file = (dir / "capture.txt").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Descriptor 1 of the child is opened on the capture file, which is truncated each time, so
  // output from an earlier call in the same folder cannot remain.
  posix_spawn_file_actions_addopen(&fa, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which outlive the call. The list must end with a
  // null pointer, and argv needs at least the program.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first argument has to be a path to the program. It
  // returns the error number itself.
  const int err = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (err != 0) return -1;
  int status = 0;
  // The wait must come before the file is read, as the child may still be writing until then. A
  // child ended by a signal gives -1.
  waitpid(pid, &status, 0);
  std::ifstream f(file);
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Peak signal-to-noise ratio in decibels, higher being closer; both images must have the same
// size. A mean squared error of about 65 gives 10 log10(65025 / 65) = 30, the limit for JPEG, or
// roughly 8 levels of error. The floor of 1e-9 avoids a division by zero for equal images.
double psnr(const images::Image& a, const images::Image& b) {
  double se = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) {
    const double d = static_cast<double>(a.rgb[k]) - b.rgb[k];
    se += d * d;
  }
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.rgb.size()) / std::max(se, 1e-9));
}

}  // namespace

TEST(ImageFiles, BitmapsRoundTripThroughEveryFormat) {
  test::Harness h;
  const fs::path dir = scratch("image_round_trips");
  // The odd size tests the edges of the formats: a BMP row of 161 x 3 = 483 bytes is padded to
  // 484, and neither side is a multiple of JPEG's 8-pixel blocks.
  const int bmp = draw_card(161, 97);
  images::Image card;
  ASSERT_TRUE(target_picture(Target_Ref::of_bitmap(bmp), card));
  const struct { const char* file; images::Image_Format f; double min_psnr; } cases[] = {
      {"card.png", images::Image_Format::Png, 99},
      {"card.bmp", images::Image_Format::Bmp, 99},
      {"card.jpg", images::Image_Format::Jpeg, 30},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / c.file).string();
    ASSERT_TRUE(write_image_file(Target_Ref::of_bitmap(bmp), path, c.f, 92)) << error_message();
    int back = 0;
    ASSERT_TRUE(read_image_file(path, back)) << error_message();
    images::Image got;
    ASSERT_TRUE(target_picture(Target_Ref::of_bitmap(back), got));
    ASSERT_EQ(got.width, 161) << c.file;
    ASSERT_EQ(got.height, 97) << c.file;
    // A limit of 99 marks a lossless format. It is not compared with a PSNR; the bytes have to be
    // equal.
    if (c.min_psnr >= 99) {
      EXPECT_EQ(got.rgb, card.rgb) << c.file;
    } else {
      const double p = psnr(card, got);
      std::printf("%s at quality 92: PSNR %.1f dB\n", c.file, p);
      EXPECT_GT(p, c.min_psnr) << c.file;
    }
    // The bitmap read back is a picture item, so its vector forms hold it.
    const Display_List* list = display_list(Target_Ref::of_bitmap(back));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].kind, Item_Kind::Picture);
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(ImageFiles, ImageMagickReadsWhatTheKitWrites) {
  if (std::string(QV_IDENTIFY).empty()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  test::Harness h;
  const fs::path dir = scratch("image_identify");
  const int bmp = draw_card(161, 97);
  const struct { const char* file; images::Image_Format f; const char* magick; } cases[] = {
      {"card.png", images::Image_Format::Png, "PNG"},
      {"card.bmp", images::Image_Format::Bmp, "BMP3"},  // ImageMagick's name of the 40-byte header
      {"card.jpg", images::Image_Format::Jpeg, "JPEG"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / c.file).string();
    ASSERT_TRUE(write_image_file(Target_Ref::of_bitmap(bmp), path, c.f)) << error_message();
    std::string out;
    ASSERT_EQ(run_capture({QV_IDENTIFY, "-format", "%w %h %m", path}, dir, out), 0) << c.file;
    // The whole output is compared, so size and format name must match and nothing else may be
    // printed.
    EXPECT_EQ(out, std::string("161 97 ") + c.magick) << c.file;
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(ImageFiles, UnreadablePicturesSetTheErrorAndMakeNothing) {
  test::Harness h;
  const fs::path dir = scratch("image_unreadable");
  const int bmp = draw_card(40, 30);
  ASSERT_TRUE(write_image_file(Target_Ref::of_bitmap(bmp), (dir / "good.png").string(), images::Image_Format::Png));
  std::ifstream in(dir / "good.png", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto spit = [&](const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // Just the headers of a BMP, 14 + 40 bytes, with no pixels behind them. Numbers are stored low
  // byte first: the width 20000 is 0x4E20, so 0x20 goes to byte 18 and 0x4E to byte 19. Height 1,
  // one plane and 24 bits per pixel complete it.
  std::string wide_bmp(54, '\0');
  wide_bmp[0] = 'B';
  wide_bmp[1] = 'M';
  wide_bmp[14] = 40;
  wide_bmp[18] = static_cast<char>(20000 & 0xFF);
  wide_bmp[19] = static_cast<char>(20000 >> 8);
  wide_bmp[22] = 1;
  wide_bmp[26] = 1;
  wide_bmp[28] = 24;
  const struct { const char* what; std::string path; const char* says; } cases[] = {
      {"missing", (dir / "none.png").string(), "No such file"},
      {"truncated", spit("cut.png", good.substr(0, good.size() / 2)), "PNG"},
      {"wrong format", spit("text.png", "just some text"), "not a PNG, BMP or JPEG file"},
      {"too wide", spit("wide.bmp", wide_bmp), "larger than 16384 a side"},
  };
  for (const auto& c : cases) {
    // Without this the error of the previous case could satisfy the checks on error_code.
    clear_error();
    int handle = -7;
    const int next = create_bitmap(1, 1);  // the handle the next bitmap would have had + 0
    EXPECT_FALSE(read_image_file(c.path, handle)) << c.what;
    EXPECT_EQ(handle, -7) << c.what;
    EXPECT_EQ(error_code(), Error_File) << c.what;
    EXPECT_NE(error_message().find(c.path + ": "), std::string::npos) << c.what << ": " << error_message();
    EXPECT_NE(error_message().find(c.says), std::string::npos) << c.what << ": " << error_message();
    // Handles count up by one. If `next` is 5, this call must give 6; a bitmap made by the failed
    // read would have taken 6 and pushed this one to 7.
    EXPECT_EQ(create_bitmap(1, 1), next + 1) << c.what << ": no bitmap was made";
  }
  // The size limit also holds for bitmaps made directly, but there it is reported as a bad
  // argument and not as a file error.
  EXPECT_EQ(create_bitmap(20000, 10), No_Bitmap);
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  EXPECT_TRUE(h.passed()) << h.report();
}
