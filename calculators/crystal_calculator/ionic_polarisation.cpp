/*
 * Computes the ionic dipole moment and polarisation of the loaded structure from point charges and
 * writes them to the console and the log. Ionic_Polarisation first checks that charges of both
 * signs are present, then builds the orbit of each atom and hands it to Expand_Boundary_Sites,
 * which adds the equivalent positions on the cell boundary. Positions of positive and negative
 * sites are averaged separately, and the difference of the two centres, scaled by the total
 * positive charge held in Crystal, is the dipole in fractional terms. It has to be converted to
 * Cartesian axes before a length or an angle is taken from it.
 */
#include "calculators/crystal_calculator/ionic_polarisation.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/atomistics_menu.h"
#include "calculators/crystal_calculator/calculator_console.h"
#include "library/math/math_core.h"
#include "library/spacegroups/orbits.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/edit_format.h"

namespace qv::crystal_calculator {

namespace {

using V3 = math3d::Vector3<float>;

// Serves both as the width of the band below 1 that into_cell folds to 0 and as the test for a
// coordinate on the boundary, so the two decisions agree.
constexpr float Zero_Coordinate = 1.0e-5f;

// A fractional coordinate reduced into [0, 1); one within 1e-5 below 1 is
// the 0 of the next cell, so that it is seen on the boundary.
float into_cell(float c) {
  // floor also brings negative values into the cell: -0.25 gives -0.25 + 1 = 0.75. A tiny negative
  // value can round to exactly 1.0f here, which the next line turns into 0.
  float r = c - std::floor(c);
  if (r >= 1.0f - Zero_Coordinate) r = 0.0f;
  return r;
}

void write_both(const std::string& line) { Write_Line_And_Log(line); }

// The label and ",  Charge: " in 15 columns: right-justified when shorter,
// its first 15 characters when longer.
std::string label_field(std::string_view label) {
  // The fixed text is 11 characters long, so a label of 4 fills the field exactly and "Na1" gets
  // one leading blank. From 5 characters on, the cut removes the end of the text and keeps the
  // label's start.
  std::string t = std::string(runtime::Trim_Right(label)) + ",  Charge: ";
  if (t.size() >= 15) return t.substr(0, 15);
  return std::string(15 - t.size(), ' ') + t;
}

std::string three(const char* fmt, const V3& v) { return runtime::Format_Text(fmt, {v[0], v[1], v[2]}); }

}  // namespace

// Takes the angle from the scalar product divided by both lengths. Sums run over the shorter of
// the two spans and are kept in double to limit rounding. Both vectors must be in the same
// Cartesian frame; fractional components would give a wrong angle in an oblique cell.
float Angle_Between_Directions(std::span<const float> a, std::span<const float> b) {
  double aa = 0.0, bb = 0.0, ab = 0.0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    aa += static_cast<double>(a[i]) * a[i];
    bb += static_cast<double>(b[i]) * b[i];
    ab += static_cast<double>(a[i]) * b[i];
  }
  const double na = std::sqrt(aa), nb = std::sqrt(bb);
  if (na < 1.0e-5 || nb < 1.0e-5) {
    Write_Line(" -> One of the directions is [0 0 0] ... retry!");
    Pause();
    return 0.0f;
  }
  double c = ab / na / nb;
  // For parallel vectors rounding can leave the cosine slightly beyond 1, where the arc cosine is
  // undefined, so it is held within [-1, 1].
  c = std::fmax(-1.0, std::fmin(1.0, c));
  return static_cast<float>(math::Acos_Degrees(c));
}

// The result lists the orbit positions first, in their own order, and then all partners. Its size
// is therefore the number of sites in the closed cell and not the multiplicity of the orbit: a
// single position at the origin returns 8 sites.
std::vector<Charge_Site> Expand_Boundary_Sites(const std::vector<V3>& orbit, float q) {
  std::vector<Charge_Site> sites;
  sites.reserve(orbit.size());
  std::vector<Charge_Site> partners;
  for (const V3& x0 : orbit) {
    const V3 p{into_cell(x0[0]), into_cell(x0[1]), into_cell(x0[2])};
    // Only closeness to 0 needs testing, because into_cell has already moved a coordinate at or
    // just below 1 to 0. The partner at 1 is then added below.
    const bool zx = std::fabs(p[0]) < Zero_Coordinate, zy = std::fabs(p[1]) < Zero_Coordinate,
               zz = std::fabs(p[2]) < Zero_Coordinate;
    const auto add = [&](float dx, float dy, float dz, float share) {
      partners.push_back({V3{p[0] + dx, p[1] + dy, p[2] + dz}, share});
    };
    float share = q;
    // The cases run from three zero coordinates down to one, and the order matters: a corner also
    // satisfies the edge and face tests. With q = 2, a corner gives 8 sites of 0.25, an edge 4 of
    // 0.5 and a face 2 of 1, each adding up to 2. An interior position keeps the whole charge.
    if (zx && zy && zz) {
      share = q / 8.0f;
      for (const auto& d : std::array<std::array<float, 3>, 7>{
               {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}})
        add(d[0], d[1], d[2], share);
    } else if (zx && zy) {
      share = q / 4.0f;
      add(1, 0, 0, share), add(0, 1, 0, share), add(1, 1, 0, share);
    } else if (zx && zz) {
      share = q / 4.0f;
      add(1, 0, 0, share), add(0, 0, 1, share), add(1, 0, 1, share);
    } else if (zy && zz) {
      share = q / 4.0f;
      add(0, 1, 0, share), add(0, 0, 1, share), add(0, 1, 1, share);
    } else if (zx) {
      share = q / 2.0f;
      add(1, 0, 0, share);
    } else if (zy) {
      share = q / 2.0f;
      add(0, 1, 0, share);
    } else if (zz) {
      share = q / 2.0f;
      add(0, 0, 1, share);
    }
    sites.push_back({p, share});
  }
  sites.insert(sites.end(), partners.begin(), partners.end());
  return sites;
}

void Ionic_Polarisation() {
  Clear_Screen();
  const std::string rule = " " + std::string(71, '=');
  for (const std::string_view line :
       {std::string_view(" "), std::string_view("               GENERAL CRYSTALLOGRAPHY CALCULATOR "),
        std::string_view(" "), std::string_view("                     Atomistic Calculations "), std::string_view(rule),
        std::string_view(" Calculating the ionic polarisation of a single symmetrized unit cell..."),
        std::string_view(" ")})
    Write_Line(line);
  if (!Crystal.Structure_Loaded) {
    Write_Line(" => A CIF or CFL file must read before using this option! ");
    Pause();
    return;
  }
  const atoms::Atom_Site_List_Type& atoms = Crystal.Structure_Atoms;
  // The stated number of atoms is limited to the stored entries, so the loops below cannot index
  // past the list.
  const int n_atoms = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
  bool any_positive = false, any_negative = false;
  for (int i = 0; i < n_atoms; ++i) {
    const float q = atoms.Atoms[static_cast<std::size_t>(i)].Charge;
    // One atom with a charge of 0.001 or less in size stops the calculation for the whole
    // structure. Written as a negated comparison, the test also catches a charge that is not a
    // number.
    if (!(std::fabs(q) > 0.001f)) {
      Write_Line(" => Calculation of P impossible. No charges have been provided! ");
      Pause();
      return;
    }
    (q > 0.0f ? any_positive : any_negative) = true;
  }
  // Without sites of both signs a centre of charge is undefined.
  if (!any_positive || !any_negative) {
    // An empty atom list also ends here, since neither flag was set, and is reported as having no
    // positive sites.
    Write_Line(std::string(" => Calculation of P impossible: no ") + (any_positive ? "negative" : "positive") + " sites");
    Pause();
    return;
  }
  // The log heading is written only after the checks, so a refused calculation leaves no heading
  // without results in the log.
  for (const std::string_view line :
       {std::string_view(" "), std::string_view("                     Atomistic Calculations "), std::string_view(rule),
        std::string_view(" Calculating the ionic polarisation of a single symmetrized unit cell..."),
        std::string_view(" ")})
    Write_Log_Line(line);

  // These are plain sums of positions, in which every site counts once; its share of the charge
  // only decides which of the two sums it enters.
  std::array<double, 3> sum_plus{}, sum_minus{};
  int n_plus = 0, n_minus = 0;
  std::vector<V3> orbit;
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    int m = 0;
    symmetry::Build_Orbit(a.X, Crystal.Structure_SpaceGroup, m, orbit);
    const std::vector<Charge_Site> sites = Expand_Boundary_Sites(orbit, a.Charge);
    write_both(runtime::Format_Text("(A,A,F8.2,A,I3)", {" => Atom: ", label_field(a.Label.view()), a.Charge,
                                                        "     Modified Multiplicity:", static_cast<int>(sites.size())}));
    std::array<double, 3> mean{};
    for (const Charge_Site& s : sites) {
      write_both(runtime::Format_Text("(A,3F9.5,A,F9.5)", {" => (x,y,z): ", s.x[0], s.x[1], s.x[2], "  Qeff=", s.q_eff}));
      // The smallest share is an eighth of a charge above 0.001, thus above 0.000125 in size, so
      // this threshold separates the signs without losing a positive site at a corner.
      std::array<double, 3>& sum = s.q_eff > 1.0e-5f ? sum_plus : sum_minus;
      (s.q_eff > 1.0e-5f ? n_plus : n_minus)++;
      for (int k = 0; k < 3; ++k) {
        sum[static_cast<std::size_t>(k)] += s.x[static_cast<std::size_t>(k)];
        // Measured from the cell centre, a balanced set averages to zero: the eight corners have
        // four coordinates at 0 and four at 1 along each axis, giving 4(-0.5) + 4(0.5) = 0.
        mean[static_cast<std::size_t>(k)] += s.x[static_cast<std::size_t>(k)] - 0.5;
      }
    }
    const double n = static_cast<double>(std::max<std::size_t>(sites.size(), 1));
    write_both(runtime::Format_Text("(A,3F10.5,A)", {"    Average of vector positions w.r.to (1/2,1/2,1/2): (",
                                                     static_cast<float>(mean[0] / n), static_cast<float>(mean[1] / n),
                                                     static_cast<float>(mean[2] / n), " )"}));
  }

  V3 c_plus{}, c_minus{}, dc{}, dipole{};
  for (std::size_t k = 0; k < 3; ++k) {
    c_plus[k] = static_cast<float>(sum_plus[k] / n_plus);
    c_minus[k] = static_cast<float>(sum_minus[k] / n_minus);
    // The difference points from the negative centre to the positive one, which fixes the sign of
    // the dipole and of the polarisation.
    dc[k] = c_plus[k] - c_minus[k];
    dipole[k] = Crystal.Total_Positive_Charge * dc[k];
  }
  const cell::Cell_Type uc = Crystal.Structure_Cell;
  V3 d = cell::Make_Cartesian_Vector("D", dipole, uc);
  // Rounding residues are cleared before the length is taken. Afterwards d_mod is either 0 or
  // above 1.0e-4, so the later tests against 1.0e-5 separate a zero dipole from a real one.
  for (float& v : d)
    if (std::fabs(v) <= 1.0e-4f) v = 0.0f;
  const float d_mod = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // The fallback direction only avoids a division by zero; d_mod is 0 in that case, so the
  // polarisation vector p * u is zero as well.
  const V3 u = d_mod > 1.0e-5f ? V3{d[0] / d_mod, d[1] / d_mod, d[2] / d_mod} : V3{0.0f, 0.0f, 1.0f};
  const V3 dc_cart = cell::Make_Cartesian_Vector("D", dc, uc);
  const float distance = std::sqrt(dc_cart[0] * dc_cart[0] + dc_cart[1] * dc_cart[1] + dc_cart[2] * dc_cart[2]);
  // Converts electron.Angstrom per cubic Angstrom to microcoulomb per square centimetre. A moment
  // of 5 in a cell of volume 100 gives 1602.1765 * 5 / 100 = 80.11.
  const float p = 1602.1765f * d_mod / uc.Volume;
  const float dipole_cm = 1.6021766e-29f * d_mod;

  write_both("");
  write_both(" => Geometric centre of Q+ (fract. coordinates)       :(" + three("(3F8.4)", c_plus) + " )");
  write_both(" => Geometric centre of Q- (fract. coordinates)       :(" + three("(3F8.4)", c_minus) + " )");
  write_both(runtime::Format_Text("(A,F8.4)", {" => Distance between  Q+  and  Q- (Angstrom)          : ", distance}));
  write_both(runtime::Format_Text("(A,E11.4)", {" => Ionic Dipolar Moment/UnitCell  (Coulomb.Metre)    :  ", dipole_cm}));
  write_both(runtime::Format_Text("(A,F8.4)", {" => Ionic Dipolar Moment/UnitCell  (electron.Angstrom): ", d_mod}));
  write_both(" => Cartesian Dipolar Moment vector(electron.Angstrom):(" + three("(3F8.4)", d) + " )");
  write_both(runtime::Format_Text("(A,F8.4)", {" => Ionic Polarization/UnitVolume  (uCoulomb/cm^2)    : ", p}));
  write_both(" => Cartesian Polarization vector  (uCoulomb/cm^2)    :(" +
             three("(3F8.4)", V3{p * u[0], p * u[1], p * u[2]}) + " )");
  // Without a dipole there is no direction to compare, and Angle_Between_Directions would write
  // its message and pause once for each axis.
  if (d_mod > 1.0e-5f) {
    constexpr std::array<std::string_view, 3> names = {"a", "b", "c"};
    for (int k = 0; k < 3; ++k) {
      // A unit step along one fractional axis becomes the Cartesian direction of that cell edge;
      // its length cancels in the angle.
      V3 axis{};
      axis[static_cast<std::size_t>(k)] = 1.0f;
      const V3 e = cell::Make_Cartesian_Vector("D", axis, uc);
      const float angle = Angle_Between_Directions(e, d);
      write_both(runtime::Format_Text("(A,F7.1,A)", {" => Angle of Polarisation vector with " +
                                                         std::string(names[static_cast<std::size_t>(k)]) +
                                                         "-axis          :",
                                                     angle, " degrees"}));
    }
  }
  Pause();
}

}  // namespace qv::crystal_calculator
