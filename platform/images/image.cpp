/*
 * Gives access to the pixels of an Image and moves pictures between files, memory and the PNG, BMP
 * and JPEG codecs. On reading, the format is found from the first bytes and never from the name;
 * on writing, the caller chooses it. The file functions are thin layers over the in-memory ones: a
 * file is loaded whole and then decoded, or encoded whole and then written. Failures return false
 * and leave a message in the error string.
 */
#include "platform/images/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/images/bmp_codec.h"
#include "platform/images/jpeg_codec.h"
#include "platform/images/png_codec.h"
#include "platform/os/files.h"

namespace qv::images {

namespace {

// Larger files are not pictures the suite shows.
constexpr std::int64_t max_file_bytes = std::int64_t{256} << 20;

bool fail(std::string& error, std::string_view name, std::string_view what) {
  error = std::string(name) + ": " + std::string(what);
  return false;
}

// The tail must be given in lower case, since only s is folded. Just A to Z are folded, whatever
// the locale.
bool ends_with_nocase(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  s = s.substr(s.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::uint32_t Image::pixel(int x, int y) const {
  // Rows run from the top without padding, 3 bytes a pixel: at width 10, pixel (2, 1) starts at
  // (10 + 2) * 3 = 36. Neither this nor set_pixel checks its range, so x and y must lie inside the
  // picture.
  const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return rgb[k] | (static_cast<std::uint32_t>(rgb[k + 1]) << 8) | (static_cast<std::uint32_t>(rgb[k + 2]) << 16);
}

void Image::set_pixel(int x, int y, std::uint32_t c) {
  const std::size_t k = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  // Red is the low byte of c; the top byte is ignored.
  rgb[k] = static_cast<std::uint8_t>(c & 0xFF);
  rgb[k + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
  rgb[k + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

bool Image::valid() const {
  std::string why;
  // The order matters: the sides are known to be positive and within the limits before they are
  // cast and multiplied.
  return width >= 1 && height >= 1 && size_allowed(width, height, why) &&
         rgb.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

const char* format_name(Image_Format f) {
  switch (f) {
    case Image_Format::Png: return "PNG";
    case Image_Format::Bmp: return "BMP";
    case Image_Format::Jpeg: return "JPEG";
  }
  return "?";
}

// The length is tested before the bytes in each case, so short or empty input is simply not
// recognised. format is set only when the result is true.
bool sniff_format(std::span<const std::uint8_t> b, Image_Format& format) {
  static const std::uint8_t png_sig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::memcmp(b.data(), png_sig, 8) == 0) {
    format = Image_Format::Png;
    return true;
  }
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    format = Image_Format::Bmp;
    return true;
  }
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
    format = Image_Format::Jpeg;
    return true;
  }
  return false;
}

bool format_from_name(std::string_view name, Image_Format& format) {
  if (ends_with_nocase(name, ".png")) format = Image_Format::Png;
  else if (ends_with_nocase(name, ".bmp")) format = Image_Format::Bmp;
  else if (ends_with_nocase(name, ".jpg") || ends_with_nocase(name, ".jpeg")) format = Image_Format::Jpeg;
  else return false;
  return true;
}

bool size_allowed(std::int64_t w, std::int64_t h, std::string& why) {
  if (w < 1 || h < 1) {
    why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is empty";
    return false;
  }
  // The sides are limited before they are multiplied below, so the product is formed from bounded
  // numbers only.
  if (w > max_side || h > max_side) {
    why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is larger than " +
          std::to_string(max_side) + " a side";
    return false;
  }
  if (w * h > max_pixels) {
    why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels has more than " +
          std::to_string(max_pixels) + " pixels";
    return false;
  }
  return true;
}

bool read_image(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error) {
  Image_Format f;
  // f has no value until sniff_format succeeds, so the switch must stay behind this return.
  if (!sniff_format(bytes, f)) return fail(error, name, "not a PNG, BMP or JPEG file");
  switch (f) {
    case Image_Format::Png: return read_png(bytes, name, image, error);
    case Image_Format::Bmp: return read_bmp(bytes, name, image, error);
    case Image_Format::Jpeg: return read_jpeg(bytes, name, image, error);
  }
  return false;
}

bool read_image_file(std::string_view path, Image& image, std::string& error) {
  const std::string p(path);
  // A zero byte inside the path would end it early in c_str() and open a different file.
  if (p.empty() || p.find('\0') != std::string::npos) return fail(error, path, "no such file");
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(error, path, std::strerror(errno));
  struct stat st {};
  // Asks the open descriptor and not the path, so the file checked is the file read, even if the
  // name is replaced meanwhile. Directories and devices are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(error, path, "not a regular file");
  }
  // Must come before the buffer is allocated from this size.
  if (st.st_size > max_file_bytes) {
    ::close(fd);
    return fail(error, path, "file larger than 256 MB");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // read may deliver less than was asked for, so it is repeated from where it stopped. An
    // interrupted call is tried again; the end of the file or another error ends the loop.
    const ssize_t k = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  ::close(fd);
  // If the file shrank after its size was taken, the unread tail is cut off and does not reach the
  // decoder as zeros.
  bytes.resize(got);
  if (bytes.empty()) return fail(error, path, "the file is empty");
  return read_image(bytes, path, image, error);
}

bool encode_image(const Image& image, Image_Format format, std::vector<std::uint8_t>& out, std::string& error,
                  int jpeg_quality) {
  // The codecs are reached only with a whole picture; write_bmp, for one, indexes rgb by width and
  // height without further checks.
  if (!image.valid()) {
    error = "cannot encode a picture of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " pixels with " + std::to_string(image.rgb.size()) + " bytes";
    return false;
  }
  switch (format) {
    case Image_Format::Png: return write_png(image, out, error);
    case Image_Format::Bmp: return write_bmp(image, out, error);
    case Image_Format::Jpeg: return write_jpeg(image, jpeg_quality, out, error);
  }
  return false;
}

bool write_image_file(std::string_view path, const Image& image, Image_Format format, std::string& error,
                      int jpeg_quality) {
  std::vector<std::uint8_t> bytes;
  // Encoding is finished in memory first, so a picture that cannot be encoded never touches the
  // file.
  if (!encode_image(image, format, bytes, error, jpeg_quality)) {
    // Messages from encode_image carry no path, so it is added here; the one from write_file_whole
    // is passed on as it is.
    error = std::string(path) + ": " + error;
    return false;
  }
  // Written beside the file and renamed over it when whole: a failed write
  // leaves the file as it was.
  std::string why;
  if (!os::write_file_whole(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
    error = why;
    return false;
  }
  return true;
}

}  // namespace images
