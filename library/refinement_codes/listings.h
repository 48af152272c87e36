// Listings of what is refined: the parameters of an atom list with their
// constraint relations and restraints, of a molecular crystal, a molecule
// and a magnetic structure, the refined non-atomic parameters, the
// restraint fit report and a dump of the refinable vector.
// Uses: the atom, magnetic, domain and molecule records, the space-group
// record and its operator texts, the refinable vector, the code-names, the
// EQUAL relations, the restraint lists, the non-atomic list, and the run
// time's edit formats and units.
//
// Every line is one record on `unit` (standard output, unit 6, when it is
// absent), its fields placed at fixed columns: a later field overwrites
// what an earlier, longer text put in its columns, numbers stand
// right-aligned and turn into asterisks when too wide, and the line ends at
// the rightmost column written. Each routine returns the run time's I/O
// status: Io_Ok, or the status of the first record that could not be
// written (Io_Not_Connected for a unit that is not open), after which it
// writes nothing more. No error state is set or cleared.
//
// A restraint atom whose number lies outside the atom list of the call is
// shown as "#" and its number in place of the label; a symmetry code that
// does not read, or names an operator the group of the call does not have,
// is shown as stored in place of the operator text.
#pragma once
#include <optional>

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic_model.h"
#include "library/molecules/molecule_records.h"
#include "library/refinement_codes/global_params.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::refinement_codes {

// In this order, each when its count is 1 or more: the parameter block
// (Vector_Count; a row per refined field of every atom: x, y, z, occupancy,
// Biso, U11 ... U23), the constraint block (Num_Constraint_Relations; a row
// per field that shares its parameter and is not the one the parameter is
// named after), and the distance, angle and torsion restraint blocks, whose
// atoms after the first show the operator of their symmetry code.
int List_Refinable_Params(const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group,
                          std::optional<int> unit = std::nullopt);

// The parameter block (Vector_Count; the free atoms as in an atom list,
// then per molecule its atoms' x, y, z, occupancy and Biso, a blank line and
// its group fields: centre Xc_entre ..., angles Theta_Orient ..., the T
// rows named Th_L_, the L rows Th_T_, S row by row as Th_S_) and the
// constraint block (Num_Constraint_Relations; the free atoms as in an atom
// list, then the group fields of each molecule by parameter).
int List_Molecular_Crystal_Params(const molecules::Molecular_Crystal_Record_Type& crystal,
                                  std::optional<int> unit = std::nullopt);

// One molecule: the parameter block (two blank lines after its title; the
// atoms, a blank line, the group fields) when Vector_Count is 1 or more,
// and the constraint block (the atom fields with Biso before occupancy,
// then the group fields) when Num_Constraint_Relations is.
int List_Molecule_Params(const molecules::Molecule_Record_Type& molecule, std::optional<int> unit = std::nullopt);

// A magnetic structure, nothing when Vector_Count is below 1: per atom the
// Fourier components of its last set (Rm_ ... Ith_ names when Moment_Frame
// is exactly "Spherical_Frame", else Rx_ ... Iz_) and its phase, then the
// basis-function coefficients of every atom, then the populations named by
// their labels (row 2 only with chirality). An atom without a coefficient
// set has no rows. No constraint block.
int List_Magnetic_Params(const atoms::Magnetic_Atom_List_Type& atoms, const magnetic::Magnetic_Domain_Set_Type& domains,
                         const magnetic::Magnetic_Model_Type& model, std::optional<int> unit = std::nullopt);

// The refined parameters (Code 1 or more) of a non-atomic list, under a
// title with the list's Count; nothing when Vector_Count is below 1.
int List_Global_Params(const Global_Param_List_Type& list, std::optional<int> unit = std::nullopt);

// The distance, angle and torsion sections of the restraint fit, each when
// its count is 1 or more: a row per restraint with its atoms (label and
// symmetry code, 14 characters each), target, calculated value (as the
// caller stored it), sigma and (target - calculated)/sigma, then the
// section's cost, the sum of the squared normalised deviations in single
// precision and list order.
int Report_Restraint_Fit(const atoms::Atom_Site_List_Type& atoms, std::optional<int> unit = std::nullopt);

// The count and one row per entry of the refinable vector: number, name,
// value, bounds, step, condition and owner; nothing when it is empty.
int List_Refinable_Vector(std::optional<int> unit = std::nullopt);

}  // namespace qv::refinement_codes
