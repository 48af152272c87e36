/*
 * Provides three console options on symmetry operators: listing those of a group on the screen or
 * in a file, showing the symbols of given generators, and expressing a group in a new basis and
 * origin. The listing is laid out by Operator_List_Lines and sent by write_list to whichever unit
 * was chosen. The options repeat their questions after a refused entry; the listing ends after one
 * result, while the other two continue with a new pass. Symmetry errors are passed through a
 * shared state that has to be tested before the results of a call are used.
 */
#include "calculators/crystal_calculator/operator_lists.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/core/views.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/nonconv_setting.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/spacegroups/tables_error_state.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

constexpr int list_unit = 72;
// Limits both the generators cut from the table text and the count typed by the user, and so the
// indices used in the stored answers.
constexpr int max_generators = 10;

// k counts from 1 while Ops is indexed from 0. The prefix takes 9 + 3 + 3 = 15 characters, which
// leaves 24 for the triplet in a left column of 39 and 26 in a right column of 41.
std::string operator_field(int k, const symmetry::SpaceGroup_Type& group) {
  runtime::Fixed_Text<40> text;
  symmetry::Write_SymOp_Triplet(group.Ops[k - 1].Rotation, group.Ops[k - 1].Translation, text.ref());
  return runtime::Format_Text("(A,I3,A)", {" => SYMM(", k, "): "}) + std::string(text.trimmed());
}

// Only lengthens: a text already wider than the column is returned whole.
std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Writes the list on `unit`; false when a write failed.
bool write_list(int unit, const symmetry::SpaceGroup_Type& group) {
  bool ok = true;
  // Once a write has failed, ok stays false and the short circuit skips the remaining writes, so a
  // later success cannot hide the failure.
  auto put = [&](std::string_view line) { ok = ok && runtime::Write_Record(unit, line) == runtime::Io_Ok; };
  put(" Full list of Symmetry Operators for space group: " + std::string(group.HM_Symbol.trimmed()));
  put(" ============================================================");
  put(runtime::Format_Text("(A,I4)", {" General Multiplicity: ", group.Multiplicity}));
  put("");
  for (const std::string& line : Operator_List_Lines(group)) put(line);
  return ok;
}

// The list goes to a temporary file first, and the final file is replaced only after all writes
// and the closing have succeeded. A failure while writing therefore leaves an earlier list as it
// was.
void list_to_file(const symmetry::SpaceGroup_Type& group) {
  const std::string final_name(Operator_List_File);
  const std::string temporary = os::make_file_beside(final_name, ".part");
  runtime::Open_Options options;
  options.status = runtime::File_Status::Replace;
  options.action = runtime::File_Action::Write;
  // An empty temporary name counts as a failure, and the unit is then not opened at all.
  bool ok = !temporary.empty() && runtime::Open_Unit(list_unit, temporary, options) == runtime::Io_Ok;
  if (ok) {
    ok = write_list(list_unit, group);
    // Close_Unit stands to the left of && so that it runs even after a failed write; in the other
    // order the unit would stay open. An error on closing also counts, since buffered output may
    // fail only then.
    ok = runtime::Close_Unit(list_unit, !ok) == runtime::Io_Ok && ok;
  }
  std::string why;
  if (!ok) {
    if (!temporary.empty()) os::delete_file(temporary);
  } else if (!os::replace_file_with(final_name, temporary)) {
    // errno is read straight after the failed replacement, before another call can change it.
    // Failures while opening, writing or closing leave the reason empty, and the message then
    // omits it.
    why = std::strerror(errno);
    ok = false;
  }
  if (ok) return;
  Write_Line(" => The file " + final_name + " cannot be written" + (why.empty() ? "" : ": " + why));
  Pause();
}

}  // namespace

std::vector<std::string> Operator_List_Lines(const symmetry::SpaceGroup_Type& group) {
  std::vector<std::string> lines;
  // Guards against a multiplicity larger than the stored operators; with neither, the result is an
  // empty list.
  const int n = std::min(group.Multiplicity, static_cast<int>(group.Ops.size()));
  for (int k = 1; k <= n; k += 2) {
    const std::string left = operator_field(k, group);
    // Reached only for an odd number: with n = 3, operators 1 and 2 share a line and 3 gets one of
    // its own, so operator k + 1 is not read past the end.
    if (k == n) {
      lines.push_back(padded(left, 80));
      break;
    }
    const std::string right = operator_field(k + 1, group);
    // The two columns add up to 80 characters. If either field is too wide for its column, both
    // operators get separate lines, which keeps their order and cuts nothing.
    if (left.size() <= 39 && right.size() <= 41) {
      lines.push_back(padded(left, 39) + padded(right, 41));
    } else {
      lines.push_back(padded(left, 80));
      lines.push_back(padded(right, 80));
    }
  }
  return lines;
}

void List_Symmetry_Operators() {
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("              GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     List of the full list of Symmetry Operators (File/Screen) ");
    Write_Line(" ==================================================================");
    Write_Line(" ");
    Write_Line(" ");
    symmetry::SpaceGroup_Type group;
    // Leave returns to the menu, whereas Refused asks again from a cleared screen; only the
    // remaining answer goes on with a filled group.
    const Group_Answer answer = Ask_Space_Group(group);
    if (answer == Group_Answer::Leave) return;
    if (answer == Group_Answer::Refused) continue;
    Write_Line(" ");
    std::string channel = text::Upper_Case(Ask_Text(" Output on Screen or File ([S]/F)? ", 20));
    if (channel[0] == ' ') channel[0] = 'S';
    // Only the first letter counts, after conversion to upper case, so "file" selects the file as
    // well; a leading blank has already been turned into S.
    if (channel[0] == 'F') {
      list_to_file(group);
      return;
    }
    write_list(channel[0] == 'S' ? 6 : 0, group);
    Pause();
    return;
  }
}

// Takes generators from the tables or from the keyboard, parses them all, then shows a symbol for
// each. The answers live in Calculator.derivation_generators and outlast the call. The loop ends
// when the input does or when a count of 0 is given.
void Show_Derivation_Symbols() {
  Generator_Answers& a = Calculator.derivation_generators;
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("     GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     Derivation symbols for symmetry operations");
    Write_Line(" ==================================================");
    Write_Line(" ");
    Write_Line(" ");
    Write_Log_Line(" ");
    Write_Log_Line("     Derivation symbols for symmetry operations");
    Write_Log_Line(" ==================================================");
    Write_Log_Line(" ");
    a.from_tables = Ask_Text(" Generators from International Tables ?(Y/[N]): ", 1);
    text::Upper_Case_In_Place(a.from_tables.ref());
    int n = 0;
    if (a.from_tables == "Y") {
      a.symbol = Ask_Text(" Give the space group symbol : ", 12);
      if (Calculator.input_ended) return;
      sg_tables::Get_IT_Generators(a.symbol.view().substr(0, 12), a.table_text.ref());
      // The tables have an error state of their own, separate from the symmetry one. It is tested
      // before the text is cut up, so a refused symbol leads to a new pass and no generators are
      // taken from it.
      if (sg_tables::Tables_Error_State.flag) {
        Write_Line(" => " + sg_tables::Tables_Error_State.message.str());
        Write_Line(" ");
        Pause();
        continue;
      }
      std::string rest(a.table_text.view());
      while (n < max_generators) {
        const auto semicolon = rest.find(';');
        // Text after the last semicolon counts as a generator only if it is not blank:
        // "-x,-y,z;x,-y,-z;" gives two. Blank pieces between semicolons are kept.
        if (semicolon == std::string::npos) {
          if (runtime::Trimmed_Length(rest) > 0) a.generators[n++] = rest;
          break;
        }
        a.generators[n++] = rest.substr(0, semicolon);
        rest.erase(0, semicolon + 1);
      }
      for (int i = 1; i <= n; ++i)
        Write_Line(runtime::Format_Text("(A,I3,A,A)", {"  => Generator #", i, ": ", a.generators[i - 1]}));
    } else {
      if (Calculator.input_ended) return;
      Write_Line(" ");
      if (!Ask_Integer(" Give the number of generators (max 10): ", n)) return;
      if (n == 0) return;
      if (n > max_generators) n = max_generators;
      for (int i = 1; i <= n; ++i) {
        a.generators[i - 1] = Ask_Text(" -> Give the generator number " + std::to_string(i) + ": ", 30);
        if (Calculator.input_ended) return;
      }
    }
    // Every generator must read before any symbol is shown.
    std::vector<math3d::Matrix3<int>> rotations(static_cast<std::size_t>(std::max(n, 0)));
    // Sized like rotations, for which a negative count is raised to 0; both arrays are then empty
    // and the loops below do nothing.
    std::vector<math3d::Vector3<float>> translations(rotations.size());
    bool read = true;
    // Reading stops at the first generator that fails, after its message is shown, and the display
    // step is then skipped for the whole set.
    for (int i = 1; i <= n && read; ++i) {
      symmetry::Read_SymOp_String(a.generators[i - 1].view(), 1, rotations[i - 1], &translations[i - 1]);
      if (symmetry::Symmetry_Error_State.flag) {
        Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
        read = false;
      }
    }
    if (read) {
      for (int i = 1; i <= n; ++i) {
        runtime::Fixed_Text<80> xyz, symbol;
        // Shows the operator as it was parsed, next to the typed text, so a misread generator can
        // be noticed. Only the symbol line goes to the log as well; the line with the typed text
        // stays on the console.
        symmetry::Write_SymOp_Triplet(rotations[i - 1], translations[i - 1], xyz.ref());
        Write_Line(" ");
        Write_Line(" Generator: " + std::to_string(i) + "     : " + a.generators[i - 1].str());
        symmetry::Make_Text_SymOp_Symbol(a.generators[i - 1].view(), symbol.ref());
        Write_Line_And_Log("    Symbol:       " + std::string(xyz.trimmed()) + "   " + std::string(symbol.trimmed()));
      }
    }
    Write_Line(" ");
    Pause();
  }
}

namespace {

// One line of up to three numbers, read without a prompt; numbers missing
// are 0. A line that does not read is read again. False at the end of the
// input.
bool read_row(float (&row)[3]) {
  for (;;) {
    const std::string line = Ask_Text("", 80);
    if (Calculator.input_ended) return false;
    // Set to zero again for every attempt, so numbers from a rejected line cannot reach the row.
    float values[3] = {0, 0, 0};
    int ivalues[3] = {0, 0, 0};
    int count = 0;
    text::GETNUM(line, lib::Vector_View<float>(values), lib::Vector_View<int>(ivalues), count);
    // An error is ignored when three numbers were already read or when the message says there were
    // too many; the first three values are used then. Other errors are shown and the line is asked
    // for again.
    if (text::Text_Error_State.flag && count < 3 &&
        text::Text_Error_State.message.trimmed().rfind("Too many numbers", 0) != 0) {
      Write_Line(text::Text_Error_State.message.trimmed());
      continue;
    }
    for (int i = 0; i < 3; ++i) row[i] = values[i];
    return true;
  }
}

}  // namespace

// Asks for a group, a matrix row by row and an origin, then prints the transformed group on the
// console. It repeats until the group question is left or the input ends; a failed transformation
// starts again with the choice of the group.
void Transform_Space_Group() {
  for (;;) {
    Clear_Screen();
    Write_Line(" ");
    Write_Line("                   GENERAL CRYSTALLOGRAPHY CALCULATOR ");
    Write_Line(" ");
    Write_Line("     Space Group in a new base and origin");
    Write_Line("   ==========================================");
    Write_Line(" ");
    Write_Line(" ");
    symmetry::SpaceGroup_Type group;
    const Group_Answer answer = Ask_Space_Group(group, Space_Group_Prompt, nullptr, 80);
    if (answer == Group_Answer::Leave) return;
    if (answer == Group_Answer::Refused) continue;
    Write_Line(" ");
    Write_Line(" Write the P Matrix (3x3)");
    math3d::Matrix3<float> p;
    for (int r = 1; r <= 3; ++r) {
      float row[3];
      // The end of the input within the matrix or the origin leaves the option, so a partly read
      // matrix is never applied.
      if (!read_row(row)) return;
      // The matrix is indexed from 1 and the row array from 0; the first typed line becomes the
      // first row of P, not its first column.
      for (int c = 1; c <= 3; ++c) p(r, c) = row[c - 1];
    }
    Write_Line(" ");
    Write_Line(" Write the new Origin");
    float shift[3];
    if (!read_row(shift)) return;
    const math3d::Vector3<float> origin{shift[0], shift[1], shift[2]};
    symmetry::NonConv_SpaceGroup_Type changed;
    symmetry::Setting_Change_NonConv(p, origin, group, changed);
    symmetry::SpaceGroup_Type transformed;
    // The copy is made only from a successful change of setting. Since it may set the same flag,
    // the one test that follows covers both steps.
    if (!symmetry::Symmetry_Error_State.flag) symmetry::Copy_NonConv_To_SpaceGroup(changed, transformed);
    if (symmetry::Symmetry_Error_State.flag) {
      Write_Line(symmetry::Symmetry_Error_State.message.trimmed());
      Pause();
      continue;
    }
    symmetry::Print_SpaceGroup_Info(transformed, 6, true);
    Write_Free_Line("");
    Pause();
  }
}

}  // namespace qv::crystal_calculator
