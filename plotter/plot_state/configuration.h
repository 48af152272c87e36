// The configuration of the plotter that start-up fills and every other part
// reads: the program's texts, the operating system, the directories and
// files of the plotter, the recent files and the outside programs that are
// not preferences. Texts are blank-padded to their widths.
// Uses: the run time's fixed-length texts.
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

constexpr int Recent_File_Count = 5;

struct Plotter_Configuration_Type {
  runtime::Fixed_Text<30> Program_Name{"Serapont-2006"};
  runtime::Fixed_Text<30> Version_Text{"Version: 0.50"};
  runtime::Fixed_Text<30> Version_Date{"June 2013"};
  runtime::Fixed_Text<100> Subtitle_1{"a Powder Diffraction graphic tool"};
  runtime::Fixed_Text<100> Subtitle_2{"for Windows, Linux and MacOS"};
  runtime::Fixed_Text<4> OS_Code{"LINU"};  // "WIND", "LINU", "MACO" or "UNKN"
  char Dir_Sep = '/';
  runtime::Fixed_Text<2> Line_End{"\r\n"};
  bool Clipboard_Loaded = false;  // dialog 128, "Serapont ClipBoard"
  runtime::Fixed_Text<512> Start_Dir;
  runtime::Fixed_Text<20> Prefs_File_Name{"srpnt050.set"};
  runtime::Fixed_Text<20> Recent_Memory_File{"serapont.mlf"};
  // "-" marks an empty entry.
  std::array<runtime::Fixed_Text<200>, Recent_File_Count> Recent_Files{"-", "-", "-", "-", "-"};
  runtime::Fixed_Text<512> Install_Dir;
  runtime::Fixed_Text<512> Settings_Dir;
  runtime::Fixed_Text<512> Last_Dir;
  runtime::Fixed_Text<512> Last_PCR_File;
  // The outside programs that are not preferences.
  runtime::Fixed_Text<200> explorer_program;
  runtime::Fixed_Text<200> terminal_program;
  runtime::Fixed_Text<30> pcr_editor_program;
  runtime::Fixed_Text<30> viewer3d_program;
  runtime::Fixed_Text<30> bond_valence_program;
  runtime::Fixed_Text<30> representation_program;
  runtime::Fixed_Text<30> fourier_program;
  runtime::Fixed_Text<30> dicvol_program;
  runtime::Fixed_Text<30> propagation_search_program;
  runtime::Fixed_Text<30> treor_program;
  runtime::Fixed_Text<30> ito_program;
  runtime::Fixed_Text<30> numor_program;
  runtime::Fixed_Text<30> pdf_calc_program;
};
inline Plotter_Configuration_Type Plotter_Configuration;

}  // namespace qv::plot_state
