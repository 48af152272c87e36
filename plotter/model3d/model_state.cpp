/*
 * Keeps the values derived from the view settings in step with them: the eye and light positions
 * and the whole-number copies for the trackbars. Nothing updates these by itself, so code that
 * changes an angle or distance must call the matching function afterwards.
 */
#include "plotter/model3d/model_state.h"

#include <cmath>

namespace qv::model3d {

namespace {

// Rotation 0 lies on +z and turns towards +x; elevation lifts towards +y. Distance 10, elevation
// 30 and rotation 90 give about (8.66, 5, 0).
std::array<float, 3> position(float distance, float elevation, float rotation) {
  const float e = elevation * static_cast<float>(Degree), r = rotation * static_cast<float>(Degree);
  return {distance * std::cos(e) * std::sin(r), distance * std::sin(e), distance * std::cos(e) * std::cos(r)};
}

}  // namespace

void Reset_Model3D_View() {
  auto& s = Model3D_State;
  // A fresh state supplies the defaults, and only view settings are copied, so the window, colours
  // and file names survive. The scale factors show only after the next Build_Model3D.
  const Model3D_State_Type start;
  s.Render_Method = start.Render_Method;
  s.Obs_Elevation = start.Obs_Elevation;
  s.Obs_Rotation = start.Obs_Rotation;
  s.Obs_Distance = start.Obs_Distance;
  s.Light_Elevation = start.Light_Elevation;
  s.Light_Rotation = start.Light_Rotation;
  s.Light_Distance = start.Light_Distance;
  s.Scale_X = s.Scale_Y = s.Scale_Z = 1.0f;
  s.Dragging = false;
  Compute_Eye_Position();
  Compute_Light_Position();
  Truncate_View_Angles();
}

void Compute_Eye_Position() {
  auto& s = Model3D_State;
  s.Eye_Position = position(s.Obs_Distance, s.Obs_Elevation, s.Obs_Rotation);
}

void Compute_Light_Position() {
  auto& s = Model3D_State;
  s.Light_Position = position(s.Light_Distance, s.Light_Elevation, s.Light_Rotation);
}

void Truncate_View_Angles() {
  auto& s = Model3D_State;
  // The casts cut towards zero: 37.9 becomes 37 and -12.7 becomes -12.
  s.Obs_Elevation_Int = static_cast<int>(s.Obs_Elevation);
  s.Obs_Rotation_Int = static_cast<int>(s.Obs_Rotation);
  s.Obs_Distance_Int = static_cast<int>(s.Obs_Distance);
  s.Light_Elevation_Int = static_cast<int>(s.Light_Elevation);
  s.Light_Rotation_Int = static_cast<int>(s.Light_Rotation);
}

}  // namespace qv::model3d
