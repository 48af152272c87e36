// The editor's own writer and reader of an instrument resolution file
// (.irf) as a template: the kind of job, the resolution kind IRESO and the
// instrumental terms of constant-wavelength or time-of-flight patterns, or a
// table of half-widths; and the resolution kind read from a file's first
// line ("... ireso    5").
//   Neutron CW ireso    1
//   !       JOBT
//   JOBT NEUT
//   !      Profile      Shape_1     Shape_2     Shape_3
//   PROF      5         0.5000      0.0000      0.0000
// Uses: the run time's edit formats and list-directed reads, the text
// module's numbers and words, the settings' safe file replacement, the
// message windows.
#pragma once
#include <string>
#include <string_view>

namespace qv::editor_shell {

constexpr int Max_IRF_Points = 60;
constexpr int Max_IRF_Rows = 2;
constexpr std::size_t IRF_Title_Length = 150;

struct IRF_Template {
  std::string title;  // up to 150 characters
  int ireso = 0;
  bool jobt_on = false;
  int jobt = 0;
  bool prof_on = false;
  int profile = 0;
  float shape[3] = {};
  bool wave_on = false;
  float wave[3] = {};
  bool geom_on = false;
  int geometry = 0;
  float geom_value = 0.0f;
  bool range_on = false;
  float range[3] = {};
  bool cthm_on = false;
  float cthm = 0.0f;
  bool rkk_on = false;
  float rkk = 0.0f;
  bool asym_on = false;
  float asym[2] = {};
  int uvw_rows = 0;
  float uvw[Max_IRF_Rows][6] = {};
  int points = 0;
  float table[Max_IRF_Points][3] = {};
  bool twoth_on = false;
  float twoth = 0.0f;
  bool d2tof_on = false;
  float d2tof[2] = {};
  bool sigma_on = false;
  float sigma[3] = {};
  bool gamma_on = false;
  float gamma[3] = {};
  bool d2tot_on = false;
  float d2tot[4] = {};
  bool alfbe_on = false;
  float alfbe[4] = {};
  bool alfbt_on = false;
  float alfbt[4] = {};
  // Table rows taken by the reader (the points count is what the file says).
  int table_rows = 0;
};

// The profile numbers in the order of the dialog's list (position 1 to 13);
// any other position gives 0.
int Profile_Of_List_Position(int position);
int List_Position_Of_Profile(int profile);

// The first line as written: the title (cut so that the tag fits in 150
// characters) followed by " ireso " and IRESO as I4; a tag already in the
// title is replaced by the current one.
std::string Resolution_First_Line(std::string_view title, int ireso);

// The whole file's text; false with the message when job kind and
// resolution kind contradict each other.
bool Resolution_Template_Text(const IRF_Template& t, std::string& text, std::string& why);

// Writes `name` + ".irf" (a complete write replaces any old file, which is
// otherwise kept); false after the message box when it refuses or fails.
bool Write_Resolution_Template(std::string_view name, const IRF_Template& t);

// Fills `t` from `name` + ".irf" with IRESO `ireso`; false after the message
// box when the file cannot be read (`t` is then unchanged).
bool Read_Resolution_Template(std::string_view name, int ireso, IRF_Template& t);
// The same from the text of a file (no box; false when the first line is
// missing).
bool Parse_Resolution_Template(std::string_view text, int ireso, IRF_Template& t);

// IRESO from the first line of `file` (with its extension); 0 when none can
// be read. A file that cannot be opened gives 0 after a message box.
int Get_IRF_Resolution_Type(std::string_view file);
// IRESO from a first line.
int IRF_Resolution_Of_Line(std::string_view line);

}  // namespace qv::editor_shell
