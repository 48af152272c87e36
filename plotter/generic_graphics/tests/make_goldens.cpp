// Rewrites the PNG goldens of the drawing tests (golden_<scene>.png in the
// folder given), from the scenes of drawing_scenes.h drawn by the headless
// kit:  cmake --build <build> --target generic_graphics_regen_goldens
#include <cstdio>
#include <string>

#include "platform/guikit_session/harness.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/generic_graphics/tests/drawing_scenes.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <golden folder>\n", argv[0]);
    return 2;
  }
  qv::guikit_session::test::Harness h(generic_graphics_resources());
  for (const auto& s : gg_test::scenes) {
    const int b = gg_test::draw_scene(argv[1], s);
    const std::string out = std::string(argv[2]) + "/golden_" + s.name + ".png";
    if (b == 0 || !qv::guikit::write_png(qv::guikit::Target_Ref::of_bitmap(b), out)) {
      std::fprintf(stderr, "%s: not drawn\n", s.name);
      return 1;
    }
  }
  return 0;
}
