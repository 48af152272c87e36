/*
 * Writes a density grid or a crystal structure to disk as a VTK structured grid, a plain binary
 * grid or a PDB text file. The exported functions add the extension to the trimmed name and open
 * the file through open_file; when that fails they return early, with the reason left in
 * Export_Error_State. The grid writers assemble the whole file as little-endian bytes in memory
 * and write it in one call, while the PDB writer goes record by record. Grid values are taken in
 * storage order.
 */
#include "library/structure_files/grid_export.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/spacegroups/symop_algebra.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::structure_files {

namespace {

using Bytes = std::vector<unsigned char>;

// Shifting an unsigned copy gives the low byte first on any host: 258 becomes 02 01 00 00, and -1
// becomes four FF bytes.
void put_i32(Bytes& b, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xFFu));
}
// The bit pattern is copied, not the value converted, so 1.0f (3F800000) goes out as 00 00 80 3F.
void put_f32(Bytes& b, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>((u >> (8 * k)) & 0xFFu));
}
void put_text(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// Opens `name` on a free unit with status replace; -1 and the error state on failure.
int open_file(const std::string& name, bool stream) {
  int unit = -1;
  // Takes the lowest free unit from 10 to 499. If all are in use, unit stays -1 and the test below
  // fails before Open_Unit is called.
  for (int u = 10; u <= 499; ++u) {
    if (!runtime::Unit_Is_Open(u)) {
      unit = u;
      break;
    }
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (stream) {
    o.form = runtime::File_Form::Unformatted;
    o.access = runtime::File_Access::Stream;
  }
  if (unit < 0 || runtime::Open_Unit(unit, name, o) != runtime::Io_Ok) {
    Export_Error_State.code = -1;
    Export_Error_State.message.assign("Error opening the file: " + name);
    return -1;
  }
  return unit;
}

// A zero or negative extent gives 0, since a negative one cast to size_t would become a huge
// count. The casts come before the products so that these are not formed in int.
std::size_t count_of(Grid_Extents n) {
  if (n.nx <= 0 || n.ny <= 0 || n.nz <= 0) return 0;
  return static_cast<std::size_t>(n.nx) * static_cast<std::size_t>(n.ny) * static_cast<std::size_t>(n.nz);
}

// The header is 152 bytes whatever the title: 16 for the first four integers, 80 for the title, 32
// for eight more integers and 24 for the cell. The title is cut or blank-padded to 79 characters
// plus a newline, which keeps the later fields at fixed offsets.
Bytes grid_header(Grid_Extents n, const cell::Cell_Type& cell, std::string_view title, std::string_view kind) {
  Bytes b;
  for (int v : {3, 0, 0, 0}) put_i32(b, v);
  std::string t(title.substr(0, std::min<std::size_t>(79, title.size())));
  t.resize(79, ' ');
  put_text(b, t);
  b.push_back('\n');
  const bool p = !kind.empty() && (kind[0] == 'P' || kind[0] == 'p');
  put_i32(b, p ? 1 : 0);
  put_i32(b, 0);
  put_i32(b, 1);
  put_i32(b, 3);
  put_i32(b, n.nx);
  put_i32(b, n.ny);
  put_i32(b, n.nz);
  put_i32(b, static_cast<std::int32_t>(count_of(n)));
  for (int k = 0; k < 3; ++k) put_f32(b, cell.Lengths[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 3; ++k) put_f32(b, cell.Angles[static_cast<std::size_t>(k)]);
  return b;
}

// The test on kind must stay the same as in grid_header, so that the extension agrees with the
// flag written there. An empty kind counts as not P.
std::string grid_name(std::string_view file_name, std::string_view kind) {
  const bool p = !kind.empty() && (kind[0] == 'P' || kind[0] == 'p');
  return std::string(runtime::Trim_Right(file_name)) + (p ? ".pgrid" : ".ggrid");
}

// Serves both precisions: doubles are narrowed to float, so the layout is the same for either.
// Values beyond the extents are ignored.
template <class T>
void write_grid(std::span<const T> grid, Grid_Extents n, const cell::Cell_Type& cell, std::string_view title,
                std::string_view file_name, std::string_view kind) {
  const std::string name = grid_name(file_name, kind);
  const std::size_t count = count_of(n);
  const int u = open_file(name, true);
  if (u < 0) return;
  Bytes b = grid_header(n, cell, title, kind);
  b.reserve(b.size() + 4 * count);
  // A grid shorter than its extents is padded with zeros, so that the file
  // always holds the N values its header announces.
  for (std::size_t i = 0; i < count; ++i) put_f32(b, i < grid.size() ? static_cast<float>(grid[i]) : 0.0f);
  runtime::Write_Bytes(u, b.data(), b.size());
  runtime::Close_Unit(u);
}

// Multiplies fractional coordinates by Cr_Orth_cel, whose indices start at 1 while the vectors
// start at 0.
math3d::Vector3<float> cart(const cell::Cell_Type& cell, const math3d::Vector3<float>& x) {
  math3d::Vector3<float> r{};
  for (int i = 1; i <= 3; ++i) {
    float s = 0.0f;
    for (int j = 1; j <= 3; ++j) s += cell.Cr_Orth_cel(i, j) * x[static_cast<std::size_t>(j - 1)];
    r[static_cast<std::size_t>(i - 1)] = s;
  }
  return r;
}

math3d::Vector3<float> reduce(const math3d::Vector3<float>& x) {
  float in[3] = {x[0], x[1], x[2]};
  float out[3] = {0, 0, 0};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(in, 3), lib::Vector_View<float>(out, 3));
  return {out[0], out[1], out[2]};
}

}  // namespace

// An XML head describes two raw blocks appended after it, first the points and then the densities.
// The byte order it declares is the one put_i32 and put_f32 produce.
void Write_VTS_Grid(std::span<const float> grid, Grid_Extents n, const cell::Cell_Type& cell, float xmin,
                    float xmax, float ymin, float ymax, float zmin, float zmax, std::string_view file_name) {
  const std::string name = std::string(runtime::Trim_Right(file_name)) + ".vts";
  const std::size_t count = count_of(n);
  const int u = open_file(name, true);
  if (u < 0) return;
  const std::string ext = "0 " + std::to_string(n.nx - 1) + " 0 " + std::to_string(n.ny - 1) + " 0 " +
                          std::to_string(n.nz - 1);
  Bytes b;
  for (const std::string& l :
       {std::string("<?xml version=\"1.0\"?>"),
        std::string("<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">"),
        "<StructuredGrid WholeExtent=\"" + ext + "\">", "<Piece Extent=\"" + ext + "\">", std::string("<Points>"),
        std::string("<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" "
                    "format=\"appended\"/>"),
        std::string("</Points>"), std::string("<PointData scalars=\"density\">"),
        "<DataArray NumberOfComponents=\"1\" offset=\"" + std::to_string(12 * count + 4) +
            "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>",
        std::string("</PointData>"), std::string("</Piece>"), std::string("</StructuredGrid>"),
        std::string("<AppendedData encoding=\"raw\">")}) {
    put_text(b, l);
    b.push_back('\n');
  }
  b.push_back('_');
  // Each block starts with its length in bytes, and offsets count from just after the underscore.
  // For a 2 x 2 x 2 grid the points take 12 * 8 = 96 bytes, so the density block starts at 96 + 4
  // = 100, the offset given in the head. A change to the point data must change both.
  put_i32(b, static_cast<std::int32_t>(12 * count));
  // The range is divided by the number of points, not of intervals: from 0 to 1 with nx = 4 the
  // points lie at 0, 0.25, 0.5 and 0.75, and xmax itself is not a point.
  const float dx = n.nx > 0 ? (xmax - xmin) / static_cast<float>(n.nx) : 0.0f;
  const float dy = n.ny > 0 ? (ymax - ymin) / static_cast<float>(n.ny) : 0.0f;
  const float dz = n.nz > 0 ? (zmax - zmin) / static_cast<float>(n.nz) : 0.0f;
  // x runs fastest and z slowest, as VTK orders points, so value i + nx * (j + ny * k) of the grid
  // belongs to point (i, j, k).
  for (int k = 0; k < n.nz; ++k) {
    for (int j = 0; j < n.ny; ++j) {
      for (int i = 0; i < n.nx; ++i) {
        const math3d::Vector3<float> x{xmin + static_cast<float>(i) * dx, ymin + static_cast<float>(j) * dy,
                                       zmin + static_cast<float>(k) * dz};
        const auto c = cart(cell, x);
        for (int m = 0; m < 3; ++m) put_f32(b, c[static_cast<std::size_t>(m)]);
      }
    }
  }
  put_i32(b, static_cast<std::int32_t>(4 * count));
  for (std::size_t i = 0; i < count; ++i) put_f32(b, i < grid.size() ? grid[i] : 0.0f);
  b.push_back('\n');
  put_text(b, "</AppendedData>\n</VTKFile>\n");
  runtime::Write_Bytes(u, b.data(), b.size());
  runtime::Close_Unit(u);
}

void Write_Binary_Grid(std::span<const float> grid, Grid_Extents n, const cell::Cell_Type& cell,
                       std::string_view title, std::string_view file_name, std::string_view kind) {
  write_grid(grid, n, cell, title, file_name, kind);
}

void Write_Binary_Grid_Dp(std::span<const double> grid, Grid_Extents n, const cell::Cell_Type& cell,
                          std::string_view title, std::string_view file_name, std::string_view kind) {
  write_grid(grid, n, cell, title, file_name, kind);
}

// Expands each listed atom by the symmetry operators and writes every distinct position as its own
// ATOM record, in Cartesian coordinates.
void Write_PDB_File(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                    const atoms::Atom_Site_List_Type& atoms, std::string_view file_name) {
  const std::string name = std::string(runtime::Trim_Right(file_name)) + ".pdb";
  const int u = open_file(name, false);
  if (u < 0) return;
  using runtime::Format_Text;
  runtime::Write_Record(u, "TITLE     pdb (protein data bank) file generated by TALVEX");
  const std::string hm(sg.HM_Symbol.trimmed());
  runtime::Write_Record(u, Format_Text("(a6,3f9.3,3f7.2,a11,i4)",
                                       {"CRYST1", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                                        cell.Angles[1], cell.Angles[2], hm, sg.Multiplicity}));
  runtime::Write_Record(u, "ORIGX1      1.000000  0.000000  0.000000        0.00000");
  runtime::Write_Record(u, "ORIGX2      0.000000  1.000000  0.000000        0.00000");
  runtime::Write_Record(u, "ORIGX3      0.000000  0.000000  1.000000        0.00000");
  const char* scale[3] = {"SCALE1", "SCALE2", "SCALE3"};
  // Rounding residues of the inversion (1e-17 in an orthogonal cell) are
  // written as the zeros they stand for, not as "-0.000000".
  auto clean = [](float v) { return std::fabs(v) < 5.0e-7f ? 0.0f : v; };
  // The SCALE rows turn Cartesian coordinates back into fractional ones, so they must be the
  // inverse of the matrix cart uses. The 5.0e-7 in clean is half a unit of the sixth decimal
  // printed here.
  for (int r = 1; r <= 3; ++r) {
    runtime::Write_Record(u, Format_Text("(a6,4x,3f10.6,5x,f10.5)",
                                         {scale[r - 1], clean(cell.Orth_Cr_cel(r, 1)), clean(cell.Orth_Cr_cel(r, 2)),
                                          clean(cell.Orth_Cr_cel(r, 3)), 0.0f}));
  }
  std::vector<math3d::Vector3<float>> table;
  // Bounded by the operators actually stored: a Multiplicity of 4 with 2 in Ops gives 2. The
  // minimum of 1 still writes the atom itself when Ops is empty.
  const int mult = std::max(1, std::min<int>(sg.Multiplicity, static_cast<int>(sg.Ops.size())));
  table.reserve(static_cast<std::size_t>(mult));
  int serial = 0;
  for (int a = 0; a < atoms.N_Atoms && a < static_cast<int>(atoms.Atoms.size()); ++a) {
    const auto& at = atoms.Atoms[static_cast<std::size_t>(a)];
    table.clear();
    const auto x0 = reduce(at.X);
    table.push_back(x0);
    // Starts at the second operator because x0 already stands for the first, the identity. An
    // image that coincides with a stored position is dropped: an atom at the origin under an
    // inversion gives the origin again and is written once.
    for (int j = 2; j <= mult; ++j) {
      const auto y = reduce(symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(j - 1)], x0));
      bool seen = false;
      for (const auto& t : table) {
        if (std::fabs(t[0] - y[0]) + std::fabs(t[1] - y[1]) + std::fabs(t[2] - y[2]) < 1.0e-6f) {
          seen = true;
          break;
        }
      }
      if (!seen) table.push_back(y);
    }
    const std::string sym(at.Chem_Symbol.trimmed());
    for (const auto& t : table) {
      const auto c = cart(cell, t);
      // The widths follow the fixed PDB columns, with coordinates in 31 to 54 and the element in
      // 77 and 78. Occupancy is written as 1 and the temperature factor as 0 for each atom. The
      // serial number runs on across atoms and their images.
      runtime::Write_Record(u, Format_Text("(a6,i5,a5,14x,3f8.3,2f6.2,10x,a2)",
                                           {"ATOM  ", ++serial, sym, clean(c[0]), clean(c[1]), clean(c[2]), 1.0f,
                                            0.0f, at.Chem_Symbol}));
    }
  }
  runtime::Close_Unit(u);
}

}  // namespace qv::structure_files
