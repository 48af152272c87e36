// The point operators of the magnetic-group database, by number: the 48
// operations of m-3m on cubic-type axes and the 24 of 6/mmm on hexagonal
// axes, each with its symbol and coordinate triplet. Constant data: checked
// against cctbx's rotation types, axes and senses by
// tests/data/gen_point_op_reference.py.
#include "library/spacegroups/magnetic_op_text.h"

namespace qv::symmetry {

// Supplies the point operators as two constant lists whose order is their numbering:
// Write_Point_Op_Text subtracts 1 from the number and prints the symbol of that row, so moving a
// row silently renames operators. The second half of each list is the first half multiplied by the
// inversion, at an offset of 24 (cubic) or 12 (hexagonal). Cubic 14 "-y,x,z" thus pairs with 38
// "y,-x,-z", and hexagonal 2 "x-y,x,z" with 14 "-x+y,-x,-z". An edit to one row needs the matching
// edit in its partner. The included header declares the object extern, which gives this const
// definition external linkage.
const Point_Op_Lists Magnetic_Point_Ops = {
    {{
        // symbol     operation         no.
        {"1",         "x,y,z"},       //  1
        {"2x",        "x,-y,-z"},     //  2
        {"2y",        "-x,y,-z"},     //  3
        {"2z",        "-x,-y,z"},     //  4
        {"3xyz-1",    "y,z,x"},       //  5
        {"3xy-z",     "y,-z,-x"},     //  6
        {"3-xyz",     "-y,z,-x"},     //  7
        {"3x-yz",     "-y,-z,x"},     //  8
        {"3xyz",      "z,x,y"},       //  9
        {"3x-yz-1",   "z,-x,-y"},     // 10
        {"3xy-z-1",   "-z,x,-y"},     // 11
        {"3-xyz-1",   "-z,-x,y"},     // 12
        {"2-xy",      "-y,-x,-z"},    // 13
        {"4z",        "-y,x,z"},      // 14
        {"4z-1",      "y,-x,z"},      // 15
        {"2xy",       "y,x,-z"},      // 16
        {"2-yz",      "-x,-z,-y"},    // 17
        {"2yz",       "-x,z,y"},      // 18
        {"4x",        "x,-z,y"},      // 19
        {"4x-1",      "x,z,-y"},      // 20
        {"2-xz",      "-z,-y,-x"},    // 21
        {"4y-1",      "-z,y,x"},      // 22
        {"2xz",       "z,-y,x"},      // 23
        {"4y",        "z,y,-x"},      // 24
        {"-1",        "-x,-y,-z"},    // 25
        {"mx",        "-x,y,z"},      // 26
        {"my",        "x,-y,z"},      // 27
        {"mz",        "x,y,-z"},      // 28
        {"-3xyz-1",   "-y,-z,-x"},    // 29
        {"-3xy-z",    "-y,z,x"},      // 30
        {"-3-xyz",    "y,-z,x"},      // 31
        {"-3x-yz",    "y,z,-x"},      // 32
        {"-3xyz",     "-z,-x,-y"},    // 33
        {"-3x-yz-1",  "-z,x,y"},      // 34
        {"-3xy-z-1",  "z,-x,y"},      // 35
        {"-3-xyz-1",  "z,x,-y"},      // 36
        {"m-xy",      "y,x,z"},       // 37
        {"-4z",       "y,-x,-z"},     // 38
        {"-4z-1",     "-y,x,-z"},     // 39
        {"mxy",       "-y,-x,z"},     // 40
        {"m-yz",      "x,z,y"},       // 41
        {"myz",       "x,-z,-y"},     // 42
        {"-4x",       "-x,z,-y"},     // 43
        {"-4x-1",     "-x,-z,y"},     // 44
        {"m-xz",      "z,y,x"},       // 45
        {"-4y-1",     "z,-y,-x"},     // 46
        {"mxz",       "-z,y,-x"},     // 47
        {"-4y",       "-z,-y,x"},     // 48
    }},
    {{
        {"1",         "x,y,z"},       //  1
        {"6z",        "x-y,x,z"},     //  2
        {"3z",        "-y,x-y,z"},    //  3
        {"2z",        "-x,-y,z"},     //  4
        {"3z-1",      "-x+y,-x,z"},   //  5
        {"6z-1",      "y,-x+y,z"},    //  6
        {"2x",        "x-y,-y,-z"},   //  7
        {"21",        "x,x-y,-z"},    //  8
        {"2xy",       "y,x,-z"},      //  9
        {"22",        "-x+y,y,-z"},   // 10
        {"2y",        "-x,-x+y,-z"},  // 11
        {"23",        "-y,-x,-z"},    // 12
        {"-1",        "-x,-y,-z"},    // 13
        {"-6z",       "-x+y,-x,-z"},  // 14
        {"-3z",       "y,-x+y,-z"},   // 15
        {"mz",        "x,y,-z"},      // 16
        {"-3z-1",     "x-y,x,-z"},    // 17
        {"-6z-1",     "-y,x-y,-z"},   // 18
        {"mx",        "-x+y,y,z"},    // 19
        {"m1",        "-x,-x+y,z"},   // 20
        {"mxy",       "-y,-x,z"},     // 21
        {"m2",        "x-y,-y,z"},    // 22
        {"my",        "x,x-y,z"},     // 23
        {"m3",        "y,x,z"},       // 24
    }},
};

}  // namespace qv::symmetry
