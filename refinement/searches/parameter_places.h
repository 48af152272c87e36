// The places of the annealing parameters in the model of one phase and the
// moves through them: a limited parameter (line k of the limits block,
// refined-parameter number ILI(k)) may stand in atom slots, in phase
// parameters or in the populations of the phase's magnetic domain set. Its
// first place carries the value; every further place moves by its own
// multiplier times the shift of the first.
// Uses: the run tables (atoms, phase parameters, domain sets, job controls)
// and the run arrays (ILI, IANA, SHF, DERIV).
#pragma once
#include <vector>

namespace qv::searches {

// Code_Count(k): the places of parameter k, positive for atom slots,
// negative (minus the count) for phase parameters or domain populations,
// 0 for none. The first place of k is entry k of one list (the other two
// hold 0 there); the further places of all parameters follow from entry
// Nre + 1 on, parameter after parameter, so that a sweep over k = 1..Nre
// carries one running index from Nre. Atom code 65 a + s (slot s of atom
// a), phase code the slot 1..1800, domain code d (pop(1,d)) or N + d
// (pop(2,d)). The lists are sized by the places the phase has: a phase
// with many tied places cannot run past them. Entry 0 is unused.
struct Code_Lists_Type {
  std::vector<int> Code_Count;
  std::vector<int> Atom_Code_List, Phase_Code_List, Domain_Code_List;
  // The largest number of model values one move changes (the undo record
  // of Apply_Config_Shift holds that many).
  int Max_Move_Places = 0;
};

// The lists of the phase searched last; kept until the next phase.
inline Code_Lists_Type Code_Lists;

// Fills Code_Lists for phase iph of pattern n with its atoms natoff+1 ..
// natoff+nat: atom places win over phase parameters, phase parameters over
// domain populations.
void Build_Code_Lists(int n, int iph, int natoff, int nat);

// config[k] (k = 1..Nre; config sized Nre + 1) := the value at the first
// place of ILI(k) in walk order (atoms, phase parameters, domain
// populations); 0 for a parameter without a place. The model is kept.
void Take_Model_Values(int n, int iph, int natoff, int nat, std::vector<float>& config);

// Puts v into the first place of parameter p and moves every later place by
// its multiplier times the shift (SHF(p); the old value in DERIV(p)).
void Set_Parameter_Value(int n, int iph, int natoff, int nat, int p, float v);

// The model values one move changed, with what they held before, so that a
// rejected move puts them back exactly. Sized once per phase.
struct Move_Record {
  std::vector<float*> place;
  std::vector<float> before;
  int count = 0;
  void reserve(int n) {
    place.assign(static_cast<std::size_t>(n > 0 ? n : 0), nullptr);
    before.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f);
  }
};

// At most this many halvings of a domain step; then the step is 0.
constexpr int Max_Step_Halvings = 30;

// Adds delta times each place's multiplier to every place of parameter k
// (m = Code_Count(k)); jlink, the running index, advances past the further
// places consumed. A domain population is moved with the last domain's
// population compensating (pop(N,2) with chirality, else pop(N,1)); while
// the compensating value would leave [0, 1] delta is halved (halved = true),
// at most Max_Step_Halvings times, after which delta is 0. The values
// changed are recorded in `undo` when given.
void Apply_Config_Shift(int n, int iph, int k, int& jlink, int m, const Code_Lists_Type& lists, float& delta,
                        bool& halved, Move_Record* undo = nullptr);

// Puts back what a move recorded, bit for bit.
void Undo_Config_Shift(Move_Record& undo);

}  // namespace qv::searches
