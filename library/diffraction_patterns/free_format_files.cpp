/*
 * Reads and writes patterns in free format, where a range line gives start, step and end and the
 * intensities follow as one list. The reader sorts each leading line in a fixed order: comment
 * with keywords, BANK header, range line, and otherwise plain text. The first BANK or range line
 * ends that search and fixes the number of points, which is checked before anything is allocated.
 * The title may come from a comment, a text line or the tail of the range line, and title_set
 * carries that state between them. The writer puts out a range line with the title behind it and
 * then whole-number counts.
 */
#include "library/diffraction_patterns/free_format_files.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view End_Error = " End of file *.dat";
constexpr std::string_view Step_Error = " Error in Intensity file, Step value was zero!";
constexpr std::string_view Text_Lines_Error =
    " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !";
constexpr std::string_view Range_Error = " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";
constexpr std::string_view Values_Error = " Error in Intensity file, Number of intensities values is wrong!!";
constexpr int Max_Text_Lines = 7;

std::string_view without_leading_blanks(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : s.substr(k);
}

// The text of `line` from `offset` characters after the end of `keyword`;
// nullopt without the keyword.
std::optional<std::string_view> after_keyword(std::string_view line, std::string_view keyword, std::size_t offset) {
  const std::size_t k = line.find(keyword);
  if (k == std::string_view::npos) return std::nullopt;
  // The offset skips separators after the keyword. In "Legend_X: 2theta" an offset of 1 passes the
  // colon and leaves " 2theta". A keyword at the very end yields an empty text, not nullopt, so
  // the field is then set to empty.
  const std::size_t from = k + keyword.size() + offset;
  return from < line.size() ? line.substr(from) : std::string_view();
}

// "TSAMP 295.0": the number right after the keyword, 0 when unreadable.
float read_tsamp(std::string_view line) {
  float t = 0.0f;
  const auto rest = after_keyword(line, "TSAMP", 0);
  // The list read takes one number and ignores what follows it, so further words on the line do no
  // harm.
  if (!rest || runtime::List_Read_Text(*rest, {t}) != runtime::Io_Ok || !std::isfinite(t)) return 0.0f;
  return t;
}

// The tests are independent and case-sensitive: one line may set several fields, and a later
// comment line overrides an earlier one.
void apply_comment_keywords(std::string_view line, Diffraction_Pattern_Type& p, bool& title_set) {
  // The character right after Legend_X (a colon or a blank) is skipped.
  if (auto t = after_keyword(line, "Legend_X", 1)) p.x_legend = without_leading_blanks(*t);
  if (auto t = after_keyword(line, "Legend_Y", 1)) p.y_legend = without_leading_blanks(*t);
  if (auto t = after_keyword(line, "Scattering variable:", 0)) p.scat_var = without_leading_blanks(*t);
  if (line.find("TSAMP") != std::string_view::npos) p.t_sample = read_tsamp(line);
  // The title keeps its leading blanks after the one that follows the keyword.
  for (std::string_view key : {"TITLE", "Title:"}) {
    if (auto t = after_keyword(line, key, 1)) {
      p.title = runtime::Trim_Right(*t);
      title_set = true;
    }
  }
}

// The range line: the first three words are numbers. Gives the three values.
bool read_range_words(std::string_view line, float& start, float& step, float& end, std::string& third) {
  runtime::Fixed_Text<20> words[10];
  int count = 0;
  text::Split_Into_Words(line, words, count);
  if (count < 3) return false;
  // Only the first three words go to GETNUM, so a title after the range cannot upset the count of
  // numbers.
  const std::string joined = std::string(words[0].trimmed()) + " " + std::string(words[1].trimmed()) + " " +
                             std::string(words[2].trimmed());
  float values[3] = {0, 0, 0};
  int ivalues[3] = {0, 0, 0};
  int n = 0;
  text::GETNUM(joined, values, ivalues, n);
  // Fewer than three numbers means that one of the words is text, and the caller goes on to treat
  // the line as a title or comment text.
  if (n != 3) return false;
  start = values[0];
  step = values[1];
  end = values[2];
  // Handed back as text so that the caller can find where the range ends and a title may begin.
  third = std::string(words[2].trimmed());
  return true;
}

}  // namespace

void Read_Pattern_FreeFormat(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  // The defaults are set before any line is read, because comment lines may override scat_var and
  // t_sample.
  p.scat_var = "2theta";
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  p.xmin = p.xmax = p.step = 0.0f;
  bool title_set = false;
  int text_lines = 0;

  Unit_Lines lines{unit, 180};
  std::string record;
  // The number of points as a real, checked before it becomes an integer.
  double points = 0.0;
  int range_line = 0;
  // Left by break only once xmin, step, xmax, points and range_line are all set; every failure
  // returns instead.
  for (;;) {
    if (lines.next(record) != runtime::Io_Ok) {
      Set_Pattern_Error(End_Error, lines.line + 1);
      return;
    }
    const std::string adjusted = runtime::Adjust_Left(record);
    const std::string_view line = runtime::Trim_Right(adjusted);
    // Comment lines go first and are not counted as text lines, so there may be any number of
    // them.
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      apply_comment_keywords(line, p, title_set);
      continue;
    }
    if (line.substr(0, 4) == "BANK") {
      // The number of points in columns 5-41, the start and step in 47-90.
      int bank = 0, n = 0;
      float start = 0, step = 0;
      // Taken from the text shifted left, so the columns count from the B of BANK and not from the
      // start of the raw line.
      const std::string_view a = adjusted.size() > 4 ? std::string_view(adjusted).substr(4, 37) : std::string_view();
      const std::string_view b = adjusted.size() > 46 ? std::string_view(adjusted).substr(46, 44) : std::string_view();
      if (runtime::List_Read_Text(a, {bank, n}) != runtime::Io_Ok ||
          runtime::List_Read_Text(b, {start, step}) != runtime::Io_Ok || !std::isfinite(start) ||
          !std::isfinite(step)) {
        Set_Pattern_Error(Range_Error, lines.line);
        return;
      }
      p.xmin = start;
      p.step = step;
      // This header gives no end, so it is derived: 101 points from 10 in steps of 0.1 end at 20.
      p.xmax = start + static_cast<float>(n - 1) * step;
      points = n;
      range_line = lines.line;
      break;
    }
    float start = 0, step = 0, end = 0;
    std::string third;
    if (read_range_words(line, start, step, end, third)) {
      p.xmin = start;
      p.step = step;
      p.xmax = end;
      // Refuses a negative step as well as one of 0, before the division below. A NaN step passes
      // here but makes points NaN, which the check after the loop rejects.
      if (step <= 1e-6f) {
        Set_Pattern_Error(Step_Error, lines.line);
        return;
      }
      // Rounding absorbs an inexact quotient: 10 0.1 20 gives 101 points.
      points = std::round(static_cast<double>((end - start) / step + 1.0f));
      // A title from a comment or an earlier text line takes precedence over words behind the
      // range.
      if (!title_set) {
        const std::size_t k = line.find(third);
        const std::size_t from = k + third.size() + 1;
        if (from < line.size() && !runtime::Trim_Right(line.substr(from)).empty())
          p.title = runtime::Trim_Right(line.substr(from));
      }
      range_line = lines.line;
      break;
    }
    int words = 0;
    {
      runtime::Fixed_Text<20> w[10];
      text::Split_Into_Words(line, w, words);
    }
    // On a text line TSAMP counts only when there are at least three words; on a comment line it
    // is taken without that condition.
    if (words >= 3 && line.find("TSAMP") != std::string_view::npos) p.t_sample = read_tsamp(line);
    // The first plain text line becomes the title unless a comment has given one; later text lines
    // are passed over.
    if (!title_set) {
      p.title = line;
      title_set = true;
    }
    // Seven text lines are accepted and the eighth stops the reading, which keeps a file of
    // another kind from being searched to its end.
    if (++text_lines > Max_Text_Lines) {
      Set_Pattern_Error(Text_Lines_Error, lines.line);
      return;
    }
  }

  // Eleven points at least, and no more than the file can hold.
  if (!(points >= 11.0) || !(p.xmin <= p.xmax) || !(p.step <= p.xmax) || !std::isfinite(p.xmax) ||
      points > static_cast<double>(Max_Points_In_File(unit, lines.line))) {
    Set_Pattern_Error(Range_Error, range_line);
    return;
  }
  // points has passed the limits above, and NaN fails them, so the cast gets a whole number of at
  // least 11.
  const int n = static_cast<int>(points);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;

  std::vector<runtime::In_Item> items;
  items.reserve(static_cast<std::size_t>(n));
  // The items refer to the elements of p.y, so the vector must not be resized between here and the
  // list read.
  for (float& v : p.y) items.emplace_back(v);
  // One list read takes all n values, so the file may break its lines anywhere.
  const int status = runtime::List_Read(lines.source(), items);
  if (status != runtime::Io_Ok) {
    // An unreadable value lies on the last line taken; too few values end the file.
    Set_Pattern_Error(Values_Error, status == runtime::Io_End_Of_File ? 0 : lines.line);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!std::isfinite(p.y[k])) {
      Set_Pattern_Error(Values_Error);
      return;
    }
    p.x[k] = p.xmin + p.step * static_cast<float>(i);
    // The intensity itself serves as the variance, made positive for values below zero.
    p.sigma[k] = std::fabs(p.y[k]);
  }
  p.ymin = Largest_Real;
  p.ymax = -Largest_Real;
  for (int i = 0; i < n; ++i) {
    p.ymin = std::min(p.ymin, p.y[static_cast<std::size_t>(i)]);
    p.ymax = std::max(p.ymax, p.y[static_cast<std::size_t>(i)]);
  }
  // Applies only while the variable is still "2theta": a range of 1000 to 20000 cannot be an angle
  // in degrees and becomes "TOF", whereas any other name from a comment line is kept.
  if (p.scat_var == "2theta" && p.xmax > 180.0f) p.scat_var = "TOF";
}

void Write_Pattern_FreeFormat(std::string_view file_name, Diffraction_Pattern_Type& p,
                              std::optional<lib::Vector_View<const bool>> mask, std::optional<float> xmin,
                              std::optional<float> xmax) {
  Reset_Pattern_Error();
  const std::string name(runtime::Trim_Right(file_name));
  int i1 = 1, i2 = 0;
  Select_Point_Range(p, xmin, xmax, i1, i2);
  if (!Check_Pattern_To_Write(p, mask, i1, i2, false, name)) return;

  Pattern_File_Writer file;
  if (!file.open(name)) return;
  // Alters the caller's record, so it comes after the checks and the opening, either of which may
  // still refuse.
  if (mask) Replace_Excluded_Points(p, *mask, i1, i2);
  runtime::Record_Writer& out = file.out();
  lib::Vector_View<const float> x = p.x, y = p.y;
  // Three numbers and then the title, the order in which read_range_words and the title code of
  // the reader take them.
  out.formatted("(3(1x,f14.6),2x,a)", {x(i1), p.step, x(i2), p.title.trimmed()});
  runtime::Edit_Format counts;
  if (runtime::Parse_Edit_Format("(10i8)", counts) != runtime::Io_Ok) return;
  std::vector<runtime::Out_Item> items;
  // Ten values a row, the last row cut off at i2: 25 points make rows of 10, 10 and 5.
  for (int i = i1; i <= i2; i += 10) {
    items.clear();
    for (int j = i; j <= std::min(i + 9, i2); ++j) {
      // Nearest whole number, halves away from zero; a value past the int
      // range (or NaN) is kept past it, so that its field shows asterisks.
      const double v = std::round(static_cast<double>(y(j)));
      // The range is tested before the cast, since converting a double outside int is undefined;
      // NaN fails both comparisons. INT_MIN needs eleven characters and cannot fit a field of
      // eight, and neither can a count of 100000000.
      const int c = v >= -2147483648.0 && v <= 2147483647.0 ? static_cast<int>(v) : INT_MIN;
      items.emplace_back(c);
    }
    out.formatted(counts, items);
  }
  file.finish();
}

}  // namespace qv::diffraction_patterns
