// The chemical species of every pattern: filling them from the library
// tables at set-up, completing the control file's entries, and evaluating a
// tabulated species.
// Uses: the run tables (scattering, atoms, phases), the run services
// (messages and the stop box), the chemical tables of the structure library.
#pragma once

namespace qv::structure_factors {

constexpr int Max_Species = 30;  // per pattern

// f = F(t) of tabulated species j of pattern n, t = R* = 1000/d; linear
// between the grid points, the end values outside them. f keeps its value
// when no interval holds t (a grid that does not ascend). Needs
// Species_Points(j, n) >= 1.
void Interpolate_Scat_Factor(int n, float t, int j, float& f);

// Completes control-file entry j of pattern n (kind 2) from the X-ray table:
// coefficients 1 to 11, its symbol in lower case; Dfp and Dfpp as read.
// When the table has no such species: the message line, the stop box " Some
// scattering coefficients NOT FOUND" (the program ends); returns false.
bool Report_Missing_Scattering(int j, int n);

// Builds the species of pattern n from the nat atoms of phase iph (X-ray and
// electron coefficients, neutron lengths, magnetic form factors, objects),
// sets Atom_Species and Atom_Mag_Species, Species_Count(n), and writes the
// scattering section of the listing on unit 7 when it is open (an X-ray
// species of the control file's coefficient entries is listed there with
// the species of the table, at the first atom that takes it). nsc = |Nsc|,
// w the anomalous-dispersion column 1..5, jtyp = |Jtyp|.
// Species_Count restarts at 0 for the first phase that takes part in the
// pattern. On a failure (species or length not found, a 31st species,
// operators outside 1..Nsym): the message line, the stop box (the program
// ends); returns false.
bool Get_Scattering_Coeffs(int n, int iph, int nat, int nsc, int w, int jtyp);

}  // namespace qv::structure_factors
