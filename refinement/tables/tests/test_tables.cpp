/*
 * Checks the state shared by a whole run: the file names, the run error and the start-up settings.
 * Each test writes values, compares what is held, and resets to the expected defaults. Because
 * that state outlives a test, the first two reset it before they write and again at the end, while
 * the third overwrites first and then resets.
 */
#include "refinement/tables/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace qv;
using namespace qv::tables;

TEST(Tables, FileCodeIsEntryZeroOfTheDataNames) {
  Reset_Run_File_Names();
  Run_File_Names.File_Code() = "job";
  EXPECT_EQ(&Run_File_Names.File_Code(), &Run_File_Names.Data_File_Name[0]);
  EXPECT_EQ(Run_File_Names.Data_File_Name[0].trimmed(), "job");
  EXPECT_EQ(Run_File_Names.Data_File_Name[0].capacity(), 512);
  EXPECT_EQ(Run_File_Names.Data_File_Ext[80].capacity(), 6);
  Reset_Run_File_Names();
  EXPECT_TRUE(Run_File_Names.File_Code().is_blank());
}

TEST(Tables, RunErrorKeepsLongMessagesAndIsPerThread) {
  Reset_Run_Error();
  const std::string long_text = std::string(300, 'x') + "   ";
  Set_Run_Error(long_text);
  EXPECT_TRUE(Run_Error_State.Run_Error_Flag);
  EXPECT_EQ(Run_Error_State.Run_Error_Text.trimmed(), std::string(300, 'x'));
  // 600 characters are cut to the 512 that the text holds.
  Set_Run_Error(std::string(600, 'y'));
  EXPECT_EQ(Run_Error_State.Run_Error_Text.view(), std::string(512, 'y'));
  // Starts as true, so the false expected below can only come from the new thread reading its own
  // flag.
  bool other_thread_flag = true;
  std::thread([&] { other_thread_flag = Run_Error_State.Run_Error_Flag; }).join();
  EXPECT_FALSE(other_thread_flag);
  Reset_Run_Error();
  EXPECT_FALSE(Run_Error_State.Run_Error_Flag);
  EXPECT_TRUE(Run_Error_State.Run_Error_Text.is_blank());
}

TEST(Tables, RunStateStartsAsBeforeStartUp) {
  Run_Dimensions = {1, 2, 3, 4, 5};
  OS_Tag = "LIN";
  Sequential_Mode = 1;
  Reset_Run_State();
  EXPECT_EQ(Run_Dimensions.MaxPOINT, 70000);
  EXPECT_EQ(Run_Dimensions.MaxREFLX, 20000);
  EXPECT_EQ(Run_Dimensions.MaxPARAM, 500);
  EXPECT_EQ(Run_Dimensions.MaxOVERL, 2024);
  EXPECT_EQ(Run_Dimensions.NPATT, 1);
  EXPECT_EQ(OS_Tag.view(), "WIN");
  EXPECT_TRUE(Platform_Tag.is_blank());
  EXPECT_EQ(Sequential_Mode, 0);
  EXPECT_FALSE(Multi_Pattern_Sequential);
}
