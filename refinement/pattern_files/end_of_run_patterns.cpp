/*
 * Prints the closing block of array dimensions to a numbered output unit, one formatted record
 * after another. The first part takes its values from the run dimensions and the memory total, so
 * these must be final before the call; the second part goes through a constant table of labels,
 * values and texts. Both share one small writer and one padding helper, which keep the columns
 * aligned.
 */
#include "refinement/pattern_files/end_of_run_patterns.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/run_state.h"

namespace qv::pattern_files {

namespace {

// Fills with blanks on the right and never cuts: a text already longer than the width comes back
// whole, and width 0 leaves it as it is.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

}  // namespace

void Write_Array_Dimensions(int unit) {
  const auto& D = tables::Run_Dimensions;
  // Each rule has a leading blank like the other lines of the listing, 66 dashes for the run's own
  // dimensions and 58 for the fixed ones.
  const std::string long_rule = " " + std::string(66, '-'), short_rule = " " + std::string(58, '-');
  // Each call writes its own record or records; a slash in the format adds a blank line, before
  // the text in (/,A) and after it in (A,/).
  auto put = [unit](const char* format, std::initializer_list<runtime::Out_Item> items) {
    runtime::Write_Formatted(unit, format, items);
  };
  put("(/,A)", {long_rule});
  put("(A,I2)", {" => Number of bytes for floating point variables:", 4});
  put("(A)", {" => Dimensions of dynamic allocated arrays in this run of Quorvane:"});
  put("(A,/)", {long_rule});
  // I9 shows a total of ten digits or more as asterisks.
  const int memory = static_cast<int>(std::clamp<std::int64_t>(dimensions::Array_Memory_Total, -99999999, 2147483647));
  put("(A,I9,A,/)", {" => Total approximate array memory (dynamic + static): ", memory, " bytes"});
  // Label, value and text take 14, 8 and 60 columns here; a value above 99999999 does not fit I8
  // and prints as asterisks.
  put("(A,I8,A)", {"    MaxPOINT= ", D.MaxPOINT, padded(" Max.num. of points(+int. Inten.)/diffraction pattern", 60)});
  put("(A,I8,A)", {"    MaxREFLT= ", D.MaxREFLX, padded(" Max.num. of reflections/diffraction pattern", 59)});
  put("(A,I8,A)", {"    MaxPARAM= ", D.MaxPARAM, padded(" Max.num. of refinable parameters", 59)});
  put("(A,I8,A)", {"    MaxOVERL= ", D.MaxOVERL, padded(" Max.num. of overlapping reflections", 59)});
  put("(/,A)", {short_rule});
  put("(A,I2)", {" => Number of bytes for floating point arrays:", 4});
  put("(A)", {" => Dimensions of fixed arrays in this release of Quorvane:"});
  put("(A,/)", {short_rule});
  struct Fixed {
    const char* label;
    int value;
    const char* text;
    std::size_t width;
  };
  // The values are written out here rather than read from the tables, so a changed dimension has
  // to be changed in this list as well. The order of the entries is the order of the lines. Width
  // 0 leaves the long N_EQ text without trailing blanks.
  static constexpr Fixed fixed[] = {
      {"    NPATT   = ", 80, " Max.num. of powder diffraction patterns", 60},
      {"    NATS    = ", 830, " Max.num. of atoms (all kind) in asymmetric unit", 60},
      {"    MPAR    = ", 1800, " Max.num. of non atomic parameters/phase", 60},
      {"    IEXCL   = ", 30, " Max.num. of excluded regions", 60},
      {"    IBACP   = ", 277, " Max.num. of background points for interpolation", 60},
      {"    NPHT    = ", 16, " Max.num. of phases", 60},
      {"    NMAGM   = ", 8, " Max.num. of rotation-matrices sets for magnetic structure", 60},
      {"    NBASIS  = ", 12, " Max.num. of basis functions associated to a single atom", 60},
      {"    NIREPS  = ", 9, " Max.num. of irreducible representations to be combined", 60},
      {"    N_EQ    = ", 384, " Max.num. of user-supplied symmetry operators/propagation vectors", 0},
      {"    NGL     = ", 300, " Max.num. of global parameters/diffraction pattern", 60},
      {"    N_LINC  = ", 30, " Max.num. of global linear restraints", 61},
      {"    NAT_P   = ", 64, " Max.num. of atomic parameters per atom", 60},
      {"    NCONST  = ", 500, " Max.num. of slack constraints per phase", 60},
      {"    N_SPE   = ", 30, " Max.num. of different chemical species", 60},
      {"    N_FORM  = ", 60, " Max.num. of scattering factor values in a table", 60},
      {"    NPR     = ", 150, " Max.num. of points defining a numerical profile", 60},
      {"    INPR    = ", 25, " Max.num. of different numerical peak shapes", 60},
      {"    NPRC    = ", 150, " Max.num. of terms in the table for correcting intensities", 60},
      {"    NSOL    = ", 10, " Max.num. of solutions to be stored in Montecarlo searchs", 60},
  };
  for (const auto& f : fixed) put("(A,I8,A)", {f.label, f.value, padded(f.text, f.width)});
}

}  // namespace qv::pattern_files
