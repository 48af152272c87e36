// The symbolic names of the refined parameters (NAMPAR): one name per
// parameter number, built from the first table item that carries the number.
// The names are an interface of the whole program: listings, correlation
// tables and search output print them and users type them back, so every
// pattern, digit width and the " ..?" marker are fixed.
// Uses: the run tables (atoms, phases, patterns, parameters), the run arrays
// (NAMPAR), the run time's edit formats and fixed-length texts.
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::names {

// Each family routine blanks `name` and writes the name left-justified. A
// name that does not fit the text is cut to its leading characters, trailing
// blanks removed, followed by " ..?" (within the capacity); the joined names
// of phase slots 95 and above are cut without the marker. NAMPAR entries are
// 20 characters; the list of all names gives them 30.

// Atom `atom` (counted over all phases), slot 1..64, of phase 1..16:
// X_O1_ph1, Rmom_Fe_ph2, bet11_O2_ph10, FF46_Fe1_ph2. A slot below 1 leaves
// the name blank.
void Atom_Param_Name(int atom, int slot, int phase, runtime::Text_Ref name);

// Component 1..3 of propagation vector `vector` of `phase`: Kx_1_ph1.
// Another component gives "PVK_unknown".
void Pvk_Param_Name(int phase, int vector, int component, runtime::Text_Ref name);

// Population (which 1) or chiral population (which 2) of a magnetic domain:
// Pop_MagD_3_ph1, Pop_Chir_MagD_10_ph12 (21 characters: marked). Another
// `which` gives "PMagD_unknown".
void Domain_Param_Name(int phase, int which, int domain, runtime::Text_Ref name);

// Phase parameter slot 1..1800 of `phase` in `pattern`: Scale_ph1_pat1,
// Dom_x9_ph1_pat2, Shf7_ph3_pat12. Slots without a name leave it blank; a
// slot of 0 or below gives PAR_unknown and the suffix.
void Profile_Param_Name(int phase, int slot, int pattern, runtime::Text_Ref name);

// Global slot 1..300 of `pattern`: Zero_pat1, Lambda_pat2, Bck_100_pat3, and
// for Laue patterns (Uni 10) Laue_DEff_11_pat1, Laue_Abs_0_pat1,
// Laue_flux_0_pat1. Slot 0 or below: GLB_unknown_pat12, or blank for Laue.
void Global_Param_Name(int slot, int pattern, runtime::Text_Ref name);

// The run-time format of a name holding two numbers: "(a,iN,a,iM)" with N the
// digit count of `first` (1, 2 or 3 for 100 and above) and M 1 for `second`
// up to 9, else 2. A negative `first` leaves `format` unchanged.
void Pair_Index_Format(int first, int second, runtime::Text_Ref format);

// Fills NAMPAR(1..npar). The tables are visited phase by phase (atoms with
// their 64 slots, propagation vectors, domains), then pattern by pattern
// (the 1800 phase slots of each phase, then the 300 global slots); the first
// item met with number n names it. Numbers outside 1..npar are passed over.
// The numbers are the tables' integer entries while Codes_Split is set,
// otherwise |codeword| / 10 truncated.
void Build_Param_Names(int npar);

// Search runs: each name cut at its last "_ph1" and its 8-character head
// right-justified (Scale_ph1_pat1 -> "   Scale"). Names without "_ph1" stay.
void Cut_Search_Name(runtime::Text_Ref name);

}  // namespace qv::names
