#include "plotter/plot_engine/series_views.h"

#include "library/messages/message_windows.h"

namespace qv::plot_engine {

namespace {
constexpr const char* not_built = " is not available in this version";
}

void Build_Pattern_Grid(float, float, int, int, bool& failed, std::string& message, std::optional<std::string_view>) {
  failed = true;
  message = std::string("The pattern grid of a profile series") + not_built;
}

void Plot_Graph2DContour(float, float, int, int) {
  messages::Show_Error(std::string("The 2-D contour view") + not_built);
}

void Plot_Graph3D(int, float, float, float, float, float, float) {
  messages::Show_Error(std::string("The 3-D view") + not_built);
}

void Plot_Graph3DSurf(float, float) { messages::Show_Error(std::string("The 3-D surface view") + not_built); }

}  // namespace qv::plot_engine
