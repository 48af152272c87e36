// The calculated spin density of a phase whose magnetic atoms carry orbital
// or multipole form-factor models, as a binary grid file: the amplitudes of
// every reflection up to sin(theta)/lambda = 1, expanded over the whole
// reciprocal lattice with the space-group operators, synthesised by a
// three-dimensional FFT and written as <code>_dens.pgrid.
// Uses: the run tables (phases, atoms, file names, dimensions), the
// spin-density amplitudes of the magnetic factors, the reflection generator,
// the FFT, the grid export of the structure files, the run messages.
#pragma once

namespace qv::pattern_files {

// The extent of the map along an axis of length `length` (A) for the grid
// step `step` and the largest index hmax of the reflections: int(length /
// step + 0.5), raised to 2 hmax + 1 when not above 2 hmax, then 8 when
// below 8, else the next power of two (a value above 2^20 is kept).
int Spin_Density_Grid_Extent(float length, float step, int hmax);

// Whether the final output asks phase p for its map: |Fou| of pattern 1 is
// 6, or the data of p in pattern 1 are flipping ratios (Itypdata 2) and
// |Fou| of pattern 1 is 4.
bool Spin_Density_Map_Asked(int p);

// Whether phase p has an atom whose species is an orbital or multipole
// model (MULT, DIPO, QUAD, HXAP, DISP, MPOL); only such phases write a map.
bool Phase_Has_Density_Models(int p);

// The map of phase k from pattern i (its nat atoms after `offset`). Each
// amplitude h' of the half space is stored with its conjugate at -h', so
// the map is the whole density less its mean. The grid step is that of the
// phase's NN_GRID or 0.2 A; each extent the next power of two of at least
// 8 and above twice the largest index. A phase without a model atom writes
// no map and says so; when more than one phase of the job writes a map,
// each is named <code>_dens_<k>.pgrid. An extent beyond 2^20 or a grid that
// cannot be allocated gives " => Error Allocating memory for RHO array"
// and no file; a file that cannot be opened gives the grid writer's
// message.
void Write_Spin_Density_File(int i, int k, int offset, int nat);

}  // namespace qv::pattern_files
