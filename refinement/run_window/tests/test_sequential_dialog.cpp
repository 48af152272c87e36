// Dialog 101 played by the headless kit's script: Browse, OK with every
// field, Cancel before any log is opened.
#include "refinement/run_window/sequential_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/guikit/dialogs.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit/windows.h"
#include "refinement/run/sequential.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/run_window/resources.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using guikit_session::test::Harness;

TEST(SequentialDialog, BrowseAndOk) {
  Harness h(wzq2k_resources());
  // The script is laid down before the dialog opens, because Get_Sequential_Options does not
  // return until a button ends it.
  h.script()
      .expect_shown(101)
      .press(101, 1002)
      .answer_file("dir/start.pcr")
      .expect_text(101, 1007, "dir/start")
      .set_text(101, 1009, "scan")
      .set_text(101, 1011, ".xy")
      .set_int(101, 1014, 5)
      .set_int(101, 1015, 12)
      .check(101, 1017, true)
      .check(101, 1019, true)
      .check(101, 1001, true)
      .press(101, 1);
  run::Sequential_Options o;
  o.code = "left over";
  run_window::Get_Sequential_Options(o);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_FALSE(o.cancelled);
  EXPECT_EQ(o.code, "dir/start");
  EXPECT_EQ(o.data_code, "scan");
  EXPECT_EQ(o.extension, ".xy");
  EXPECT_EQ(o.first, 5);
  EXPECT_EQ(o.last, 12);
  // The ticked boxes 1017, 1019 and 1001 are the first, third and fifth of the dialog's list,
  // hence the alternating flags.
  EXPECT_EQ(o.save, (std::array<bool, 5>{true, false, true, false, true}));
  EXPECT_FALSE(guikit::dialog_shown(101));
}

// Fields are filled in before Cancel, so a run that ignored the cancel flag would have a name to
// work with.
TEST(SequentialDialog, CancelOpensNoLog) {
  run_services_test::Scratch_Dir dir;
  // Working in a scratch directory keeps a job.log from elsewhere out of the check below.
  dir.enter("dialog_");
  Harness h(wzq2k_resources());
  h.script().expect_shown(101).set_text(101, 1007, "job").set_text(101, 1009, "scan").press(101, 2);
  run_services_test::Recording_Sink sink;
  run_window::Install_Sequential_Dialog();
  // The blank command makes the run ask the installed source, which opens the dialog.
  run::Run_Sequential("");
  // The source is a global setting; it is emptied here so that later tests do not open the dialog.
  run::Set_Sequential_Options_Source({});
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(sink.window, "  Sequential run of Quorvane cancelled!\r\n");
  EXPECT_FALSE(std::filesystem::exists("job.log"));
  dir.leave();
}
