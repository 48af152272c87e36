// PNG pictures through libpng's simplified interface: every colour type and
// depth, palettes, interlacing and transparency (composed onto white) in;
// 8-bit RGB out.
// Uses: libpng.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/images/image.h"

namespace qv::images {

// As read_image of image.h, for PNG only.
bool read_png(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error);
bool write_png(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace images
