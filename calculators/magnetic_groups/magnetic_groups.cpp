/*
 * Holds a console dialogue about the magnetic space groups: a menu choice leads to a look-up or a
 * listing, and the menu returns until the user leaves or the input ends. Look-ups turn an answer
 * into a database index counted from 1, with 0 for nothing found, and that index selects the data
 * to print, optionally again in a new setting. Group data go to the console and to the results
 * file, listings to the console alone. The database must be loaded before a session starts, since
 * the look-ups find nothing without it. One per-thread run state records the end of the input, the
 * refused settings and whether the results file is open, and it decides the closing messages and
 * the exit status.
 */
#include "calculators/magnetic_groups/magnetic_groups.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "library/instruments/console_messages.h"
#include "library/core/module_error_state.h"
#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::magnetic_groups {

namespace {

namespace mag = magnetic;

constexpr int Console_In = 5, Console_Out = 6, Groups = mag::Magnetic_Groups_Count;

// The state of one run.
struct Run_State {
  // The menu loop starts over after each command, so this keeps the question about the operator
  // notation to the first pass of a session.
  bool style_asked = false;
  // Once true it stays true for the session: no more reads are tried and each question is answered
  // with blanks.
  bool input_ended = false;
  std::string ended_at;  // the question that met the end of the input
  // Guards each write to the results unit and makes closing it twice harmless.
  bool results_open = false;
  std::vector<std::string> refused;  // the settings refused, for standard error at the end
};
thread_local Run_State state;

// Takes the index counted from 1, so g must lie in 1..Groups and the database must be allocated;
// neither is checked here. Callers keep to this by testing the database pointer first or by using
// an index that a look-up returned as nonzero.
const mag::Database_Group& group(int g) { return mag::Magnetic_Group_Database()->Groups[static_cast<std::size_t>(g - 1)]; }

void line(std::string_view text) { runtime::Write_Record(Console_Out, text); }

// The prompt without a line end, then one line cut or blank-padded to
// `width` characters, not adjusted. At the end of the input: blanks.
std::string ask(std::string_view prompt, int width) {
  // The prompt has no line end, so it has to be flushed before the read, or the user could be left
  // waiting at an empty line.
  runtime::Write_Bytes(Console_Out, prompt.data(), prompt.size());
  runtime::Flush_Unit(Console_Out);
  std::string answer;
  // A read that fails for whatever reason counts as the end of the input. Question loops must
  // therefore treat a blank answer as their way out: one that asked again on blanks would never
  // end after this point.
  if (!state.input_ended && runtime::Read_Record(Console_In, answer) != runtime::Io_Ok) {
    state.input_ended = true;
    const std::string_view p = runtime::Trim_Right(prompt);
    // Keeps the question without its outer blanks, so " OPTION: " is stored as "OPTION:". The min
    // covers a prompt of blanks only, where the search gives npos.
    state.ended_at = std::string(p.substr(std::min(p.size(), p.find_first_not_of(' '))));
  }
  if (state.input_ended) answer.clear();
  // Callers rely on the fixed width: they may look at the first character without a length test,
  // and a longer answer is cut.
  answer.resize(static_cast<std::size_t>(width), ' ');
  return answer;
}

void pause() {
  static constexpr std::string_view prompt = " => Press <enter> to continue ...";
  runtime::Write_Bytes(Console_Out, prompt.data(), prompt.size());
  runtime::Flush_Unit(Console_Out);
  std::string ignored;
  // The result is ignored and input_ended is left alone. If the input ends here, the next ask
  // meets the end too and records a real question instead of the pause.
  if (!state.input_ended) runtime::Read_Record(Console_In, ignored);
}

bool blank(std::string_view s) { return runtime::Trimmed_Length(s) == 0; }

// No new setting: a blank answer, or the identity a,b,c (blanks and case
// aside) without an origin.
bool no_new_setting(std::string_view typed) {
  // "A, B, C" becomes "a,b,c" and counts as no new setting. "a,b,c;0,0,0" does not match, because
  // of its origin part, and is handled as a setting like any other.
  return blank(typed) || text::Lower_Case(text::without_blanks(typed)) == "a,b,c";
}

// An integer read in free format from an answer.
bool read_integer(std::string_view answer, int& n) {
  // Reads into a local first, so n keeps its old value when the text is not an integer.
  int value = 0;
  if (runtime::List_Read_Text(answer, {runtime::In_Item(value)}) != runtime::Io_Ok) return false;
  n = value;
  return true;
}

// Trailing blanks do not count, which lets a padded answer match a fixed-width database field.
// Case and leading blanks do count.
bool same_text(std::string_view answer, std::string_view field) {
  return runtime::Trim_Right(answer) == runtime::Trim_Right(field);
}

// The group's OG-BNS transformation as text of `width` characters.
std::string transformation_text(const mag::Database_Group& grp, int width) {
  // The origin is stored as integers over a common denominator: (1,0,0) over 2 gives (0.5,0,0). A
  // denominator of 0 is taken as 1 to avoid dividing by zero.
  const float d = grp.BNS_OG_Origin_Denominator != 0 ? static_cast<float>(grp.BNS_OG_Origin_Denominator) : 1.0f;
  const math3d::Vector3<float> origin = {static_cast<float>(grp.BNS_OG_Origin[0]) / d,
                                         static_cast<float>(grp.BNS_OG_Origin[1]) / d,
                                         static_cast<float>(grp.BNS_OG_Origin[2]) / d};
  // The string must have its full width before the call, because the text is written in place into
  // its buffer.
  std::string text(static_cast<std::size_t>(width), ' ');
  symmetry::Write_Transform_Text(grp.BNS_OG_Matrix, origin, runtime::Text_Ref(text.data(), width));
  return std::string(runtime::Trim_Right(text));
}

std::string padded(std::string s, std::size_t width) {
  // Also cuts a string longer than the width, so the columns after it stay aligned.
  s.resize(width, ' ');
  return s;
}

// ---- Start-up, banner and menu ----------------------------------------------------

constexpr std::string_view Banner[] = {
    " --------------------------------------------",
    " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
    " --------------------------------------------",
    "  Program to get information about magnetic groups ",
    "  The program uses following database:  ",
    "  Magnetic Space Groups",
    "  from the ISO-MAG tables of H. T. Stokes and B. J. Campbell (ISOTROPY",
    "  Software Suite, iso.byu.edu), used with kind permission of Professor",
    "  Branton Campbell, BYU; they are based on D. B. Litvin, Magnetic Group",
    "  Tables (International Union of Crystallography, 2013) and on C. J. Bradley",
    "  and A. P. Cracknell, The Mathematical Theory of Symmetry in Solids",
    "  (Clarendon Press, Oxford, 1972).",
    " ",
};

// Display only: the digits are tested one by one in Magnetic_Group_Session, so an entry changed
// here must be changed there as well.
constexpr std::string_view Menu[] = {
    " ",
    "     Main Menu ",
    " ======================",
    " ",
    " ",
    " [0] Exit",
    " ",
    " [1] Get Full Information from the Litvin final number",
    " [2] Get Full Information from the OG symbol",
    " [3] Get Full Information from the OG full number label",
    " [4] Get Full Information from the BNS symbol",
    " [5] Get Full Information from the BNS full number label",
    " [6] List of Shubnikov groups from the family of a Space Group (OG)",
    " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
    " [8] List of OG-BNS transformations for Type 4 groups",
    " ",
};

// ---- Queries of options [1] to [5] -------------------------------------------------

// Runs the query of option `option` (1..5): the group found, or 0.
int run_query(int option) {
  // Indexed directly by the option number; the empty entry 0 only fills the unused place.
  static constexpr std::string_view prompts[] = {
      "",
      " => Enter the number of the Shubnikov group (Litvin last number): ",
      " => Enter the symbol of the Shubnikov group (OG setting): ",
      " => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
      " => Enter the symbol of the Shubnikov group (BNS setting): ",
      " => Enter the full label number of the group (BNS setting, eg: 45.237): ",
  };
  // Asks until a group is found. A blank answer gives up with 0, and so does a non-integer in
  // option 1, while a value that matches nothing prints a message and repeats the question.
  for (;;) {
    line("");
    const std::string answer = ask(prompts[option], 14);
    if (blank(answer)) return 0;
    const std::string shown(runtime::Trim_Right(answer));
    int g = 0;
    switch (option) {
      case 1: {
        int n = 0;
        if (!read_integer(answer, n)) return 0;
        if (n < 1 || n > Groups) {
          line(" => The number of the Shubnikov group should be between 1 and 1651!");
          continue;
        }
        g = Find_By_Litvin_Number(n);
        if (g == 0)
          line(runtime::Format_Text("(A,I4,A,2I5)", {" => The Shubnikov group number n_OG=", n,
                                                     "    is outside the range: ", 1, Groups}));
        break;
      }
      case 2:
        g = Find_By_OG_Symbol(answer);
        if (g == 0) line(" => The OG symbol: " + shown + " is illegal! ");
        break;
      case 3:
        g = Find_By_OG_Label(answer);
        if (g == 0) line(" => The Litvin (OG) number: " + shown + " is not correct! ");
        break;
      case 4:
        g = Find_By_BNS_Symbol(answer);
        if (g == 0) line(" => The BNS symbol: " + shown + " is illegal! ");
        break;
      default:
        g = Find_By_BNS_Label(answer);
        if (g == 0) line(" => The BNS number: " + shown + " is not correct! ");
        break;
    }
    if (g != 0) return g;
  }
}

// The result step after a query (option 1..5, or 0 for an answer that names
// no option) that found group g (0: nothing).
void result_step(int option, int g) {
  if (g == 0) {
    line(" => Error in the previous command ...");
  } else {
    const int family = group(g).OG_Number_Parts[0];
    // Space groups 143 to 194 are the trigonal and hexagonal ones. The flag has to be set before
    // the data are written, and the menu loop clears it at the next choice.
    if (family >= 143 && family <= 194) symmetry::Symmetry_Hexagonal_Axes = true;
    mag::write_magnetic_data(g);
    if (state.results_open) mag::write_magnetic_data(g, Results_Unit);
    line(" . . . ");
    const std::string setting = option == 2 || option == 3 ? "OG" : "BNS";
    const std::string prompt = " => Enter a new " + setting + " setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ";
    // A setting that does not read, or does not keep the volume, is refused
    // with its reason and asked for again (a blank answer is none): so the
    // answer after it, in a file of answers, is read by the same question
    // and the pause does not take it.
    for (;;) {
      const std::string text = ask(prompt, 80);
      const std::string typed(runtime::Trim_Right(runtime::Adjust_Left(text)));
      if (no_new_setting(typed)) break;
      math3d::Matrix3<float> p{};
      text::Row3 origin{};
      // The error state is shared, so it is cleared first; an error left by an earlier refused
      // text could otherwise be counted against this one.
      lib::Clear_Error(text::Text_Error_State);
      text::Get_Transformation_From_Text(typed, p, origin);
      std::string refusal;
      if (text::Text_Error_State.flag)
        refusal = std::string(runtime::Trim_Right(text::Text_Error_State.message.view()));
      else if (std::lround(math3d::Determinant_3x3_Real(p)) != 1)
        refusal = " => The transformation matrix should have a determinant equal to ONE!";
      if (!refusal.empty()) {
        line(refusal);
        // The reason is shown at once and also kept for finish, which repeats it on standard
        // error, so a run fed from a file of answers still reports it.
        state.refused.push_back("the setting \"" + typed + "\" was refused:" + refusal);
        continue;
      }
      const std::string choice = ask(" => Is this a direct transform (d) or the inverse (i)?: ", 80);
      // A blank answer or a lower-case d in the first column means direct; anything else means
      // inverse.
      const bool direct = blank(choice) || choice[0] == 'd';
      const math3d::Vector3<float> o = {origin[0], origin[1], origin[2]};
      mag::write_magnetic_data(g, std::nullopt, p, o, direct, setting);
      if (state.results_open) mag::write_magnetic_data(g, Results_Unit, p, o, direct, setting);
      break;
    }
  }
  line(" ");
  pause();
}

// Options [6] and [7]: until a blank answer.
void family_listing(bool bns) {
  for (;;) {
    line("");
    const std::string answer = ask(
        " => Enter the symbol (or the number) of the crystallographic space group (eg: P2_12_12_1,P6_3/mmc,...): ", 14);
    if (blank(answer)) return;
    int family = 0;
    // A number is used as the family directly. Other text, such as P2_12_12_1, is looked up as a
    // BNS symbol and the first part of that group's BNS number, here 19, becomes the family for
    // either listing.
    if (!read_integer(answer, family)) {
      const int g = Find_By_BNS_Symbol(answer);
      if (g == 0) {
        // Neither a number nor a BNS symbol: said so, nothing listed.
        line(" => The BNS symbol: " + std::string(runtime::Trim_Right(answer)) + " is illegal! ");
        continue;
      }
      family = group(g).BNS_Number_Parts[0];
    }
    // A number that no group carries, such as 300, gives an empty list, and the question simply
    // comes again.
    for (const std::string& l : Family_Lines(family, bns)) line(l);
  }
}

void close_results() {
  if (state.results_open) runtime::Close_Unit(Results_Unit);
  state.results_open = false;
}

// The end of the program: the results file closed; at the end of the input
// the question named on standard error and status 4.
int finish(int status) {
  close_results();
  for (const std::string& r : state.refused) runtime::Write_Record(0, " => Tor_Pelu: " + r);
  // The end of the input overrides the status passed in. If the last answer is "0", the session
  // ends before a read fails and 0 is returned; if the input stops at the menu, the blank answer
  // arrives here with 0 and leaves as Input_Ended_Status.
  if (state.input_ended) {
    runtime::Write_Record(0, " => Tor_Pelu: the console input ended at the question \"" + state.ended_at + "\"");
    return Input_Ended_Status;
  }
  return status;
}

}  // namespace

// ---- Queries -----------------------------------------------------------------------

int Find_By_Litvin_Number(int n) {
  // A database that is not loaded gives the same 0 as a number not found. The comparison uses the
  // third part of the OG number, and the result is the database index, which callers must not
  // assume to be equal to n.
  if (mag::Magnetic_Group_Database() == nullptr) return 0;
  for (int g = 1; g <= Groups; ++g)
    if (group(g).OG_Number_Parts[2] == n) return g;
  return 0;
}

// Compares in database order and returns the first match. The text must agree in case and may
// differ only in trailing blanks.
int Find_By_OG_Symbol(std::string_view answer) {
  if (mag::Magnetic_Group_Database() == nullptr || blank(answer)) return 0;
  for (int g = 1; g <= Groups; ++g)
    if (same_text(answer, group(g).OG_Symbol.view())) return g;
  return 0;
}

int Find_By_BNS_Symbol(std::string_view answer) {
  if (mag::Magnetic_Group_Database() == nullptr || blank(answer)) return 0;
  for (int g = 1; g <= Groups; ++g)
    if (same_text(answer, group(g).BNS_Symbol.view())) return g;
  return 0;
}

std::string OG_Label_Text(int g) {
  const auto& p = group(g).OG_Number_Parts;
  // The parts 55, 4 and 444 are set as " 55.  4. 444", and removing the blanks gives "55.4.444",
  // the form a user types.
  return std::string(runtime::Trim_Right(text::Remove_Blanks(runtime::Format_Text("(I3,A,I3,A,I4)", {p[0], ".", p[1], ".", p[2]}))));
}

std::string BNS_Label_Text(int g) {
  const auto& p = group(g).BNS_Number_Parts;
  // Only the first two parts are used: 45 and 237 give "45.237".
  return std::string(runtime::Trim_Right(text::Remove_Blanks(runtime::Format_Text("(I3,A,I3)", {p[0], ".", p[1]}))));
}

// Builds the label of each group in turn and compares it with the answer, so the accepted form is
// exactly the one OG_Label_Text produces.
int Find_By_OG_Label(std::string_view answer) {
  if (mag::Magnetic_Group_Database() == nullptr || blank(answer)) return 0;
  for (int g = 1; g <= Groups; ++g)
    if (same_text(answer, OG_Label_Text(g))) return g;
  return 0;
}

int Find_By_BNS_Label(std::string_view answer) {
  if (mag::Magnetic_Group_Database() == nullptr || blank(answer)) return 0;
  for (int g = 1; g <= Groups; ++g)
    if (same_text(answer, BNS_Label_Text(g))) return g;
  return 0;
}

// The number after "#" counts within the family, while the group number is the database index. A
// type 4 group adds a second line, so the size of the result can exceed the count.
std::vector<std::string> Family_Lines(int family, bool bns) {
  std::vector<std::string> out;
  if (mag::Magnetic_Group_Database() == nullptr) return out;
  int count = 0;
  for (int g = 1; g <= Groups; ++g) {
    const mag::Database_Group& grp = group(g);
    if ((bns ? grp.BNS_Number_Parts[0] : grp.OG_Number_Parts[0]) != family) continue;
    ++count;
    out.push_back(runtime::Format_Text(
        "(A,I4,A,I4,A,A,A,A,A,A,A,A,A,I1)",
        {"  #", count, " -> Group Number: ", g, " BNS: ", grp.BNS_Number.view(), " ", grp.BNS_Symbol.view(),
         "  OG: ", grp.OG_Number.view(), " ", grp.OG_Symbol.view(), "     Magnetic Group type:", grp.Group_Type}));
    if (grp.Group_Type == 4) out.push_back("           OG-BNS transformation: " + transformation_text(grp, 30));
  }
  return out;
}

std::vector<std::string> Type4_Transformation_Lines() {
  std::vector<std::string> out;
  if (mag::Magnetic_Group_Database() == nullptr) return out;
  for (int g = 1; g <= Groups; ++g) {
    const mag::Database_Group& grp = group(g);
    if (grp.Group_Type != 4) continue;
    // Both columns are brought to 34 characters so that the transformations line up whatever the
    // length of the symbols.
    const std::string bns = padded("  BNS:" + std::string(grp.BNS_Number.view()) + " " +
                                       std::string(grp.BNS_Symbol.trimmed()), 34);
    const std::string og =
        padded(" OG:" + std::string(grp.OG_Number.view()) + " " + std::string(grp.OG_Symbol.trimmed()), 34);
    out.push_back(runtime::Format_Text("(I5)", {g}) + bns + og + "  " + transformation_text(grp, 50));
  }
  return out;
}

// ---- The program -------------------------------------------------------------------

void List_Shubnikov_Family() { family_listing(false); }

int Magnetic_Group_Info_Main() {
  state = Run_State{};
  line(" ... Reading database ....");
  mag::Load_Magnetic_Database_Text();
  // The session is not started after a failed load, so the results file is neither created nor
  // replaced in that case.
  if (mag::Magnetic_Database_Error_State.flag) {
    line(" ... Error reading the database ....");
    line(mag::Magnetic_Database_Error_State.message.trimmed());
    std::string ignored = ask(" ... Press <cr> to finish", 1);
    (void)ignored;
    state.input_ended = false;  // nothing was asked of the run: the database is the failure
    return Database_Failed_Status;
  }
  line(" ... done ....");
  return Magnetic_Group_Session();
}

int Magnetic_Group_Session() {
  // Starts from a clean state even when called directly, without Magnetic_Group_Info_Main; the
  // caller must then have loaded the database.
  state = Run_State{};
  runtime::Open_Options options;
  // Replace discards the results of an earlier run as soon as the session starts, even if no query
  // follows.
  options.status = runtime::File_Status::Replace;
  options.action = runtime::File_Action::Write;
  const int st = runtime::Open_Unit(Results_Unit, std::string(Results_File), options);
  if (st != runtime::Io_Ok) {
    line(" => The results file " + std::string(Results_File) + " cannot be created (I/O status " +
         std::to_string(st) + ")");
    return Results_File_Failed_Status;
  }
  state.results_open = true;
  for (;;) {
    instruments::Clear_Console_Screen();
    for (std::string_view l : Banner) line(l);
    if (!state.style_asked) {
      state.style_asked = true;
      const std::string style =
          ask(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ", 4);
      // The answer is padded to four characters, hence the blanks in the comparison; the 2 must
      // stand in the first column. Any other answer leaves the notation as it was.
      if (style == "2   ") mag::Use_MxMyMz_Notation = true;
    }
    for (std::string_view l : Menu) line(l);
    const std::string answer = ask(" OPTION: ", 4);
    // A blank option leaves the program like 0 does, and this is also how the menu loop stops once
    // the input has ended.
    if (blank(answer)) return finish(0);
    const std::string choice(runtime::Trim_Right(runtime::Adjust_Left(answer)));
    // Cleared for each choice, so that a query for family 194 does not leave hexagonal axes on for
    // a later one in family 62.
    symmetry::Symmetry_Hexagonal_Axes = false;
    if (choice == "0") return finish(0);
    // The length test keeps an answer such as "12" from being taken as option 1; it falls through
    // to the error branch.
    if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '5') {
      const int option = choice[0] - '0';
      result_step(option, run_query(option));
    } else if (choice == "6") {
      List_Shubnikov_Family();
    } else if (choice == "7") {
      family_listing(true);
    } else if (choice == "8") {
      for (const std::string& l : Type4_Transformation_Lines()) line(l);
      line(" ");
      pause();
    } else {
      // Group 0 prints the error line and pauses, so the message can be read before the screen is
      // cleared again.
      result_step(0, 0);
    }
  }
}

}  // namespace qv::magnetic_groups
