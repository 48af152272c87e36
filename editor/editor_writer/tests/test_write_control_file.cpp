// The editor's writer on the example job read by the editor's reader, with
// the model changed where a case needs it: the lines of the cases that the
// round trips of the fixtures do not reach, the target and its failures,
// refused values.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>


#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_codes/code_state.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace ew = qv::editor_writer;

namespace {

// Binary mode keeps the bytes as they are on disk, so a before-and-after comparison catches a
// changed line ending too. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives a test its own scratch directory holding a copy of the rutile job, already read into the
// model. The model tables are globals, so a test changes them through references and composes
// straight from them; the read in SetUp is what gives the next test a fresh start.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates the tests of one process and the process id separates test processes
    // running at the same time, so no two share a directory.
    static std::atomic<int> counter{0};
    old_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / ("writer" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // A directory left by an earlier process with the same id would make copy_file throw, because
    // it does not overwrite by default.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"rutile.pcr", "rutile.dat"})
      fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/rutile" / f, dir_ / f);
    // From here on the tests name their files relative to the scratch directory, and so does the
    // read that follows. old_ has to be taken before this call.
    fs::current_path(dir_);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs on a half-read
    // model.
    ASSERT_TRUE(read("rutile.pcr"));
    // The writer options are global too: the Chi2 or the file-number advance set by one test would
    // otherwise change the lines of the next.
    ew::Editor_Writer_Options = {};
  }
  // Leaves the directory before deleting it. The "ro" subdirectory exists in one test alone and
  // must become writable again before its contents can be removed; the error_code overloads keep a
  // missing "ro" or a failed cleanup from throwing.
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ec;
    fs::permissions(dir_ / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Replaces the whole model with the contents of the file. The reset comes after the open, so a
  // file that cannot be opened returns false with the old model still in place. Success needs both
  // error channels clear, the FindFMT code and the editor's own flag.
  static bool read(const std::string& file) {
    em::Job_Controls.File_Code = "rutile";
    qv::editor_reader::Read_Head_Only = false;
    // The reader gets two callbacks that do nothing, so reading the job needs nothing beyond the
    // control file on unit 1.
    qv::editor_reader::Install_Reader_Services({[](int) {}, [](bool) {}});
    qv::runtime::Open_Options opt;
    opt.status = qv::runtime::File_Status::Old;
    opt.action = qv::runtime::File_Action::Read;
    if (qv::runtime::Open_Unit(1, file, opt) != qv::runtime::Io_Ok) return false;
    em::Editor_Reset_Job_Data();
    qv::editor_reader::Editor_Read_Control_File();
    qv::runtime::Close_Unit(1);
    return qv::text::FindFMT_Error_Code == 0 && !em::Editor_Error_State.Flag;
  }
  // Composes without touching the disk. A refusal is recorded as a non-fatal failure, so the
  // caller still goes on with whatever records there are; cases that expect a refusal call
  // Editor_Compose_Control_File themselves.
  static std::vector<std::string> compose() {
    ew::Editor_Lines out;
    ew::Editor_Compose_Control_File(out);
    EXPECT_EQ(out.refusal, "");
    return out.records;
  }
  // The record after the first one that begins with `head`.
  static std::string after(const std::vector<std::string>& r, const std::string& head, int skip = 1) {
    // With skip 0 the matching line itself comes back, with 3 the third line below it. The bound
    // covers the skipped line, so a match too close to the end counts as missing, and the returned
    // marker names the heading that was looked for.
    for (std::size_t k = 0; k + skip < r.size(); ++k)
      if (r[k].compare(0, head.size(), head) == 0) return r[k + static_cast<std::size_t>(skip)];
    return "<no line " + head + ">";
  }
  static std::string trimmed_copy(const std::string& s) { return std::string(qv::runtime::Trim_Right(s)); }
  static bool has(const std::vector<std::string>& r, const std::string& head) {
    for (const auto& l : r)
      if (l.compare(0, head.size(), head) == 0) return true;
    return false;
  }
  fs::path old_, dir_;
};

// The single-pattern layout needs both the flag in the model and a title beginning with COMM. With
// another title the writer falls back to the multi-pattern layout and clears the flag.
TEST_F(Writer, SingleLayoutOnlyForCommTitles) {
  em::Job_Controls.Single_Pattern_Layout = true;
  em::Job_Controls.Job_Title = "COMM rutile";
  auto r = compose();
  EXPECT_EQ(r[2], "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // Nineteen headings, hence nineteen fields of four columns: 76 characters. The Ipr line below
  // has seventeen, 68 characters.
  EXPECT_EQ(r[3].size(), 19u * 4u);
  EXPECT_FALSE(has(r, "NPATT"));
  EXPECT_FALSE(has(r, "W_PAT"));
  EXPECT_EQ(after(r, "!Ipr Ppl Ioc Mat Pcr").size(), 17u * 4u);
  // In this layout the angular range stands on the cycle line, so its upper end, 150, must be
  // found there.
  EXPECT_NE(after(r, "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin").find("150.0000"), std::string::npos);
  EXPECT_TRUE(em::Job_Controls.Single_Pattern_Layout);
  // No Chi2 line at Chi2 0; one with a Chi2.
  EXPECT_FALSE(has(r, "! Current global Chi2"));
  ew::Editor_Writer_Options.Global_Chi2 = 2.5f;
  EXPECT_TRUE(has(compose(), "! Current global Chi2 (Bragg contrib.) = "));
  em::Job_Controls.Job_Title = "rutile";
  r = compose();
  EXPECT_TRUE(has(r, "NPATT"));
  // Composing has changed the model here, which is why the flag is set again before the last case.
  EXPECT_FALSE(em::Job_Controls.Single_Pattern_Layout);
  // Uni 3 in the single layout has no cycle line.
  em::Job_Controls.Single_Pattern_Layout = true;
  em::Job_Controls.Job_Title = "COMM rutile";
  em::Pattern_Tables.Uni(1) = 3;
  EXPECT_FALSE(has(compose(), "!NCY"));
}

// Composing may write back into the model, so a second save must give the same result as the
// first.
TEST_F(Writer, SignedValuesComeBackAndStayInTheModel) {
  auto& p = em::Pattern_Tables;
  p.Nba(1) = 4;
  // Magnitude and sign are held apart: 4 with sign -1 is written as -4 in the third four-column
  // field, and the model then holds -4 itself. The second compose shows that the sign is not
  // applied again, which would turn -4 back into 4.
  p.Nba_Sign(1) = -1;
  auto r = compose();
  EXPECT_EQ(after(r, "!Job Npr Nba").substr(8, 4), "  -4");
  EXPECT_EQ(p.Nba(1), -4);
  compose();
  EXPECT_EQ(p.Nba(1), -4);
  // Aut with a Jbt 2 phase of Irf 0: Aut 0 and no refined parameters.
  em::Job_Controls.Aut = true;
  // Starts from a count other than zero, so the 0 expected below can come from the compose alone.
  em::Job_Controls.N_Refined_Params = 14;
  em::Phase_Tables.Jbt(1) = 2;
  em::Phase_Pattern_Tables.Irf(1, 1) = 0;
  r = compose();
  // Aut is the seventh field of four columns, so it starts at column 24 counted from zero.
  EXPECT_EQ(after(r, "!Nph Dum Ias Nre Cry Opt Aut").substr(24, 4), "   0");
  EXPECT_EQ(em::Job_Controls.N_Refined_Params, 0);
  EXPECT_EQ(after(r, "!", 0).size() > 0, true);
}

// The digits that end a name are counted up and keep their leading zeros: 007 gives 008, while 9
// and 099 grow or carry to 10 and 100. In run_2024_0999 the last group alone moves. A name without
// final digits comes back unchanged, with a warning.
TEST_F(Writer, NumberedNamesKeepTheirDigits) {
  const struct { const char* in; const char* out; bool warned; } cases[] = {
      {"name_099", "name_100", false}, {"name_9", "name_10", false}, {"name_007", "name_008", false},
      {"run_2024_0999", "run_2024_1000", false}, {"plain", "plain", true}, {"name_", "name_", true},
  };
  for (const auto& c : cases) {
    std::string warning;
    EXPECT_EQ(ew::Editor_Advance_Data_Name(c.in, warning), c.out) << c.in;
    EXPECT_EQ(!warning.empty(), c.warned) << c.in;
  }
  em::Job_Controls.Single_Pattern_Layout = false;  // a job read with its data-file names
  em::Pattern_Tables.Data_File_Code(1) = "scan_007";
  em::Pattern_Tables.Data_File_Ext(1) = "";  // a name given without its extension
  ew::Editor_Writer_Options.Sequential_Mode = 1;
  ew::Editor_Writer_Options.Advance_File_Number = true;
  const auto r = compose();
  // With an empty extension the line holds the bare name, without a trailing dot. The advanced
  // name is stored in the model as well as written.
  EXPECT_EQ(after(r, "!File names of data(patterns) files"), "scan_008");
  EXPECT_EQ(em::Pattern_Tables.Data_File_Code(1).trimmed(), "scan_008");
}

// The fraction 0.25 along an axis of 12.5 is written as 3.125. The product goes into the text
// alone: were it stored in the model, the second save would multiply again and write 39.0625.
TEST_F(Writer, LayerCoordinatesAreWrittenInAngstromsOnce) {
  auto& ph = em::Phase_Tables;
  ph.Layer_Axis(1) = 3;
  ph.Layer_Coordinates_Fractional(1) = true;
  // Lengths counts from zero, so index 2 is the third axis, the one chosen by Layer_Axis 3.
  em::Phase_Cell(1).Lengths[2] = 12.5f;
  em::Atom_Tables.Atom_Param_Value(3, 1) = 0.25f;
  for (int save = 0; save < 2; ++save) {
    const auto r = compose();
    // Z starts at column 31, after 13 columns of label and type and two coordinates of nine
    // columns.
    EXPECT_EQ(after(r, "!Atom   Typ       X").substr(31, 9), "  3.12500") << save;
    EXPECT_FLOAT_EQ(em::Atom_Tables.Atom_Param_Value(3, 1), 0.25f);
  }
  ph.Layer_Coordinates_Fractional(1) = false;  // the reader did not divide
  EXPECT_EQ(after(compose(), "!Atom   Typ       X").substr(31, 9), "  0.25000");
}

// The numbers after the colon of a MAGDOM command are replaced by those of the domain set, and the
// new text is stored back in the command. A command without a colon stays as it is and uses up no
// domain: the third command takes the second row of the set.
TEST_F(Writer, MagneticDomainsAreRewrittenInTheModel) {
  auto& ph = em::Phase_Tables;
  ph.N_Commands(1) = 3;
  ph.Phase_Commands(1, 1) = "MAGDOM  u,v,w,0.2: 0.5 0.5 11.0 21.0";
  ph.Phase_Commands(2, 1) = "MAGDOM  -u,-v,-w,0.2";
  ph.Phase_Commands(3, 1) = "MAGDOM  -u,v,-w,0.2: 0.5 0.5 31.0 41.0";
  ph.Domain_Set_Index(1) = 1;
  auto& set = em::Job_Tables.Magnetic_Domain_Sets(1);
  set = {};
  set.N_Domains = 2;
  set.Chirality = 1;
  set.Population[0][0] = 0.6f;
  set.Population[0][1] = 0.4f;
  set.Population[1][0] = 0.3f;
  set.Population[1][1] = 0.7f;
  set.Population_Code[0][0] = 11.0f;
  set.Population_Code[0][1] = 21.0f;
  set.Population_Code[1][0] = 31.0f;
  set.Population_Code[1][1] = 41.0f;
  const auto r = compose();
  EXPECT_EQ(after(r, "COMMANDS"), "MAGDOM  u,v,w,0.2:   0.60000   0.40000   11.00   21.00");
  EXPECT_EQ(after(r, "COMMANDS", 2), "MAGDOM  -u,-v,-w,0.2");
  // The last codeword of the last domain, 41 before the save, becomes 0 in the line, in the set
  // and in the stored command. The codes 11, 21 and 31 stay.
  EXPECT_EQ(after(r, "COMMANDS", 3), "MAGDOM  -u,v,-w,0.2:   0.30000   0.70000   31.00    0.00");
  EXPECT_EQ(set.Population_Code[1][1], 0.0f);
  EXPECT_EQ(ph.Phase_Commands(3, 1).trimmed(), "MAGDOM  -u,v,-w,0.2:   0.30000   0.70000   31.00    0.00");
}

// With Nvk_Negative set, the second half of the vectors is left out and the count is written
// negative: 4 vectors give -2 and the lines of 0.1 and 0.2, but not that of 0.3.
TEST_F(Writer, MinusKPhasesWriteHalfTheirVectors) {
  auto& ph = em::Phase_Tables;
  ph.Nvk(1) = 4;
  ph.Nvk_Negative(1) = "Y";
  for (int v = 1; v <= 4; ++v) ph.Prop_Vector(v, 1, 1) = 0.1f * static_cast<float>(v);
  const auto r = compose();
  EXPECT_EQ(after(r, "!Nat Dis Ang Jbt Isy Str Furth").substr(44, 4), "  -2");
  EXPECT_TRUE(has(r, "   0.1000000"));
  EXPECT_TRUE(has(r, "   0.2000000"));
  EXPECT_FALSE(has(r, "   0.3000000"));
  // Not doubled (no phase symmetry ran): an odd count is written whole.
  ph.Nvk(1) = 1;
  const auto one = compose();
  EXPECT_EQ(after(one, "!Nat Dis Ang Jbt Isy Str Furth").substr(44, 4), "  -1");
  EXPECT_TRUE(has(one, "   0.1000000"));
}

// The phase line's Pr1-Pr3 and the first direction of a multi-axial
// March-Dollase table are two values of the file: a save keeps both.
TEST_F(Writer, PhaseLineDirectionApartFromTheMultiAxialOnes) {
  em::Pattern_Tables.Nor(1) = 2;
  auto& pp = em::Phase_Pattern_Tables;
  pp.naxes(1, 1) = 2;
  // The phase-line direction differs from both axes, so a writer or reader that let one overwrite
  // the other would fail the comparison.
  const float pr[3] = {0, 0, 1}, axes[2][3] = {{1, 1, 1}, {1, 0, 0}};
  for (int c = 1; c <= 3; ++c) {
    pp.Pref_Direction(1, c, 1) = pr[c - 1];
    for (int a = 1; a <= 2; ++a) pp.Pref_Axes(1, c, a, 1) = axes[a - 1][c - 1];
  }
  ew::Editor_Lines out;
  ew::Editor_Compose_Control_File(out);
  ASSERT_EQ(out.refusal, "");
  EXPECT_EQ(after(out.records, "! Pr1    Pr2    Pr3").substr(0, 21), "  0.000  0.000  1.000");
  EXPECT_EQ(after(out.records, "!    Pref-hkl").substr(0, 18), "  1.00  1.00  1.00");
  ASSERT_EQ(ew::Editor_Write_Lines(out, "two_axes.pcr", "cannot open two_axes.pcr"), "");
  // The read resets the model, so the values compared below come from the file. They are zeros and
  // ones, which the two- and three-decimal fields hold exactly.
  ASSERT_TRUE(read("two_axes.pcr"));
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(pp.Pref_Direction(1, c, 1), pr[c - 1]) << c;
    for (int a = 1; a <= 2; ++a) EXPECT_EQ(pp.Pref_Axes(1, c, a, 1), axes[a - 1][c - 1]) << a << " " << c;
  }
}

// The matrix written, with diagonal 1, 1, -1, is the negative of a half turn about z. It carries
// the sign of the index: dropping the minus of -2 would lose the inversion.
TEST_F(Writer, OperatorLinesTakeTheSignedRotation) {
  auto& ph = em::Phase_Tables;
  ph.Isy(1) = 1;
  ph.Nsym(1) = 1;
  ph.Op_Rotation_Index(1, 1) = -2;
  const auto r = compose();
  EXPECT_EQ(after(r, "!S11 S12 S13"), "   1   0   0    0.000000   0   1   0    0.000000   0   0  -1    0.000000");
}

// The records of the domain block after its comment line, by N_Domains:
// the stored fractions 0.1 each (scale 1, codewords 11, 21, ...), the last
// computed.
TEST_F(Writer, DomainLayoutsByTheirCount) {
  auto& pp = em::Phase_Pattern_Tables;
  // Where the scale and the fractions live among the phase parameters: the scale in slot 1, then
  // the fractions 1 to 23 in order. The slots are not consecutive, with jumps after 5, 12 and 34.
  // The codeword 10*(q+1)+1 tells which entry a printed code came from: 11 is the scale, 71
  // fraction 6.
  const int slots[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  const auto records = [&](int nd, float fraction) {
    em::Phase_Tables.N_Domains(1) = nd;
    pp.Irf(1, 1) = 4;
    for (int q = 0; q < 24; ++q) {
      pp.Phase_Param_Value(1, slots[q], 1) = q == 0 ? 1.0f : fraction;
      pp.Phase_Param_Code(1, slots[q], 1) = static_cast<float>(10 * (q + 1) + 1);
    }
    const auto r = compose();
    std::vector<std::string> block;
    bool in = false;
    for (const auto& l : r) {
      // The test for the opening heading comes last in the loop, so that heading stays out of the
      // block, and the extinction heading ends it.
      if (l == "!  Extinction Parameters ") break;
      if (in) block.push_back(l);
      in = in || l == "!  Scale Factor + Domain Fractions ";
    }
    return block;
  };
  // A single domain has nothing stored: its fraction is computed as 1 and carries no codeword,
  // which leaves 11 of the scale alone on the code line.
  EXPECT_EQ(records(1, 0.1f), (std::vector<std::string>{"!    Scale           Dom1", "    1.000        1.000000",  // G12.4 keeps four blanks after
                                                        "        11.00"}));
  pp.Phase_Param_Value(1, 3, 1) = 0.3f;
  // Fractions 1 and 2 are 0.5 each and the third is computed. The codes are therefore those of the
  // scale and the two stored fractions, with none for Dom3.
  auto three = records(3, 0.5f);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], "!    Scale           Dom1        Dom2        Dom3");
  EXPECT_EQ(three[2], "        11.00       21.00       31.00");
  // Six records are two groups of heading, values and codes: the scale with domains 1 to 5, then
  // domains 6 and 7. Six stored fractions of 0.1 leave 0.4 for the seventh.
  const auto seven = records(7, 0.1f);
  ASSERT_EQ(seven.size(), 6u);
  EXPECT_EQ(seven[3], "!       Dom 6       Dom 7");
  EXPECT_EQ(seven[4], "     0.100000    0.400000");
  EXPECT_EQ(seven[5], "        71.00");  // fraction 6 alone: the 7th is computed
  // Four groups of three lines: the scale with domains 1 to 5, then 6 to 11, 12 to 17, and 18 with
  // 19. Eighteen fractions of 0.05 leave 0.1 for the last. The code line of this group carries six
  // codewords, 191 to 241, from fraction 18 on.
  const auto nineteen = records(19, 0.05f);
  ASSERT_EQ(nineteen.size(), 12u);
  EXPECT_EQ(nineteen[9], "!       Dom18       Dom19");
  EXPECT_EQ(nineteen[10], "     0.050000    0.100000");
  EXPECT_EQ(nineteen[11], "       191.00      201.00      211.00      221.00      231.00      241.00");
}

// The last fraction is what the stored ones leave of one: 1 - 0.5 - 0.3 gives 0.2.
TEST_F(Writer, DomainFractionsCloseToOne) {
  auto& pp = em::Phase_Pattern_Tables;
  em::Phase_Tables.N_Domains(1) = 3;
  pp.Irf(1, 1) = 4;
  pp.Phase_Param_Value(1, 2, 1) = 0.5f;
  pp.Phase_Param_Value(1, 3, 1) = 0.3f;
  const auto r = compose();
  const std::string line = after(r, "!    Scale           Dom1");
  EXPECT_NE(line.find("    0.500000    0.300000    0.200000"), std::string::npos) << line;
  // Eight scale factors: two whole groups, the count on the first.
  em::Phase_Tables.N_Domains(1) = 0;
  pp.Num_ScaleFact(1, 1) = 8;
  const auto s = compose();
  EXPECT_EQ(after(s, "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact").size(), 78u);
  EXPECT_TRUE(has(s, "!   Sc7        Sc8"));
  EXPECT_FALSE(has(s, "!   Sc13"));
}

TEST_F(Writer, OneLineCases) {
  auto& p = em::Pattern_Tables;
  // Ipr -2: the profile-points name in its full 512 characters, after its
  // pattern's output line.
  p.Ipr(1) = -2;
  p.Spr_File_Name(1) = "points.spr";
  auto r = compose();
  const std::string name = after(r, "!  File name of the *.spr file containing profile points information");
  // The name is padded with blanks to its full width, which is why it is trimmed before the
  // comparison below.
  EXPECT_EQ(name.size(), 512u);
  EXPECT_EQ(trimmed_copy(name), "points.spr");
  // Jbt -5: the third phase-line field is Ang as in every phase, the symbol
  // generates hkl; its moment restraints, counted by the More line, bring a
  // More line (and the bond-valence lines of its Jdi) to a phase without one.
  em::Phase_Tables.Jbt(1) = -5;
  em::Phase_Tables.Ang(1) = 2;
  em::Phase_Tables.Mom(1) = 3;
  em::Phase_Tables.More(1) = 0;
  em::Phase_Tables.Jdi(1) = 4;
  r = compose();
  const std::string phase_line = after(r, "!Nat Dis Ang Jbt Isy Str Furth");
  EXPECT_EQ(phase_line.substr(8, 4), "   2");
  EXPECT_EQ(phase_line.substr(phase_line.size() - 4), "   1");
  // Four fields of four columns from column 4: Jdi 4, Hel 0, Sol 0 and Mom 3.
  EXPECT_EQ(after(r, "!Jvi Jdi Hel Sol Mom Ter  N_Domains").substr(4, 16), "   4   0   0   3");
  EXPECT_TRUE(has(r, "! Max_dst(dist) (angles)  Bond-Valence Calc."));
  // Mom 3 asks for three constraint rows, so the third line below the heading is the last of them.
  EXPECT_EQ(after(r, "! Soft moment constraints:", 3).size(), 22u);
  EXPECT_NE(after(r, "!Contributions", 3).size(), 0u);
  bool hkl = false;
  // The symbol's remark stands at the end of its line, out of reach of a search by line beginning,
  // so the whole text is searched.
  for (const auto& l : r) hkl = hkl || l.find("<--Space group symbol for hkl generation") != std::string::npos;
  EXPECT_TRUE(hkl);
  EXPECT_TRUE(has(r, "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mom     Phic   Phase"));
}

TEST_F(Writer, SashRecordsByTheAtomsSpc) {
  auto& at = em::Atom_Tables;
  // Record 2 is filled and atom 2 refers to it through Spc. Both members of a pair hold its
  // number, from 1 to 12, so a misplaced pair shows in the text.
  auto& rec = em::Job_Tables.Sash_Table(2);
  rec.Name = "klj";
  rec.N_Terms = 12;
  for (int t = 0; t < 12; ++t) rec.Terms[t][0] = rec.Terms[t][1] = t + 1;
  at.Typ(2) = "SASH";
  at.N_type(2) = 4;
  at.Spc(2) = 2;  // record 2, though it is the first SASH atom of the file
  const auto r = compose();
  // The form-factor heading is followed by two pairs of value and code lines; the record's own
  // line is therefore the fifth, and its pairs are the sixth.
  const std::string head = after(r, "! Form-factor refinable parameters", 5);
  EXPECT_EQ(head.substr(0, 7), "klj  12") << head;
  // The twelve pairs on one line, which the reader reads.
  const std::string pairs = after(r, "! Form-factor refinable parameters", 6);
  EXPECT_EQ(pairs.size(), 12u * 8u) << pairs;
  // A pair takes eight columns, so the twelfth starts at column 88.
  EXPECT_EQ(pairs.substr(88), "   12 12");
}

// Needs no job, since the text depends on the flags alone. In the last case three of six
// amplitudes are 0 or 1, so the text is the count 3 and then 1, -3 and 4: the minus marks the
// amplitude whose flag is 0, and those of flag -1 are left out.
TEST(ModeSelection, ReadsBackToTheSameFlags) {
  const struct { std::vector<int> flags; const char* text; } cases[] = {
      {{1, 1, 1, 1, 1}, "    5"},
      {{0, 0, 0, 0, 0}, "   -5"},
      {{1, 0, 1, 1, 0}, " 1 0 1 1 0"},
      {{-1, -1, -1, -1}, "-3"},
      {{1, 1}, " 1 1"},                              // 2 would be the switch value
      {{2, 0, 1}, " 2  0  1"},                       // the switch and its values
      {{1, -1, 0, 1, -1, -1}, "    3    1   -3    4"},  // the amplitudes given
  };
  for (const auto& c : cases) {
    ew::Editor_Lines out;
    EXPECT_EQ(ew::Editor_Mode_Selection_Text(out, c.flags), c.text);
  }
  ew::Editor_Lines out;
  // One amplitude of three is given. A list would begin with the count 1, which reads back as a
  // flag, so all three values are written out and a warning says so.
  EXPECT_EQ(ew::Editor_Mode_Selection_Text(out, {1, -1, -1}), " 1-1-1");
  EXPECT_EQ(out.warnings.size(), 1u);
}

TEST_F(Writer, RigidBodyAtomsByTheirLabels) {
  auto& ph = em::Phase_Tables;
  auto& at = em::Atom_Tables;
  ph.Jbt(1) = 4;
  ph.Nat(1) = 3;
  const char* labels[3] = {"C1", "C2", "O"};
  for (int k = 1; k <= 3; ++k) {
    at.Atom_Label(k) = labels[k - 1];
    at.Typ(k) = "C";
    for (int s = 1; s <= 16; ++s) at.Atom_Param_Value(s, k) = 0.0f;
    at.Vek(k) = 1;  // DEG
    at.Mag(k) = 2;  // KIND
    at.N_type(k) = 0;
  }
  at.Atom_Param_Value(10, 1) = 45.0f;  // the head's angle in degrees
  at.Atom_Param_Value(10, 2) = 109.5f;
  // Rounded to the nearest integer this is -4, and a magnitude of 4 in one atom is enough to
  // select the Z-matrix heading for the phase.
  at.Atom_Param_Value(6, 2) = -3.6f;   // P6 of a member: the Z-matrix header
  auto r = compose();
  EXPECT_TRUE(has(r, "!     dist   Bond-ang  Torsion-ang"));
  const std::string head = after(r, "!     dist   Bond-ang", 3);  // line 3 of the head
  // With KIND 2, slot 9 is a length with five decimals and slot 10 an angle with three.
  EXPECT_EQ(head.substr(4, 18), "  0.00000   45.000") << head;
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 5).substr(0, 13), "C2     C     ");
  // P6 starts at column 66: 13 columns of label and type, five values of nine columns and eight
  // blanks.
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 5).substr(66, 4), "  -4");  // nearest integer of P6
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 7).substr(13, 9), "  109.500");
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 9).substr(0, 2), "O ");
  // A KIND outside 0 to 3 takes the lists of DEG 0 or less: five decimals.
  at.Mag(1) = at.Mag(2) = 7;
  r = compose();
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 3).substr(4, 18), "  0.00000 45.00000");
  // 109.50000 fills all nine columns, so the field grows to ten to keep a blank before it.
  EXPECT_EQ(after(r, "!     dist   Bond-ang", 7).substr(13, 10), " 109.50000");  // a full field is widened
}

// Stands in for a codeword rebuild that fails: the false return makes the compose refuse.
bool refuse_codes(std::string& why) {
  why = "refused";
  return false;
}
int rebuilt = 0;
bool count_codes(std::string&) {
  ++rebuilt;
  return true;
}

// While Codes_Split is set, a compose first has the codewords rebuilt through the installed hook.
// A refusal gives no records and leaves the flag set, so the second compose calls the hook again;
// its success clears the flag.
TEST_F(Writer, CodewordsRebuiltThroughTheHook) {
  auto& split = qv::editor_codes::Editor_Code_State.Codes_Split;
  split = true;
  ew::Install_Make_Atom_Codewords(&refuse_codes);
  ew::Editor_Lines out;
  ew::Editor_Compose_Control_File(out);
  EXPECT_FALSE(out.refusal.empty());
  EXPECT_TRUE(out.records.empty());
  ew::Install_Make_Atom_Codewords(&count_codes);
  ew::Editor_Lines again;
  ew::Editor_Compose_Control_File(again);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(split);
  EXPECT_FALSE(again.records.empty());
  // The default is the code stage's rebuild.
  ew::Install_Make_Atom_Codewords(nullptr);
  EXPECT_EQ(ew::Installed_Make_Atom_Codewords(), &qv::editor_codes::Make_Codewords_Stage);
  // Hook and flag are global and outlive this test. With the flag left true, a later compose would
  // run into the refusing hook.
  ew::Install_Make_Atom_Codewords(&refuse_codes);
  split = false;
}

TEST_F(Writer, WideValuesWidenAndNonFiniteOnesAreRefused) {
  // A Biso too wide for F9.5 keeps every figure in its nine columns with
  // fewer decimals; a cell length too wide for F11.6 goes into a wider
  // field with a warning.
  em::Atom_Tables.Atom_Param_Value(4, 1) = 12345.6f;
  em::Phase_Pattern_Tables.Cell_Params(1, 1, 1) = 12345678.0f;
  ew::Editor_Lines out;
  ew::Editor_Compose_Control_File(out);
  // The cell length alone counts as widened: 12345.6 still fits its nine columns as 12345.60, with
  // two decimals instead of five.
  EXPECT_EQ(out.widened, 1);
  // Asterisks are what a Fortran-style format prints for a number that does not fit.
  for (const auto& l : out.records) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  EXPECT_NE(after(out.records, "!Atom   Typ       X").find("  0.00000 12345.60   0.12500"), std::string::npos)
      << after(out.records, "!Atom   Typ       X");
  bool wide_cell = false;
  for (const auto& l : out.records) wide_cell |= l.find(" 12345678.000000") != std::string::npos;
  EXPECT_TRUE(wide_cell);
  em::Atom_Tables.Atom_Param_Value(4, 1) = std::nanf("");
  // Known contents take the place of the job file, so the last check can tell that a refused save
  // did not touch it.
  fs::remove("rutile.pcr");
  std::ofstream("rutile.pcr") << "old\n";
  std::string why;
  EXPECT_FALSE(ew::Editor_Write_Control_File("rutile.pcr", why));
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  EXPECT_NE(why.find("not a finite number"), std::string::npos) << why;
  // The message names the heading above the bad value, here the atom lines, so that the user can
  // find it.
  EXPECT_NE(why.find("!Atom"), std::string::npos) << why;
  EXPECT_EQ(slurp("rutile.pcr"), "old\n");
}

// A count that the tables cannot hold is refused by name before any record is kept. Several cases
// sit just past a limit, such as Max_Operators + 1.
TEST_F(Writer, CountsBeyondTheTablesAreRefused) {
  const struct { const char* item; void (*set)(); } cases[] = {
      {"Nsym", [] { em::Phase_Tables.Nsym(1) = em::Max_Operators + 1; }},
      {"Nat", [] { em::Phase_Tables.Nat(1) = em::Max_Atoms + 1; }},
      {"Furth", [] { em::Phase_Tables.Furth(1) = em::N_Phase_Slots; }},
      {"Nsp_Ref", [] { em::Phase_Pattern_Tables.Nsp_Ref(1, 1) = 100000; }},
      {"naxes", [] { em::Phase_Pattern_Tables.naxes(1, 1) = 6; }},
      {"ModS", [] { em::Phase_Tables.ModS(1) = -11; }},
      {"stored symmetry lines", [] { em::Phase_Tables.N_Symmetry_Text_Lines(1) = 5; }},
  };
  for (const auto& c : cases) {
    // The job is read again for each case, since the bad count of the previous one would be
    // refused first.
    ASSERT_TRUE(read("rutile.pcr"));
    c.set();
    ew::Editor_Lines out;
    ew::Editor_Compose_Control_File(out);
    EXPECT_NE(out.refusal.find(c.item), std::string::npos) << c.item << ": " << out.refusal;
    EXPECT_TRUE(out.records.empty()) << c.item;
  }
}

TEST_F(Writer, AFailedOpenWritesNothing) {
  // Pcr 1: the caller's target, through a temporary file beside it.
  std::string why;
  EXPECT_FALSE(ew::Editor_Write_Control_File("no_such_dir/rutile.pcr", why));
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  EXPECT_EQ(qv::text::FindFMT_Message_Lines.line(1).trimmed(),
            "Error opening file: a temporary file beside no_such_dir/rutile.pcr");
  EXPECT_NE(why.find("is left as it was"), std::string::npos) << why;
  // Pcr other than 1: the code's .new file, whose open failure names it.
  em::Job_Controls.Pcr = 0;
  em::Job_Controls.File_Code = "no_such_dir/job";
  EXPECT_FALSE(ew::Editor_Write_Control_File("ignored.pcr", why));
  EXPECT_EQ(qv::text::FindFMT_Message_Lines.line(1).trimmed(), "Error opening file: no_such_dir/job.new");
  em::Job_Controls.File_Code = "job";
  EXPECT_TRUE(ew::Editor_Write_Control_File("ignored.pcr", why)) << why;
  EXPECT_TRUE(fs::exists("job.new"));
  EXPECT_FALSE(fs::exists("ignored.pcr"));
}

// The new text first goes to a temporary file beside the target, so a directory that accepts no
// new file stops the save before the old one is touched.
TEST_F(Writer, AReadOnlyDirectoryKeepsTheOldFile) {
  const std::string before = slurp("rutile.pcr");
  fs::create_directories("ro");
  fs::copy_file("rutile.pcr", "ro/rutile.pcr");
  // Read and execute still let the file inside be found and read, but nothing can be created
  // there.
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  // Root passes over permission bits, so the case would prove nothing and is skipped.
  if (access("ro", W_OK) == 0) GTEST_SKIP() << "the directory stays writable (root)";
  std::string why;
  EXPECT_FALSE(ew::Editor_Write_Control_File("ro/rutile.pcr", why));
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
  EXPECT_NE(why.find("beside ro/rutile.pcr"), std::string::npos) << why;
  EXPECT_EQ(slurp("ro/rutile.pcr"), before);
}

TEST_F(Writer, AFullDiskKeepsTheOldFile) {
  const std::string before = slurp("rutile.pcr");
  std::string why;
  // A full disk: the file-size limit stops the write of the records.
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Passing the size limit raises SIGXFSZ, which ends the process by default. When it is ignored
  // the write fails with an error that the writer can report.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // The soft limit alone is lowered, so an ordinary user may raise it again afterwards.
  small.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = ew::Editor_Write_Control_File("rutile.pcr", why);
  // Restored before the first check, since the limit would also cut short any file the test
  // program itself writes.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_FALSE(ok);
  EXPECT_NE(why.find("Error writing file: rutile.pcr"), std::string::npos) << why;
  EXPECT_EQ(slurp("rutile.pcr"), before);
  // A failed write must remove its temporary file too, not just spare the target.
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  EXPECT_EQ(qv::text::FindFMT_Error_Code, 100);
}

TEST_F(Writer, AReadOnlyFileIsKeptAndAModeIsKept) {
  const std::string before = slurp("rutile.pcr");
  std::string why;
  // The directory stays writable, so replacing the file by a rename would succeed in spite of its
  // mode. The refusal has to come from a look at the file's own permissions.
  fs::permissions("rutile.pcr", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(ew::Editor_Write_Control_File("rutile.pcr", why));
  EXPECT_NE(why.find("rutile.pcr is read-only"), std::string::npos) << why;
  EXPECT_EQ(slurp("rutile.pcr"), before);
  // Writable by its owner alone: saved, and still so.
  fs::permissions("rutile.pcr", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ew::Editor_Write_Control_File("rutile.pcr", why)) << why;
  // The saved text arrives as a new file, which would have default permissions unless the old mode
  // were carried over.
  EXPECT_EQ(fs::status("rutile.pcr").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
