// The suite settings file ziv.set: the launcher's settings record with its
// per-system defaults, the reader and the writer.
// Uses: platform/os (environment, directories), the run time's fixed texts,
// the message windows (the confirmation of a save, a failed save).
//
// ziv.set is the one settings file the suite shares: the plotter and the
// Fourier-map program take LastDirectory from it, the bond-valence front
// end takes VESTA. Its layout (key, "=", value; the six flag lines without
// a value) is kept exactly so that their readers go on working:
//   ! Behaviour of programs after running Quorvane from the Toolbar
//   r_kvs         !Run ZQ_Studio after Quorvane
//
//   ! External ASCII Editor for the Toolbar
//     Editor = gedit
//     Tools Defined = /opt/tools/plot it Text= Plot
//     LastDirectory = /home/u/jobs
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::suite_settings {

struct User_Tool {
  runtime::Fixed_Text<20> Label;
  runtime::Fixed_Text<80> Command;
};

struct Launcher_Settings_Record {
  runtime::Fixed_Text<4> OS_Tag = "LINU";  // "WIND", "LINU" or "MACO"
  char Dir_Separator = '/';
  runtime::Fixed_Text<512> Quorvane_Dir;    // QUORVANE with its separator; blank when unset
  runtime::Fixed_Text<250> Settings_File;
  runtime::Fixed_Text<512> Dim_File;
  runtime::Fixed_Text<512> Editor;
  runtime::Fixed_Text<512> Browser;
  runtime::Fixed_Text<512> VESTA;
  runtime::Fixed_Text<512> Dysnomia;
  runtime::Fixed_Text<512> PDFViewer;
  runtime::Fixed_Text<512> PSViewer;
  runtime::Fixed_Text<10> Behaviour = "Expose";  // "onTop" or "Expose"
  runtime::Fixed_Text<512> Prefix;               // words put before a console program
  runtime::Fixed_Text<512> Keep_Prefix;          // the same for a window that stays open (Windows)
  runtime::Fixed_Text<512> Refinement_Program = "wzq2k";
  runtime::Fixed_Text<128> Terminal;
  runtime::Fixed_Text<128> File_Manager;
  runtime::Fixed_Text<512> Help_Dir;
  runtime::Fixed_Text<512> Docs_Dir;
  runtime::Fixed_Text<512> LastDirectory;
  // The hosts of the suite's web pages (news, downloads) and of the
  // Halvostra calculator's page; blank until the user sets them (keys
  // Web_Host and Halvostra_Host, written only when set).
  runtime::Fixed_Text<256> Web_Host;
  runtime::Fixed_Text<256> Halvostra_Host;
  // What runs after a refinement started from the launcher.
  bool r_fourier = false, r_s2006 = false, r_srp = false, r_kvs = false, r_vesta = false, r_zq2k = false;
  int Tools_Count = 0;  // 0 to 3
  std::array<User_Tool, 3> User_Tools{};
};

// The launcher's one instance.
inline Launcher_Settings_Record Launcher_Settings;

constexpr int Max_Settings_Line = 250;
constexpr int Max_Tools = 3;

// What the start-up reads of the system: the kit's operating system
// ("WIND", "LINU", "MACO") and separator, QUORVANE and HOME.
struct Settings_Environment {
  std::string os_tag = "LINU";
  char separator = '/';
  std::string quorvane;
  std::string home;
};

// The settings file's name under that system: Quorvane_Dir + "ziv.set" on
// Windows ("ziv.set" with QUORVANE unset), HOME/.zqs/ziv.set elsewhere.
std::string Settings_File_Name(const Settings_Environment& env, std::string_view quorvane_dir);

// The defaults of the record for a system, the directories included, as the
// start-up sets them before it reads the file.
void Set_Launcher_Defaults(Launcher_Settings_Record& s, const Settings_Environment& env);

// Reads the lines of a settings file over the record: comments and unknown
// lines are skipped, a line is cut to 250 characters, a value to its field,
// at most three tools are taken. LastDirectory gets its final separator; the
// caller changes into it. Never fails: a line that does not read is ignored.
void Read_Suite_Settings_Text(std::string_view text, Launcher_Settings_Record& s);

// The lines Write_Suite_Settings writes, in order, without line ends.
std::string Suite_Settings_Text(const Launcher_Settings_Record& s);

// Start-up: the defaults for this system, then ziv.set when it exists; a
// LastDirectory that exists becomes the working directory (one that does
// not leaves the directory as it was).
void Init_Launcher_Defaults();

// Writes ziv.set from Launcher_Settings, LastDirectory being the working
// directory; .zqs is made under HOME first (not on Windows). The file is
// written beside the old one and renamed over it, so a failure leaves the
// old file whole; a failure shows an error box naming the file and the
// reason and returns false. A mode that begins with "dialog_box" (and is
// at least 10 characters long) confirms the save in an information box.
bool Write_Suite_Settings(std::string_view mode);

}  // namespace qv::suite_settings
