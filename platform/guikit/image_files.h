// Bitmaps and image files: a PNG, BMP or JPEG file read into a new bitmap
// (or into a picture for a dialog's picture control), a picture drawn into
// the current target, and any target written as a PNG, BMP or JPEG file.
// Uses: platform/images (the readers and writers), graphics.h.
//
// A file that cannot be read (missing, truncated, of another format, or
// larger than images::max_side a side or images::max_pixels in all) sets
// the kit's error state to Error_File with "<file>: <what>" and changes
// nothing: no bitmap is made, the picture handed in stays as it was.
#pragma once
#include <string_view>

#include "platform/guikit/graphics.h"
#include "platform/images/image.h"

namespace qv::guikit {

// The picture of the file, without making a bitmap (picture controls).
bool load_picture(std::string_view path, images::Image& picture);
// A new bitmap of the picture's size showing it; its handle in `bitmap`.
bool bitmap_from_picture(const images::Image& picture, int& bitmap);
// Both in one: a new bitmap holding the file's picture.
bool read_image_file(std::string_view path, int& bitmap);

// Draws the picture scaled into the box (graphics units; any two opposite
// corners) of the current target.
bool draw_picture(const images::Image& picture, double x1, double y1, double x2, double y2);

// The pixels of a target as a picture.
bool target_picture(const Target_Ref& target, images::Image& picture);
// Writes a target as an image file (JPEG at the given quality, 1 to 100).
bool write_image_file(const Target_Ref& target, std::string_view path, images::Image_Format format,
                      int jpeg_quality = 90);

}  // namespace guikit
