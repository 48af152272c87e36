// The cell listing, each molecule's frame, its conversions into the four
// coordinate kinds and their listings.
#include "converters/rigid_bodies/rigid_body_run.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "converters/rigid_bodies/run_lines.h"
#include "library/geometry/geometry_error.h"
#include "library/geometry/rotations.h"
#include "library/molecules/conversions.h"
#include "library/molecules/molecule_listings.h"
#include "library/molecules/orientation.h"
#include "library/text/text_basics.h"

namespace qv::rigid_bodies {
namespace {

using lines::console;
using lines::console_list;
using molecules::Molecule_Record_Type;

constexpr double Degenerate_Distance = 1.0e-5;  // angstrom

void output(std::string_view text) { runtime::Write_Record(Output_Unit, text); }

std::string pad(std::string_view s, std::size_t n) {
  std::string out(s);
  if (out.size() < n) out.append(n - out.size(), ' ');
  return out;
}

// " => ERROR for Molecule #k" and one line a cause, in the file and on the
// console (where the cause lines take one blank more).
void report_errors(int k, const std::vector<std::string>& causes) {
  if (causes.empty()) return;
  const std::string head = runtime::Format_Text("(a,i2)", {" => ERROR for Molecule #", k});
  output("");
  output(head);
  for (const std::string& c : causes) output("   " + c);
  output("");
  console("");
  console(head);
  for (const std::string& c : causes) console("    " + c);
  console("");
}

// Whether every coordinate, the centre and the angles of a work molecule
// are finite numbers.
bool coordinates_finite(const Molecule_Record_Type& w) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(w.Centre[i]) || !std::isfinite(w.Angles[i])) return false;
  for (int j = 1; j <= w.N_Atoms; ++j) {
    const auto& x = molecules::atom(w.Atom_Coords, j);
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(x[i])) return false;
  }
  return true;
}

// One conversion judged by itself: the error state is cleared before it,
// and a failure marks its result kind and keeps its message. A step whose
// result holds a value that is not a finite number (huge input coordinates
// overflow the conversions) has failed as well: it is neither listed nor
// written, and the run ends with a failure status. A step made from a form
// that failed is not made.
struct Conversion_Log {
  Rigid_Body_Run& run;
  std::vector<std::string> causes;

  void fail(int kind, std::string cause) {
    if (run.Failed_Kind == Kind_None) run.Failed_Kind = kind;
    run.Failed_Kinds[static_cast<std::size_t>(kind)] = true;
    causes.push_back(std::move(cause));
  }

  void step(int kind, const Molecule_Record_Type& result, const std::function<void()>& convert,
            int needs = Kind_None) {
    if (needs != Kind_None && run.Failed_Kinds[static_cast<std::size_t>(needs)]) {
      fail(kind, "not converted: it is made from a form that could not be made");
      return;
    }
    molecules::Reset_Molecules_Error();
    convert();
    if (molecules::Molecules_Error_State.flag) {
      fail(kind, std::string(molecules::Molecules_Error_State.message.trimmed()));
      molecules::Reset_Molecules_Error();
      return;
    }
    if (!coordinates_finite(result)) {
      fail(kind, "the conversion gives values that are not finite numbers");
      run.Conversion_Failed = true;
    }
  }
};

void clear_failures(Rigid_Body_Run& run) {
  run.Failed_Kind = Kind_None;
  run.Failed_Kinds.fill(false);
}

bool failed(const Rigid_Body_Run& run, int kind) { return run.Failed_Kinds[static_cast<std::size_t>(kind)]; }

void list(const Molecule_Record_Type& m) { molecules::Print_Molecule(m, Output_Unit); }

// A molecule without a frame (or with one that gives no axes): converted and
// listed, no blocks. With a cell it is taken as fractional, without one as
// a Z-matrix.
void convert_without_frame(Rigid_Body_Run& run, int k, Molecule_Record_Type& m) {
  clear_failures(run);
  Conversion_Log log{run, {}};
  if (run.Cell_Given) {
    console_list(" => Transformation to Z-matrix of molecule #", k);
    log.step(Kind_Cartesian, run.Work_Cartesian,
             [&] { molecules::Fractional_to_Cartesian(m, run.Program_Cell, &run.Work_Cartesian); });
    log.step(Kind_Zmatrix, run.Work_Zmatrix,
             [&] { molecules::Fractional_to_Zmatrix(m, run.Program_Cell, &run.Work_Zmatrix); });
    run.Work_Fractional = m;
    report_errors(k, log.causes);
    list(run.Work_Fractional);
    if (!failed(run, Kind_Cartesian)) list(run.Work_Cartesian);
    if (!failed(run, Kind_Zmatrix)) list(run.Work_Zmatrix);
  } else {
    console_list(" => Transformation from Z-matrix to cartesian of molecule #", k);
    run.Work_Zmatrix = m;
    log.step(Kind_Spherical, run.Work_Spherical, [&] { molecules::Zmatrix_to_Spherical(m, &run.Work_Spherical); });
    log.step(Kind_Cartesian, run.Work_Cartesian, [&] { molecules::Zmatrix_to_Cartesian(m, &run.Work_Cartesian); });
    report_errors(k, log.causes);
    list(m);
    if (!failed(run, Kind_Spherical)) list(run.Work_Spherical);
    if (!failed(run, Kind_Cartesian)) list(run.Work_Cartesian);
  }
}

// The frame of P1, P2, P3 into Frame_Matrix and Frame_Angles; false with
// the cause when the points give no axes. The tests of the points are made
// in double precision, so that huge coordinates cannot overflow them.
bool make_frame(Rigid_Body_Run& run, int k, std::string& cause) {
  const auto& p = run.Frame_Points[static_cast<std::size_t>(k - 1)];
  const Matrix3& a = run.Program_Cell.Cr_Orth_cel;
  double z[3], v[3];
  for (int i = 1; i <= 3; ++i) {
    z[i - 1] = v[i - 1] = 0.0;
    for (int j = 1; j <= 3; ++j) {
      z[i - 1] += static_cast<double>(a(i, j)) * (static_cast<double>(p[0][j - 1]) - p[2][j - 1]);
      v[i - 1] += static_cast<double>(a(i, j)) * (static_cast<double>(p[1][j - 1]) - p[2][j - 1]);
    }
  }
  const double nz = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  const double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(nz >= Degenerate_Distance)) {
    cause = "xyz_frame: P1 and P3 coincide: no z axis";
    return false;
  }
  if (!(nv >= Degenerate_Distance)) {
    cause = "xyz_frame: P2 and P3 coincide: no x axis";
    return false;
  }
  // The distance of P2 from the line P3-P1.
  const double w[3] = {(z[1] * v[2] - z[2] * v[1]) / nz, (z[2] * v[0] - z[0] * v[2]) / nz,
                       (z[0] * v[1] - z[1] * v[0]) / nz};
  if (!(std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) >= Degenerate_Distance)) {
    cause = "xyz_frame: P1, P2 and P3 lie on one line: no x axis";
    return false;
  }
  geometry::Reset_Geometry_Error();
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  Matrix3 e{};
  geometry::get_euler_from_fract(p[0], p[1], p[2], a, phi, theta, chi, &e, "D");
  if (geometry::Geometry_Error_State.flag) {
    cause = lines::trimmed(geometry::Geometry_Error_State.message);
    geometry::Reset_Geometry_Error();
    return false;
  }
  bool finite = std::isfinite(phi) && std::isfinite(theta) && std::isfinite(chi);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) finite = finite && std::isfinite(e(i, j));
  if (!finite) {
    cause = "xyz_frame: the points are too far apart for the frame to be computed";
    return false;
  }
  run.Frame_Matrix = e;
  run.Frame_Angles = Vector3{phi, theta, chi};
  return true;
}

void write_input_section(const Rigid_Body_Run& run, int k) {
  const auto& p = run.Frame_Points[static_cast<std::size_t>(k - 1)];
  const Matrix3& e = run.Frame_Matrix;
  const Matrix3& a = run.Program_Cell.Cr_Orth_cel;
  output("");
  output(runtime::Format_Text("(a,i2)", {" => INPUT MOLECULE #", k}));
  output("  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  output("  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
  output("");
  output(pad(" => Euler Matrix (get_euler_from_fract)", 61) + pad("Input Points", 34) + "Fractional to Cartesian");
  for (int r = 1; r <= 3; ++r) {
    const Vector3& pr = p[static_cast<std::size_t>(r - 1)];
    output(runtime::Format_Text("(3(10x,3f10.5))", {e(r, 1), e(r, 2), e(r, 3), pr[0], pr[1], pr[2], a(r, 1), a(r, 2), a(r, 3)}));
  }
}

// The three conversions of the table, by the molecule's own kind.
void convert_all(Rigid_Body_Run& run, Molecule_Record_Type& m, Conversion_Log& log) {
  const cell::Cell_Type& c = run.Program_Cell;
  const char kind = m.Coordinates_Type.view()[0];
  switch (kind) {
    case 'Z':
      run.Work_Zmatrix = m;
      log.step(Kind_Spherical, run.Work_Spherical, [&] { molecules::Zmatrix_to_Spherical(m, &run.Work_Spherical); });
      log.step(Kind_Fractional, run.Work_Fractional, [&] { molecules::Zmatrix_to_Fractional(m, c, &run.Work_Fractional); });
      log.step(Kind_Cartesian, run.Work_Cartesian, [&] { molecules::Zmatrix_to_Cartesian(m, &run.Work_Cartesian); });
      break;
    case 'S':
      run.Work_Spherical = m;
      log.step(Kind_Fractional, run.Work_Fractional, [&] { molecules::Spherical_to_Fractional(m, c, &run.Work_Fractional); });
      log.step(Kind_Cartesian, run.Work_Cartesian, [&] { molecules::Spherical_to_Cartesian(m, &run.Work_Cartesian); });
      log.step(Kind_Zmatrix, run.Work_Zmatrix, [&] { molecules::Spherical_to_ZMatrix(m, &run.Work_Zmatrix); });
      break;
    case 'C':
      run.Work_Cartesian = m;
      log.step(Kind_Spherical, run.Work_Spherical, [&] { molecules::Cartesian_to_Spherical(m, &run.Work_Spherical); });
      log.step(Kind_Fractional, run.Work_Fractional, [&] { molecules::Cartesian_to_Fractional(m, c, &run.Work_Fractional); });
      log.step(Kind_Zmatrix, run.Work_Zmatrix, [&] { molecules::Cartesian_to_Zmatrix(m, &run.Work_Zmatrix); });
      break;
    default:  // 'F': the Cartesian form from the spherical result
      run.Work_Fractional = m;
      log.step(Kind_Spherical, run.Work_Spherical, [&] { molecules::Fractional_to_Spherical(m, c, &run.Work_Spherical); });
      log.step(
          Kind_Cartesian, run.Work_Cartesian,
          [&] { molecules::Spherical_to_Cartesian(run.Work_Spherical, &run.Work_Cartesian); }, Kind_Spherical);
      log.step(Kind_Zmatrix, run.Work_Zmatrix, [&] { molecules::Fractional_to_Zmatrix(m, c, &run.Work_Zmatrix); });
      break;
  }
}

// A rigid-body group of the control file is told by its labels: the first
// atom numbered 1, the others with the same letters and numbers from 2 on
// (C1, C2, ..., C12). Blocks of other labels are misread there, so the
// console says so.
bool group_labels(const Molecule_Record_Type& m) {
  std::string first_letters;
  for (int j = 1; j <= m.N_Atoms; ++j) {
    const std::string label(molecules::atom(m.Atom_Label, j).trimmed());
    std::size_t d = 0;
    while (d < label.size() && !std::isdigit(static_cast<unsigned char>(label[d]))) ++d;
    const std::string letters = text::Upper_Case(label.substr(0, d)), digits = label.substr(d);
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int number = std::stoi(digits);
    if (j == 1) {
      if (number != 1) return false;
      first_letters = letters;
    } else if (letters != first_letters || number < 2) {
      return false;
    }
  }
  return true;
}

}  // namespace

void Convert_Molecule(Rigid_Body_Run& run) {
  if (run.Cell_Given) cell::Print_Cell_Metrics(run.Program_Cell, Output_Unit);
  for (int k = 1; k <= run.Molecule_Count; ++k) {
    Molecule_Record_Type& m = run.Molecule_List[static_cast<std::size_t>(k - 1)];
    molecules::Reset_Molecules_Error();
    if (!run.Frame_Given[static_cast<std::size_t>(k - 1)]) {
      console_list(" => No XYZ_Frame instruction has been given for molecule #", k);
      convert_without_frame(run, k, m);
      continue;
    }
    std::string cause;
    if (!run.Cell_Given || !make_frame(run, k, cause)) {
      report_errors(k, {run.Cell_Given ? cause : std::string("xyz_frame: no cell to place the frame in")});
      convert_without_frame(run, k, m);
      continue;
    }
    write_input_section(run, k);
    m.Angles = run.Frame_Angles;
    m.Centre = run.Frame_Points[static_cast<std::size_t>(k - 1)][2];
    molecules::Get_Orientation_Matrix(m.Angles_Type.view(), m.Angles[0], m.Angles[1], m.Angles[2], m.Euler_Matrix);
    m.Has_Euler_Matrix = true;
    list(m);
    clear_failures(run);
    Conversion_Log log{run, {}};
    convert_all(run, m, log);
    report_errors(k, log.causes);
    output("");
    output(runtime::Format_Text("(a,i2)", {" => OUTPUT MOLECULE #", k}));
    if (!failed(run, Kind_Spherical)) list(run.Work_Spherical);
    if (!failed(run, Kind_Fractional)) list(run.Work_Fractional);
    if (!failed(run, Kind_Cartesian)) list(run.Work_Cartesian);
    if (!failed(run, Kind_Zmatrix)) list(run.Work_Zmatrix);
    Write_Rigid_Body_File(run, k);
    if (!group_labels(m))
      console(runtime::Format_Text("(a,i2,a)", {" => Molecule #", k, ": the control file takes a rigid-body group from its "
                                                              "labels (C1, C2, C3, ...: one set of letters, the first "
                                                              "numbered 1): rename its atoms before pasting its blocks"}));
  }
}

}  // namespace qv::rigid_bodies
