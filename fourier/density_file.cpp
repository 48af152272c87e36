/*
 * Reads a binary density map into the shared Model and Density, spreads it onto the grid that is
 * displayed, converts a text MAP file into such a binary and writes the section in view as text.
 * Read_Density_Binary drives the reading: it settles which file to open, then takes header,
 * allocation, densities and peaks in that order, since the file is read as one forward stream.
 * Errors travel through the shared flag Input_Error, which is raised here but not cleared, so
 * callers start with it false and test it after each step. The converter writes the same block
 * layout that the header reader expects.
 */
#include "fourier/density_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "fourier/input_file.h"
#include "fourier/map_window.h"
#include "fourier/menu_states.h"
#include "fourier/run_files.h"
#include "library/atoms/atom_binary.h"
#include "library/density_maps/map_statistics.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/spacegroup_binary.h"
#include "library/structure/cell.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::fourier {

namespace {

// Absolute tolerance, used alike for cell fractions, offsets within a grid interval, map limits
// and cell angles in degrees.
constexpr float Tol = 1.0e-4f;
// The largest finite float; the search for extremes starts from it and its negative, so the first
// density replaces both.
constexpr float Big = 3.4028235e38f;

std::string binary_name() { return trim(runtime::Unit_File_Name(Binary_Unit)); }

// Shows the message with the binary's name and the detail below it, then raises Input_Error. It
// neither closes the unit nor stops the caller, which has to return by itself.
void fail(std::string_view message, std::string_view detail = {}) {
  std::string text(message);
  const std::string file = binary_name();
  if (!file.empty() || !detail.empty()) text += "\n" + file + (detail.empty() ? "" : ": " + std::string(detail));
  messages::Show_Error(text);
  Input_Error = true;
}

bool read_exact(void* p, std::size_t n) { return runtime::Read_Bytes(Binary_Unit, p, n) == runtime::Io_Ok; }

// Whether every one of the n floats at p is finite.
bool all_finite(const float* p, std::size_t n) {
  return std::all_of(p, p + n, [](float v) { return std::isfinite(v); });
}

std::int32_t i32(const unsigned char* p) { return runtime::Get_Int32_LE(p); }

// An unsigned 128-bit count in decimal digits.
std::string decimal_text(unsigned __int128 v) {
  // The remainders come lowest digit first, hence the insertion at the front. The loop body runs
  // before the test, so zero gives "0" and not an empty text.
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return digits;
}
float r32(const unsigned char* p) { return runtime::Get_Float32_LE(p); }

// Takes as many bytes as the target can hold, not a length from the file, so that many must be
// left in the buffer at p.
void read_text(const unsigned char* p, runtime::Text_Ref t) {
  t.assign(std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(t.capacity())));
}

// Size in the file of the space group just read: fixed header and tail plus one record per lattice
// point, operator, orbit and orbit position. It has to follow the layout of the group's binary
// writer, or the check of the grid against the file length goes wrong.
std::int64_t group_bytes(const symmetry::SpaceGroup_Type& g) {
  std::int64_t b = static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Header_Bytes) +
                   static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Vector_Bytes) * g.Num_Lattice_Points +
                   static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Op_Bytes) * g.Multiplicity +
                   static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Tail_Bytes);
  for (int o = 0; o < g.Wyckoff.Num_Orbits; ++o)
    b += static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Orbit_Bytes) +
         static_cast<std::int64_t>(symmetry::SpaceGroup_Binary_Position_Bytes) *
             g.Wyckoff.Orbits[static_cast<std::size_t>(o)].Num_Positions;
  return b;
}

// A 4-byte count followed by records of fixed size; a negative count adds no records.
std::int64_t atoms_bytes(const atoms::Atom_Site_List_Type& l) {
  return 4 + static_cast<std::int64_t>(atoms::Atom_Binary_Size) * std::max(l.N_Atoms, 0);
}

bool finite_all(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Cuts or pads with blanks to exactly n bytes, because the reader finds the following fields by
// fixed widths.
void put_text(std::string& buf, std::string_view t, std::size_t n) {
  std::string s(t.substr(0, std::min(n, t.size())));
  s.resize(n, ' ');
  buf += s;
}

// Interval tables of one axis of the display grid: for each of the n + 1
// displayed nodes the lower and upper stored node (0-based) and the offset.
struct Axis_Table {
  std::vector<int> lo, hi;
  std::vector<float> f;
};

// The tables depend on one axis only, so the interpolation looks up its intervals instead of
// working them out at every point of the box.
Axis_Table axis_table(int axis) {
  const int n = Model.Grid_Dims[static_cast<std::size_t>(axis)];
  const float step = Density.Grid_Step[static_cast<std::size_t>(axis)];
  const float start = Density.Map_Limits[static_cast<std::size_t>(axis)][0];
  Axis_Table t;
  t.lo.resize(static_cast<std::size_t>(n) + 1);
  t.hi.resize(static_cast<std::size_t>(n) + 1);
  t.f.resize(static_cast<std::size_t>(n) + 1);
  for (int m = 1; m <= n + 1; ++m) {
    const float x = static_cast<float>(m - 1) * step + start;
    int lower = 1;
    float off = 0.0f;
    Display_Interval(Reduce_Fraction(x), n, lower, off);
    // Stored nodes repeat with the cell. With n = 4 a point in the last interval, 0.75 to 1, has
    // lower = 4 and lies between nodes 3 and 0; the point 1 itself has lower = 5 and becomes node
    // 0 with offset 0.
    t.lo[static_cast<std::size_t>(m - 1)] = (lower - 1) % n;
    t.hi[static_cast<std::size_t>(m - 1)] = lower % n;
    t.f[static_cast<std::size_t>(m - 1)] = off;
  }
  return t;
}

// Looks at the limits only; the copy that follows from a true answer takes display node i to be
// stored node i, that is, steps of 1/n.
bool whole_cell() {
  const auto& l = Density.Map_Limits;
  for (int a = 0; a < 3; ++a)
    if (std::fabs(l[static_cast<std::size_t>(a)][0]) > Tol || std::fabs(l[static_cast<std::size_t>(a)][1] - 1.0f) > Tol)
      return false;
  return true;
}

// An absolute name is used as it stands; any other is taken relative to the job's working folder.
std::string work_path(std::string_view name) {
  const std::string n = trim(name);
  if (!n.empty() && n.front() == '/') return n;
  return in_directory(Model.Work_Dir.view(), n);
}

}  // namespace

// Brings a coordinate into 0 to 1 by whole cells: 1.25 gives 0.25 and -0.5 gives 0.5. Values
// within Tol of 0 or 1 snap to them first, so 1 stays 1 and is not folded to 0.
float Reduce_Fraction(float t) {
  if (std::fabs(t) <= Tol) return 0.0f;
  if (std::fabs(t - 1.0f) <= Tol) return 1.0f;
  if (t < 0.0f || t > 1.0f) t = t - std::floor(t);
  return t;
}

// Finds the 1-based interval that holds t, already reduced to 0 to 1, and the position in it as a
// fraction of its width. For t = 0.3 and n = 4 the width is 0.25, lower is 2 and offset is 0.05 /
// 0.25 = 0.2. The result lower = n + 1 occurs at t = 1, and the caller wraps it.
void Display_Interval(float t, int n, int& lower, float& offset) {
  const float h = 1.0f / static_cast<float>(n);
  int i = 1;
  if (std::fabs(t) > Tol) {
    // The rounded-up product is a first guess; the two loops then settle it against the node
    // positions i * h, from which it can differ by float rounding.
    i = std::clamp(static_cast<int>(std::ceil(t * static_cast<float>(n))), 1, n + 1);
    while (i > 1 && t <= static_cast<float>(i - 1) * h) --i;
    while (i <= n && !(t <= static_cast<float>(i) * h)) ++i;
    // A point on the upper node counts as the start of the next interval: t = 0.5 with n = 4 gives
    // lower = 3 and offset 0, not lower = 2 and offset 1.
    if (i <= n && std::fabs(t - static_cast<float>(i) * h) <= Tol) ++i;
  } else {
    t = 0.0f;
  }
  lower = i;
  offset = (t - static_cast<float>(i - 1) * h) / h;
  if (std::fabs(offset) <= Tol) offset = 0.0f;
}

// Reads the blocks in file order from Binary_Unit, which must be open at its start. A failure
// returns at once with Input_Error raised, and the fields of the blocks before it already hold the
// new file's values. The grid values are stored only after they pass the checks.
void Read_Density_Header() {
  auto& m = Model;
  auto& d = Density;
  // Stays 0 until the last header block is in, so a partly read header does not show a length.
  Header_Bytes_Read = 0;
  Density_File_Bytes = os::file_info(binary_name()).size;
  // One buffer serves all the raw blocks read here, so none of them may be larger than
  // Files_Block_Bytes.
  unsigned char b[Files_Block_Bytes];
  if (!read_exact(b, Title_Bytes)) return fail("Error reading the binary file...(Title)");
  read_text(b, m.Title.ref());
  if (!read_exact(b, Version_Bytes)) return fail("Version of Fourier-Vlumeria NOT FOUND in the binary file");
  read_text(b, d.Map_Version.ref());
  bool ok = false;
  cell::Read_Cell_Binary(m.Cell, Binary_Unit, ok);
  if (!ok) return fail("Error reading the binary file...(Cell...)");
  symmetry::Read_SpaceGroup_Binary(d.Space_Group, Binary_Unit, ok);
  if (!ok) return fail("Error reading the binary file...(Symmetry...)");
  atoms::Read_Atom_List_Binary(m.Atom_List, Binary_Unit, ok);
  if (!ok) {
    // A count the file could not fill leaves no half-read list behind.
    m.Atom_List = {};
    return fail("Error reading the binary file...(Number of Atoms ...)");
  }
  if (!read_exact(b, Files_Block_Bytes)) return fail("Error reading the binary file...(Files...)");
  {
    const unsigned char* p = b;
    // The input and binary names that the file records are those of the
    // run that wrote it; the model keeps the names of the files opened.
    Name_Text input_recorded, binary_recorded;
    // Four names of Name_Length bytes each, in this order; the first two must still be stepped
    // over to reach the others.
    for (Name_Text* t : {&input_recorded, &binary_recorded, &m.Reflections_File, &m.Atoms_File}) {
      read_text(p, t->ref());
      p += Name_Length;
    }
    for (int& c : m.Column_Of) {
      c = i32(p);
      p += 4;
    }
    m.List_Mode = i32(p);
    m.Dist_Min = r32(p + 4);
    m.Dist_Max = r32(p + 8);
    m.Angle_Dist_Max = r32(p + 12);
  }
  if (!read_exact(b, Variables_Block_Bytes)) return fail("Error reading the binary file...(Variables...)");
  m.F000 = r32(b);
  m.F_Scale = r32(b + 4);
  m.Fourier_Kind = i32(b + 8);
  m.S_Min = r32(b + 12);
  m.S_Max = r32(b + 16);
  m.Sigma_Cut = r32(b + 20);
  m.Num_Peaks = i32(b + 24);
  // The position after the grid block, added up from the block sizes and the counts just read. It
  // includes the grid block although that is read only below.
  const std::int64_t through_grid = Title_Bytes + Version_Bytes + cell::Cell_Binary_Size + group_bytes(d.Space_Group) +
                                    atoms_bytes(m.Atom_List) + Files_Block_Bytes + Variables_Block_Bytes +
                                    Grid_Block_Bytes;
  const char* grid_message = "Error reading the binary file...(Grid size of FFT...)";
  if (!read_exact(b, Grid_Block_Bytes)) return fail(grid_message);
  // Kept in locals until checked, so a refused grid leaves the dimensions, limits and steps of the
  // model as they were.
  const std::array<int, 3> n{i32(b), i32(b + 4), i32(b + 8)};
  const float rmin = r32(b + 12), rmax = r32(b + 16);
  std::array<float, 6> lim{};
  std::array<float, 3> step{};
  // The limits are stored as pairs, lower then upper, axis by axis; the steps follow at byte 44 =
  // 20 + 6 * 4.
  for (int i = 0; i < 6; ++i) lim[static_cast<std::size_t>(i)] = r32(b + 20 + 4 * i);
  for (int i = 0; i < 3; ++i) step[static_cast<std::size_t>(i)] = r32(b + 44 + 4 * i);
  if (n[0] < 1 || n[1] < 1 || n[2] < 1)
    return fail(grid_message, "the grid " + std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " +
                                  std::to_string(n[2]) + " has an extent below 1");
  // The product of three extents of up to 2^31 each needs up to 93 bits: it
  // is formed in 128 bits, so that no grid passes by wrapping round, and the
  // refusal names the true size.
  const unsigned __int128 points =
      static_cast<unsigned __int128>(n[0]) * static_cast<unsigned __int128>(n[1]) * static_cast<unsigned __int128>(n[2]);
  // What the file can still hold after the statistics, peaks included. It is negative for a file
  // cut short, hence the comparison with 0 below.
  const std::int64_t left = Density_File_Bytes - through_grid - Statistics_Block_Bytes;
  // Refuses the grid before anything is allocated for it. A map of 64 x 64 x 64 points needs 4 *
  // 262144 = 1048576 bytes; a file with fewer left is turned away here.
  if (points > static_cast<unsigned __int128>(std::numeric_limits<std::int32_t>::max()) ||
      4 * points > static_cast<unsigned __int128>(std::max<std::int64_t>(left, 0)))
    return fail(grid_message, "the grid " + std::to_string(n[0]) + " x " + std::to_string(n[1]) + " x " +
                                  std::to_string(n[2]) + " needs " + decimal_text(4 * points) +
                                  " bytes of densities; the file holds " + std::to_string(std::max<std::int64_t>(left, 0)));
  // A limit or step that is NaN or infinite would otherwise reach the interval search of the
  // display grid, where it is turned into an integer index.
  if (!finite_all({lim[0], lim[1], lim[2], lim[3], lim[4], lim[5], step[0], step[1], step[2]}))
    return fail(grid_message, "the map limits or steps are not finite numbers");
  m.Grid_Dims = n;
  d.Rho_Min = rmin;
  d.Rho_Max = rmax;
  for (int a = 0; a < 3; ++a)
    d.Map_Limits[static_cast<std::size_t>(a)] = {lim[static_cast<std::size_t>(2 * a)], lim[static_cast<std::size_t>(2 * a + 1)]};
  d.Grid_Step = step;
  if (!read_exact(b, Statistics_Block_Bytes)) {
    Input_Error = true;
    return;
  }
  d.Rho_Mean = r32(b);
  d.Rho_Sigma = r32(b + 4);
  Header_Bytes_Read = through_grid + Statistics_Block_Bytes;
}

// Sizes both arrays from Model.Grid_Dims, so the header must have been read. The display grid has
// one node more along each axis: 32 x 32 x 32 densities go with 33 x 33 x 33 displayed values.
// With unchanged dimensions the arrays stay, old contents included.
void Allocate_Density_Arrays() {
  auto& d = Density;
  const auto& n = Model.Grid_Dims;
  const std::array<int, 3> dims{std::max(n[0], 0), std::max(n[1], 0), std::max(n[2], 0)};
  if (d.allocated && d.Rho_Dims == dims) return;
  try {
    // The old map is given up before the new one is requested, so that both need not fit in memory
    // together.
    d.Rho.clear();
    d.Rho_Ext.clear();
    d.Rho.shrink_to_fit();
    d.Rho_Ext.shrink_to_fit();
    // Cleared before the requests that can throw; the early return above must not accept arrays
    // whose allocation failed halfway.
    d.allocated = false;
    d.Rho.resize(static_cast<std::size_t>(dims[0]) * dims[1] * dims[2]);
    d.Rho_Ext.resize(static_cast<std::size_t>(dims[0] + 1) * (dims[1] + 1) * (dims[2] + 1));
    d.Rho_Dims = dims;
    d.allocated = true;
  } catch (const std::bad_alloc&) {
    // Leaves both arrays empty if only one could be had; an empty Rho is then refused by
    // Read_Density_Block.
    d.Rho.clear();
    d.Rho_Ext.clear();
    d.Rho_Dims = {};
    Input_Error = true;
  }
}

void Read_Density_Values() {
  Read_Density_Block();
  if (!Input_Error) Prepare_Display_Grid();
}

// Fills Rho, whose size says how much to read, so Allocate_Density_Arrays must come first. The
// first index runs fastest, in the file as in memory.
void Read_Density_Block() {
  auto& d = Density;
  const std::size_t count = d.Rho.size();
  if (count == 0) return fail("Error reading the binary file...(Density Map...)");
  // Read straight into the array (the run time hands reads this large to the
  // system without its buffer) in slices of 256 KiB that are still in the
  // cache when one pass over their exponent bits looks for NaN and infinity.
  // One read of the whole block would leave the pass to fetch the map from
  // memory again: as fast on an idle machine, up to a fifth slower when
  // other work shares the memory bandwidth.
  constexpr std::size_t slice = 65536;
  bool finite = true;
  for (std::size_t at = 0; at < count; at += slice) {
    const std::size_t n = std::min(slice, count - at);
    float* p = d.Rho.data() + at;
    if (!read_exact(p, 4 * n)) return fail("Error reading the binary file...(Density Map...)");
    // The file holds little-endian floats; only a machine of the other byte order has to turn each
    // value round in place before the check.
    if constexpr (std::endian::native != std::endian::little) {
      for (std::size_t i = 0; i < n; ++i) {
        unsigned char q[4];
        std::memcpy(q, p + i, 4);
        p[i] = runtime::Get_Float32_LE(q);
      }
    }
    // Only notes that something is wrong; the search for the offending point is left to a second
    // pass that a good map does not pay for.
    finite = all_finite(p, n) && finite;
  }
  if (finite) return;
  for (std::size_t p = 0; p < count; ++p)
    if (!std::isfinite(d.Rho[p])) {
      // Turns the running index into 1-based grid indices. For nx = 4, ny = 3 and p = 17: 17 % 4 +
      // 1 = 2, (17 / 4) % 3 + 1 = 2 and 17 / 12 + 1 = 2.
      const std::size_t nx = static_cast<std::size_t>(d.Rho_Dims[0]), ny = static_cast<std::size_t>(d.Rho_Dims[1]);
      return fail("Error reading the binary file...(Density Map...)",
                  "the density at grid point (" + std::to_string(p % nx + 1) + ", " +
                      std::to_string((p / nx) % ny + 1) + ", " + std::to_string(p / (nx * ny) + 1) +
                      ") is not a finite number");
    }
}

// The peaks come straight after the densities and replace the atom list read with the header.
// Without peaks the file has no such block and the header's atoms stay.
void Read_Density_Peaks() {
  if (Model.Num_Peaks < 1) return;
  bool ok = false;
  atoms::Read_Atom_List_Binary(Model.Atom_List, Binary_Unit, ok);
  if (!ok) {
    Model.Atom_List = {};
    fail("Error reading the binary file...( Peaks data...)");
  }
}

// Fills Rho_Ext, the box of n + 1 nodes per axis that is displayed, from the periodic map in Rho.
// Call it again after a change of Map_Limits or Grid_Step. If the sizes do not fit, the grid is
// left alone and only the extremes and the axis flags are worked out.
void Prepare_Display_Grid() {
  auto& d = Density;
  const int nx = d.Rho_Dims[0], ny = d.Rho_Dims[1], nz = d.Rho_Dims[2];
  const std::size_t ex = static_cast<std::size_t>(nx) + 1, ey = static_cast<std::size_t>(ny) + 1,
                    ez = static_cast<std::size_t>(nz) + 1;
  if (nx > 0 && ny > 0 && nz > 0 && d.Rho_Ext.size() == ex * ey * ez) {
    const float* r = d.Rho.data();
    float* out = d.Rho_Ext.data();
    if (whole_cell()) {
      for (std::size_t k = 0; k < ez; ++k) {
        // The last plane lies one full cell on from the first and repeats it; the rows below do
        // the same.
        const std::size_t kk = k == static_cast<std::size_t>(nz) ? 0 : k;
        for (std::size_t j = 0; j < ey; ++j) {
          const std::size_t jj = j == static_cast<std::size_t>(ny) ? 0 : j;
          const float* row = r + (kk * ny + jj) * nx;
          float* o = out + (k * ey + j) * ex;
          std::memcpy(o, row, sizeof(float) * static_cast<std::size_t>(nx));
          // Closes the row at x = 1 with the value at x = 0.
          o[nx] = row[0];
        }
      }
    } else {
      const Axis_Table tx = axis_table(0), ty = axis_table(1), tz = axis_table(2);
      for (std::size_t p = 0; p < ez; ++p) {
        const float fz = tz.f[p];
        const std::size_t k0 = static_cast<std::size_t>(tz.lo[p]), k1 = static_cast<std::size_t>(tz.hi[p]);
        for (std::size_t n = 0; n < ey; ++n) {
          const float fy = ty.f[n];
          const std::size_t j0 = static_cast<std::size_t>(ty.lo[n]), j1 = static_cast<std::size_t>(ty.hi[n]);
          // The four stored rows around this displayed row; along it only the x nodes change.
          const float* r00 = r + (k0 * ny + j0) * nx;  // (j0, k0)
          const float* r01 = r + (k1 * ny + j0) * nx;  // (j0, k1)
          const float* r10 = r + (k0 * ny + j1) * nx;  // (j1, k0)
          const float* r11 = r + (k1 * ny + j1) * nx;  // (j1, k1)
          float* o = out + (p * ey + n) * ex;
          for (std::size_t m = 0; m < ex; ++m) {
            const float fx = tx.f[m];
            const std::size_t i0 = static_cast<std::size_t>(tx.lo[m]), i1 = static_cast<std::size_t>(tx.hi[m]);
            // z first, then y, then x.
            const float c00 = r00[i0] * (1.0f - fz) + r01[i0] * fz;
            const float c10 = r10[i0] * (1.0f - fz) + r11[i0] * fz;
            const float c01 = r00[i1] * (1.0f - fz) + r01[i1] * fz;
            const float c11 = r10[i1] * (1.0f - fz) + r11[i1] * fz;
            // Each step weighs the lower node by 1 - f and the upper by f. At an offset of 0 the
            // upper node has no weight, so displayed points that fall on stored nodes keep the
            // stored values.
            const float c0 = c00 * (1.0f - fy) + c10 * fy;
            const float c1 = c01 * (1.0f - fy) + c11 * fy;
            o[m] = c0 * (1.0f - fx) + c1 * fx;
          }
        }
      }
    }
  }
  // Replaces the extremes read from the file by those of the displayed box, which can miss the
  // map's highest point or cover only part of the cell.
  d.Rho_Min = Big;
  d.Rho_Max = -Big;
  for (float v : d.Rho_Ext) {
    d.Rho_Min = std::min(d.Rho_Min, v);
    d.Rho_Max = std::max(d.Rho_Max, v);
  }
  const auto& a = Model.Cell.Angles;
  // Entry 0 follows the third cell angle, entry 1 the first and entry 2 the second, so 90, 90, 120
  // marks entry 0 alone. The flags are only raised here, never lowered.
  if (std::fabs(a[2] - 90.0f) > Tol) Map_View.Oblique_Axes[0] = true;
  if (std::fabs(a[0] - 90.0f) > Tol) Map_View.Oblique_Axes[1] = true;
  if (std::fabs(a[1] - 90.0f) > Tol) Map_View.Oblique_Axes[2] = true;
}

// Input_Kind decides where the binary comes from: 0 runs the calculation first, 2 takes the file
// named after the text file, 3 converts a MAP file, and other values use the name already in the
// model.
void Read_Density_Binary() {
  auto& m = Model;
  switch (Input_Kind) {
    case 0:
      Run_Fourier_Program();
      if (Input_Error) return;
      m.Binary_File = with_extension(m.Input_File.view(), "bin");
      break;
    case 2: m.Binary_File = with_extension(Ascii_File.view(), "bin"); break;
    case 3:
      // A blank name means that the map is not yet converted; once it is filled, a later call
      // opens that binary without converting again.
      if (m.Binary_File.is_blank()) {
        m.Binary_File = with_extension(Ascii_File.view(), "bin");
        Convert_Map_To_Binary();
        if (Input_Error) return;
      }
      break;
    default: break;
  }
  const std::string path = work_path(m.Binary_File.view());
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  o.form = runtime::File_Form::Unformatted;
  o.access = runtime::File_Access::Stream;
  if (runtime::Open_Unit(Binary_Unit, path, o) != runtime::Io_Ok) {
    messages::Show_Error("Error opening the binary file\n" + path);
    Input_Error = true;
    return;
  }
  // Has to precede the reading, since Prepare_Display_Grid raises axis flags in Map_View that a
  // later reset could drop.
  Reset_Map_View();
  Read_Density_Header();
  if (!Input_Error) Allocate_Density_Arrays();
  if (!Input_Error) Read_Density_Values();
  if (!Input_Error) Read_Density_Peaks();
  // Reached after a failed step too, so the unit does not stay open for the next file.
  runtime::Close_Unit(Binary_Unit);
  if (Input_Error) return;
  // The menus change only once the whole map is in; a failure returns above and leaves them as
  // they were.
  Set_Menu_Enabled(Menu_Fourier_Program, Input_Kind != 0);
  for (int c : {Menu_Edit, Menu_Calculations, Menu_Plot, Menu_Save, Menu_Print_File}) Set_Menu_Enabled(c, true);
}

namespace {

// Reads the text file opened on Ascii_Unit and counts its lines for the error messages. Its fail
// also closes the unit, so the converter can return straight after it.
struct Map_Reader {
  std::string path;
  int line_no = 0;
  bool next(std::string& line) {
    // A failed read is not counted: at the end of the file the message names the last line that
    // was read.
    if (runtime::Read_Record(Ascii_Unit, line) != runtime::Io_Ok) return false;
    ++line_no;
    return true;
  }
  void fail(std::string_view message, std::string_view detail) {
    messages::Show_Error(std::string(message) + "\n" + path + ", line " + std::to_string(line_no) + ": " +
                         std::string(detail));
    Input_Error = true;
    runtime::Close_Unit(Ascii_Unit);
  }
};

// The next number of the density block: blanks, commas and tabs separate them.
bool next_value(std::string_view& rest, float& v, bool& bad) {
  // There are three outcomes: false when the line holds no more words, true with bad unset for a
  // number, and true with bad set for a word that is none. In the last two cases rest has moved
  // past the word.
  bad = false;
  std::size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == ',' || rest[i] == '\t' || rest[i] == '\r')) ++i;
  rest.remove_prefix(i);
  if (rest.empty()) return false;
  std::size_t e = 0;
  while (e < rest.size() && rest[e] != ' ' && rest[e] != ',' && rest[e] != '\t' && rest[e] != '\r') ++e;
  std::string word(rest.substr(0, e));
  rest.remove_prefix(e);
  // Exponents written with D, as in 1.5D-3, are not understood by from_chars; with e the word
  // reads as 0.0015.
  for (char& c : word)
    if (c == 'd' || c == 'D') c = 'e';
  const char* b = word.data();
  // from_chars accepts a leading minus but no plus.
  if (!word.empty() && word[0] == '+') ++b;
  const auto r = std::from_chars(b, word.data() + word.size(), v);
  // The whole word must be used up, so 1.5x is bad; nan and inf do parse and are caught by the
  // finiteness test.
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(v)) bad = true;
  return true;
}

// Whether the text file has a line beginning with GRID (after blanks) followed
// by a line beginning with DENSITY_MAP.
bool has_map_blocks(const std::string& path) {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Ascii_Unit, path, o) != runtime::Io_Ok) return false;
  std::string line;
  bool grid = false, found = false;
  while (runtime::Read_Record(Ascii_Unit, line) == runtime::Io_Ok) {
    if (grid) {
      // Only the line directly after the first GRID line counts, and it must begin in the first
      // column, as the converter also demands.
      found = line.rfind("DENSITY_MAP", 0) == 0;
      break;
    }
    grid = runtime::Adjust_Left(line).rfind("GRID", 0) == 0;
  }
  runtime::Close_Unit(Ascii_Unit);
  return found;
}

}  // namespace

// Makes the binary named in Model.Binary_File from the text file. The file is read twice: first as
// a structure file for cell, space group and atoms, then line by line for title, grid and
// densities. Model and Density are filled on the way, before the output is written.
void Convert_Map_To_Binary() {
  auto& m = Model;
  auto& d = Density;
  const std::string path = work_path(Ascii_File.view());
  structure_files::Read_Structure_File(path, m.Cell, d.Space_Group, m.Atom_List, "CFL");
  if (structure_files::Structure_Files_Error_State.flag) {
    const std::string why(structure_files::Structure_Files_Error_State.message.trimmed());
    // A file without the GRID line and DENSITY_MAP block is no map at all: it is
    // named as such rather than by what its structure lines lack.
    if (!has_map_blocks(path))
      messages::Show_Error("The file " + path + " is not a density map: a MAP file has a GRID line followed by a "
                           "DENSITY_MAP block (" + why + ")");
    else
      messages::Show_Error(why + "\n" + path);
    Input_Error = true;
    return;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Ascii_Unit, path, o) != runtime::Io_Ok) {
    messages::Show_Error("Opening the Ascii File\n" + path);
    Input_Error = true;
    return;
  }
  Map_Reader in{path};
  const char* grid_message = "Opening the Ascii File in MAP format (Grid Dimensions)";
  std::string line;
  if (!in.next(line)) return in.fail(grid_message, "the file ends before its GRID line");
  // The first line is passed over; this second one becomes the title, cut to 80 characters.
  if (!in.next(line)) return in.fail(grid_message, "the file ends before its GRID line");
  m.Title = line.substr(0, std::min<std::size_t>(80, line.size()));
  for (;;) {
    if (!in.next(line)) return in.fail(grid_message, "the file ends before its GRID line");
    line = runtime::Adjust_Left(line);
    if (line.rfind("GRID", 0) == 0) break;
  }
  // Set to fixed values here, so that the header written below does not carry those of an earlier
  // job.
  m.Fourier_Kind = 1;
  m.F000 = 0.0f;
  m.F_Scale = 1.0f;
  std::array<int, 9> g{};
  {
    std::string_view rest = std::string_view(line).substr(std::min<std::size_t>(4, line.size()));
    int count = 0;
    for (; count < 9; ++count) {
      float v = 0;
      bool bad = false;
      // Words are read as floats, so whole numbers are asked for explicitly; the bound of 2.0e9
      // keeps the cast within the range of int. All nine must be present, though only the first
      // three, the dimensions, are used.
      if (!next_value(rest, v, bad) || bad || v != std::floor(v) || std::fabs(v) > 2.0e9f) break;
      g[static_cast<std::size_t>(count)] = static_cast<int>(v);
    }
    if (count < 9) return in.fail(grid_message, "the GRID line needs nine integers");
  }
  if (g[0] <= 0 || g[1] <= 0 || g[2] <= 0) return in.fail(grid_message, "a grid dimension is not positive");
  const std::int64_t points = std::int64_t{g[0]} * g[1] * g[2];
  if (points > std::numeric_limits<std::int32_t>::max())
    return in.fail(grid_message, "the grid " + std::to_string(g[0]) + " x " + std::to_string(g[1]) + " x " +
                                     std::to_string(g[2]) + " has more than 2147483647 points");
  if (!in.next(line)) return in.fail("Keyword DENSITY_MAP not provided!", "the file ends after its GRID line");
  if (line.substr(0, std::min<std::size_t>(11, line.size())) != "DENSITY_MAP")
    return in.fail("Keyword DENSITY_MAP not provided!", "the line after GRID is not DENSITY_MAP");
  // Every value takes at least two characters (a digit and a separator).
  if (points > os::file_info(path).size / 2 + 1)
    return in.fail("Error reading the Ascii File in MAP format (data)",
                   "the grid " + std::to_string(g[0]) + " x " + std::to_string(g[1]) + " x " + std::to_string(g[2]) +
                       " holds more values than the file can");
  std::vector<float> work(static_cast<std::size_t>(points), 0.0f);
  std::size_t got = 0;
  // Values may be split over lines in any way, and blank lines are passed over. Reading stops at
  // the last value needed; whatever follows it is ignored.
  while (got < work.size()) {
    if (!in.next(line))
      return in.fail("Error reading the Ascii File in MAP format (data)",
                     "the file ends after " + std::to_string(got) + " of " + std::to_string(points) + " values");
    std::string_view rest(line);
    float v = 0;
    bool bad = false;
    while (got < work.size() && next_value(rest, v, bad)) {
      if (bad)
        return in.fail("Error reading the Ascii File in MAP format (data)",
                       "value " + std::to_string(got + 1) + " is not a finite number");
      work[got++] = v;
    }
  }
  runtime::Close_Unit(Ascii_Unit);
  m.Grid_Dims = {g[0], g[1], g[2]};
  density_maps::Calc_Rho_Statistics(density_maps::Map_View<const float>(work, g[0], g[1], g[2]), d.Rho_Max, d.Rho_Min,
                                    d.Rho_Mean, d.Rho_Sigma);
  // The map covers exactly one cell, so the display grid is later filled by the plain copy.
  d.Map_Limits = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  d.Grid_Step = {1.0f / static_cast<float>(g[0]), 1.0f / static_cast<float>(g[1]), 1.0f / static_cast<float>(g[2])};

  const std::string bin = work_path(m.Binary_File.view());
  if (os::file_info(bin).exists) {
    messages::Ask_Yes_No("The binary file " + bin + " exists already. Do you want to replace it with the map of " +
                             path + "?",
                         "Converting the MAP file");
    if (guikit::message_box_answer() != guikit::Answer_Yes) {
      // A refusal is passed on as an error without a further message, which keeps the caller from
      // opening the old binary as if it were this map.
      Input_Error = true;
      return;
    }
  }
  // The new file is written under a temporary name in the same place and takes the final name only
  // when complete; an existing binary survives a failed write.
  const std::string tmp = os::make_file_beside(bin, ".tmp");
  runtime::Open_Options w;
  w.status = runtime::File_Status::Replace;
  w.action = runtime::File_Action::Write;
  w.form = runtime::File_Form::Unformatted;
  w.access = runtime::File_Access::Stream;
  if (tmp.empty() || runtime::Open_Unit(Binary_Unit, tmp, w) != runtime::Io_Ok) {
    if (!tmp.empty()) os::delete_file(tmp);
    messages::Show_Error("Opening the Binary File\n" + bin);
    Input_Error = true;
    return;
  }
  // From here on the order and widths must match Read_Density_Header block for block; a field
  // added on one side shifts all that follow on the other.
  std::string head;
  put_text(head, m.Title.view(), Title_Bytes);
  put_text(head, Program_Version, Version_Bytes);
  bool ok = runtime::Write_Bytes(Binary_Unit, head.data(), head.size()) == runtime::Io_Ok;
  ok = ok && cell::Write_Cell_Binary(m.Cell, Binary_Unit) == runtime::Io_Ok;
  ok = ok && symmetry::Write_SpaceGroup_Binary(d.Space_Group, Binary_Unit) == runtime::Io_Ok;
  ok = ok && atoms::Write_Atom_List_Binary(m.Atom_List, Binary_Unit) == runtime::Io_Ok;
  std::string b;
  // The input and reflection names are left blank but keep their width.
  put_text(b, "", Name_Length);
  put_text(b, m.Binary_File.view(), Name_Length);
  put_text(b, "", Name_Length);
  put_text(b, m.Atoms_File.view(), Name_Length);
  for (int c : m.Column_Of) runtime::Put_Int32_LE(b, c);
  runtime::Put_Int32_LE(b, m.List_Mode);
  for (float v : {m.Dist_Min, m.Dist_Max, m.Angle_Dist_Max}) runtime::Put_Float32_LE(b, v);
  for (float v : {m.F000, m.F_Scale}) runtime::Put_Float32_LE(b, v);
  runtime::Put_Int32_LE(b, m.Fourier_Kind);
  for (float v : {m.S_Min, m.S_Max, m.Sigma_Cut}) runtime::Put_Float32_LE(b, v);
  // No peaks: Read_Density_Peaks then expects nothing after the densities.
  runtime::Put_Int32_LE(b, 0);
  for (int a = 0; a < 3; ++a) runtime::Put_Int32_LE(b, g[static_cast<std::size_t>(a)]);
  for (float v : {d.Rho_Min, d.Rho_Max}) runtime::Put_Float32_LE(b, v);
  for (const auto& l : d.Map_Limits)
    for (float v : l) runtime::Put_Float32_LE(b, v);
  for (float v : d.Grid_Step) runtime::Put_Float32_LE(b, v);
  for (float v : {d.Rho_Mean, d.Rho_Sigma}) runtime::Put_Float32_LE(b, v);
  for (float v : work) runtime::Put_Float32_LE(b, v);
  ok = ok && runtime::Write_Bytes(Binary_Unit, b.data(), b.size()) == runtime::Io_Ok;
  // Close_Unit stands first so that it runs even after a failed write, and its own failure also
  // counts against the file.
  ok = runtime::Close_Unit(Binary_Unit) == runtime::Io_Ok && ok;
  if (!ok) os::delete_file(tmp);
  if (!ok || !os::replace_file_with(bin, tmp)) {
    messages::Show_Error("Opening the Binary File\n" + bin + ": the file could not be written");
    Input_Error = true;
  }
}

// Writes the title, the cell and one line per node of the section in view: horizontal position,
// vertical position, density. Without a display grid only the first two lines are written.
void Write_Section_Ascii() {
  const auto& m = Model;
  const auto& d = Density;
  std::vector<std::string> lines;
  lines.push_back(m.Title.str());
  lines.push_back("CELL " + runtime::Format_Text("(6f12.5)", {m.Cell.Lengths[0], m.Cell.Lengths[1], m.Cell.Lengths[2],
                                                             m.Cell.Angles[0], m.Cell.Angles[1], m.Cell.Angles[2]}));
  const int nx = d.Rho_Dims[0] + 1, ny = d.Rho_Dims[1] + 1, nz = d.Rho_Dims[2] + 1;
  const auto& f = Section_Frame;
  // r counts along the horizontal axis and s along the vertical, both from 1: with H_Min = 0 and
  // H_Step = 0.25, r = 3 lies at 0.5.
  const auto node = [&](int r, int s, float v) {
    const float u = f.H_Min + static_cast<float>(r - 1) * f.H_Step;
    const float w = f.V_Min + static_cast<float>(s - 1) * f.V_Step;
    lines.push_back(runtime::Format_Text("(2f10.4,3x,f15.3)", {u, w, v}));
  };
  if (!d.Rho_Ext.empty()) {
    const auto& li = Map_View.Layer_Index;
    // The axes go round in a cycle: y and z at fixed x, z and x at fixed y, x and y at fixed z.
    // The layer number is clamped, so one beyond the map gives the nearest layer.
    switch (Map_View.View_Axis) {
      case 2: {
        const int i = std::clamp(li[0], 1, nx);
        for (int r = 1; r <= ny; ++r)
          for (int s = 1; s <= nz; ++s) node(r, s, d.rho_ext(i, r, s));
        break;
      }
      case 3: {
        const int j = std::clamp(li[1], 1, ny);
        for (int r = 1; r <= nz; ++r)
          for (int s = 1; s <= nx; ++s) node(r, s, d.rho_ext(s, j, r));
        break;
      }
      default: {
        const int k = std::clamp(li[2], 1, nz);
        for (int r = 1; r <= nx; ++r)
          for (int s = 1; s <= ny; ++s) node(r, s, d.rho_ext(r, s, k));
        break;
      }
    }
  }
  const std::string path = work_path(Ascii_File.view());
  if (!Replace_File_With_Lines(path, lines)) {
    messages::Show_Error("Opening the Ascii File\n" + path);
    Input_Error = true;
  }
}

}  // namespace qv::fourier
