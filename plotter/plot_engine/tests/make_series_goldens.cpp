// Writes the snapshot goldens of the series views: one picture per contour
// type, per surface style and of the stack in a 1200 x 800 main window.
//   plot_engine_make_series_goldens <tests/data directory>
// Run through the target plot_engine_regen_series_goldens, never by a test.
#include <cstdio>
#include <string>

#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit_session/harness.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_engine/tests/series_scene.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plot_engine_make_series_goldens <tests/data directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (const char* scene : engine_test::Series_Scenes) {
    qv::guikit_session::test::Harness h(plot_engine_resources());
    qv::guikit::Main_Window_Options o;
    o.title = "Serapont-2006";
    o.width = 1200;
    o.height = 800;
    if (!qv::guikit::open_main_window(o) || !engine_test::draw_series_scene(scene)) {
      std::fprintf(stderr, "cannot draw the scene %s\n", scene);
      return 1;
    }
    const std::string out = dir + "/series_" + scene + ".png";
    if (!qv::guikit::write_png(qv::guikit::Target_Ref::window(qv::guikit::Main_Window), out)) return 1;
    std::printf("%s\n", out.c_str());
  }
  return 0;
}
