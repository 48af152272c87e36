// Bitmaps from image files and image files from targets.
#include "platform/guikit/image_files.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/guikit/draw_support.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/paint.h"

namespace qv::guikit {

using namespace detail;

// Carries pixels between image files, in-memory pictures and the kit's drawing targets. Loading
// decodes a file, then paints it on a new bitmap and records it in that bitmap's display list;
// saving copies a target's pixels out and passes them to the image writer. Failures end up in the
// kit's error state, and outputs are assigned only once the steps before them have succeeded.
bool load_picture(std::string_view path, images::Image& picture) {
  std::string error;
  if (!images::read_image_file(path, picture, error)) {
    set_error(Error_File, error);
    return false;
  }
  return true;
}

bool bitmap_from_picture(const images::Image& picture, int& bitmap) {
  if (!picture.valid()) {
    set_error(Error_Bad_Argument, "picture of " + std::to_string(picture.width) + " x " +
                                      std::to_string(picture.height) + " pixels cannot be a bitmap");
    return false;
  }
  const int h = create_bitmap(picture.width, picture.height);
  if (h == No_Bitmap) return false;
  Target& t = kit().bitmaps[h].target;
  Draw_Item it;
  it.kind = Item_Kind::Picture;
  it.points = {{0, 0}, {static_cast<double>(picture.width), static_cast<double>(picture.height)}};
  // The item owns its own copy, so the caller may change or free the picture while the display
  // list still refers to it.
  it.picture = std::make_shared<const images::Image>(picture);
  cairo_t* cr = cairo_create(t.surface.get());
  // Painted straight on the new bitmap's surface, so neither the selection nor an open hard copy
  // redirects it. This must come before the item is moved into the list.
  paint_item(cr, it);
  cairo_destroy(cr);
  t.list.push_back(std::move(it));
  bitmap = h;
  return true;
}

bool read_image_file(std::string_view path, int& bitmap) {
  images::Image picture;
  return load_picture(path, picture) && bitmap_from_picture(picture, bitmap);
}

bool draw_picture(const images::Image& picture, double x1, double y1, double x2, double y2) {
  Target* t = current_target();
  if (t == nullptr) return false;
  if (!picture.valid()) {
    set_error(Error_Bad_Argument, "the picture is empty or not whole");
    return false;
  }
  Draw_Item it = item_of(Item_Kind::Picture);
  Pixel_Point a, b;
  if (!to_pixels(*t, x1, y1, a) || !to_pixels(*t, x2, y2, b)) return false;
  // Sorts the corners in pixels: (50, 80) and (10, 20) give the box (10, 20) to (50, 80).
  it.points = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  it.picture = std::make_shared<const images::Image>(picture);
  it.xor_mode = false;
  return emit(*t, std::move(it));
}

bool target_picture(const Target_Ref& target, images::Image& picture) {
  Target* t = find_target(target);
  if (t == nullptr) return false;
  // Cairo may hold back drawing; without the flush the bytes read below could be stale.
  cairo_surface_flush(t->surface.get());
  const unsigned char* d = cairo_image_surface_get_data(t->surface.get());
  const int stride = cairo_image_surface_get_stride(t->surface.get());
  images::Image out;
  out.width = t->width;
  out.height = t->height;
  out.rgb.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 3);
  for (int j = 0; j < t->height; ++j)
    for (int i = 0; i < t->width; ++i) {
      std::uint32_t p;
      std::memcpy(&p, d + static_cast<std::ptrdiff_t>(j) * stride + 4 * i, 4);
      // Cairo's native-endian 0xAARRGGBB becomes red in the low byte, with alpha dropped:
      // 0xFF102030 is stored as 0x302010.
      out.set_pixel(i, j, ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
    }
  picture = std::move(out);
  return true;
}

bool write_image_file(const Target_Ref& target, std::string_view path, images::Image_Format format,
                      int jpeg_quality) {
  images::Image picture;
  if (!target_picture(target, picture)) return false;
  std::string error;
  if (!images::write_image_file(path, picture, format, error, jpeg_quality)) {
    set_error(Error_File, error);
    return false;
  }
  return true;
}

}  // namespace guikit
