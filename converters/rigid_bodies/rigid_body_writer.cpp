// The rigid-body blocks of one framed molecule: spherical, Cartesian and
// Z-matrix atom lines in the control file's rigid-body form.
#include "converters/rigid_bodies/rigid_body_run.h"

#include <cmath>
#include <string>

#include "converters/rigid_bodies/run_lines.h"
#include "library/molecules/conversions.h"
#include "library/text/precise_field.h"

namespace qv::rigid_bodies {
namespace {

using molecules::Molecule_Record_Type;
using molecules::atom;

// Takes one whole record; an empty text gives the blank lines that part the blocks. Output_Unit
// must be connected before the first call.
void output(std::string_view text) { runtime::Write_Record(Output_Unit, text); }

// kind picks the work molecule and its failure flag, while kind_code is the number printed under
// KIND. The Cartesian form is 3 as kind and 1 as kind_code, so the two are not interchangeable.
struct Block {
  int kind;  // the work molecule's Work_Kind
  const char* title;
  const char* comment_2;
  float p6;
  int kind_code;  // KIND of the control file
};

constexpr const char* Comment_1 =
    "!Atom Typ       x        y        z         B      Occ       P6     THETA     PHI  Spc";
// The order of the rows is the order of the blocks in the file.
constexpr Block Blocks[] = {
    {Kind_Spherical, " => Spherical internal coordinates r,the,phi",
     "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND", 1.0f, 0},
    {Kind_Cartesian, " => Cartesian internal coordinates xc,yc,zc",
     "!  r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND", 1.0f, 1},
    {Kind_Zmatrix, " => Z-matrix type: distance - bond angle - torsion angle",
     "!   dist   Bond-ang  Torsion-ang  X0       Y0       Z0      CHI    Connectiv DEG  KIND", 4.0f, 3},
};

const Molecule_Record_Type& work_of(const Rigid_Body_Run& run, int kind) {
  // The default also catches Kind_None and Kind_Fractional, so pass just the kinds listed in
  // Blocks; a new row there needs its own case here.
  switch (kind) {
    case Kind_Spherical: return run.Work_Spherical;
    case Kind_Cartesian: return run.Work_Cartesian;
    default: return run.Work_Zmatrix;
  }
}

bool finite(const Vector3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// Everything a block writes is finite.
bool block_finite(const Molecule_Record_Type& w, const Molecule_Record_Type& f) {
  // The centre and angles are tested in w alone, since f gives the written lines nothing but
  // coordinates, Biso and occupancy.
  if (!finite(w.Centre) || !finite(w.Angles)) return false;
  // Both molecules are tested because atom 1 prints Biso and occupancy from f and the later atoms
  // print them from w. f must hold at least w.N_Atoms atoms.
  for (int j = 1; j <= w.N_Atoms; ++j) {
    if (!finite(atom(w.Atom_Coords, j)) || !finite(atom(f.Atom_Coords, j))) return false;
    if (!std::isfinite(atom(w.Atom_Biso, j)) || !std::isfinite(atom(w.Atom_Occ, j))) return false;
    if (!std::isfinite(atom(f.Atom_Biso, j)) || !std::isfinite(atom(f.Atom_Occ, j))) return false;
  }
  return true;
}

// The same atoms in the same order (the Z-matrix conversion may renumber
// atoms when it builds the connectivity).
bool same_atoms(const Molecule_Record_Type& a, const Molecule_Record_Type& b) {
  if (a.N_Atoms != b.N_Atoms) return false;
  for (int j = 1; j <= a.N_Atoms; ++j)
    if (atom(a.Atom_Label, j).view() != atom(b.Atom_Label, j).view()) return false;
  return true;
}

// A Biso in its nine columns with five significant figures at least, one
// column wider when nine cannot hold them (0.012345 is " 0.012345", not
// " 0.01235"); F9.5 when that keeps them.
std::string biso_field(float b) {
  const std::string t = text::Precise_Field_Widened(b, 9, 5);
  return t.empty() ? runtime::Format_Text("(f9.5)", {b}) : t;
}

// Writes four lines for an atom: fractional coordinates with Biso and occupancy, zeros, internal
// coordinates, zeros. The fractional coordinates come from f and the internal ones from w, so both
// must list the same atoms in the same order. With a nine-column Biso the first line ends at
// column 86 in all three layouts.
void write_block(const Block& b, const Molecule_Record_Type& w, const Molecule_Record_Type& f) {
  output("");
  output(b.title);
  output("");
  output(Comment_1);
  output(b.comment_2);
  const Vector3 x1 = atom(f.Atom_Coords, 1), c1 = atom(w.Atom_Coords, 1);
  // Atom 1 carries the centre and the orientation.
  output(runtime::Format_Text("(a4,1x,a4,2x,3f9.5)", {atom(w.Atom_Label, 1), atom(w.Atom_Type, 1), x1[0], x1[1], x1[2]}) +
         biso_field(atom(f.Atom_Biso, 1)) +
         runtime::Format_Text("(2f9.5,2f9.3,i3)", {atom(f.Atom_Occ, 1), b.p6, w.Angles[1], w.Angles[0], 0}));
  output(runtime::Format_Text("(11x,8f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
  // Atom 1 alone adds the centre (columns 30 to 56), chi (57 to 65) and the KIND number (81 to
  // 86).
  output(runtime::Format_Text("(2x,f9.5,2f9.3,3f9.5,2f9.3,2i6)",
                              {c1[0], c1[1], c1[2], w.Centre[0], w.Centre[1], w.Centre[2], w.Angles[2], 0.0f, 1, b.kind_code}));
  output(runtime::Format_Text("(2x,7f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
  for (int j = 2; j <= w.N_Atoms; ++j) {
    const Vector3 x = atom(f.Atom_Coords, j), c = atom(w.Atom_Coords, j);
    const auto& n = atom(w.Atom_Connectivity, j);
    // The Z-matrix form prints its three connections in columns 65 to 76. The other forms leave
    // those blank and put a text of zeros in 77 to 83, so the last number falls in 84 to 86 either
    // way.
    if (b.kind == Kind_Zmatrix)
      output(runtime::Format_Text("(a4,1x,a4,2x,3f9.5)", {atom(w.Atom_Label, j), atom(w.Atom_Type, j), x[0], x[1], x[2]}) +
             biso_field(atom(w.Atom_Biso, j)) +
             runtime::Format_Text("(f9.5,8x,3i4,7x,i3)", {atom(w.Atom_Occ, j), n[0], n[1], n[2], 0}));
    else
      output(runtime::Format_Text("(a4,1x,a4,2x,3f9.5)", {atom(w.Atom_Label, j), atom(w.Atom_Type, j), x[0], x[1], x[2]}) +
             biso_field(atom(w.Atom_Biso, j)) +
             runtime::Format_Text("(f9.5,20x,a7,i3)", {atom(w.Atom_Occ, j), " 0 0 0 ", 0}));
    output(runtime::Format_Text("(11x,5f9.2)", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    output(runtime::Format_Text("(2x,f9.5,2f9.3)", {c[0], c[1], c[2]}));
    output(runtime::Format_Text("(2x,3f9.2)", {0.0f, 0.0f, 0.0f}));
  }
}

void say(int k, const std::string& why) {
  const std::string line = runtime::Format_Text("(a,i2,a)", {" => No rigid-body blocks for molecule #", k, ": "}) + why;
  output("");
  output(line);
  lines::console(line);
}

}  // namespace

void Write_Rigid_Body_File(Rigid_Body_Run& run, int k) {
  // Each block prints fractional coordinates, so nothing can be written without them.
  if (run.Failed_Kinds[Kind_Fractional] || run.Work_Fractional.N_Atoms < 1) {
    say(k, "its fractional coordinates could not be made");
    return;
  }
  for (const Block& b : Blocks) {
    // A failed form is passed over by itself; the remaining blocks are still tried.
    if (run.Failed_Kinds[static_cast<std::size_t>(b.kind)]) continue;
    const Molecule_Record_Type& w = work_of(run, b.kind);
    // The fractional coordinates of the block's own atoms: those of
    // Work_Fractional when the atoms are the same, else its own converted.
    Molecule_Record_Type own;
    // f points into run or at own, and own lives for this pass of the loop, long enough for
    // write_block.
    const Molecule_Record_Type* f = &run.Work_Fractional;
    if (!same_atoms(w, run.Work_Fractional)) {
      // The conversion gets a copy, so the work molecule stays as it was.
      Molecule_Record_Type source = w;
      // The error state is shared by the conversions. Cleared here, the flag read below belongs to
      // this conversion; cleared again afterwards, it does not reach the next one.
      molecules::Reset_Molecules_Error();
      if (b.kind == Kind_Zmatrix)
        molecules::Zmatrix_to_Fractional(source, run.Program_Cell, &own);
      else if (b.kind == Kind_Spherical)
        molecules::Spherical_to_Fractional(source, run.Program_Cell, &own);
      else
        molecules::Cartesian_to_Fractional(source, run.Program_Cell, &own);
      // The counts must agree because write_block indexes f up to w.N_Atoms.
      const bool bad = molecules::Molecules_Error_State.flag || own.N_Atoms != w.N_Atoms;
      molecules::Reset_Molecules_Error();
      if (bad) {
        say(k, std::string("the atoms of the ") + (b.kind == Kind_Zmatrix ? "Z-matrix" : "other") +
                   " block are not those of the fractional form");
        continue;
      }
      f = &own;
    }
    // Tested before the first line goes out, so that no block is left half written.
    if (!block_finite(w, *f)) {
      say(k, "a value of the block is not a finite number");
      continue;
    }
    write_block(b, w, *f);
  }
}

}  // namespace qv::rigid_bodies
