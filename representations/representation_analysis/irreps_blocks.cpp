/*
 * Takes irreps from the input file and later echoes them in the listing. Read_Irreps_Block walks
 * down from the header with one line counter, checks the counts before it stores them, and fills
 * operators and matrices in the run state. Read_Given_Irreps runs afterwards and depends on the
 * n_ops, n_irreps and phase flags left there, which tell it how many lines belong to the block.
 * Both return false once an error has been reported.
 */
#include "representations/representation_analysis/irreps_blocks.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/little_group.h"

namespace qv::representation_analysis {

namespace {

constexpr float Max_Translation = 1000.0f;

// n values read list-directed from `text`; false when they do not read or
// one is not a finite number.
bool read_reals(std::string_view text, int n, std::vector<float>& v) {
  // The items refer to the elements of v, so v gets its full size first and must not grow while
  // they are in use.
  v.assign(static_cast<std::size_t>(n), 0.0f);
  std::vector<runtime::In_Item> items;
  items.reserve(v.size());
  for (float& x : v) items.emplace_back(x);
  std::string_view rest = text;
  // The source yields the text once and then the end of file, so a line with too few numbers fails
  // instead of running on into the next line.
  const runtime::Record_Source source = [&rest, done = false](std::string& rec) mutable {
    if (done) return runtime::Io_End_Of_File;
    rec = std::string(rest);
    done = true;
    return runtime::Io_Ok;
  };
  if (runtime::List_Read(source, items) != runtime::Io_Ok) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

bool read_ints(std::string_view text, int n, std::vector<int>& v) {
  v.assign(static_cast<std::size_t>(n), 0);
  std::vector<runtime::In_Item> items;
  items.reserve(v.size());
  for (int& x : v) items.emplace_back(x);
  const runtime::Record_Source source = [text, done = false](std::string& rec) mutable {
    if (done) return runtime::Io_End_Of_File;
    rec = std::string(text);
    done = true;
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, items) == runtime::Io_Ok;
}

std::string shown(std::string_view line) {
  std::string s(runtime::Trim_Right(line));
  // A line of 100 characters shows its first 77 and three dots, 80 between the quotes.
  if (s.size() > 80) s = s.substr(0, 77) + "...";
  return "\"" + s + "\"";
}

}  // namespace

bool Read_Irreps_Block(Irreps_Run_State& st, int line, std::string_view keyword) {
  const std::string kw(keyword);
  const int n_lines = static_cast<int>(st.Input_Lines.size());
  auto text_of = [&](int l) -> const std::string& { return st.Input_Lines[static_cast<std::size_t>(l - 1)]; };
  st.irreps_given = true;
  if (kw == "FULL_GROUP_IR") st.full_group_irreps = true;
  if (kw == "EXTENDED_LITTLE_GROUP") st.extended_little_group = true;

  // The header: n_ops, n_irreps and the dimensions, after the first blank.
  const std::string& header = text_of(line);
  const std::size_t blank = header.find(' ');
  // The text starts at the blank, so the keyword is not taken for a number. A header without a
  // blank gives an empty text, from which the counts cannot be read.
  const std::string_view after = blank == std::string::npos ? std::string_view() : std::string_view(header).substr(blank);
  std::vector<int> counts;
  if (!read_ints(after, 2, counts))
    return Input_Error(st, line, kw, "the numbers of operators and irreps do not read: " + shown(header));
  const int n_ops = counts[0], n_irreps = counts[1];
  if (n_ops < 1 || n_ops > Max_Ops)
    return Input_Error(st, line, kw, "the number of operators, " + std::to_string(n_ops) + ", is not in 1..48");
  if (n_irreps < 0 || n_irreps > Max_Irreps)
    return Input_Error(st, line, kw, "the number of irreps, " + std::to_string(n_irreps) + ", is not in 0..24");
  // The header is read a second time because the length of the list of dimensions is known, and
  // checked against its limit, only after the first two numbers.
  std::vector<int> all;
  if (!read_ints(after, 2 + n_irreps, all))
    return Input_Error(st, line, kw,
                       "the header announces " + std::to_string(n_irreps) + " irreps, but their dimensions do not read");
  for (int j = 1; j <= n_irreps; ++j) {
    // The dimensions follow the two counts: for "LITTLE_GROUP 4 1 2" the list is 4, 1, 2, and
    // irrep 1 finds its dimension at index 2.
    const int d = all[static_cast<std::size_t>(j + 1)];
    if (d == 0 || d < -Max_Irrep_Dim || d > Max_Irrep_Dim)
      return Input_Error(st, line, kw,
                         "the dimension of irrep " + std::to_string(j) + ", " + std::to_string(d) + ", is not in 1..48");
  }
  // The counts enter the run state after the whole header has passed, so the indices used below
  // stay within the limits.
  st.n_ops = n_ops;
  st.n_irreps = n_irreps;
  for (int j = 1; j <= n_irreps; ++j) {
    const int d = all[static_cast<std::size_t>(j + 1)];
    // The sign is split off here: -2 is stored as dimension 2 with phase lines, and later code
    // sees positive dimensions.
    st.irrep_dim(j) = std::abs(d);
    st.irrep_phase_lines(j) = d < 0;
  }

  int l = line;
  // The error is reported at the header line, since the line that was expected does not exist.
  auto next_line = [&](const std::string& what) -> bool {
    ++l;
    if (l > n_lines)
      return Input_Error(st, line, kw, "the file ends inside the block, where " + what + " is expected");
    return true;
  };
  std::vector<float> v;
  for (int i = 1; i <= n_ops; ++i) {
    st.op_name(i) = "SYMM_K(  )";
    if (!next_line("the line of operator " + std::to_string(i))) return false;
    const std::string& op_line = text_of(l);
    // The operator text runs from column 10 to the end of the line.
    const std::string_view op_text = op_line.size() > 9 ? std::string_view(op_line).substr(9) : std::string_view();
    math3d::Matrix3<int> rot;
    math3d::Vector3<float> tr{};
    symmetry::Read_SymOp_String(op_text, 1, rot, &tr);
    if (symmetry::Symmetry_Error_State.flag) {
      // The message is copied before the reset, and the flag is reset because the error state is
      // shared: left set, it would look like a failure of a later call.
      const std::string why(runtime::Trim_Right(runtime::Adjust_Left(symmetry::Symmetry_Error_State.message.view())));
      symmetry::Reset_Symmetry_Error();
      return Input_Error(st, l, kw, "operator " + std::to_string(i) + " does not read from column 10: " + shown(op_line) +
                                        ": " + why);
    }
    for (float x : tr)
      if (!(std::abs(x) < Max_Translation))
        return Input_Error(st, l, kw, "operator " + std::to_string(i) + " has a translation beyond 1000: " + shown(op_line));
    st.op_rot(i) = rot;
    st.op_trans(i) = tr;
    for (int j = 1; j <= n_irreps; ++j) {
      const int d = st.irrep_dim(j);
      if (!next_line("the matrix of irrep " + std::to_string(j) + " for operator " + std::to_string(i))) return false;
      const std::string& m_line = text_of(l);
      const std::size_t colon = m_line.find(':');
      if (colon == std::string::npos || !read_reals(std::string_view(m_line).substr(colon + 1), d * d, v)) {
        put_line(Console_Unit, " => Error reading " + std::string(runtime::Trim_Right(m_line)));
        return Input_Error(st, l, kw,
                           "the matrix of irrep " + std::to_string(j) + " for operator " + std::to_string(i) + " needs " +
                               std::to_string(d * d) + " numbers after a colon: " + shown(m_line));
      }
      // Values come row by row: with d = 2, the second of "1 2 3 4" goes to element (1,2).
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) st.irrep_mod(r, c, j, i) = v[static_cast<std::size_t>((r - 1) * d + c - 1)];
      if (st.irrep_phase_lines(j)) {
        if (!next_line("the phases of irrep " + std::to_string(j) + " for operator " + std::to_string(i))) return false;
        const std::string& p_line = text_of(l);
        // No colon is looked for on this line. With "IRREPR#1 Y1:" above, the colon is at index
        // 11, so the phases start at index 12, which the message counts as column 13 (colon + 2).
        const std::string_view from = colon + 1 < p_line.size() ? std::string_view(p_line).substr(colon + 1) : std::string_view();
        if (!read_reals(from, d * d, v)) {
          put_line(Console_Unit, " => Error reading " + std::string(runtime::Trim_Right(p_line)));
          return Input_Error(st, l, kw,
                             "the phases of irrep " + std::to_string(j) + " for operator " + std::to_string(i) + " need " +
                                 std::to_string(d * d) + " numbers from column " + std::to_string(colon + 2) + ": " +
                                 shown(p_line));
        }
        for (int r = 1; r <= d; ++r)
          for (int c = 1; c <= d; ++c) st.irrep_phase(r, c, j, i) = v[static_cast<std::size_t>((r - 1) * d + c - 1)];
      }
    }
  }
  return true;
}

bool Read_Given_Irreps(Irreps_Run_State& st, int unit) {
  std::vector<Int_Seitz_Matrix> gens;
  // This builds st.SpG, which the KVEC step needs for the lattice letter and the propagation group
  // as soon as this function has returned.
  if (!Get_Space_Group_Generators(st, unit, st.spg_symbol.view(), false, std::nullopt, gens)) return false;
  put_line(unit, "");
  put_line(unit, "  ------------------------------------------------------");
  if (st.full_group_irreps) put_line(unit, "    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS");
  else if (st.extended_little_group) put_line(unit, "  EXTENDED LITTLE GROUP OPERATORS AND PHYSICALLY IRREPS");
  else put_line(unit, "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  put_line(unit, "  ------------------------------------------------------");
  put_line(unit, "");
  put_formatted(unit, "(a,3f9.5,2a)", {" => The conventional k-vector is: (", st.kvec[0], st.kvec[1], st.kvec[2],
                                       " )  with label: ", st.k_label.trimmed()});
  put_line(unit, "");

  // The echo of the first block of the file, header as written.
  const int n_lines = static_cast<int>(st.Input_Lines.size());
  int first = 0;
  for (int l = 1; l <= n_lines && first == 0; ++l) {
    const std::string& s = st.Input_Lines[static_cast<std::size_t>(l - 1)];
    if (s.starts_with("LITTLE_GROUP") || s.starts_with("FULL_GROUP_IR") || s.starts_with("EXTENDED_LITTLE_GROUP"))
      first = l;
  }
  if (first == 0) return true;
  int l = first;
  // Past the end of the file the counter still moves but nothing is printed, so the index stays in
  // range.
  auto echo = [&]() {
    if (l <= n_lines) put_line(unit, runtime::Trim_Right(st.Input_Lines[static_cast<std::size_t>(l - 1)]));
    ++l;
  };
  echo();
  // The loops must follow the order in which Read_Irreps_Block takes the lines, so a change of the
  // layout there has to be made here too. Four operators and one irrep without phases make 1 + 4 *
  // 2 = 9 lines.
  for (int i = 1; i <= st.n_ops; ++i) {
    echo();
    for (int j = 1; j <= st.n_irreps; ++j) {
      echo();
      if (st.irrep_phase_lines(j)) echo();
    }
  }
  return true;
}

}  // namespace qv::representation_analysis
