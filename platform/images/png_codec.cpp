/*
 * Turns PNG bytes into packed 8-bit RGB pictures and back through libpng's png_image calls.
 * Reading parses the header first, holds its size against the limits, and only then allocates the
 * pixels and decodes them; the caller's picture is replaced as the last step. Writing runs the
 * encoder twice, once to learn the size and once into the buffer.
 */
#include "platform/images/png_codec.h"

#include <png.h>

#include <cstring>

namespace qv::images {

namespace {

// Frees libpng's read or write state on every early return; a copy would free the same state
// twice, so copying is barred.
struct Png_Image {
  png_image im;
  Png_Image() {
    std::memset(&im, 0, sizeof im);
    im.version = PNG_IMAGE_VERSION;
  }
  ~Png_Image() { png_image_free(&im); }
  Png_Image(const Png_Image&) = delete;
  Png_Image& operator=(const Png_Image&) = delete;
};

bool fail(std::string& error, std::string_view name, std::string_view what) {
  error = std::string(name) + ": PNG: " + std::string(what);
  return false;
}

}  // namespace

bool read_png(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error) {
  Png_Image p;
  if (!png_image_begin_read_from_memory(&p.im, bytes.data(), bytes.size()))
    return fail(error, name, p.im.message[0] ? p.im.message : "cannot read the header");
  std::string why;
  if (!size_allowed(p.im.width, p.im.height, why)) return fail(error, name, why);
  p.im.format = PNG_FORMAT_RGB;
  // 16-bit files without gamma information are sRGB, as viewers show them
  // (libpng would take them as linear).
  p.im.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  Image out;
  // size_allowed has bounded both sides by 16384, so the unsigned values fit an int.
  out.width = static_cast<int>(p.im.width);
  out.height = static_cast<int>(p.im.height);
  out.rgb.resize(PNG_IMAGE_SIZE(p.im));
  // The output format has no alpha, so libpng needs a backdrop to compose onto.
  const png_color white = {255, 255, 255};
  if (!png_image_finish_read(&p.im, &white, out.rgb.data(), 0, nullptr))
    return fail(error, name, p.im.message[0] ? p.im.message : "cannot read the picture data");
  if (out.rgb.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3)
    return fail(error, name, "unexpected size of the picture data");
  image = std::move(out);
  return true;
}

bool write_png(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  Png_Image p;
  p.im.width = static_cast<png_uint_32>(image.width);
  p.im.height = static_cast<png_uint_32>(image.height);
  p.im.format = PNG_FORMAT_RGB;
  png_alloc_size_t n = 0;
  if (!png_image_write_get_memory_size(p.im, n, 0, image.rgb.data(), 0, nullptr)) {
    error = std::string("PNG: ") + (p.im.message[0] ? p.im.message : "cannot encode");
    return false;
  }
  out.resize(n);
  if (!png_image_write_to_memory(&p.im, out.data(), &n, 0, image.rgb.data(), 0, nullptr)) {
    error = std::string("PNG: ") + (p.im.message[0] ? p.im.message : "cannot encode");
    return false;
  }
  // The second call set n to the bytes really written.
  out.resize(n);
  return true;
}

}  // namespace images
