// Windows bitmap files (BMP): the core, info and version 4/5 headers; 1, 4
// and 8 bits with a palette, 16, 24 and 32 bits (plain or with bit-field
// masks), bottom-up and top-down rows, run-length coded 4- and 8-bit
// pictures. Written as plain 24-bit bottom-up files.
// Uses: nothing beyond the standard library.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/images/image.h"

namespace qv::images {

bool read_bmp(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error);
bool write_bmp(const Image& image, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace images
