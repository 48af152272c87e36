/*
 * Builds a convex hull by inserting points one at a time into a closed triangle mesh, then copies
 * the mesh into a Hull_Drawing and, for chull3D, sends it to OpenGL. Records refer to one another
 * by index, and prev/next thread the live ones into rings; unlinking leaves the slot in its
 * vector, so indices hold until Hull_Release_All. The order is fixed in compute: release, check
 * the input, load, find the start triangle, build, copy out. The lists are shared by all hulls of
 * a thread, so a new hull replaces the last one.
 */
#include "viewer3d/hull.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "library/math/math3d.h"
#include "viewer3d/gl_lists.h"

namespace qv::viewer3d {

namespace {

struct Hull_Lists {
  std::vector<Hull_Vertex_Type> vertices;
  std::vector<Hull_Edge_Type> edges;
  std::vector<Hull_Face_Type> faces;
  int vhead = -1, ehead = -1, fhead = -1;
  // Stays -1 when all points are collinear, which is how compute tells that case from a coplanar
  // set.
  int start = -1;                // the start triangle's first face
  std::array<int, 3> triangle{-1, -1, -1};
};
thread_local Hull_Lists L;

void set_error(std::string_view m) {
  Hull_Error_State.flag = true;
  Hull_Error_State.message = m;
}

// Appends r at the end of the ring, just before the head, and leaves the head where it is. With
// ring 0, 1, 2 and head 0, adding 3 sets 2.next = 3, 3.prev = 2, 3.next = 0 and 0.prev = 3. A
// first record points to itself.
template <class R>
void link_record(std::vector<R>& list, int& head, int r) {
  if (head < 0) {
    head = r;
    list[static_cast<std::size_t>(r)].prev = list[static_cast<std::size_t>(r)].next = r;
    return;
  }
  R& h = list[static_cast<std::size_t>(head)];
  const int last = h.prev;
  list[static_cast<std::size_t>(r)].next = head;
  list[static_cast<std::size_t>(r)].prev = last;
  list[static_cast<std::size_t>(last)].next = r;
  h.prev = r;
}

// Takes r out of the ring but not out of the vector. If r was the head, its successor becomes the
// head; if it was alone, the head becomes -1. The -1 left in prev marks a removed record, which
// Hull_Build tests.
template <class R>
void unlink_record(std::vector<R>& list, int& head, int r) {
  R& x = list[static_cast<std::size_t>(r)];
  if (x.next == r) {
    head = -1;
  } else {
    list[static_cast<std::size_t>(x.prev)].next = x.next;
    list[static_cast<std::size_t>(x.next)].prev = x.prev;
    if (head == r) head = x.next;
  }
  x.prev = x.next = -1;
}

template <class R>
std::vector<int> walk(const std::vector<R>& list, int head) {
  std::vector<int> out;
  if (head < 0) return out;
  int r = head;
  do {
    out.push_back(r);
    r = list[static_cast<std::size_t>(r)].next;
  } while (r != head);
  return out;
}

// Calls f on every record from the head to `last` (the head's predecessor
// when the loop starts), taking each successor before the call.
template <class R, class Fn>
void each(std::vector<R>& list, int head, Fn f) {
  if (head < 0) return;
  // New records are linked behind this one, so f may append to the same list without the walk
  // reaching them; Hull_Insert_Point needs this when it adds cone edges while walking the edges.
  const int last = list[static_cast<std::size_t>(head)].prev;
  int r = head;
  for (;;) {
    const int next = list[static_cast<std::size_t>(r)].next;
    const bool end = r == last;
    f(r);
    if (end) return;
    r = next;
  }
}

// Removes every marked record: first while the head is marked, then the
// rest of the list.
template <class R, class Marked, class Unlink>
void remove_marked(std::vector<R>& list, const int& head, Marked marked, Unlink unlink) {
  while (head >= 0 && marked(head)) unlink(head);
  // The head has now been tested and kept, so the walk starts behind it and tests a record only
  // once. That matters because the tests of Hull_Purge_Edges and Hull_Purge_Vertices change the
  // records they look at.
  if (head < 0) return;
  int r = list[static_cast<std::size_t>(head)].next;
  while (r != head) {
    const int next = list[static_cast<std::size_t>(r)].next;
    if (marked(r)) unlink(r);
    r = next;
  }
}

// These references last only until the next allocation in the same vector, which may move its
// storage. Routines that allocate hold indices and look the record up again afterwards.
Hull_Vertex_Type& V(int v) { return L.vertices[static_cast<std::size_t>(v)]; }
Hull_Edge_Type& E(int e) { return L.edges[static_cast<std::size_t>(e)]; }
Hull_Face_Type& F(int f) { return L.faces[static_cast<std::size_t>(f)]; }

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

bool visible(int f) { return f >= 0 && F(f).visible; }

// A coplanar set: its two-dimensional hull in the plane of the start
// triangle, drawn as a fan.
void flat_polygon(const std::vector<Vec3>& pts, Hull_Drawing& out) {
  const Vec3 a = V(L.triangle[0]).v, b = V(L.triangle[1]).v, c = V(L.triangle[2]).v;
  // Axes in the plane: u runs along the first side of the start triangle and w = n x u is
  // perpendicular to it, so (u, w, n) is right-handed and a left turn in (x, y) is
  // counter-clockwise about n.
  const Vec3 n = Unit_Vector(math3d::Cross_Product_Real(sub(b, a), sub(c, b)));
  const Vec3 u = Unit_Vector(sub(b, a));
  const Vec3 w = math3d::Cross_Product_Real(n, u);
  struct P {
    double x, y;
    int i;
  };
  std::vector<P> p;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec3 d = sub(pts[i], a);
    p.push_back({static_cast<double>(Vector_Dot(d, u)), static_cast<double>(Vector_Dot(d, w)), static_cast<int>(i)});
  }
  // The chains below need the points in order of x, with ties settled by y.
  std::sort(p.begin(), p.end(), [](const P& l, const P& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
  auto cross = [](const P& o, const P& q, const P& r) { return (q.x - o.x) * (r.y - o.y) - (q.y - o.y) * (r.x - o.x); };
  std::vector<P> h(2 * p.size());
  std::size_t k = 0;
  // Lower chain: a point is dropped while the last two and the new one do not turn left. The <=
  // also drops points on a straight side and duplicates. For (0,0), (0,1), (1,0), (1,1) the point
  // (0,1) goes when (1,0) arrives, since the cross product is -1, leaving (0,0), (1,0), (1,1).
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Upper chain, walked back from the last point but one, because the last already ends the lower
  // chain. The bound t keeps the lower chain from being popped. In the square above it adds (0,1)
  // and then (0,0) again.
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k > 1 ? k - 1 : k);  // counter-clockwise about n, the last equal to the first dropped
  if (h.size() < 3) return;
  out.flat = true;
  // Fan from corner 0: four corners give the triangles 0-1-2 and 0-2-3, both with the turning
  // sense of the outline.
  for (std::size_t i = 1; i + 1 < h.size(); ++i) {
    const std::array<int, 3> idx{h[0].i, h[i].i, h[i + 1].i};
    const std::array<Vec3, 3> t{pts[static_cast<std::size_t>(idx[0])], pts[static_cast<std::size_t>(idx[1])],
                                pts[static_cast<std::size_t>(idx[2])]};
    out.triangles.push_back(t);
    out.normals.push_back(math3d::Cross_Product_Real(sub(t[1], t[0]), sub(t[2], t[1])));
    out.numbers.push_back({idx[0] + 1, idx[1] + 1, idx[2] + 1});
  }
  for (std::size_t i = 0; i < h.size(); ++i)
    out.edges.push_back({pts[static_cast<std::size_t>(h[i].i)], pts[static_cast<std::size_t>(h[(i + 1) % h.size()].i)]});
}

void faces_and_edges(Hull_Drawing& out) {
  // Indexed by face record, so it is sized by all slots, removed ones included. The face pass must
  // come first, because the edge pass reads these normals.
  std::vector<Vec3> unit(L.faces.size(), Vec3{0, 0, 0});
  each(L.faces, L.fhead, [&](int f) {
    const auto& fv = F(f).vertices;
    const std::array<Vec3, 3> t{V(fv[0]).v, V(fv[1]).v, V(fv[2]).v};
    const Vec3 n = math3d::Cross_Product_Real(sub(t[1], t[0]), sub(t[2], t[1]));
    out.triangles.push_back(t);
    out.normals.push_back(n);
    out.numbers.push_back({V(fv[0]).number, V(fv[1]).number, V(fv[2]).number});
    unit[static_cast<std::size_t>(f)] = Unit_Vector(n);
  });
  each(L.edges, L.ehead, [&](int e) {
    const auto& ed = E(e);
    if (ed.adjacent[0] < 0 || ed.adjacent[1] < 0) return;
    const Vec3& n1 = unit[static_cast<std::size_t>(ed.adjacent[0])];
    const Vec3& n2 = unit[static_cast<std::size_t>(ed.adjacent[1])];
    bool differ = false;
    // An edge is drawn only if some component of the two unit normals differs by more than 0.01.
    // The diagonal across a cube's side separates equal normals and is left out; a cube's own
    // edge, between (1,0,0) and (0,1,0), is kept.
    for (std::size_t i = 0; i < 3; ++i) differ = differ || std::fabs(n1[i] - n2[i]) > 0.01f;
    if (differ) out.edges.push_back({V(ed.ends[0]).v, V(ed.ends[1]).v});
  });
}

}  // namespace

void Emit_Hull_Drawing(const Hull_Drawing& d, const Rgba& colour, bool show_edges,
                       const std::array<float, 3>& edge_colour, float line_width) {
  if (!GL_Ready()) return;
  for (std::size_t i = 0; i < d.triangles.size(); ++i) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour.data());
    glColor4fv(colour.data());  // the view tracks the material with the colour
    glBegin(GL_TRIANGLES);
    // One normal serves the whole triangle. It is not of unit length: its length is twice the
    // triangle's area.
    glNormal3fv(d.normals[i].data());
    for (const Vec3& v : d.triangles[i]) glVertex3fv(v.data());
    glEnd();
  }
  if (!show_edges) return;
  // Lighting goes off so that the lines show the plain edge colour; the pop restores the lighting
  // state for what follows.
  glPushAttrib(GL_LIGHTING_BIT);
  glDisable(GL_LIGHTING);
  glLineWidth(line_width);
  glColor3fv(edge_colour.data());
  for (const auto& e : d.edges) {
    glBegin(GL_LINES);
    glVertex3fv(e[0].data());
    glVertex3fv(e[1].data());
    glEnd();
  }
  glPopAttrib();
}

const Hull_Vertex_Type& Hull_Vertex(int v) { return V(v); }
const Hull_Edge_Type& Hull_Edge(int e) { return E(e); }
const Hull_Face_Type& Hull_Face(int f) { return F(f); }
std::vector<int> Hull_Vertex_List() { return walk(L.vertices, L.vhead); }
std::vector<int> Hull_Edge_List() { return walk(L.edges, L.ehead); }
std::vector<int> Hull_Face_List() { return walk(L.faces, L.fhead); }

int Hull_Alloc_Vertex() {
  L.vertices.emplace_back();
  const int r = static_cast<int>(L.vertices.size()) - 1;
  link_record(L.vertices, L.vhead, r);
  return r;
}
int Hull_Alloc_Edge() {
  L.edges.emplace_back();
  const int r = static_cast<int>(L.edges.size()) - 1;
  link_record(L.edges, L.ehead, r);
  return r;
}
int Hull_Alloc_Face() {
  L.faces.emplace_back();
  const int r = static_cast<int>(L.faces.size()) - 1;
  link_record(L.faces, L.fhead, r);
  return r;
}

void Hull_Unlink_Vertex(int v) { unlink_record(L.vertices, L.vhead, v); }

// Sets the faces' references to -1 before unlinking. The slot survives, so an index left behind
// would still read the removed record.
void Hull_Unlink_Edge(int e) {
  // Only its two faces can refer to it.
  for (int f : E(e).adjacent)
    if (f >= 0)
      for (int& s : F(f).edges)
        if (s == e) s = -1;
  unlink_record(L.edges, L.ehead, e);
}

void Hull_Unlink_Face(int f) {
  for (int e : F(f).edges)
    if (e >= 0)
      for (int& s : E(e).adjacent)
        if (s == f) s = -1;
  unlink_record(L.faces, L.fhead, f);
}

void Hull_Release_All() { L = Hull_Lists{}; }

// Expects empty lists: vertex i then gets index i and number i + 1, and ring order equals index
// order, which Hull_Build relies on. The reserved sizes only save reallocations; the vectors can
// grow past them.
void Hull_Load_Points(const std::vector<Vec3>& points) {
  L.vertices.reserve(points.size());
  L.edges.reserve(12 * points.size());
  L.faces.reserve(8 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int v = Hull_Alloc_Vertex();
    V(v).v = points[i];
    V(v).number = static_cast<int>(i) + 1;
  }
}

// The determinant of the face's corners taken relative to p. For the face (0,0,0), (1,0,0),
// (0,1,0), whose normal points to +z, and p = (0,0,1) it is -1: p is on the outer side.
float Hull_Signed_Volume(int f, int p) {
  const auto& fv = F(f).vertices;
  const Vec3 P = V(p).v;
  const Vec3 A = sub(V(fv[0]).v, P), B = sub(V(fv[1]).v, P), C = sub(V(fv[2]).v, P);
  return A[0] * (B[1] * C[2] - B[2] * C[1]) + A[1] * (B[2] * C[0] - B[0] * C[2]) + A[2] * (B[0] * C[1] - B[1] * C[0]);
}

// Tests the cross product of b - a and c - a against a fixed limit, so coinciding points and very
// thin or tiny triangles count as collinear too.
bool Hull_Points_Collinear(int a, int b, int c) {
  const Vec3 x = math3d::Cross_Product_Real(sub(V(b).v, V(a).v), sub(V(c).v, V(a).v));
  return std::fabs(x[0]) < 1e-4f && std::fabs(x[1]) < 1e-4f && std::fabs(x[2]) < 1e-4f;
}

int Hull_New_Triangle(int a, int b, int c, int reuse) {
  std::array<int, 3> e{};
  if (reuse < 0) {
    for (int& x : e) x = Hull_Alloc_Edge();
  } else {
    // The second side of the start triangle shares the three edges of the first. For (s3, s2, s1)
    // their ends are rewritten as s3-s2, s2-s1 and s1-s3: still one edge a side, but an edge's
    // slot in the first face no longer tells which side it is. Later steps go by E(e).ends.
    e = {F(reuse).edges[2], F(reuse).edges[1], F(reuse).edges[0]};
  }
  E(e[0]).ends = {a, b};
  E(e[1]).ends = {b, c};
  E(e[2]).ends = {c, a};
  const int f = Hull_Alloc_Face();
  F(f).edges = e;
  F(f).vertices = {a, b, c};
  for (int x : e) E(x).adjacent[0] = f;
  return f;
}

// Makes a triangle with two opposite faces, which encloses no volume, and moves the head to a
// point off its plane. The solid tetrahedron appears when Hull_Build inserts that point first.
bool Hull_Initial_Tetrahedron() {
  int s1 = L.vhead;
  // Tries successive triples round the ring and gives up on coming back to the head. The ring must
  // not be empty; compute guarantees at least four points.
  while (Hull_Points_Collinear(s1, V(s1).next, V(V(s1).next).next)) {
    s1 = V(s1).next;
    if (s1 == L.vhead) {
      set_error("All points are colinear.");
      return false;
    }
  }
  const int s2 = V(s1).next, s3 = V(s2).next;
  for (int v : {s1, s2, s3}) V(v).processed = true;
  L.triangle = {s1, s2, s3};
  const int f1 = Hull_New_Triangle(s1, s2, s3, -1);
  Hull_New_Triangle(s3, s2, s1, f1);
  // The second triangle has overwritten adjacent[0] of the shared edges with itself, so the first
  // face goes into the other slot. Both slots must be filled before a point is inserted.
  for (int e : F(f1).edges) E(e).adjacent[1] = f1;
  // Set before the search for a fourth point, so that it is already in place if that search finds
  // the set coplanar.
  L.start = f1;
  int s4 = V(s3).next;
  while (std::fabs(Hull_Signed_Volume(f1, s4)) <= 1e-5f) {
    s4 = V(s4).next;
    if (s4 == s1) {
      set_error("The Hull is coplanar.");
      return false;
    }
  }
  L.vhead = s4;
  return true;
}

int Hull_Erect_Face(int e, int p) {
  std::array<int, 2> cone{};
  for (std::size_t i = 0; i < 2; ++i) {
    const int u = E(e).ends[i];
    // Two neighbouring edges of the hole meet at u and must share one cone edge. The first face to
    // need it makes it and notes it on the vertex; the second finds it there.
    if (V(u).cone_edge < 0) {
      const int ne = Hull_Alloc_Edge();
      E(ne).ends = {u, p};
      V(u).cone_edge = ne;
    }
    cone[i] = V(u).cone_edge;
  }
  const int f = Hull_Alloc_Face();
  F(f).edges = {e, cone[0], cone[1]};
  F(f).vertices[2] = p;
  Hull_Match_Orientation(f, e, p);
  for (int c : cone) {
    auto& adj = E(c).adjacent;
    if (adj[0] < 0)
      adj[0] = f;
    else if (adj[1] < 0)
      adj[1] = f;
  }
  return f;
}

// Gives the new face the direction that the visible face it replaces has along e, which keeps the
// vertices counter-clockwise from outside. If that face is (4, 7, 2), ends {7, 2} and ends {2, 7}
// both give (7, 2, p). It needs the visible marks, so it must run before the purge.
void Hull_Match_Orientation(int f, int e, int p) {
  const int fv = visible(E(e).adjacent[0]) ? E(e).adjacent[0] : E(e).adjacent[1];
  const auto& v = F(fv).vertices;
  int i = 0;
  while (i < 3 && v[static_cast<std::size_t>(i)] != E(e).ends[0]) ++i;
  if (i < 3 && v[static_cast<std::size_t>((i + 1) % 3)] == E(e).ends[1]) {
    F(f).vertices[0] = E(e).ends[0];
    F(f).vertices[1] = E(e).ends[1];
    // Keeps the edges in vertex order: e, then the cone edge from the second vertex, then the one
    // from the first.
    std::swap(F(f).edges[1], F(f).edges[2]);
  } else {
    F(f).vertices[0] = E(e).ends[1];
    F(f).vertices[1] = E(e).ends[0];
  }
  F(f).vertices[2] = p;
}

void Hull_Insert_Point(int p) {
  bool any = false;
  each(L.faces, L.fhead, [&](int f) {
    // A volume of exactly 0 does not count as seen, so a point in the plane of a face does not
    // remove that face.
    if (Hull_Signed_Volume(f, p) < 0) {
      F(f).visible = true;
      any = true;
    }
  });
  if (!any) {
    // A point that sees no face is inside or on the surface. It is already marked processed and
    // has no edge, so Hull_Purge_Vertices drops it.
    V(p).on_hull = false;
    return;
  }
  // The edges before this insertion; the cone edges made on the way are
  // bounded by new faces, which are not visible.
  each(L.edges, L.ehead, [&](int e) {
    // An edge between two visible faces lies inside the hole and goes; an edge with just one
    // borders the hole and carries a new cone face.
    const bool v0 = visible(E(e).adjacent[0]), v1 = visible(E(e).adjacent[1]);
    if (v0 && v1)
      E(e).remove = true;
    else if (v0 || v1)
      E(e).new_face = Hull_Erect_Face(e, p);
  });
}

// One pass over the edges: each new face takes the place of the visible
// face it replaces, the edges inside the visible region go, and the ends of
// the edges that stay are marked on the hull (for Hull_Purge_Vertices).
void Hull_Purge_Edges() {
  auto settle = [](int e) {
    auto& ed = E(e);
    if (ed.new_face >= 0) {
      if (visible(ed.adjacent[0]))
        ed.adjacent[0] = ed.new_face;
      else
        ed.adjacent[1] = ed.new_face;
      ed.new_face = -1;
    }
    if (ed.remove) return true;
    V(ed.ends[0]).on_hull = V(ed.ends[1]).on_hull = true;
    return false;
  };
  remove_marked(L.edges, L.ehead, settle, Hull_Unlink_Edge);
}

void Hull_Purge_Faces() { remove_marked(L.faces, L.fhead, [](int f) { return F(f).visible; }, Hull_Unlink_Face); }

// Removes the processed vertices that no edge ends at, and clears the cone
// edges and the marks of the others.
void Hull_Purge_Vertices() {
  auto gone = [](int v) {
    auto& x = V(v);
    if (x.processed && !x.on_hull) return true;
    // A cone edge left here would tie the next point's cone to the old apex.
    x.cone_edge = -1;
    x.on_hull = false;
    return false;
  };
  remove_marked(L.vertices, L.vhead, gone, Hull_Unlink_Vertex);
}

// The order matters. The edges need the visible marks: if the faces went first, their slots would
// read -1 and a new face could overwrite the neighbour that stays. The vertices come last because
// the edge pass marks which ones are still in use.
void Hull_Purge() {
  Hull_Purge_Edges();
  Hull_Purge_Faces();
  Hull_Purge_Vertices();
}

void Hull_Build() {
  // The circular order of the input from the head on: records only leave
  // the list, so every point is met once and the loop ends after n steps.
  const int n = static_cast<int>(L.vertices.size());
  const int head = L.vhead;
  for (int k = 0; k < n; ++k) {
    // With n = 6 and the head at 3 this visits 3, 4, 5, 0, 1, 2, so the point off the start plane
    // comes first.
    const int v = (head + k) % n;
    if (V(v).prev < 0 || V(v).processed) continue;  // removed, or in the start triangle
    V(v).processed = true;
    Hull_Insert_Point(v);
    Hull_Purge();
  }
}

namespace {

Hull_Drawing compute(std::span<const float> points, int dimension) {
  Hull_Drawing out;
  Hull_Release_All();
  // A good call clears the flag but not the message of an earlier failure, so read the flag first.
  Hull_Error_State.flag = dimension != 3;
  if (Hull_Error_State.flag) {
    Hull_Error_State.message = " Points not of dimension 3";
    return out;
  }
  const std::size_t n = points.size() / 3;
  if (n < 4) {
    set_error(" At least 4 points are required for 3D convex Hull");
    return out;
  }
  // A NaN makes the comparisons in the start search false, and the point would pass as neither
  // collinear nor coplanar.
  for (float x : points)
    if (!std::isfinite(x)) {
      set_error(" Points are not all finite numbers");
      return out;
    }
  std::vector<Vec3> pts(n);
  for (std::size_t i = 0; i < n; ++i) pts[i] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
  Hull_Load_Points(pts);
  if (!Hull_Initial_Tetrahedron()) {
    if (L.start >= 0) flat_polygon(pts, out);  // coplanar
    return out;
  }
  Hull_Build();
  faces_and_edges(out);
  return out;
}

std::vector<float> flat_coordinates(const std::vector<Vec3>& points) {
  std::vector<float> flat;
  flat.reserve(3 * points.size());
  for (const Vec3& p : points) flat.insert(flat.end(), p.begin(), p.end());
  return flat;
}

}  // namespace

Hull_Drawing Compute_Hull(const std::vector<Vec3>& points) { return compute(flat_coordinates(points), 3); }

Hull_Drawing chull3D(std::span<const float> points, int dimension, const Rgba& colour, bool show_edges,
                     const std::array<float, 3>& edge_colour, float line_width) {
  Hull_Drawing out = compute(points, dimension);
  Emit_Hull_Drawing(out, colour, show_edges, edge_colour, line_width);
  return out;
}

Hull_Drawing chull3D(const std::vector<Vec3>& points, const Rgba& colour, bool show_edges,
                     const std::array<float, 3>& edge_colour, float line_width) {
  return chull3D(flat_coordinates(points), 3, colour, show_edges, edge_colour, line_width);
}

}  // namespace qv::viewer3d
