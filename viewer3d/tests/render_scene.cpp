// Draws a scene file off screen (Mesa's OSMesa) at the size of a reference
// picture, as the viewer's view pane shows it at the start, and writes it as
// a PNG file: `viewer3d_render_scene scene.kvs reference.png out.png`.
#include <cstdio>
#include <string>

#include "platform/guikit/graphics.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_session/harness.h"
#include "platform/images/image.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/view.h"

using namespace qv;
using namespace qv::viewer3d;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: viewer3d_render_scene scene.kvs reference.png out.png\n");
    return 2;
  }
  images::Image reference;
  std::string error;
  if (!images::read_image_file(argv[2], reference, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  guikit_session::test::Harness h;
  const int bitmap = guikit::create_bitmap(reference.width, reference.height);
  const auto target = guikit::Target_Ref::of_bitmap(bitmap);
  if (bitmap == 0 || !guikit_gl::attach_gl(target)) return 1;
  Init_GL_View();
  View_Width = reference.width;
  View_Height = reference.height;
  Read_Scene_File(argv[1], &View_Quaternion);
  View_Matrix = Quaternion_To_Matrix(View_Quaternion);
  Draw_Scene();
  const bool ok = guikit::write_image_file(target, argv[3], images::Image_Format::Png);
  guikit_gl::release_all_gl();
  return ok ? 0 : 1;
}
