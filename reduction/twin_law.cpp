/*
 * Reads the twin-law commands of a control file into a Twin_Law record, then lists them and turns
 * the input matrices into those that act on reflection indices. Read_Twin_Law fills the record
 * command by command and sets twin_complete at TWIN_end or at the end of the file; without that
 * flag Write_Twin_Law does nothing. Write_Twin_Law also changes the record: it replaces the UB
 * matrix and the domain matrices in place, so it belongs after the reading and runs once per law
 * read. The small matrix helpers at the top serve both steps.
 */
#include "reduction/twin_law.h"

#include <cmath>
#include <span>
#include <vector>

#include "library/instruments/console_messages.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_io.h"

namespace qv::reduction {

namespace {

using M3 = math3d::Matrix3<float>;

// The library matrix counts rows and columns from 1 and Mat3 from 0, hence the shift by one here
// and in from_m3.
M3 to_m3(const Mat3& a) {
  M3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = a[i][j];
  return m;
}

Mat3 from_m3(const M3& m) {
  Mat3 a{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m(i + 1, j + 1);
  return a;
}

// Each element is summed in double and rounded to float once, which keeps the rounding of chained
// products small.
Mat3 mul(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double x = 0;
      for (int k = 0; k < 3; ++k) x += double(a[i][k]) * b[k][j];
      c[i][j] = float(x);
    }
  return c;
}

// The inverse with its zeros written without sign.
Mat3 inverse(const Mat3& a) {
  // The inverse is computed by the library in float; the conversions on both sides only move the
  // index base.
  Mat3 b = from_m3(math3d::Inverse_3x3_Or_Zero(to_m3(a)));
  // With the default rounding, -0.0f + 0.0f gives +0.0f and every other value stays as it is, so
  // the listing shows no "-0.00000".
  for (auto& row : b)
    for (float& x : row) x += 0.0f;
  return b;
}

Mat3 transpose(const Mat3& a) {
  Mat3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

// Reads exactly n finite reals from one line of text into v. On false, v may hold a mixture of
// read values and NaN, so the callers drop it.
bool read_reals(std::string_view text, float* v, int n) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < n; ++i) items.emplace_back(v[i]);
  std::string src(text);
  bool given = false;
  // The source hands out the text once and then reports the end of the file. A list that is too
  // short, such as "1 0 0" where nine values are due, therefore fails instead of running on into
  // the next command line.
  const runtime::Record_Source one = [&](std::string& r) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    r = src;
    return runtime::Io_Ok;
  };
  // A list-directed read may leave an item untouched, as between two commas. Starting from NaN
  // makes such a gap visible to the check after the read, which also refuses infinite values.
  for (int i = 0; i < n; ++i) v[i] = std::nanf("");
  if (runtime::List_Read(one, std::span<const runtime::In_Item>(items)) != runtime::Io_Ok) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The nine values are taken row by row: v[5], the sixth number on the line, becomes m[1][2].
Mat3 by_rows(const float* v) {
  Mat3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = v[3 * i + j];
  return m;
}

void rows(int unit, const Mat3& m) {
  for (int i = 0; i < 3; ++i)
    put_formatted(unit, "(a,3f10.5)", {std::string(19, ' '), m[i][0], m[i][1], m[i][2]});
}

// Fills up with blanks to the width; a longer text is kept whole, not cut.
std::string padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.resize(width, ' ');
  return r;
}

}  // namespace

// Handles one command per record until TWIN_end, the end of the file or an error. Only the domain
// count is reset here, so the other fields keep what the caller's record held; a fresh Twin_Law is
// expected. Commands that match no branch are passed over without a message.
bool Read_Twin_Law(int unit, Twin_Law& twin, int& line_no, std::string_view file) {
  twin.n_domains = 0;
  std::string line;
  // Ends the reading without setting twin_complete. With a fresh record, Write_Twin_Law then skips
  // the whole law, including the commands already stored.
  auto failed = [&](std::string_view message) {
    instruments::Write_Error_And_Stop(message);
    console(" => (" + std::string(runtime::Trim_Right(file)) + ", line " + std::to_string(line_no) + ")");
    return true;  // the reading ends; the run goes on with what was read
  };
  // Only tests for room and reports; the caller raises n_domains itself. The arrays have
  // MAX_DOMAINS + 1 elements with index 0 unused, so the last index allowed is 24.
  auto add_domain = [&](std::string_view command) {
    if (twin.n_domains >= MAX_DOMAINS) {
      console(" => " + std::string(command) + " refused: a twin law holds at most " + std::to_string(MAX_DOMAINS) +
              " domains (" + std::string(runtime::Trim_Right(file)) + ", line " + std::to_string(line_no) + ")");
      return false;
    }
    return true;
  };
  while (true) {
    if (runtime::Read_Record(unit, line) != runtime::Io_Ok) {
      twin.twin_complete = true;
      return true;
    }
    // Blank and comment lines count too, so the number in a message matches the position in the
    // control file.
    ++line_no;
    if (line.size() > 132) line.resize(132);
    const std::string l = runtime::Adjust_Left(line);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // The command is the first eight characters after the leading blanks, compared with regard to
    // case. From "  TWIN_rot 0 0 1 90" come the command "TWIN_rot" and the value " 0 0 1 90".
    const std::string cmd = l.substr(0, std::min<std::size_t>(8, l.size()));
    const std::string value = l.size() > 8 ? l.substr(8) : std::string();
    float v[9];
    if (cmd == "TWIN_nam") {
      twin.twin_name = value.substr(0, std::min<std::size_t>(80, value.size()));
    } else if (cmd == "TWIN_typ") {
      // The start value 0 lies outside the accepted range, so a read that leaves it untouched is
      // still refused below.
      int type = 0;
      if (runtime::List_Read_Text(value, {type}) != runtime::Io_Ok)
        return failed(" => Error reading the TWIN law file, item: TWIN_typ");
      if (type < 1 || type > 4) return failed(" => Illegal TWIN_typ: It should be 1,2 or 3!");
      twin.twin_type = type;
      // Domain 1 is the reference and has no command of its own, so it is counted here and the
      // first TWIN_rot fills index 2. Two TWIN_rot lines then give n_domains = 3. Since this sets
      // the count anew, the type has to come before the rotations.
      if (type == 4) twin.n_domains = 1;
    } else if (cmd == "TWIN_trf") {
      if (!read_reals(value, v, 9)) return failed(" => Error reading the TWIN law file, item: TWIN_trf");
      twin.trf_matrix = by_rows(v);
      twin.trf_given = true;
    } else if (cmd == "TWIN_rot") {
      // The values are read before the room is tested, so a malformed line ends the reading even
      // when the law is already full, while a well-formed one is just skipped.
      if (!read_reals(value, v, 4)) return failed(" => Error reading the TWIN law file, item: TWIN_rot");
      if (!add_domain(cmd)) continue;
      const int n = ++twin.n_domains;
      twin.rot_axis[n] = {v[0], v[1], v[2]};
      twin.rot_angle[n] = v[3];
      const cell::Matrix3 r = cell::Make_Axis_Rotation_Matrix({v[0], v[1], v[2]}, v[3]);
      twin.rot_matrix[n] = from_m3(r);
    } else if (cmd == "TWIN_mat") {
      if (!read_reals(value, v, 9)) return failed(" => Error reading the TWIN law file, item: TWIN_mat");
      if (!add_domain(cmd)) continue;
      twin.domain_matrix[++twin.n_domains] = by_rows(v);
    } else if (cmd == "TWIN_ubm") {
      if (!read_reals(value, v, 9)) return failed(" => Error reading the TWIN law file, item: TWIN_ubm");
      twin.ub_matrix = by_rows(v);
      twin.ub_given = true;
    } else if (cmd == "TWIN_mac") {
      twin.twin_machine = value.substr(0, std::min<std::size_t>(6, value.size()));
    } else if (cmd == "TWIN_spg") {
      // Leading blanks go before the cut, so the 20 characters count from the first one of the
      // symbol.
      std::string sym = runtime::Adjust_Left(value);
      twin.twin_spg_symbol = std::string(runtime::Trim_Right(sym.substr(0, std::min<std::size_t>(20, sym.size()))));
      twin.twin_spg_given = true;
    } else if (cmd == "TWIN_end") {
      twin.twin_complete = true;
      return true;
    }
  }
}

// Lists the input first and the final matrices last, since the computation overwrites the input.
// Errors leave by a plain return, with the part listed so far already written.
void Write_Twin_Law(int unit, Twin_Law& twin, const cell::Cell_Type* cell) {
  if (!twin.twin_complete) return;
  const int u = unit;
  put_line(u, "");
  put_line(u, "    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS");
  put_line(u, "    ------------------------------------------");
  put_line(u, "");
  put_line(u, " => Name of the twin-law: " + std::string(runtime::Trim_Right(twin.twin_name)));
  static const std::vector<std::string> texts[4] = {
      {"         The domains contributing to an observation have indices",
       "         obtained from the input (h,k,l) by multiplying the vector",
       "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}",
       "         The domains contributing to each observation are those that",
       "         give integer indices (hkl)n after applying the matrix P.", "         The new indices are (hkl)n."},
      {"         The input indices are given w.r.t. the super-lattice. It is",
       "         supposed that a sub-lattice exist and the orientation of the",
       "         superlattice could have different orientational domains.",
       "         Each domain is entered as a matrix relating the superlattice",
       "         direct cell to the parent sub-lattice."},
      {"         The input indices correspond to the first domain. The orientation",
       "         of the first domain with respect to a cartesian frame is given",
       "         by the user as well as for the other domains.",
       "         Each domain is given by the orientation in the Cartesian frame",
       "         of each cell parameter a, b, c. Only the direction is needed."},
      {"         The input indices correspond to the first domain. The orientation",
       "         of the n-domain (n/=1) is obtained by a rotation matrix for which",
       "         only the direction in the Busing-Levy cartesian frame attached to the",
       "         crystal and the value of the angle are given. The program calculates",
       "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to",
       "         all equivalent reflections plus those that have a close value of",
       "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may",
       "         contribute to the total intensity.", "          "}};
  static const std::size_t widths[4] = {70, 71, 75, 81};
  if (twin.twin_type >= 1 && twin.twin_type <= 4) {
    put_line(u, " => Type of the twin-law:  TWIN_typ=" + std::to_string(twin.twin_type) + " ");
    const auto& t = texts[twin.twin_type - 1];
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Each type pads its lines to one common width; the last line of type 3 has its own.
      std::size_t w = widths[twin.twin_type - 1];
      if (twin.twin_type == 3 && i + 1 == t.size()) w = 76;
      put_line(u, padded(t[i], w));
    }
  }
  // The tolerance is a setting of the math library and is not put back here. The next line lists
  // the same value as a literal, so both must be changed together.
  math::Set_Math_Tolerance(0.001f);
  put_formatted(u, "(a,f6.3)", {" => Epsilon for real/integer comparisons set to: ", 0.001f});
  put_formatted(u, "(a,i3)", {" => Number of matrices describing the twin-law: ", twin.n_domains});
  if (twin.twin_type == 4) {
    for (int n = 2; n <= twin.n_domains; ++n) {
      put_line(u, "");
      put_formatted(u, "(a,i3)", {" => Input axis and angle for domain Number: ", n});
      put_formatted(u, "(a,3f10.5,a,f10.5)",
                    {"            [uvw]=[", twin.rot_axis[n][0], twin.rot_axis[n][1], twin.rot_axis[n][2],
                     "]   ang=", twin.rot_angle[n]});
      put_line(u, "    Rotation matrix: ");
      rows(u, twin.rot_matrix[n]);
    }
  } else {
    for (int n = 1; n <= twin.n_domains; ++n) {
      put_formatted(u, "(a,i3)", {" => Input matrix for domain Number: ", n});
      rows(u, twin.domain_matrix[n]);
    }
  }
  if (twin.ub_given) {
    put_line(u, "");
    put_line(u, "");
    put_line(u, " => Input UB-Matrix:   ");
    rows(u, twin.ub_matrix);
    if (twin.trf_given) {
      put_line(u, " => Transformation Matrix:   ");
      rows(u, twin.trf_matrix);
      // The product replaces the input UB matrix, so the inverse below and later users of the
      // record get the transformed one. With 0.1 on the diagonal of UB and 2 on that of the
      // transformation, UB becomes 0.2 and its inverse 5. A second call would apply the
      // transformation again.
      twin.ub_matrix = mul(twin.ub_matrix, twin.trf_matrix);
      put_line(u, " => Transformed UB-Matrix:   ");
      rows(u, twin.ub_matrix);
    }
    twin.ub_inverse = inverse(twin.ub_matrix);
    put_line(u, " => Inverse of UB-Matrix:   ");
    rows(u, twin.ub_inverse);
  }
  const int type = twin.twin_type;
  // Without a valid type the UB matrices are finished, but the domain matrices stay as they were
  // read.
  if (type < 1 || type > 4) return;
  // Type 3 needs the cell lengths and metric tensors, type 4 the Busing-Levy matrices. The return
  // keeps the code below from using a null cell; types 1 and 2 work without one.
  if ((type == 3 || type == 4) && cell == nullptr) {
    instruments::Write_Error_And_Stop(" => Error: fow TWIN_typ=" + std::to_string(type) + ", cell must be given!");
    return;
  }
  put_line(u, " => Final direct and inverse matrices acting on (hkl): ");
  Mat3 A{};
  Mat3 G{};
  Mat3 B{}, Binv{};
  // Taken before the loop, because the loop overwrites domain_matrix[1] in its first pass and the
  // later domains still need the inverse of the input.
  if (type == 2) A = inverse(twin.domain_matrix[1]);
  // Only the direction of each input row counts: it is scaled to the length of its cell edge. A
  // third row 0 0 2 with an edge of 5 becomes 0 0 5. A null row gives zeros instead of a division
  // by zero.
  auto axes = [&](const Mat3& input) {
    Mat3 D{};
    for (int i = 0; i < 3; ++i) {
      const double len = std::sqrt(double(input[i][0]) * input[i][0] + double(input[i][1]) * input[i][1] +
                                   double(input[i][2]) * input[i][2]);
      for (int j = 0; j < 3; ++j) D[i][j] = len > 0 ? float(input[i][j] / len * cell->Lengths[i]) : 0.0f;
    }
    return D;
  };
  Mat3 GD{}, GR{};
  if (cell != nullptr) {
    GD = from_m3(cell->GD);
    GR = from_m3(cell->GR);
    B = from_m3(cell->BL_M);
    Binv = from_m3(cell->BL_Minv);
  }
  if (type == 3) G = mul(transpose(axes(twin.domain_matrix[1])), GR);
  for (int n = 1; n <= twin.n_domains; ++n) {
    // P is a reference, so each case below stores its result over the input matrix; type 1 keeps
    // the input as the final matrix.
    Mat3& P = twin.domain_matrix[n];
    switch (type) {
      case 1: break;
      // Referred to domain 1, whose own matrix becomes the identity. If the first input is 2 on
      // the diagonal and the second is 2, 2, 4, the second becomes 1, 1, 2.
      case 2: P = mul(P, A); break;
      case 3: P = mul(mul(GD, inverse(axes(P))), G); break;
      case 4:
        // Domain n is domain 1 turned by R(n) in the crystal's Busing-Levy
        // frame: indices of domain 1 go to domain n by B^-1 R(n)^-1 B.
        if (n == 1)
          P = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        else
          P = mul(mul(Binv, inverse(twin.rot_matrix[n])), B);
        break;
    }
    // Must follow the switch, as it inverts the final matrix; it leads from the indices in domain
    // n back to the input indices.
    twin.domain_inverse[n] = inverse(P);
    put_formatted(u, "(a,i3)", {" => Matrices for domain Number: ", n});
    for (int i = 0; i < 3; ++i)
      put_formatted(u, "(a,3f10.5,a,3f10.5)",
                    {std::string(9, ' '), P[i][0], P[i][1], P[i][2], std::string(5, ' '), twin.domain_inverse[n][i][0],
                     twin.domain_inverse[n][i][1], twin.domain_inverse[n][i][2]});
  }
}

}  // namespace qv::reduction
