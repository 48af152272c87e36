// Atom sites and sublattices: a site is one orbit of atoms under the group
// of operators of the run (G_k); its atoms are the sublattices 1..na that
// the listing and the basis functions number. The atoms of a site built
// from one position, the check of a site whose atoms the user listed, and
// the returning lattice vector of a position.
// Uses: the run state, the lattice tests, operator texts, fraction texts.
#pragma once
#include <string_view>

#include "library/math/math3d.h"
#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// The atoms of site `site` from `position` (atom 1) and its images under
// operators 2..n_ops, one atom for each image that no atom kept so far
// reaches by a lattice translation. Images are brought into the cell (and
// by a centring vector towards the origin) to be compared; an atom keeps
// the image as computed, or with `reduce` the image in the cell, whose
// operator text then shows the returning vector: "(-x,-y,z) + (1,0,-1)".
// Labels are label_1, label_2, ... Returns the number of atoms.
int Build_Site_Sublattices(Irreps_Run_State& st, bool reduce, std::string_view label,
                           const math3d::Vector3<float>& position, int site);

// Checks that the atoms of a site listed by the user are images of its
// first atom under the operators, each with the operator that reaches it
// and the returning vector. An atom that is no image: " Fatal error:
// analysis for site nn" and a line for each such atom in the listing,
// " => The program has finished with errors!" on the console; false.
bool Check_Site_Sublattice(Irreps_Run_State& st, int site);

// The first atom m of the site whose position differs from `position` by a
// lattice vector, with `returning` = atom_pos(m) - position. None: with
// `report` the warnings " => Warning! no returning vector found for atom
// at: ..." on the console and in the listing; false.
bool Find_Returning_Vector(Irreps_Run_State& st, int site, const math3d::Vector3<float>& position, int& m,
                           math3d::Vector3<float>& returning, bool report = true);

// Is v a lattice translation of the run's space group (its centring
// vectors included)? Uses the shared tolerance.
bool Is_Lattice_Vector(const Irreps_Run_State& st, const math3d::Vector3<float>& v);

}  // namespace qv::representation_analysis
