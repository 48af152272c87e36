/*
 * Checks reading, writing, refusal and file naming of the picture code with GoogleTest. Committed
 * files are compared with the pixels listed in pictures.txt; generated cards go through the
 * encoder and the reader and must come back equal, or for JPEG close by PSNR. Broken inputs are
 * mostly made in memory, by cutting copies of good files or changing a chosen field. The last test
 * works in a directory under QV_TEST_OUTPUT_DIR, which it empties first.
 */
#include "platform/images/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/images/bmp_codec.h"
#include "platform/images/jpeg_codec.h"
#include "platform/images/png_codec.h"

using namespace qv::images;

namespace fs = std::filesystem;

namespace {

const std::string data_dir = QV_TEST_DATA_DIR;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> bytes_of(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// pictures.txt: the pixels each committed picture must give.
std::map<std::string, Image> expected_pictures() {
  std::map<std::string, Image> out;
  std::ifstream f(data_dir + "/pictures.txt");
  std::string line;
  while (std::getline(f, line)) {
    // Blank and # lines are skipped only between pictures; the pixel rows must follow their
    // heading line directly.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    std::string name;
    Image im;
    head >> name >> im.width >> im.height;
    for (int j = 0; j < im.height; ++j) {
      std::getline(f, line);
      std::istringstream row(line);
      for (int i = 0; i < im.width; ++i) {
        std::string hex;
        row >> hex;
        // Each word is RRGGBB in hex: ff8000 gives 255, 128, 0.
        const unsigned v = std::stoul(hex, nullptr, 16);
        im.rgb.push_back(static_cast<std::uint8_t>(v >> 16));
        im.rgb.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        im.rgb.push_back(static_cast<std::uint8_t>(v & 0xFF));
      }
    }
    out[name] = im;
  }
  return out;
}

// Peak signal-to-noise ratio in dB over all channel bytes; higher is closer. If every byte is off
// by 1, mse is 1 and the result about 48.1 dB. Equal pictures give 99, since the ratio would
// divide by zero. b must hold at least as many bytes as a.
double psnr(const Image& a, const Image& b) {
  double se = 0;
  for (std::size_t k = 0; k < a.rgb.size(); ++k) {
    const double d = static_cast<double>(a.rgb[k]) - b.rgb[k];
    se += d * d;
  }
  const double mse = se / static_cast<double>(a.rgb.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Red rises from left to right, green from top to bottom, and blue changes along the diagonal. At
// 37 x 21 red and green reach 255 in the last column and row, and blue runs from 118 to 146. Both
// sides must be at least 2, since w - 1 and h - 1 are divisors.
Image test_card(int w, int h) {
  Image im;
  im.width = w;
  im.height = h;
  im.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      im.set_pixel(i, j, static_cast<std::uint32_t>((i * 255 / (w - 1)) | ((j * 255 / (h - 1)) << 8) |
                                                    ((128 + (i - j) / 2) << 16)));
  return im;
}

}  // namespace

TEST(ImageFiles, ReadEveryVariantToItsPixels) {
  const auto want = expected_pictures();
  // Without this a missing or empty pictures.txt would let the loop pass with nothing compared.
  ASSERT_GE(want.size(), 20u);
  for (const auto& [name, exp] : want) {
    Image im;
    std::string error;
    ASSERT_TRUE(read_image_file(data_dir + "/" + name, im, error)) << error;
    // The sizes must agree before pixels are compared, as pixel() checks no bounds.
    ASSERT_EQ(im.width, exp.width) << name;
    ASSERT_EQ(im.height, exp.height) << name;
    if (name.ends_with(".jpg")) {
      // Pillow's encoder and libjpeg's decoder round differently.
      EXPECT_GT(psnr(im, exp), 30) << name;
    } else {
      for (int j = 0; j < im.height; ++j)
        for (int i = 0; i < im.width; ++i)
          EXPECT_EQ(im.pixel(i, j), exp.pixel(i, j)) << name << " at " << i << "," << j;
    }
  }
}

TEST(ImageFiles, RoundTripsExactlyOrWithinThePsnr) {
  // Odd width: BMP rows are padded, PNG rows are not.
  const Image card = test_card(37, 21);
  // A row is 37 * 3 = 111 bytes, which a 24-bit BMP pads to 112; padding taken for pixels would
  // shift the rows after it.
  for (const Image_Format f : {Image_Format::Png, Image_Format::Bmp}) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(encode_image(card, f, bytes, error)) << error;
    Image back;
    ASSERT_TRUE(read_image(bytes, "mem", back, error)) << error;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 21);
    EXPECT_EQ(back.rgb, card.rgb) << format_name(f);
  }
  // JPEG at quality 90 on smooth content: at least 35 dB.
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(encode_image(card, Image_Format::Jpeg, bytes, error, 90)) << error;
  Image back;
  ASSERT_TRUE(read_image(bytes, "mem", back, error)) << error;
  const double p = psnr(card, back);
  std::printf("JPEG quality 90 of a 37 x 21 gradient: PSNR %.1f dB, %zu bytes\n", p, bytes.size());
  // 35 dB allows a mean squared error of about 20.6, or some 4.5 levels a channel.
  EXPECT_GT(p, 35);
  // Quality 0 is just below the range, and write_jpeg refuses it before encoding.
  EXPECT_FALSE(encode_image(card, Image_Format::Jpeg, bytes, error, 0));
  EXPECT_NE(error.find("quality"), std::string::npos);
}

TEST(ImageFiles, RefuseBrokenAndOversizedPictures) {
  const auto png = bytes_of(data_dir + "/rgb8.png");
  const auto bmp = bytes_of(data_dir + "/bgr24.bmp");
  const auto jpg = bytes_of(data_dir + "/smooth.jpg");
  // The helpers take the file by value, so each case spoils its own copy.
  auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
  };
  // For BMP fields, low byte first: 20000 is 0x4E20, stored as 20 4E 00 00.
  auto poke32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    return b;
  };
  // For PNG fields, high byte first: 20000 is stored as 00 00 4E 20.
  auto poke_be32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    return b;
  };
  auto flip = [](std::vector<std::uint8_t> b, std::size_t at) {
    b[at] ^= 0x55;
    return b;
  };
  // In a BMP file, offset 14 holds the header size, 18 the width, 22 the height, 28 the bits a
  // pixel, 30 the compression and 46 the number of palette colours. In a PNG file, 16 is the width
  // and 30 falls in the header chunk's checksum. 10000 x 10000 keeps each side allowed but makes
  // 100,000,000 pixels against a limit of 67,108,864.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // A part of the message that must appear; just the format's name where the library words the
    // rest.
    const char* says;
  } cases[] = {
      {"empty", {}, "not a PNG, BMP or JPEG file"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, BMP or JPEG file"},
      {"PNG cut in its header", cut(png, 20), "PNG"},
      {"PNG cut in its data", cut(png, png.size() - 20), "PNG"},
      {"PNG with a bad checksum", flip(png, 30), "PNG"},
      {"PNG too wide", poke_be32(png, 16, 20000), "PNG"},
      {"BMP cut in its rows", cut(bmp, bmp.size() - 3), "shorter than its pixel rows"},
      {"BMP cut in its header", cut(bmp, 20), "shorter than its headers"},
      {"BMP too wide", poke32(bmp, 18, 20000), "larger than 16384 a side"},
      {"BMP of too many pixels", poke32(poke32(bmp, 18, 10000), 22, 10000), "more than"},
      {"BMP of no pixels", poke32(bmp, 18, 0), "empty"},
      {"BMP of 7 bits a pixel", [&] { auto b = bmp; b[28] = 7; return b; }(), "7 bits a pixel"},
      {"BMP with JPEG inside", poke32(bmp, 30, 4), "compression 4"},
      {"BMP with an odd header", poke32(bmp, 14, 41), "unknown header size 41"},
      {"BMP palette past the end", bytes_of(data_dir + "/palette8.bmp").size() > 0
           ? poke32(cut(bytes_of(data_dir + "/palette8.bmp"), 60), 46, 8) : std::vector<std::uint8_t>{},
       "shorter than its palette"},
      {"JPEG cut short", cut(jpg, jpg.size() / 2), "JPEG"},
      {"JPEG cut in its header", cut(jpg, 40), "JPEG"},
  };
  for (const auto& c : cases) {
    // A recognisable 1 x 1 picture, so that a reader touching it before failing is noticed.
    Image im;
    im.width = 1;
    im.height = 1;
    im.rgb = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(read_image(c.bytes, "pic.x", im, error)) << c.what;
    EXPECT_TRUE(error.starts_with("pic.x: ")) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    // The picture handed in is left as it was.
    EXPECT_EQ(im.rgb, (std::vector<std::uint8_t>{1, 2, 3})) << c.what;
  }
}

TEST(ImageFiles, FilesByNameAndSignature) {
  Image_Format f;
  // The format f is compared only where ok is true; in the refused rows it is a filler.
  const struct { const char* name; bool ok; Image_Format f; } names[] = {
      {"a.PNG", true, Image_Format::Png}, {"b.bmp", true, Image_Format::Bmp},
      {"c.JpEg", true, Image_Format::Jpeg}, {"d.jpg", true, Image_Format::Jpeg},
      {"e.gif", false, Image_Format::Png}, {"png", false, Image_Format::Png},
  };
  for (const auto& n : names) {
    EXPECT_EQ(format_from_name(n.name, f), n.ok) << n.name;
    if (n.ok) {
      EXPECT_EQ(f, n.f) << n.name;
    }
  }
  // Written beside, renamed over: a failed write leaves the old file whole.
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "image_files";
  // Leftovers of an earlier run would upset the count of stray files at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const Image card = test_card(8, 6);
  std::string error;
  const std::string path = (dir / "card.png").string();
  ASSERT_TRUE(write_image_file(path, card, Image_Format::Png, error)) << error;
  Image back;
  ASSERT_TRUE(read_image_file(path, back, error)) << error;
  EXPECT_EQ(back.rgb, card.rgb);
  Image bad;  // nothing to encode
  EXPECT_FALSE(write_image_file(path, bad, Image_Format::Png, error));
  EXPECT_TRUE(read_image_file(path, back, error)) << "the old file is kept: " << error;
  // The directory "no" was never made, so nothing can be created in it.
  EXPECT_FALSE(write_image_file((dir / "no" / "such.png").string(), card, Image_Format::Png, error));
  EXPECT_NE(error.find("no/such.png"), std::string::npos) << error;
  EXPECT_FALSE(read_image_file((dir / "missing.png").string(), back, error));
  EXPECT_NE(error.find("missing.png: "), std::string::npos) << error;
  std::size_t n = 0;
  // Counts every entry except card.png, so a temporary file left by either failed write shows up.
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename() == "card.png" ? 0 : 1;
  EXPECT_EQ(n, 0u) << "no temporary file is left";
}
