#include "library/structure_files/shx_instructions.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "library/text/text_basics.h"

namespace qv::structure_files::detail {

namespace {

// The instructions of SHELXS, SHELXL and SHELXT (their manuals' lists),
// which are what may stand first on a line of an .ins or .res file.
constexpr std::string_view shx_instructions[] = {
    "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND", "BUMP", "CELL", "CGLS",
    "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX", "DISP", "EADP", "EGEN", "END",  "EQIV",
    "ESEL", "EXTI", "EXYZ", "FEND", "FIND", "FLAT", "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF",
    "HOPE", "HTAB", "INIT", "ISOR", "L.S.", "LAUE", "LATT", "LIST", "LONE", "MERG", "MOLE", "MORE", "MOVE", "MPLA",
    "NCSY", "NEUT", "NOTR", "OMIT", "PART", "PATT", "PHAN", "PLAN", "PRIG", "PSEE", "REM",  "RESI", "RIGU",
    "RTAB", "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "SPIN", "STIR", "SUMP", "SWAT", "SYMM",
    "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT", "WIGL", "WPDB", "XNPD",
    "ZERR",
};

}  // namespace

bool is_shx_instruction(std::string_view word) {
  const std::string key = text::Upper_Case(word.substr(0, 4));
  return std::find(std::begin(shx_instructions), std::end(shx_instructions), key) != std::end(shx_instructions);
}

}  // namespace qv::structure_files::detail
