// The UB-matrix text of dialog 181 as the user may paste it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plotter/detector_images/ub_mouse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Field 1655 holds at most 256 characters; longer texts are read whole.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qv::math3d::Matrix3<float> ub{};
  std::string message;
  if (qv::detector_images::Read_UB_Text(text, ub, message)) {
    (void)qv::detector_images::UB_Matrix_Text(ub, "\n");
  }
  return 0;
}
