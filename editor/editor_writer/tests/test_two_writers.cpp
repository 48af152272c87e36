// The restraint counts of magnetic phases cross between the two programs:
// a file saved by either is read by the other with the same distance,
// angle and moment restraints. The fixture's phases (Jbt 1 and -5) give the
// angle count in the phase line's third field and the moment count in the
// More line's Mom, the refinement program's file format.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_reader/tests/reader_support.h"
#include "editor/editor_writer/editor_writer.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

namespace fs = std::filesystem;
namespace em = qv::editor_model;
namespace tb = qv::tables;

namespace {

const fs::path Fixture = fs::path(QV_SOURCE_DIR) / "editor/editor_reader/tests/data/phases/magnetic_restraints.pcr";

bool open_on_unit_1(const fs::path& pcr) {
  qv::runtime::Open_Options opt;
  opt.status = qv::runtime::File_Status::Old;
  opt.action = qv::runtime::File_Action::Read;
  return qv::runtime::Open_Unit(1, pcr.string(), opt) == qv::runtime::Io_Ok;
}

bool editor_read(const fs::path& pcr) {
  em::Job_Controls.File_Code = "magnetic_restraints";
  qv::editor_reader::Read_Head_Only = false;
  qv::editor_reader::Install_Reader_Services({[](int) {}, [](bool) {}});
  if (!open_on_unit_1(pcr)) return false;
  em::Editor_Reset_Job_Data();
  qv::editor_reader::Editor_Read_Control_File();
  qv::runtime::Close_Unit(1);
  qv::editor_reader::Install_Reader_Services({});
  return !em::Editor_Error_State.Flag && qv::text::FindFMT_Error_Code == 0;
}

bool editor_write(const fs::path& pcr) {
  qv::editor_writer::Editor_Lines out;
  qv::editor_writer::Editor_Compose_Control_File(out);
  return out.refusal.empty() && qv::editor_writer::Editor_Write_Lines(out, pcr.string(), "cannot open").empty();
}

bool refinement_read(const fs::path& pcr) {
  tb::Run_File_Names.File_Code() = "magnetic_restraints";
  tb::Run_File_Names.Data_File_Name[1].blank();
  tb::Run_File_Names.Data_File_Ext[1].blank();
  qv::control_file::Read_Head_Only = false;
  qv::control_file::Set_IRF_Reader([](int) {});
  if (!open_on_unit_1(pcr)) return false;
  qv::control_file::Read_Control_File();
  qv::runtime::Close_Unit(1);
  qv::control_file::Set_IRF_Reader({});
  return !tb::Run_Error_State.Run_Error_Flag && qv::text::FindFMT_Error_Code == 0;
}

bool refinement_write(const fs::path& pcr) {
  qv::control_file::Control_File_Lines out;
  qv::control_file::Compose_Control_File(out);
  return qv::control_file::Write_Lines_To_File(out, pcr.string(), "cannot open").empty();
}

// The fixture's restraints: per phase the counts, then the labels and
// targets of its angle and moment rows.
struct Expected {
  int dis, ang, mom;
  const char* angle_atoms;
  float angle;
  const char* moment_atoms[2];
  float moments[2];
};
constexpr Expected Fixture_Restraints[] = {
    {1, 1, 2, "Fe2 Fe1 Fe2", 120.0f, {"Fe1", "Fe2"}, {2.5f, 2.0f}},
    {0, 1, 1, "Mn1 Mn1 Mn1", 90.0f, {"Mn1", ""}, {4.5f, 0.0f}},
};

void expect_editor_holds_the_fixture() {
  const auto& ph = em::Phase_Tables;
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE("editor, phase " + std::to_string(i));
    const Expected& x = Fixture_Restraints[i - 1];
    EXPECT_EQ(ph.Dis(i), x.dis);
    EXPECT_EQ(ph.Ang(i), x.ang);
    EXPECT_EQ(ph.Mom(i), x.mom);
    const auto& a = ph.Angle_Restraints(1, i);
    EXPECT_EQ(std::string(a.Atom1.trimmed()) + " " + std::string(a.Atom2.trimmed()) + " " + std::string(a.Atom3.trimmed()),
              x.angle_atoms);
    EXPECT_FLOAT_EQ(a.Angle, x.angle);
    for (int m = 1; m <= x.mom; ++m) {
      EXPECT_EQ(ph.Moment_Restraints(m, i).Atom.trimmed(), x.moment_atoms[m - 1]);
      EXPECT_FLOAT_EQ(ph.Moment_Restraints(m, i).Moment, x.moments[m - 1]);
    }
  }
}

void expect_refinement_holds_the_fixture() {
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE("refinement, phase " + std::to_string(i));
    const Expected& x = Fixture_Restraints[i - 1];
    EXPECT_EQ(tb::Phase_Tables(i).Dis, x.dis);
    EXPECT_EQ(tb::Phase_Tables.Ang(i), x.ang);
    EXPECT_EQ(tb::Phase_Tables(i).Mom, x.mom);
    const auto& set = tb::Soft_Constraints[static_cast<std::size_t>(i)];
    ASSERT_EQ(set.Angles.size(), static_cast<std::size_t>(x.ang));
    ASSERT_EQ(set.Moments.size(), static_cast<std::size_t>(x.mom));
    const auto& a = set.Angles[0];
    EXPECT_EQ(std::string(a.Label1.trimmed()) + " " + std::string(a.Label2.trimmed()) + " " + std::string(a.Label3.trimmed()),
              x.angle_atoms);
    EXPECT_FLOAT_EQ(a.Target, x.angle);
    for (int m = 0; m < x.mom; ++m) {
      EXPECT_EQ(set.Moments[static_cast<std::size_t>(m)].Label.trimmed(), x.moment_atoms[m]);
      EXPECT_FLOAT_EQ(set.Moments[static_cast<std::size_t>(m)].Target, x.moments[m]);
    }
  }
}

}  // namespace

TEST(TwoWriters, MagneticRestraintCountsCrossBothWays) {
  editor_reader_test::Reader_Fixture scratch;
  fs::copy_file(Fixture, scratch.dir() / Fixture.filename());
  fs::copy_file(fs::path(Fixture).replace_extension(".dat"), scratch.dir() / "magnetic_restraints.dat");
  const fs::path f = scratch.dir() / Fixture.filename();
  // Each reader of the hand-written file.
  ASSERT_TRUE(editor_read(f));
  expect_editor_holds_the_fixture();
  ASSERT_TRUE(refinement_read(f));
  expect_refinement_holds_the_fixture();
  // The editor's save, read by the refinement program.
  ASSERT_TRUE(editor_read(f));
  const fs::path e1 = scratch.dir() / "e1.pcr";
  ASSERT_TRUE(editor_write(e1));
  ASSERT_TRUE(refinement_read(e1));
  expect_refinement_holds_the_fixture();
  // The refinement's save, read by the editor.
  ASSERT_TRUE(refinement_read(f));
  const fs::path r1 = scratch.dir() / "r1.pcr";
  ASSERT_TRUE(refinement_write(r1));
  ASSERT_TRUE(editor_read(r1));
  expect_editor_holds_the_fixture();
}

// Moment restraints given in the editor to a phase without a More line (the
// restraints dialog counts them, the contribution dialog may clear More):
// the save writes the More line that counts them, and the bond-valence
// lines its Jdi asks for.
TEST(TwoWriters, MomentRestraintsBringTheirMoreLine) {
  editor_reader_test::Reader_Fixture scratch;
  fs::copy_file(Fixture, scratch.dir() / Fixture.filename());
  fs::copy_file(fs::path(Fixture).replace_extension(".dat"), scratch.dir() / "magnetic_restraints.dat");
  ASSERT_TRUE(editor_read(scratch.dir() / Fixture.filename()));
  em::Phase_Tables.More(2) = 0;
  em::Phase_Tables.Jdi(2) = 3;
  em::Phase_Tables.Bvs_Max_Dist(2) = 3.0f;
  em::Phase_Tables.Bvs_Max_Angle(2) = 2.5f;
  em::Phase_Tables.Bvs_Keyword(2) = "BVS";
  em::Phase_Tables.N_cations(2) = 1;
  em::Phase_Tables.N_anions(2) = 1;
  em::Phase_Tables.Bvs_Cations(1, 2) = "MN+2";
  em::Phase_Tables.Bvs_Anions(1, 2) = "O-2";
  const fs::path e1 = scratch.dir() / "e1.pcr";
  ASSERT_TRUE(editor_write(e1));
  ASSERT_TRUE(refinement_read(e1)) << qv::text::FindFMT_Message_Lines.line(1).trimmed();
  EXPECT_EQ(tb::Phase_Tables(2).More, 1);
  EXPECT_EQ(tb::Phase_Tables(2).Jdi, 3);
  expect_refinement_holds_the_fixture();
  ASSERT_TRUE(editor_read(e1));
  EXPECT_EQ(em::Phase_Tables.More(2), 1);
  EXPECT_EQ(em::Phase_Tables.Bvs_Cations(1, 2).trimmed(), "MN+2");
  expect_editor_holds_the_fixture();
}
