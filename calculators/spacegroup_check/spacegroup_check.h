// tarvo_lemis, the space-group checker: the space groups of a crystal
// system compatible with a list of observed reflections. The settings
// record, the reflection table and the accepted groups; the keyword file,
// the reflection files, the check and its listing; the shell with dialog
// 102 and its loop.
// Uses: the GUI kit (root window, dialog, choosers, help viewer), the
// message windows, the text utilities, the settings table, the space-group
// builder, the reflection services, the cell and the structure files.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/resources.h"

namespace qv::spacegroup_check {

// ---- Dialog 102 -------------------------------------------------------------

constexpr int Check_Dialog = 102;
constexpr int F_Code = 1008;
constexpr int F_Title = 1018;
constexpr int F_Cell = 1020;
constexpr int F_Lambda = 1022;
constexpr int F_System = 1005;
constexpr int F_Centred = 1006;
constexpr int F_File = 1002;
constexpr int F_Browse = 1003;
constexpr int F_Format = 1024;
constexpr int F_Threshold = 1012;
constexpr int F_Nsigma_Label = 1026;
constexpr int F_Nsigma = 1027;
constexpr int F_Angle_Label = 1009;
constexpr int F_Angle = 1010;
constexpr int F_Fwhm_Label = 1011;
constexpr int F_Fwhm = 1015;
constexpr int F_Run = 1028;
constexpr int F_Exit = 1029;
constexpr int F_Help = 9;

// The program's resources (dialog 102).
const guikit::Resource_Set& Check_Resources();

// ---- Settings -----------------------------------------------------------------

struct Check_Settings_Type {
  std::string title;              // 80
  std::string code;               // 40
  std::string reflection_file;    // 256
  std::string keyword_file;       // 256
  std::string working_directory;  // 512, ends with the separator
  std::string installation_dir;   // 150, QUORVANE
  std::string system_tag = "UNIX";
  char separator = '/';
  char crystal_system = 'M';      // M O T R H C, or blank
  bool centred = true;
  char centred_letter = 'y';
  float threshold = 3.0f;         // percent on entry; absolute during a run
  float n_sigma = 3.0f;
  int format_code = 0;            // 0 SHELX, 1 free, 2 CIF
  bool powder = false;
  bool cif_file = false;
  float wavelength = 0.0f;
  std::array<float, 6> cell{};
  float max_angle = 40.0f;
  float fwhm_factor = 1.5f;
  int stop_flag = 0;
};
inline thread_local Check_Settings_Type Check_Settings;

// ---- Reflections -------------------------------------------------------------

struct Check_Reflection_Table_Type {
  int capacity = 0;  // rows 0..capacity-1; row 0 unused
  int n = 0;
  float max_intensity = 0.0f;
  std::vector<std::int32_t> h, k, l;
  std::vector<float> intensity, sigma, two_theta, fwhm;
  std::vector<std::int16_t> good;
  void allocate(int rows);
  void free();
};
inline thread_local Check_Reflection_Table_Type Check_Reflection_Table;

// The capacity of the table for a file of `lines` lines.
int Table_Capacity(int lines);

// ---- Accepted groups ---------------------------------------------------------

struct Accepted_Group {
  int record = 0;    // index into the settings table
  int absences = 0;
  int peaks = 0;     // powder: distinct peaks
};
constexpr int Max_Accepted_Groups = 1000;
inline thread_local std::vector<Accepted_Group> Accepted_Group_List;
// The other settings that the absences allow for a number already in
// Accepted_Group_List (which lists one setting per number), in the order
// tested: the listing names them under the groups and the one that fits best.
inline thread_local std::vector<Accepted_Group> Other_Setting_List;

// The crystal-system name of the listing (12 characters); it keeps the name
// of the previous run for a letter outside the table.
inline thread_local std::string System_Name = "            ";

// ---- Keyword file -------------------------------------------------------------

void Read_Check_Keywords();

// ---- Reflection files ---------------------------------------------------------

// Name completion, existence test, table, output file and reading. False
// when the run ends (the message has been shown).
bool Read_Check_Reflections();
// The index of the first data line of the CIF reflection loop (the count
// of lines before it) and whether it has direction cosines.
int Locate_Cif_Reflection_Loop(const std::vector<std::string>& lines, bool& two_line);
// 'symmetry' or 'wave'; other names leave value unchanged.
void Read_Cif_Named_Item(const std::vector<std::string>& lines, std::string_view name, std::string& value);
void Read_Cif_Item_Value(const std::vector<std::string>& lines, std::string_view tag, std::string& value,
                         bool& found);
// The number of a CIF value, with its standard uncertainty "(2)" dropped.
bool Read_Cif_Real(std::string_view text, float& value);
// Fills dialog 102 from the browsed file. A CIF whose text or cell the
// structure reader refuses is told in an error box (the file, the line and
// the reason), and the cell, the crystal system and the wavelength keep
// what they show; the format entry still becomes the CIF's.
void Prefill_Check_Fields();

// The lines of a text file, each without its line end; false when it cannot
// be read.
bool Read_Text_Lines(const std::string& path, std::vector<std::string>& lines);

// ---- The check ------------------------------------------------------------------

void Check_Space_Groups();
// The record range of a crystal-system letter (false: none) and its name.
bool System_Range(char letter, int& first, int& last, std::string& name);
// The marks; returns the count of good reflections.
int Mark_Good_Reflections();
void Test_Group_Absences(int first, int last);
// D of one setting record over sin(theta)/lambda 0.01..smax.
int Count_Distinct_Peaks(int record, float smax);
// The powder refusal: a wavelength and a cell that give a bounded list.
bool Powder_Merit_Possible();

// ---- Listing ------------------------------------------------------------------

// The seven banner lines.
const std::array<std::string, 7>& Banner_Lines();
// The symbol as listed: left-adjusted in 12, letters after the first in lower case.
std::string Listed_Symbol(std::string_view hm);
// The output file <code>.spg, created anew by Read_Check_Reflections.
bool Create_Output_File();
void Write_Output_Line(std::string_view line);
bool Output_Open();
void Close_Output();

// ---- Shell ----------------------------------------------------------------------

int Space_Group_Check_Main();
void Init_Check_Settings();
void Read_Check_Command_Line();
void Space_Group_Check_Dialog();
// Dialog set-up after the keyword file: load, show, fill.
bool Show_Check_Dialog();
// One message of the loop; false when the loop ends (Exit, or the close of
// the form or the main window). The close of the results window ("Info
// Window", `window` its handle) closes that window only.
bool Handle_Check_Message(int kind, int value1, int value2, int window = 0);
void Put_Check_Fields();
void Get_Check_Fields();
void Browse_Reflection_File();
void Check_Field_Changed();
void Show_Check_Help();
void Exit_Check_Dialog();
void Set_Field_States(bool powder);

}  // namespace qv::spacegroup_check
