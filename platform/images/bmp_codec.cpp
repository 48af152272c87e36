/*
 * Decodes BMP bytes into packed 8-bit RGB and encodes such a picture as a 24-bit file. Reading
 * goes through Reader in a fixed order: the header fills a Header and finds the pixel data, the
 * size is checked, the palette is loaded, and then either the plain or the run-length decoder
 * fills the picture. Each stage returns false with a message in the shared error string, which
 * stops the stages after it. Between the stages a colour is one 32-bit number with red in the low
 * byte, while the file stores blue first.
 */
#include "platform/images/bmp_codec.h"

#include <algorithm>
#include <bit>

namespace qv::images {

namespace {

// Values of the compression field at byte 30; header() refuses any other. Core headers have no
// such field and keep bi_rgb.
constexpr std::uint32_t bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6;

// Low byte first: 34 12 gives 0x1234. There is no range check here, so callers compare at with the
// size beforehand.
std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (static_cast<std::uint32_t>(b[at + 1]) << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return u16(b, at) | (u16(b, at + 2) << 16);
}
std::int32_t i32(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

// One component of a bit-field pixel, scaled to 0..255; a zero mask gives 0.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  // 64 bits wide, so that v * 255 in of() cannot overflow with a mask of up to 32 bits.
  std::uint64_t top = 0;  // largest value of the field
  bool set(std::uint32_t m) {
    mask = m;
    // Must come before the shift: countr_zero of 0 is 32, and shifting a 32-bit value by 32 is
    // undefined.
    if (m == 0) return true;
    shift = std::countr_zero(m);
    const std::uint32_t v = m >> shift;
    // A run of ones plus one shares no bit with the run. Mask 0x03E0 gives v = 31, and 31 & 32 is
    // 0, so it passes. Mask 0x0500 gives v = 5, and 5 & 6 is 4, so it is refused.
    if ((v & (v + 1)) != 0) return false;  // not one run of bits
    top = v;
    return true;
  }
  std::uint8_t of(std::uint32_t px) const {
    // Also keeps the division below from meeting a top of 0.
    if (mask == 0) return 0;
    const std::uint64_t v = (px & mask) >> shift;
    // Rounds to nearest: in a 5-bit field, 16 gives (4080 + 15) / 31 = 132, and the largest value,
    // 31, gives 255.
    return static_cast<std::uint8_t>((v * 255 + top / 2) / top);
  }
};

struct Header {
  // 64 bits, so that even the lowest 32-bit height can be negated.
  std::int64_t width = 0, height = 0;
  bool top_down = false;
  int bpp = 0;
  std::uint32_t compression = bi_rgb;
  std::uint32_t colours_used = 0;
  std::size_t palette_at = 0;
  int palette_entry = 4;  // bytes of a palette entry (3 in core headers)
  Channel r, g, b, a;
};

// Serves one file. It keeps views of the bytes and the name and a reference to the error text, so
// it must not outlive them.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::string_view name, std::string& error)
      : b_(bytes), name_(name), error_(error) {}

  bool read(Image& image) {
    Header h;
    if (!header(h)) return false;
    std::string why;
    // Before the allocation below, since a tiny file can claim a huge picture. A negative or zero
    // width, which header() lets through, is refused here as well.
    if (!size_allowed(h.width, h.height, why)) return fail(why);
    std::vector<std::uint32_t> pal;
    if (!palette(h, pal)) return false;
    Image out;
    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 0xFF);
    const bool ok = h.compression == bi_rle8 || h.compression == bi_rle4 ? rle(h, pal, out) : plain(h, pal, out);
    if (!ok) return false;
    // The caller's image is replaced only now, so a failed read leaves it as it was.
    image = std::move(out);
    return true;
  }

 private:
  bool fail(std::string_view what) {
    error_ = std::string(name_) + ": BMP: " + std::string(what);
    return false;
  }

  // Offsets count from the start of the file: 14 bytes of file header, then the info header, which
  // begins with its own size.
  bool header(Header& h) {
    if (b_.size() < 14 + 12) return fail("file shorter than its headers");
    pixels_at_ = u32(b_, 10);
    const std::uint32_t size = u32(b_, 14);
    if (size != 12 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
      return fail("unknown header size " + std::to_string(size));
    // Covers the fixed reads of both branches below: up to byte 25 for a size of 12, up to byte 49
    // for the longer headers.
    if (b_.size() < 14 + static_cast<std::size_t>(size)) return fail("file shorter than its headers");
    std::uint32_t planes = 0;
    if (size == 12) {
      h.width = u16(b_, 18);
      h.height = u16(b_, 20);
      planes = u16(b_, 22);
      h.bpp = static_cast<int>(u16(b_, 24));
      h.palette_entry = 3;
    } else {
      h.width = i32(b_, 18);
      const std::int64_t height = i32(b_, 22);
      // A negative height means that the first row in the file is the top one; -20 is 20 rows,
      // top-down.
      h.top_down = height < 0;
      h.height = height < 0 ? -height : height;
      planes = u16(b_, 26);
      h.bpp = static_cast<int>(u16(b_, 28));
      h.compression = u32(b_, 30);
      h.colours_used = u32(b_, 46);
    }
    if (planes != 1) return fail("planes must be 1, not " + std::to_string(planes));
    std::size_t end = 14 + size;
    switch (h.compression) {
      case bi_rgb: break;
      case bi_rle8:
        if (h.bpp != 8) return fail("run-length coding of 8 bits with " + std::to_string(h.bpp) + " bits a pixel");
        break;
      case bi_rle4:
        if (h.bpp != 4) return fail("run-length coding of 4 bits with " + std::to_string(h.bpp) + " bits a pixel");
        break;
      case bi_bitfields:
      case bi_alphabitfields: {
        // In the 64-byte OS/2 header code 3 stands for another coding, so no masks may be read
        // from it.
        if (size == 64) return fail("OS/2 compression " + std::to_string(h.compression) + " is not supported");
        if (h.bpp != 16 && h.bpp != 32) return fail("bit fields with " + std::to_string(h.bpp) + " bits a pixel");
        // Masks inside version 2 to 5 headers, after a plain info header.
        std::size_t at = 54;
        // Headers of 56 bytes and more have a place for an alpha mask, and bi_alphabitfields
        // always brings one. Otherwise there are three masks and alpha stays 0.
        const int n = h.compression == bi_alphabitfields || size >= 56 ? 4 : 3;
        if (size == 40) end += 4 * static_cast<std::size_t>(n);
        // Byte 54 is 14 + 40, both the end of a plain info header and the place of the first mask
        // in a longer one. After a 40-byte header the masks lie beyond what was checked above,
        // hence this second test.
        if (b_.size() < at + 4 * static_cast<std::size_t>(n)) return fail("file shorter than its colour masks");
        bool ok = h.r.set(u32(b_, at)) && h.g.set(u32(b_, at + 4)) && h.b.set(u32(b_, at + 8));
        if (n == 4) ok = ok && h.a.set(u32(b_, at + 12));
        if (!ok) return fail("a colour mask is not one run of bits");
        break;
      }
      default: return fail("compression " + std::to_string(h.compression) + " is not supported");
    }
    // Without masks in the file, 16-bit pixels are 5-5-5 with the top bit unused, and 32-bit
    // pixels ignore their high byte. The alpha mask stays 0, so no blending takes place.
    if (h.compression == bi_rgb) {
      if (h.bpp == 16) {
        h.r.set(0x7C00);
        h.g.set(0x03E0);
        h.b.set(0x001F);
      } else if (h.bpp == 32) {
        h.r.set(0x00FF0000);
        h.g.set(0x0000FF00);
        h.b.set(0x000000FF);
      }
    }
    // Later code relies on this list: palette() shifts by bpp, and the default case in plain()
    // takes anything but 16 as 32 bits.
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
      return fail(std::to_string(h.bpp) + " bits a pixel are not supported");
    if ((h.compression == bi_rle4 || h.compression == bi_rle8) && h.top_down)
      return fail("run-length coded pictures cannot run top-down");
    h.palette_at = end;
    return true;
  }

  bool palette(const Header& h, std::vector<std::uint32_t>& pal) {
    if (h.bpp > 8) return true;
    const std::uint32_t full = 1u << h.bpp;
    // A count of 0 means a full palette. A larger count than the depth can use is read and then
    // cut by the resize: 20 colours at 4 bits end as 16.
    std::uint32_t n = h.colours_used == 0 ? full : h.colours_used;
    if (n > 256) return fail("palette of " + std::to_string(n) + " colours");
    const std::size_t e = static_cast<std::size_t>(h.palette_entry);
    if (h.palette_at + n * e > b_.size()) return fail("file shorter than its palette");
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::size_t at = h.palette_at + i * e;
      // Bytes 00 80 FF are blue, green, red and become 0x0080FF, with red in the low byte.
      pal.push_back(b_[at + 2] | (static_cast<std::uint32_t>(b_[at + 1]) << 8) |
                    (static_cast<std::uint32_t>(b_[at]) << 16));
    }
    // Indices past a short palette are black, as Windows shows them.
    pal.resize(full, 0);
    return true;
  }

  // Turns a row's position in the file into its position from the top: in a bottom-up picture of 3
  // rows, row 0 goes to 2.
  std::size_t row_of(const Header& h, std::int64_t j) const {
    return static_cast<std::size_t>(h.top_down ? j : h.height - 1 - j);
  }

  bool plain(const Header& h, const std::vector<std::uint32_t>& pal, Image& out) {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.bpp) + 31) / 32) * 4;
    // The first test must stand first, as the unsigned subtraction in the second would wrap.
    // Together they cover the pixel reads below, which have no checks of their own.
    if (pixels_at_ > b_.size() || stride * static_cast<std::uint64_t>(h.height) > b_.size() - pixels_at_)
      return fail("file shorter than its pixel rows (" + std::to_string(stride) + " bytes x " +
                  std::to_string(h.height) + " rows from byte " + std::to_string(pixels_at_) + ")");
    // Transparency only when the alpha mask is given and used by some pixel.
    bool use_alpha = false;
    // Many files leave the alpha bytes at 0 throughout; taken at their word they would come out
    // all white. The scan stops at the first pixel that is not 0.
    if (h.a.mask != 0 && h.bpp == 32)
      for (std::int64_t j = 0; j < h.height && !use_alpha; ++j)
        for (std::int64_t i = 0; i < h.width && !use_alpha; ++i)
          use_alpha = h.a.of(u32(b_, pixels_at_ + static_cast<std::size_t>(j * stride) + static_cast<std::size_t>(4 * i))) != 0;
    for (std::int64_t j = 0; j < h.height; ++j) {
      const std::size_t at = pixels_at_ + static_cast<std::size_t>(static_cast<std::uint64_t>(j) * stride);
      std::uint8_t* dst = out.rgb.data() + row_of(h, j) * static_cast<std::size_t>(h.width) * 3;
      for (std::int64_t i = 0; i < h.width; ++i, dst += 3) {
        std::uint32_t c = 0;
        switch (h.bpp) {
          // The leftmost pixel is in the highest bit: pixel 9 is in byte 1, shifted down by 6.
          // With 4 bits, even pixels take the upper half of the byte.
          case 1: c = pal[(b_[at + static_cast<std::size_t>(i / 8)] >> (7 - i % 8)) & 1]; break;
          case 4: c = pal[(b_[at + static_cast<std::size_t>(i / 2)] >> (i % 2 ? 0 : 4)) & 0xF]; break;
          case 8: c = pal[b_[at + static_cast<std::size_t>(i)]]; break;
          case 24: {
            const std::size_t k = at + static_cast<std::size_t>(3 * i);
            c = b_[k + 2] | (static_cast<std::uint32_t>(b_[k + 1]) << 8) | (static_cast<std::uint32_t>(b_[k]) << 16);
            break;
          }
          default: {
            const std::uint32_t px = h.bpp == 16 ? u16(b_, at + static_cast<std::size_t>(2 * i))
                                                 : u32(b_, at + static_cast<std::size_t>(4 * i));
            std::uint32_t r = h.r.of(px), g = h.g.of(px), bl = h.b.of(px);
            if (use_alpha) {
              const std::uint32_t al = h.a.of(px);
              // Laid over white with rounding: value 100 at alpha 128 gives (12800 + 32385 + 127)
              // / 255 = 177, and alpha 0 gives 255.
              r = (r * al + 255 * (255 - al) + 127) / 255;
              g = (g * al + 255 * (255 - al) + 127) / 255;
              bl = (bl * al + 255 * (255 - al) + 127) / 255;
            }
            c = r | (g << 8) | (bl << 16);
          }
        }
        dst[0] = static_cast<std::uint8_t>(c & 0xFF);
        dst[1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
        dst[2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
      }
    }
    return true;
  }

  // Run-length coded rows: pixels never written keep palette colour 0.
  bool rle(const Header& h, const std::vector<std::uint32_t>& pal, Image& out) {
    for (std::int64_t j = 0; j < h.height; ++j)
      for (std::int64_t i = 0; i < h.width; ++i) put(h, out, i, j, pal[0]);
    if (pixels_at_ > b_.size()) return fail("pixel data begin past the end of the file");
    std::size_t at = pixels_at_;
    std::int64_t x = 0, y = 0;
    const bool four = h.compression == bi_rle4;
    while (true) {
      if (at + 2 > b_.size()) return fail("run-length data end without an end-of-picture mark");
      const std::uint32_t n = b_[at], c = b_[at + 1];
      at += 2;
      // A run of n pixels. With 4 bits the two halves of c take turns: n = 3 and c = 0x12 give
      // colours 1, 2, 1. x may pass the row's end, as put() drops what lies outside.
      if (n > 0) {
        for (std::uint32_t k = 0; k < n; ++k, ++x) {
          const std::uint32_t idx = four ? ((k % 2 == 0) ? c >> 4 : c & 0xF) : c;
          put(h, out, x, y, pal[idx]);
        }
        continue;
      }
      if (c == 0) {  // end of line
        x = 0;
        ++y;
      } else if (c == 1) {  // end of picture
        return true;
      } else if (c == 2) {  // move by (dx, dy)
        if (at + 2 > b_.size()) return fail("run-length move cut off");
        // Both distances are unsigned bytes, so a move never goes back.
        x += b_[at];
        y += b_[at + 1];
        at += 2;
      } else {  // c literal pixels, padded to a whole word
        // With 4 bits, 5 pixels take 3 bytes and at moves on by 4. If the padding byte is missing
        // at the end of the file, the length test at the top of the loop catches it.
        const std::size_t bytes = four ? (c + 1) / 2 : c;
        if (at + bytes > b_.size()) return fail("run-length literal run cut off");
        for (std::uint32_t k = 0; k < c; ++k, ++x) {
          const std::uint32_t idx = four ? ((k % 2 == 0) ? b_[at + k / 2] >> 4 : b_[at + k / 2] & 0xF) : b_[at + k];
          put(h, out, x, y, pal[idx]);
        }
        at += bytes + (bytes % 2);
      }
      if (y >= h.height) return true;  // past the last row: nothing more can show
    }
  }

  // Pixels outside the picture (runs past a row's end) are dropped.
  void put(const Header& h, Image& out, std::int64_t x, std::int64_t y, std::uint32_t c) const {
    // set_pixel has no range check, so this line is what keeps stray runs inside the buffer.
    if (x < 0 || y < 0 || x >= h.width || y >= h.height) return;
    out.set_pixel(static_cast<int>(x), static_cast<int>(row_of(h, y)), c);
  }

  std::span<const std::uint8_t> b_;
  std::string_view name_;
  std::string& error_;
  std::size_t pixels_at_ = 0;
};

void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(static_cast<std::uint8_t>(v & 0xFF));
  o.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}

}  // namespace

bool read_bmp(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error) {
  return Reader(bytes, name, error).read(image);
}

// Expects rgb to hold exactly width x height x 3 bytes, which encode_image checks before it calls
// this.
bool write_bmp(const Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  const std::uint64_t stride = (static_cast<std::uint64_t>(image.width) * 3 + 3) / 4 * 4;
  const std::uint64_t data = stride * static_cast<std::uint64_t>(image.height);
  // The size fields have 32 bits, so this must come before the casts below. A refusal leaves out
  // untouched.
  if (data + 54 > 0xFFFFFFFFu) {
    error = "BMP: picture too large for the format";
    return false;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(data) + 54);
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<std::uint32_t>(data + 54));
  put32(out, 0);
  // The pixels start at 54: 14 bytes of file header and the 40-byte info header that follows.
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(image.width));
  put32(out, static_cast<std::uint32_t>(image.height));  // bottom-up
  put16(out, 1);
  put16(out, 24);
  put32(out, bi_rgb);
  put32(out, static_cast<std::uint32_t>(data));
  put32(out, 2835);  // 72 dots an inch
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // The last row goes first, to match the positive height in the header.
  for (int j = image.height - 1; j >= 0; --j) {
    const std::uint8_t* row = image.rgb.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(image.width) * 3;
    for (int i = 0; i < image.width; ++i) {
      out.push_back(row[3 * i + 2]);
      out.push_back(row[3 * i + 1]);
      out.push_back(row[3 * i]);
    }
    // Fills the row up to the stride: 5 pixels are 15 bytes and get one zero.
    for (std::uint64_t k = static_cast<std::uint64_t>(image.width) * 3; k < stride; ++k) out.push_back(0);
  }
  return true;
}

}  // namespace images
