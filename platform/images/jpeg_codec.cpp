#include "platform/images/jpeg_codec.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace qv::images {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to the routine that started the work. Only C objects live
// in the frames between, and the routines below keep every C++ object they
// own outside the span of the jump.
struct Error_Manager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void error_exit(j_common_ptr cinfo) {
  Error_Manager* e = reinterpret_cast<Error_Manager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings (a corrupt but decodable stream) are kept quiet; the first one is
// remembered so that a picture cut short can be refused.
void emit_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->num_warnings++ == 0) {
    Error_Manager* e = reinterpret_cast<Error_Manager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
  }
}

enum class Decode_Result { Ok, Failed, Too_Large };

// Decodes into `rgb` (already empty). Returns the width and height read.
Decode_Result decode(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& rgb, int& width,
                     int& height, char* message) {
  jpeg_decompress_struct cinfo;
  Error_Manager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = error_exit;
  err.pub.emit_message = emit_message;
  err.message[0] = '\0';
  if (setjmp(err.jump) != 0) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_decompress(&cinfo);
    return Decode_Result::Failed;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  width = static_cast<int>(cinfo.image_width);
  height = static_cast<int>(cinfo.image_height);
  // The limits of image.h, checked here without a C++ object in the jump's span.
  const std::int64_t iw = cinfo.image_width, ih = cinfo.image_height;
  if (iw < 1 || ih < 1 || iw > max_side || ih > max_side || iw * ih > max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    return Decode_Result::Too_Large;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int comps = cinfo.output_components;
  if ((cmyk && comps != 4) || (!cmyk && comps != 3)) {
    std::strcpy(message, "unexpected number of colour components");
    jpeg_destroy_decompress(&cinfo);
    return Decode_Result::Failed;
  }
  const std::size_t w = cinfo.output_width;
  rgb.resize(w * cinfo.output_height * 3);
  JSAMPLE* row = static_cast<JSAMPLE*>((*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                                  JPOOL_IMAGE, static_cast<JDIMENSION>(w * comps), 1)[0]);
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::size_t j = cinfo.output_scanline;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    std::uint8_t* dst = rgb.data() + j * w * 3;
    if (!cmyk) {
      std::memcpy(dst, row, w * 3);
    } else {
      // Adobe writes inverted CMYK: each channel is already 255 - ink.
      const bool inverted = cinfo.saw_Adobe_marker;
      for (std::size_t i = 0; i < w; ++i) {
        unsigned c = row[4 * i], m = row[4 * i + 1], y = row[4 * i + 2], k = row[4 * i + 3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        dst[3 * i] = static_cast<std::uint8_t>((c * k + 127) / 255);
        dst[3 * i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        dst[3 * i + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
      }
    }
  }
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  // A stream cut short is completed with grey by libjpeg and warned about:
  // refuse it rather than show a picture that is partly made up.
  const bool cut = cinfo.output_scanline < cinfo.output_height || err.pub.num_warnings > 0;
  if (cut) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message[0] ? err.message : "picture data cut short");
    jpeg_destroy_decompress(&cinfo);
    return Decode_Result::Failed;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return Decode_Result::Ok;
}

bool encode(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size,
            char* message) {
  jpeg_compress_struct cinfo;
  Error_Manager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = error_exit;
  err.pub.emit_message = emit_message;
  err.message[0] = '\0';
  if (setjmp(err.jump) != 0) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(cinfo.next_scanline) * static_cast<std::size_t>(width) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool read_jpeg(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error) {
  Image out;
  char message[JMSG_LENGTH_MAX] = "";
  int w = 0, h = 0;
  const Decode_Result r = decode(bytes.data(), bytes.size(), out.rgb, w, h, message);
  if (r == Decode_Result::Too_Large) {
    std::string why;
    size_allowed(w, h, why);
    error = std::string(name) + ": JPEG: " + why;
    return false;
  }
  if (r == Decode_Result::Failed) {
    error = std::string(name) + ": JPEG: " + (message[0] ? message : "cannot decode");
    return false;
  }
  out.width = w;
  out.height = h;
  image = std::move(out);
  return true;
}

bool write_jpeg(const Image& image, int quality, std::vector<std::uint8_t>& out, std::string& error) {
  if (quality < 1 || quality > 100) {
    error = "JPEG: quality " + std::to_string(quality) + " outside 1..100";
    return false;
  }
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = "";
  const bool ok = encode(image.rgb.data(), image.width, image.height, quality, &mem, &size, message);
  if (ok) out.assign(mem, mem + size);
  std::free(mem);
  if (!ok) error = std::string("JPEG: ") + (message[0] ? message : "cannot encode");
  return ok;
}

}  // namespace images
