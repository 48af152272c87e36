// Fuzz target: the console answers of the reciprocal-space grid. Checks: the
// dialogue ends (a grid file or the end of the input) without a crash.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cmake/fuzz_support.h"
#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_integration.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    std::string d = std::string(t && *t ? t : "/tmp") + "/qv-fuzz-grid-XXXXXX";
    fuzz::require(mkdtemp(d.data()) != nullptr, "a scratch directory can be made");
    static struct Remove {
      std::string n;
      ~Remove() {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
      }
    } remove{d};
    return d;
  }();
  std::filesystem::current_path(dir);
  // With 0.2 on the diagonal the inverse matrix has 5 there, so h, k and l are 5 times the
  // components of z1.
  math3d::Matrix3<float> ub{};
  ub(1, 1) = 0.2f;
  ub(2, 2) = 0.2f;
  ub(3, 3) = 0.2f;
  instruments::Update_Current_UB(1.18f, ub);
  instruments::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 4, 4, 2);
  std::vector<instruments::Numor_SXTAL_Type> list(1);
  auto& r = list[0];
  r.numor = 1;
  r.scan_type.assign("omega");
  r.angles = {40.0f, 20.0f, 0.0f, 0.0f};
  // The sizes must agree or the grid routine refuses the numor before its first question: 2 frames
  // of 5 values make 10 entries in frames, and 2 frames of 16 pixels make 32 counts. Five values
  // are the least it accepts for a scan other than "q-scan".
  r.n_frames = 2;
  r.n_values = 5;
  r.n_counts = 16;
  r.frames = {1, 1000, 0, 0, 19.9f, 1, 1000, 0, 0, 20.1f};
  r.counts.assign(32, 3.5f);
  std::string input(reinterpret_cast<const char*>(data), size);
  qv::runtime::Connect_Unit_To_Memory(6);
  qv::runtime::Connect_Unit_To_Memory(5, input);
  retrieval::Write_Z_HKL_File(list, 1);
  qv::runtime::Reset_All_Units();
  // Three endings pass: no error, input used up, or a grid file that could not be written. The
  // rfind call with position 0 tests only whether the message starts with that text.
  fuzz::require(!instruments::Numor_Error_State.flag || retrieval::Grid_Input_Ended ||
                    std::string(instruments::Numor_Error_State.message.trimmed()).rfind(" Error writing", 0) == 0,
                "the dialogue ends with a file or at the end of the input");
  return 0;
}
