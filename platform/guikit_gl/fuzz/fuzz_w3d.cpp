// Fuzz target: the reader of the .w3d model file. Checks: a refused text
// names the file and line; an accepted model is whole (every facet names
// vertices it has, the counts within the capacities) and written out reads
// back as the same model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/guikit_gl/w3d_file.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  guikit_gl::Model3D m;
  std::string error;
  if (!guikit_gl::read_w3d(fuzz::text_of(data, size), "fuzz.w3d", m, error)) {
    fuzz::require(error.starts_with("fuzz.w3d:"), "a refusal names the file and line");
    return 0;
  }
  fuzz::require(m.vertex_count() <= m.max_vertices && m.facet_count() <= m.max_facets &&
                    static_cast<int>(m.texts.size()) <= m.max_texts,
                "the counts lie within the capacities");
  for (const auto& f : m.facets) {
    fuzz::require(f.vertices.size() >= 3, "a facet has three vertices or more");
    for (const int v : f.vertices) fuzz::require(v >= 1 && v <= m.vertex_count(), "a facet names its vertices");
  }
  guikit_gl::Model3D again;
  fuzz::require(guikit_gl::read_w3d(guikit_gl::w3d_text(m), "again", again, error), "the written model reads back");
  fuzz::require(again == m, "as the same model");
  return 0;
}
