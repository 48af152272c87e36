// What the geometry options share: the answers of 80 characters read as
// numbers, the missing-cell refusal, the search bound.
// Uses: the calculator's console layer, the run time's list-directed reads.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "library/structure/cell_settings.h"

namespace qv::crystal_calculator::geometry_answers {

enum class Line { Blank, Bad, Read };

// One answer of 80 characters: Blank when empty (the option leaves), Read
// when its first n values read in free format (finite reals; integers of 32
// bits), Bad otherwise. Values after the n-th are ignored.
Line Ask_Ints(std::string_view prompt, int* values, int n);
Line Ask_Reals(std::string_view prompt, float* values, int n);
inline Line Ask_Ints(std::string_view prompt, std::array<int, 3>& v) { return Ask_Ints(prompt, v.data(), 3); }
inline Line Ask_Reals(std::string_view prompt, std::array<float, 3>& v) { return Ask_Reals(prompt, v.data(), 3); }

// The lines of a screen's head, one console line each.
void Write_Lines(std::initializer_list<std::string_view> lines);

// " -> The unit cell must be given first !" and the pause when no cell is
// current; true when there is one.
bool Cell_Given_Or_Refuse();

// The message, then the pause.
void Refuse(std::string_view message);

// The questions that close the face options ([10] and the polygon screen):
// the longest edge dmax (" -> Error in n_max ... retry!" unless a positive
// number), the tolerance (at least 1 degree; 1 when unreadable), then the
// direct-lattice basis of the plane (hkl) within dmax, with its message when
// there is none. Leave: a blank answer or the end of the input; Again: a
// refusal was shown and paused, the pass starts again; Read: all is set.
enum class Face_Search { Leave, Again, Read };
Face_Search Ask_Face_Search(const std::array<int, 3>& hkl, std::string_view mode, float& dmax, float& tol,
                            cell::Zone_Basis_Type& zone);

// The largest number of index triples (or lattice vectors) a search may
// visit: beyond it the option refuses.
constexpr std::int64_t Max_Search = 200000000;

}  // namespace qv::crystal_calculator::geometry_answers
