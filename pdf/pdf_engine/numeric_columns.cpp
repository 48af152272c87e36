#include "pdf/pdf_engine/numeric_columns.h"

#include <bit>
#include <cstdint>
#include <string>

#include "library/text/text_basics.h"
#include "pdf/pdf_run_data/pdf_text.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace {

void warning(std::string_view text) {
  runtime::Write_Record(6, "");
  runtime::Write_Record(6, "   " + std::string(text));
  runtime::Write_Record(6, "");
}

void read_warning(int status, const std::string& line) {
  warning("Warning: there is something wrong during reading of the file !!!");
  warning("ios = " + runtime::Format_Text("(i3)", {status}));
  warning("junk line: " + line);
}

// What is left of a line without its blanks and control characters.
char first_kept(const std::string& line) {
  for (char ch : line)
    if (static_cast<unsigned char>(ch) > 32) return ch;
  return '\0';
}

bool is_comment(char first, std::string_view comments) {
  return comments.find(first) != std::string_view::npos || pdf_run_data::Pdf_Is_Letter(first);
}

// Text past the first separator, when that separator is not the last
// character of the trimmed text; false (text unchanged) otherwise.
bool next_field(std::string& text, char sep) {
  const std::size_t p = text.find(sep);
  const auto len = static_cast<std::size_t>(runtime::Trimmed_Length(text));
  if (p == std::string::npos || p + 1 >= len) return false;
  text.erase(0, p + 1);
  return true;
}

}  // namespace

void Read_Numeric_Columns(std::string_view file, std::vector<std::vector<float>>& data,
                          std::optional<char> separator, std::optional<char> comment, std::array<int, 2>& dims,
                          bool* ok, std::vector<int>* line_numbers) {
  data.clear();
  dims = {0, 0};
  if (line_numbers) line_numbers->clear();
  if (ok) *ok = false;
  const char sep = separator ? *separator : ' ';
  std::string comments = "_;!#";
  if (comment) comments += *comment;
  const std::string name(runtime::Trim_Right(file));
  int u = -1;
  text::Get_Free_Unit(u);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (u < 0 || runtime::Open_Unit(u, name, opt) != 0)
    pdf_run_data::Stop_With_Message("Error opening the file: " + name);

  // One pass: every line classified, the data lines kept with their numbers.
  std::vector<std::pair<int, std::string>> lines;
  int nlines = 0, blanks = 0, comments_seen = 0;
  std::string rec;
  std::uintmax_t bytes = 0;
  for (;;) {
    const int status = runtime::Read_Record(u, rec);
    if (status == runtime::Io_End_Of_File) break;
    if (status > 0) read_warning(status, rec);
    if (status < 0) break;
    ++nlines;
    bytes += rec.size() + 1;
    const char first = first_kept(rec);
    if (first == '\0')
      ++blanks;
    else if (is_comment(first, comments))
      ++comments_seen;
    else
      lines.emplace_back(nlines, rec);
    if (nlines > 10000) warning("Warning: the file seems to have over " + runtime::Format_Text("(i5)", {10000}) + " lines !!!");
  }
  runtime::Close_Unit(u);
  const int ndata = static_cast<int>(lines.size());
  if (blanks + comments_seen + ndata != nlines) warning("Warning: mismatch with the number of lines !!!");
  if (ndata < 1) {
    warning("Warning: didn''t read everything!!!");
    return;
  }

  // The columns of the first data line.
  std::string first = lines[0].second;
  pdf_run_data::Pdf_Compact_Blanks(first);
  int ncol = 1;
  while (next_field(first, sep)) ++ncol;
  // The rows are held densely: a file whose first line opens more columns
  // than its size can fill is refused rather than allowed to take memory
  // out of proportion to it.
  if (static_cast<double>(ndata) * ncol > 16.0 * static_cast<double>(bytes) + 1048576.0) {
    warning("Warning: the file " + name + " has too few fields for " + std::to_string(ndata) + " rows of " +
            std::to_string(ncol) + " columns");
    return;
  }
  dims = {ndata, ncol};
  if (line_numbers)
    for (const auto& l : lines) line_numbers->push_back(l.first);
  data.assign(static_cast<std::size_t>(ndata), std::vector<float>(static_cast<std::size_t>(ncol), 0.0f));
  bool all = true;
  // A value no read can give: a field that leaves it (a null item, a '/')
  // did not read.
  const float unset = std::bit_cast<float>(0x7fc0beefu);
  for (int i = 0; i < ndata; ++i) {
    std::string text = lines[static_cast<std::size_t>(i)].second;
    pdf_run_data::Pdf_Compact_Blanks(text);
    std::vector<float>& row = data[static_cast<std::size_t>(i)];
    for (int j = 1; j <= ncol; ++j) {
      float v = unset;
      const int status = runtime::List_Read_Text(text, {v});
      if (status != 0 || std::bit_cast<std::uint32_t>(v) == 0x7fc0beefu) {
        warning("Warning: cannot read column " + std::to_string(j) + " of line " +
                std::to_string(lines[static_cast<std::size_t>(i)].first) + " of the file " + name);
        all = false;
        v = 0.0f;
      }
      row[static_cast<std::size_t>(j - 1)] = v;
      next_field(text, sep);
    }
  }
  if (!all) return;
  runtime::Write_Record(6, "  => Finished reading the file '" + name + "'");
  if (ok) *ok = true;
}

void Read_Numeric_Columns(std::string_view file, std::vector<std::vector<float>>& data, int& rows, int& cols,
                          bool& ok, std::vector<int>* line_numbers) {
  std::array<int, 2> dims{};
  Read_Numeric_Columns(file, data, std::nullopt, std::nullopt, dims, &ok, line_numbers);
  rows = dims[0];
  cols = dims[1];
}

}  // namespace qv::pdf_engine
