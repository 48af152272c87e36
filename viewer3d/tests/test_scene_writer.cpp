// The scene-file writer: every reading fixture read, written, read and
// written again gives the same scene and the same bytes; the line layouts
// (identity ROTAX, default BOX and BKG, the braces of a scene without
// magnetic content, CONN padding, the blanks of a plain CELL line); labels
// that fill their field, numbers too wide for theirs, one POLY line per set
// with its edges; the refusals and the file kept when a write fails.
#include "viewer3d/scene_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/guikit_session/harness.h"
#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_main.h"

using namespace qv;
using namespace qv::viewer3d;
namespace fs = std::filesystem;

namespace {

std::string fixture(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

// Binary mode keeps the bytes as they are on disk, so a comparison with the writer's text also
// covers line endings. A file that does not open gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// These values are held in globals that outlive a read. Clearing them keeps a BOX or a background
// colour of the previous scene from passing for one the next text set. The 0.9 grey is what
// LineLayouts expects on the BKG line of a scene that gives none.
void fresh() {
  Scene_Cell.reset();
  Scene_Axes.reset();
  Scene_Box.reset();
  Background_Colour = {0.9f, 0.9f, 0.9f, 1.0f};
}

// The quaternion is passed on because the reader passes over view lines without one; q then holds
// the view of this text.
void read_text(const std::string& text, Quaternion& q) {
  fresh();
  Read_Scene_Text(text, "t.kvs", &q);
}

// Joins the writer's lines as they stand in a saved file, a newline after each one, the last
// included. RefusalsLeaveTheFileAsItWas compares a file on disk with this string.
std::string text_of(const Quaternion& q) {
  std::string t;
  for (const auto& l : Scene_File_Lines(q)) t += l + "\n";
  return t;
}

// What a scene holds, as values rounded to the decimals the file keeps.
std::string summary(const Quaternion& q) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  // A value that rounds to zero is printed as plain zero, so that no "-0.000" differs from
  // "0.000". With d = 3 the limit is 0.0005: -0.0004 prints as 0.000, while -0.0006 stays and
  // prints as -0.001.
  auto r = [&](float v, int d) {
    s.precision(d);
    s << ' ' << (std::fabs(v) < 0.5 * std::pow(10.0, -d) ? 0.0f : v);
  };
  s << "bkg";
  for (float v : Background_Colour) r(v, 3);
  if (Scene_Cell) {
    s << "\ncell";
    for (float v : {Scene_Cell->a, Scene_Cell->b, Scene_Cell->c, Scene_Cell->alpha, Scene_Cell->beta, Scene_Cell->gamma})
      r(v, 4);
    s << ' ' << Scene_Cell->Cell_Multiple << Scene_Cell->Cell_NoDisplay;
  }
  if (Scene_Box) {
    s << "\nbox";
    for (float v : {Scene_Box->xmin, Scene_Box->xmax, Scene_Box->ymin, Scene_Box->ymax, Scene_Box->zmin, Scene_Box->zmax})
      r(v, 3);
  }
  s << "\nview";
  // q and -q are the same rotation, and a trip through ROTAX may give back either. Turning the
  // sign so that q[0] is not negative makes them print alike: (-1, 0, 0, 0) becomes (1, 0, 0, 0).
  const float sign = q[0] < 0 ? -1.0f : 1.0f;
  for (float v : q) r(sign * v, 3);
  s << "\ngroup " << Scene_SpaceGroup->Multiplicity;
  // The operators are compared as a set. A group given by its symbol and the same group given as
  // an operator list may hold them in a different order, which is no difference in the scene.
  std::vector<std::string> ops;
  for (const auto& t : Scene_SpaceGroup->Op_Texts) ops.emplace_back(t.trimmed());
  std::sort(ops.begin(), ops.end());
  for (const auto& o : ops) s << ' ' << o;
  for (const auto& a : Scene_Atoms()) {
    s << "\natom " << a.Label.view() << '|' << a.Species.view();
    for (float v : a.Position) r(v, 5);
    r(a.Radius, 3);
    s << ' ' << a.NoDisplay << a.Default_Colour;
    // A colour is listed only where the scene sets one; for the other atoms the flag above is
    // compared and the default colour itself is left out.
    if (!a.Default_Colour)
      for (float v : a.Colour) r(v, 3);
    s << " images " << a.Equiv_Positions.size();
  }
  for (const auto& d : Scene_Bond_Defs()) {
    s << "\nbond " << d.Name_1.view() << '|' << d.Name_2.view() << ' ' << d.Is_Conn << d.Has_Colour << d.NoDisplay;
    r(d.Dmin, 3);
    r(d.Dmax, 3);
    r(d.Radius, 3);
    if (d.Has_Colour)
      for (float v : d.Colour) r(v, 3);
    // Bonds are compared by the number of records and segments, not by their coordinates. That is
    // enough to show a distance limit or a position that changed which bonds are found.
    std::size_t n = 0;
    for (const auto& b : d.Found_Bonds) n += b.Segments.size();
    s << " records " << d.Found_Bonds.size() << " segments " << n;
  }
  if (Mag_Model) {
    s << "\nlattice " << Mag_Model->Mag_Lattice << " parts " << Mag_Model->nset;
    for (const auto& k : Mag_Model->K_Vectors)
      for (float v : k) r(v, 4);
    for (std::size_t i = 0; i < Mag_Model->Mag_Symm_Ops.size(); ++i) {
      s << "\n  " << Mag_Model->Mag_Symm_Ops[i];
      // Mag_MSym_Ops runs parallel to Mag_Symm_Ops: entry i holds the moment operators that belong
      // to symmetry operator i, so both must be of the same length.
      for (const auto& p : Mag_Model->Mag_MSym_Ops[i]) s << " | " << p;
    }
  }
  for (const auto& a : Scene_Magnetic_Atoms()) {
    s << "\nmatom " << a.Label.view() << '|' << a.Species.view();
    for (float v : a.Position) r(v, 5);
    r(a.Scale, 2);
    s << ' ' << a.Group << a.Envelope << a.Edge;
    if (a.Envelope)
      for (float v : a.Envelope_Colour) r(v, 2);
    // Three components of the edge colour are compared, as EDGECOL takes red, green and blue
    // without alpha. The radius is listed only together with edges.
    if (a.Edge) {
      for (int i = 0; i < 3; ++i) r(a.Edge_Colour[static_cast<std::size_t>(i)], 2);
      r(a.Radius, 2);
    }
    for (const auto& m : a.Moments) {
      s << "\n  skp " << m.K_Index << ' ' << m.MSym_Index;
      for (float v : m.Rk) r(v, 3);
      for (float v : m.Ik) r(v, 3);
      r(m.Phase, 3);
      for (float v : m.Colour) r(v, 3);
    }
  }
  for (const auto& p : Scene_Poly_Defs()) {
    s << "\npoly " << p.Label.view() << ' ' << p.NoDisplay << p.Has_Colour << p.Edges << " sets " << p.Polyhedra.size();
    if (p.Has_Colour)
      for (float v : p.Colour) r(v, 3);
    if (p.Edges)
      for (float v : p.Edge_Colour) r(v, 3);
    r(p.Radius, 3);
  }
  return s.str();
}

// The texts and scenes of two passes through the writer. `first` is written from the input and
// `scene1` is what reading `first` gives; `second` is written from that scene and `scene2` is what
// reading `second` gives.
struct Round_Trip {
  std::string first, second, scene1, scene2;
};

// The order matters, since each read replaces the global scene: scene1 and second must both be
// taken before second is read. One quaternion goes through all the reads and carries the view from
// each read to the next write.
Round_Trip round_trip(const std::string& text) {
  Round_Trip t;
  Quaternion q{1, 0, 0, 0};
  read_text(text, q);
  t.first = text_of(q);
  const std::string notes1 = Viewer_Notes_Text();
  read_text(t.first, q);
  t.scene1 = summary(q);
  t.second = text_of(q);
  read_text(t.second, q);
  t.scene2 = summary(q);
  return t;
}

// Ti-O distances in this cell are about 1.95 and 1.98, inside the CONN limits, and the shortest
// O1-O1 distance is 0.3904 * 4.5937 * sqrt(2) = 2.54, inside the BOND limits. Both definitions
// thus find bonds, and POLY has ligands to build from.
const char* const bonds_and_polyhedra =
    "CELL 4.5937 4.5937 2.9587 90 90 90\n"
    "SPACEG P 42/m n m\n"
    "ATOM Ti1 Ti 0 0 0\n"
    "ATOM O1 O 0.3048 0.3048 0 COLOR 1 0 0 1\n"
    "CONN Ti O 1.9 2.0 RADIUS 1.5\n"
    "BOND O1 O1 2.5 2.6 COLOR 0.2 0.4 0.6 1 NODISPLAY\n"
    "POLY Ti1 COLOR 0.1 0.8 0.2 0.5 EDGECOL 0.3 0.3 0.3 RADIUS 2\n";

}  // namespace

TEST(SceneWriter, FixturesRoundTrip) {
  guikit_session::test::Harness h;
  for (const char* name :
       {"rutile_job.kvs", "mnf2_job.kvs", "domain_p21.kvs", "nuclear_magnetic.kvs", "moments_antiferro.kvs",
        "moments_ferro.kvs", "moments_helix.kvs", "moments_term_phase.kvs", "moments_c_centred.kvs"}) {
    SCOPED_TRACE(name);
    Quaternion q{1, 0, 0, 0};
    fresh();
    Read_Scene_File(fixture(name), &q);
    const std::string read_first = summary(q);
    const Round_Trip t = round_trip(slurp(fixture(name)));
    // read_first comes from the fixture itself and scene1 from the text written after it, so
    // equality means that the first write lost nothing the summary lists. It also ties
    // Read_Scene_File to Read_Scene_Text on the same contents.
    EXPECT_EQ(t.scene1, read_first);
    EXPECT_EQ(t.scene2, t.scene1);
    // The fixture's own bytes are not compared, as its layout may differ from the writer's. From
    // the first written text on, another read and write must change nothing.
    EXPECT_EQ(t.second, t.first);
  }
  // Scenes of our own: bonds with and without colour, a polyhedra set, a
  // group from generators, spherical moments, an envelope with edges.
  const char* const scenes[] = {
      bonds_and_polyhedra,
      "CELL 5 5 5 90 90 90\nGENR -x,-y,z\nGENR x+1/2,y+1/2,z\nATOM Fe1 Fe 0.1 0.2 0.3\n",
      "CELL 5 6 7 90 100 90\nSPACEG P 1\nSPHERICAL\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
      "MATOM Fe1 Fe 0.25 0 0 SCALE 1.5 ENVELOPCOL 0.1 0.2 0.3 0.4 EDGECOL 0.5 0.6 0.7 RADIUS 3\n"
      "SKP 1 1 4 90 30 0 0 0 0.125 COLOR 1 0 0 1\n}\n",
      "ROTAX 30 1 1 0\nBKG 0 0 0 1\nCELL 3 3 3 90 90 120 MULTIPLE NODISPLAY\nBOX -1 2 0 1 0 3\nATOM Na1 Na 0 0 0\n",
  };
  for (const char* text : scenes) {
    SCOPED_TRACE(text);
    const Round_Trip t = round_trip(text);
    EXPECT_EQ(t.scene2, t.scene1);
    EXPECT_EQ(t.second, t.first);
  }
}

TEST(SceneWriter, LineLayouts) {
  Quaternion q{1, 0, 0, 0};
  // There is no O atom, so the CONN line finds no bonds, but its definition is kept and has to
  // appear among the lines.
  read_text("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nCONN Fe O 0 1.5\n", q);
  const std::vector<std::string> l = Scene_File_Lines({1, 0, 0, 0});
  ASSERT_GE(l.size(), 8u);
  EXPECT_EQ(l[0], "BKG  0.900  0.900  0.900  1.000");
  // The 19 trailing blanks are as long as " MULTIPLE NODISPLAY", and the ten on the ATOM and CONN
  // lines below as " NODISPLAY".
  EXPECT_EQ(l[1], "CELL     5.0000    5.0000    5.0000   90.0000   90.0000   90.0000 COLOR  0.500  0.500  0.500  1.000" +
                      std::string(19, ' '));
  EXPECT_EQ(l[2], "BOX  -0.150   1.150  -0.150   1.150  -0.150   1.150");
  // A rotation by 0 has no axis, so the axis is written as zeros. The reader must take this line
  // as the identity, or scenes without a view line would not survive a round trip.
  EXPECT_EQ(l[3], "ROTAX     0.000  0.00000  0.00000  0.00000");
  EXPECT_EQ(l[4], "SPACEG P 1                 ");
  EXPECT_EQ(l[5], "ATOM Fe1       Fe  0.00000  0.00000  0.00000 RADIUS 0.750" + std::string(10, ' '));
  EXPECT_EQ(l[6], "CONN Fe        O          0.000 1.500 RADIUS 1.000" + std::string(10, ' '));
  // No magnetic content: the braces all the same.
  EXPECT_EQ(l[7], "{");
  EXPECT_EQ(l[8], "}");
  // The group from generators comes back as its whole operator list.
  read_text("GENR -x,-y,z\nGENR x+1/2,y+1/2,z\n", q);
  std::vector<std::string> genr;
  for (const auto& x : Scene_File_Lines(q))
    if (x.rfind("GENR ", 0) == 0) genr.push_back(x);
  // The identity, the two generators and their product -x+1/2,-y+1/2,z; applying either generator
  // twice gives a lattice translation or the identity, so no more follow.
  EXPECT_EQ(genr.size(), 4u);
  // Spherical moments are written as components along the axes.
  read_text("CELL 5 5 5 90 90 90\nSPACEG P 1\nSPHERICAL\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
            "SKP 1 1 2 90 0 0 0 0 0\n}\n",
            q);
  const std::string t = text_of(q);
  // The keyword must go once components are written: with it, the numbers 0 0 2 would read back as
  // modulus 0, azimuth 0 and polar angle 2. The input has modulus 2 at polar angle 0, which points
  // along z whatever the azimuth of 90 says.
  EXPECT_EQ(t.find("SPHERICAL"), std::string::npos);
  EXPECT_NE(t.find("SKP   1  1    0.000    0.000    2.000    0.000"), std::string::npos) << t;
}

TEST(SceneWriter, FieldsThatFillUpReadBack) {
  Quaternion q{1, 0, 0, 0};
  // A label of 10 characters, a coordinate that fills F9.5, a radius and a
  // distance too wide for their fields, a scale of 10.
  read_text("CELL 5 5 5 90 90 90\nMOLECULE\nATOM Fe1_centre Fe -12.34567 0.5 0.5 RADIUS 123.5\n"
            "BOND Fe1_centre Fe1_centre 0 1234.5\nSPACEG P 1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
            "MATOM O1_ligand0 O 0.5 0.5 0.5 SCALE 10\nSKP 1 1 1 0 0 0 0 0 0\n}\n",
            q);
  const std::string t = text_of(q);
  // In the plain layout the ten-character label runs straight into the species, and the species
  // into the nine-character coordinate. Fields that are full need a blank between them, or the
  // words would merge on reading. MOLECULE keeps the coordinate as given, outside the cell.
  EXPECT_NE(t.find("ATOM Fe1_centre Fe -12.34567  0.50000"), std::string::npos) << t;
  EXPECT_NE(t.find(" RADIUS 123.500"), std::string::npos) << t;
  EXPECT_NE(t.find("BOND Fe1_centre Fe1_centre  0.000 1234.500"), std::string::npos) << t;
  EXPECT_NE(t.find("MATOM O1_ligand0 O "), std::string::npos) << t;
  EXPECT_NE(t.find(" SCALE  10.00"), std::string::npos) << t;
  read_text(t, q);
  // One atom, not two: with an ATOM line in the text, the MATOM atom is not entered among the
  // ordinary atoms as well.
  ASSERT_EQ(Scene_Atoms().size(), 1u);
  EXPECT_EQ(Scene_Atoms()[0].Label.trimmed(), "Fe1_centre");
  EXPECT_EQ(Scene_Atoms()[0].Species.trimmed(), "Fe");
  EXPECT_FLOAT_EQ(Scene_Atoms()[0].Position[0], -12.34567f);
  EXPECT_FLOAT_EQ(Scene_Atoms()[0].Radius, 123.5f);
  ASSERT_EQ(Scene_Bond_Defs().size(), 1u);
  EXPECT_FLOAT_EQ(Scene_Bond_Defs()[0].Dmax, 1234.5f);
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  EXPECT_EQ(Scene_Magnetic_Atoms()[0].Label.trimmed(), "O1_ligand0");
  EXPECT_FLOAT_EQ(Scene_Magnetic_Atoms()[0].Scale, 10);
}

TEST(SceneWriter, OnePolyLinePerSetWithItsEdges) {
  Quaternion q{1, 0, 0, 0};
  // Two atoms carry the label: one set of two polyhedra, one line.
  read_text("CELL 4.5937 4.5937 2.9587 90 90 90\nATOM Ti1 Ti 0 0 0\nATOM Ti1 Ti 0.5 0.5 0.5\n"
            "ATOM O1 O 0.3048 0.3048 0\nATOM O1 O 0.8048 0.1952 0.5\nATOM O1 O 0.6952 0.6952 0\n"
            "ATOM O1 O 0.1952 0.8048 0.5\nCONN Ti O 1.9 2.0\nPOLY Ti1 EDGE RADIUS 2\n",
            q);
  ASSERT_EQ(Scene_Poly_Defs().size(), 1u);
  EXPECT_EQ(Scene_Poly_Defs()[0].Polyhedra.size(), 2u);
  // The first round writes the scene read from a bare EDGE, the second the scene read from the
  // written line with its EDGECOL. Both must give the same single line; a line for each polyhedron
  // would multiply the sets with each save.
  for (int round = 0; round < 2; ++round) {
    const std::string t = text_of(q);
    std::size_t polys = 0;
    for (std::size_t p = t.find("POLY "); p != std::string::npos; p = t.find("POLY ", p + 1)) ++polys;
    EXPECT_EQ(polys, 1u) << t;
    // EDGE without a colour is written with black edges. EDGE follows the padded label directly,
    // so this match also shows that no COLOR is written for a set that has none.
    EXPECT_NE(t.find("POLY Ti1        EDGE EDGECOL 0.000 0.000 0.000 RADIUS 2.000"), std::string::npos) << t;
    read_text(t, q);
    ASSERT_EQ(Scene_Poly_Defs().size(), 1u);
    EXPECT_TRUE(Scene_Poly_Defs()[0].Edges);
    EXPECT_FLOAT_EQ(Scene_Poly_Defs()[0].Radius, 2);
    EXPECT_FALSE(Scene_Poly_Defs()[0].Has_Colour);
  }
}

TEST(SceneWriter, DefinitionsWithoutAtomsAreKept) {
  Quaternion q{1, 0, 0, 0};
  // A BOND line before the atoms finds nothing, but stays and is saved.
  read_text("CELL 5 5 5 90 90 90\nBOND Fe1 O1 1 2\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.3 0 0\n", q);
  ASSERT_EQ(Scene_Bond_Defs().size(), 1u);
  // The atoms are 0.3 * 5 = 1.5 apart, within the limits of 1 and 2, so it is only the place of
  // the BOND line that leaves it without bonds.
  EXPECT_TRUE(Scene_Bond_Defs()[0].Found_Bonds.empty());
  EXPECT_EQ(List_Bond_Defs()[0], "Fe1--O1               ");
  EXPECT_NE(text_of(q).find("BOND Fe1       O1         1.000 2.000"), std::string::npos);
}

TEST(SceneWriter, RefusalsLeaveTheFileAsItWas) {
  guikit_session::test::Harness h;
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "scratch_writer";
  // The count of entries at the end needs a folder without leftovers of an earlier run.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "scene.kvs";
  {
    std::ofstream out(file);
    out << "old contents\n";
  }
  Quaternion q{1, 0, 0, 0};
  read_text("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\n", q);
  std::string why;
  // Open in the editor.
  Viewer = {};
  Viewer.Scene_File_Name = file.string();
  Viewer.Editing_Scene_File = true;
  // Cleared first, so that the flag found below was raised by this write. A refusal is reported
  // twice: to the caller in `why` and to the viewer in Scene_Error with its message.
  Scene_Error = false;
  EXPECT_FALSE(Write_Scene_File(file.string(), q, why));
  EXPECT_EQ(why, " The file is being edited! Please close the file before saving!");
  EXPECT_TRUE(Scene_Error);
  EXPECT_EQ(Scene_Error_Message.trimmed(), why);
  EXPECT_EQ(slurp(file), "old contents\n");
  // The flag must be down again, or the writes below could be refused for the editor and not for
  // the reason under test.
  Viewer.Editing_Scene_File = false;
  // A folder that does not exist.
  const std::string missing = (dir / "no_such_folder" / "scene.kvs").string();
  EXPECT_FALSE(Write_Scene_File(missing, q, why));
  // The message is cut to 80 characters, and the path of the output folder may be long enough to
  // reach that limit.
  EXPECT_EQ(why, (" Error opening the file " + missing).substr(0, 80));
  // A target that cannot be replaced (a folder of that name): nothing lost,
  // no temporary file left.
  fs::create_directories(dir / "taken.kvs");
  EXPECT_FALSE(Write_Scene_File((dir / "taken.kvs").string(), q, why));
  // The successful write replaces the file whole.
  EXPECT_TRUE(Write_Scene_File(file.string(), q, why)) << why;
  EXPECT_EQ(slurp(file), text_of(q));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  // A temporary file left behind by the failed or the successful write would make this three.
  EXPECT_EQ(entries, 2u);  // scene.kvs and the folder taken.kvs
  // Viewer is a global, so its scene file name is cleared for the tests that follow.
  Viewer = {};
}
