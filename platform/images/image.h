// The picture record of the image files, the limits every reader keeps, and
// reading or writing a file whose format is told by its first bytes or by
// the name's extension.
// Uses: the three codecs of this folder.
//
// Every reader refuses what it cannot take whole: a bad signature, a
// truncated file, an unsupported variant, or a picture larger than the
// limits below. It then returns false, leaves the picture as it was, and
// gives "<name>: <what>" in `error`. Nothing is allocated from a size that
// the limits have not checked first.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::images {

// The largest width or height a reader accepts (the GUI kit's bound on a
// surface), and the largest number of pixels, so that a forged header of a
// few bytes never asks for gigabytes.
constexpr int max_side = 16384;
constexpr std::int64_t max_pixels = std::int64_t{1} << 26;  // 64 Mpixel, 192 MB of RGB

// Rows from the top, pixels from the left, 3 bytes each (red, green, blue).
// Pictures with transparency are composed onto white, as a viewer shows them.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
  // Packed as the kit packs colours: R + 256 G + 65536 B. No bounds check.
  std::uint32_t pixel(int x, int y) const;
  void set_pixel(int x, int y, std::uint32_t packed);
  bool valid() const;  // sizes within the limits and rgb of their size
};

enum class Image_Format { Png, Bmp, Jpeg };

const char* format_name(Image_Format f);  // "PNG", "BMP", "JPEG"
// The format by the first bytes (the signature); false when none matches.
bool sniff_format(std::span<const std::uint8_t> bytes, Image_Format& format);
// The format by the extension, any case: .png, .bmp, .jpg, .jpeg; false otherwise.
bool format_from_name(std::string_view name, Image_Format& format);

// Checks a width and height against the limits; on failure false with the
// reason ("picture of 20000 x 10 pixels is larger than 16384 a side").
bool size_allowed(std::int64_t width, std::int64_t height, std::string& why);

// Reads a picture of any of the three formats from memory; `name` only
// labels the messages.
bool read_image(std::span<const std::uint8_t> bytes, std::string_view name, Image& image,
                std::string& error);
// Reads a file (at most 256 MB) whose format is told by its signature.
bool read_image_file(std::string_view path, Image& image, std::string& error);

// Encodes a picture. JPEG quality 1 to 100 (90 unless given).
bool encode_image(const Image& image, Image_Format format, std::vector<std::uint8_t>& out,
                  std::string& error, int jpeg_quality = 90);
// Writes a file: the bytes go to a temporary name beside the file and are
// renamed over it only when complete, so a failed write never leaves a cut
// picture in place of an old one.
bool write_image_file(std::string_view path, const Image& image, Image_Format format,
                      std::string& error, int jpeg_quality = 90);

}  // namespace images
