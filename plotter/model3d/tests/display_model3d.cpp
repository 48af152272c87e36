// The 3-D model window on screen: the Qt backend with the Qt OpenGL
// backend under an X server of its own (xvfb-run), a grid of four loaded
// profiles made in place, the script of data/display.guikit (GUIKIT_SCRIPT)
// played on it. Ends with status 0 when the window closed after ten ticks
// of 5 degrees with flat shading, and its snapshot shows the model.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/start_up.h"
#include "platform/images/image.h"
#include "plotter/model3d/model3d.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/profile_list.h"

namespace ps = qv::plot_state;
namespace m3 = qv::model3d;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <snapshot folder>\n", argv[0]);
    return 2;
  }
  const int status = qv::guikit_qt::initialise(model3d_resources(), argc, argv, true);
  if (status >= 0) return status;
  if (qv::guikit_qt::current_backend() != qv::guikit_qt::Backend::Qt) {
    std::fprintf(stderr, "the Qt backend did not start\n");
    return 1;
  }
  qv::guikit::Main_Window_Options o;
  o.title = "Serapont-2006";
  o.width = 640;
  o.height = 400;
  o.status_bar = true;
  qv::guikit::open_main_window(o);
  // Four profiles of 60 points: two peaks, the first moving.
  auto& g = ps::Pattern_Grid;
  g.nx = 60;
  g.ny = 4;
  for (int i = 0; i < g.nx; ++i) g.grid_x.push_back(20.0f + 0.5f * i);
  for (int j = 0; j < g.ny; ++j) g.grid_y.push_back(static_cast<float>(j + 1));
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) {
      const double t = i / 59.0;
      g.grid_z.push_back(static_cast<float>(10 + 200 * std::exp(-std::pow((t - 0.3 - 0.05 * j) / 0.05, 2)) +
                                            120 * std::exp(-std::pow((t - 0.7) / 0.07, 2))));
    }
  g.grid_x_legend = "2Theta";
  g.grid_y_legend = "Patterns";
  ps::nperfiles = 4;
  ps::Plot_Mode = "multi";
  m3::Model3D_Main();
  const auto& s = m3::Model3D_State;
  int failures = 0;
  if (std::abs(s.Obs_Rotation - 5.0f) > 1e-3f) {
    std::fprintf(stderr, "rotation %g after ten ticks, not 5\n", s.Obs_Rotation);
    ++failures;
  }
  if (s.Render_Method != 3) {
    std::fprintf(stderr, "render method %d, not 3\n", s.Render_Method);
    ++failures;
  }
  if (qv::guikit::window_exists(qv::guikit::First_Child_Window)) {
    std::fprintf(stderr, "the model window is still open\n");
    ++failures;
  }
  qv::images::Image im;
  std::string error;
  if (!qv::images::read_image_file(std::string(argv[1]) + "/model.png", im, error)) {
    std::fprintf(stderr, "no snapshot: %s\n", error.c_str());
    ++failures;
  } else {
    long model = 0;
    const std::uint32_t grey = 192 + 256 * 192 + 65536 * 192;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) model += im.pixel(x, y) != grey;
    std::printf("snapshot %dx%d, %ld pixels of the model\n", im.width, im.height, model);
    if (im.width != 800 || model < 5000) ++failures;
  }
  qv::guikit_qt::stop_qt();
  return failures == 0 ? 0 : 1;
}
