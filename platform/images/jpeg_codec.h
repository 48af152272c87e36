// JPEG pictures through libjpeg (libjpeg-turbo): baseline and progressive,
// grey, YCbCr and (Adobe) CMYK in; baseline YCbCr with 4:2:0 sampling out.
// Uses: libjpeg.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/images/image.h"

namespace qv::images {

bool read_jpeg(std::span<const std::uint8_t> bytes, std::string_view name, Image& image, std::string& error);
// Quality 1 to 100.
bool write_jpeg(const Image& image, int quality, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace images
