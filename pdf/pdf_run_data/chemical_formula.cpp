/*
 * Splits a formula at its parentheses and scans the parts from left to right, appending entries to
 * the caller's arrays. Parse_Formula_Group turns a part with symbols into entries, while a part
 * that starts with a digit or a point multiplies the entries of the latest group. A running count
 * links the two functions and marks where each group begins and ends. Numbers go through
 * read_amount, which stops the program on a bad one.
 */
#include "pdf/pdf_run_data/chemical_formula.h"

#include <string>
#include <vector>

#include "pdf/pdf_run_data/pdf_text.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

// Parse_Chemical_Formula sets this before any number is read, since read_amount sees only a
// fragment and the message shows the whole formula.
thread_local std::string current_formula;  // for the message of a bad number

float read_amount(std::string_view text) {
  double v = 0;
  int status = 0;
  Pdf_Read_Double(text, v, status);
  // The comparison of v with itself fails only for NaN, which is refused even when the read
  // reports success.
  if (status != 0 || !(v == v))
    Stop_With_Message("Error reading the chemical formula: " + std::string(runtime::Trim_Right(current_formula)));
  return static_cast<float>(v);
}

void too_long(int capacity) {
  runtime::Write_Record(6, runtime::Format_Text("(a,i3,a)", {" Formula is too long! Limited to ", capacity,
                                                             " elements"}));
}

}  // namespace

bool Parse_Formula_Group(std::string& text, std::span<Element_Symbol> symbols, std::span<float> amounts,
                         int& count) {
  const int capacity = static_cast<int>(std::min(symbols.size(), amounts.size()));
  const int first = count;
  std::vector<std::string> amount_text;
  std::size_t i = 0;
  const std::size_t n = runtime::Trimmed_Length(text);
  bool stopped = false;
  while (i < n) {
    const char c = text[i];
    if (Pdf_Is_Digit(c) || c == '.') {
      std::size_t j = i;
      while (j < n && (Pdf_Is_Digit(text[j]) || text[j] == '.')) ++j;
      // At most six characters of a number count: 12.34567 is read as 12.345.
      if (!amount_text.empty()) amount_text.back() = text.substr(i, std::min<std::size_t>(j - i, 6));
      i = j;
      continue;
    }
    // The capacity is tested only when another symbol comes, so the digits after the last entry
    // that fits are still taken.
    if (count >= capacity) {
      stopped = true;
      break;
    }
    std::string sym(1, c);
    ++i;
    // One lower-case letter joins the symbol before it: Co is one entry, CO two.
    if (i < n && text[i] >= 'a' && text[i] <= 'z') sym += text[i++];
    symbols[static_cast<std::size_t>(count)] = sym;
    amounts[static_cast<std::size_t>(count)] = 1.0f;
    amount_text.emplace_back();
    ++count;
  }
  // Entries of this group start at first, so amount k belongs to entry first + k. An entry without
  // a number keeps 1.
  for (std::size_t k = 0; k < amount_text.size(); ++k)
    if (!amount_text[k].empty()) amounts[static_cast<std::size_t>(first) + k] = read_amount(amount_text[k]);
  const std::size_t len = text.size();
  // When stopped, the unread rest moves to the front; the text keeps its length either way.
  text = stopped ? text.substr(i) : std::string();
  text.resize(len, ' ');
  return !stopped;
}

void Parse_Chemical_Formula(std::string_view formula, std::span<Element_Symbol> symbols, std::span<float> amounts,
                            int* count, int* species) {
  const int capacity = static_cast<int>(std::min(symbols.size(), amounts.size()));
  current_formula = std::string(formula);
  std::vector<std::string> parts;
  int nparts = 0;
  Pdf_Split_Items(formula, "()", parts, nparts);
  if (count) *count = 0;
  if (species) *species = 0;
  if (nparts > capacity) {
    too_long(capacity);
    return;
  }
  int n = 0, group_first = 0, group_end = 0;
  bool have_group = false;
  for (int k = 0; k < nparts; ++k) {
    std::string part = parts[static_cast<std::size_t>(k)].substr(0, 40);
    if (runtime::Trim_Right(part).empty()) {
      if (k == 0) continue;  // a formula that begins with "("
      continue;              // an empty later part multiplies by 1
    }
    if (Pdf_Is_Digit(part[0]) || part[0] == '.') {
      // For Ca3(PO4)2 the parts are Ca3, PO4 and 2: the last one turns P 1 and O 4 into P 2 and O
      // 8 and leaves Ca at 3.
      const float mult = read_amount(part);
      if (have_group)
        for (int e = group_first; e < group_end; ++e) amounts[static_cast<std::size_t>(e)] *= mult;
      continue;
    }
    group_first = n;
    part.resize(40, ' ');
    if (!Parse_Formula_Group(part, symbols, amounts, n)) {
      too_long(capacity);
      // Earlier groups may already stand in the arrays here, but count and species are still 0 and
      // the caller must go by those.
      return;
    }
    group_end = n;
    have_group = true;
  }
  // An entry counts as a species only if no earlier entry has its symbol: Ca, O, H, H, O gives 3.
  int distinct = 0;
  for (int i = 0; i < n; ++i) {
    bool seen = false;
    for (int j = 0; j < i; ++j)
      if (symbols[static_cast<std::size_t>(j)].view() == symbols[static_cast<std::size_t>(i)].view()) seen = true;
    if (!seen) ++distinct;
  }
  if (count) *count = n;
  if (species) *species = distinct;
}

}  // namespace qv::pdf_run_data
