/*
 * Reads one reflection file, record by record, into rows 1 to n_refl of the reflection table.
 * Read_Reflections checks that the cell and the wavelength are there, then picks a reader by the
 * layout code; the readers draw their lines from a Line_Reader, so that messages can name the
 * line. Outside layout 7 a record goes through Apply_Index_Rule, is stored in the next row and is
 * then finished by complete_row, which needs the indices, intensity and sigma already in place.
 * Layout 7 does this work itself. An unreadable data record ends the reading with the earlier rows
 * kept, whereas a false return stops the run.
 */
#include "reduction/reflection_input.h"

#include <cmath>
#include <span>

#include "library/math/math_core.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "reduction/reduction_io.h"

namespace qv::reduction {

namespace {

// Row i of the matrix times the column vector h, so a matrix that doubles k takes 1 0.5 0 to 1 1
// 0. The result is not rounded; a caller that needs integers must test it.
Vec3 times(const Mat3& m, const Vec3& h) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * h[0] + m[i][1] * h[1] + m[i][2] * h[2];
  return r;
}

bool integral(const Vec3& h) { return math::Is_Integer_Vector(lib::Vector_View<const float>(h.data(), 3)); }

// std::round turns -0.2 into -0.0; adding +0.0f makes it a plain 0, so a rounded index carries no
// minus sign on zero.
Vec3 nearest(const Vec3& h) { return {std::round(h[0]) + 0.0f, std::round(h[1]) + 0.0f, std::round(h[2]) + 0.0f}; }

// Lines of the reflection file, counted.
struct Line_Reader {
  // Held by reference: the string, here the settings' input_file, must outlive the reader.
  const std::string& file;
  // Stays at the last line delivered, because a failed read is not counted. Messages about a
  // missing line therefore report line_no + 1.
  int line_no = 0;
  bool next(std::string& line) {
    if (runtime::Read_Record(Reflection_Unit, line) != runtime::Io_Ok) return false;
    ++line_no;
    return true;
  }
};

// NaN fails every ordered comparison, so the replacements of small or negative values in
// complete_row would let it through into the table. The readers test their numbers here first.
bool finite_all(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Room for one more row; false (with the message) past the capacity.
bool room_for_row(Reduction_Settings& s, const Line_Reader& r) {
  // Rows are numbered from 1, so with n_refl = MAX_REFL - 1 the next row is MAX_REFL, the last one
  // allowed.
  if (s.n_refl < MAX_REFL) return true;
  return Input_Error(r.file, r.line_no, "reflection record",
                     "more than " + std::to_string(MAX_REFL) + " reflections: the table is full");
}

void removed_message(const Vec3& h) {
  console(runtime::Format_Text("(a,3f8.3)", {" => Removed reflection (non-integer): ", h[0], h[1], h[2]}));
}

// Two-theta and the replacements of intensity and sigma of row n. Indices
// too large for the cell's metric (no finite sin(theta)/lambda) are refused
// with the line; a reflection beyond the limiting sphere is said.
bool complete_row(Reduction_Settings& s, Reflection_Table& t, int n, const Line_Reader& r) {
  const int code = s.hkl_type;
  // For layouts 0, 1, 2 and 8 Read_Reflections has already demanded the cell and the wavelength.
  // The others compute two-theta only when both are given, and then the angle1 read from the file
  // is overwritten.
  const bool compute = code == 0 || code == 1 || code == 2 || code == 8 || (s.cell_given && s.wave_given);
  if (compute) {
    const float sl = reflections::Calc_SinTh_Lda_R({t.hkl[n][0], t.hkl[n][1], t.hkl[n][2]}, s.cell);
    // Bragg's law: the sine of theta is sin(theta)/lambda times lambda. With sl = 0.5 and a
    // wavelength of 1, theta is 30 and two-theta 60 degrees.
    const float two_theta = 2.0f * math::Asin_Degrees(sl * s.wavelength);
    if (!std::isfinite(sl) || !std::isfinite(two_theta)) {
      // The caller has already counted row n, so it is taken out again before the run stops;
      // n_refl then covers finished rows only.
      s.n_refl = n - 1;
      return Input_Error(r.file, r.line_no, "reflection indices",
                         runtime::Format_Text("(a,3(1x,1pe10.3),a)", {"the indices", t.hkl[n][0], t.hkl[n][1], t.hkl[n][2],
                                                                 " give no finite scattering angle"}));
    }
    // A reflection beyond the limiting sphere cannot be measured at the
    // wavelength; it keeps two-theta 180, and the console says so with the
    // line: the cell, the wavelength or the file's layout is then likely not
    // the file's (a SHELX file read in free format, whose fields touch,
    // gives such an index: "   5   0  -410430.89" is l = -410430.89).
    if (std::fabs(sl * s.wavelength) > 1.0f)
      console(runtime::Format_Text("(a,a,a,i0,a,3(1x,1pe10.3),a,0pf8.4,a,i0,a)",
                                   {" => Warning: ", std::string(runtime::Trim_Right(r.file)), ", line ", r.line_no,
                                    ": the indices", t.hkl[n][0], t.hkl[n][1], t.hkl[n][2],
                                    " lie beyond the limiting sphere at the wavelength ", s.wavelength,
                                    ": two-theta 180 is taken; are the cell, the wavelength and the layout (HKL_T ",
                                    code, ") the file's?"}));
    t.angle1[n] = two_theta;
  }
  if (code == 0 || code == 1) {
    // The floor comes before the sigma, whose square root uses the replaced value: an intensity of
    // -3 with sigma 0 becomes 0.0001 with sigma 0.01, while 25 with sigma 0 gets sigma 5.
    t.inten[n] = std::max(t.inten[n], 0.0001f);
    if (t.sigma[n] < 0.00001f) t.sigma[n] = std::sqrt(std::fabs(t.inten[n]));
  } else {
    // Here the two replacements are constants and independent of each other: an intensity of 12
    // with sigma 0 keeps its 12 and gets sigma 0.004.
    if (t.inten[n] <= 0) t.inten[n] = 0.001f;
    if (t.sigma[n] <= 0) t.sigma[n] = 0.004f;
  }
  return true;
}

// Only tells the user. The callers then leave their loop and return true, so the run goes on with
// the rows stored before this line.
void note_unreadable(const Line_Reader& r) {
  console(" => Reading of " + std::string(runtime::Trim_Right(r.file)) + " ended at line " +
          std::to_string(r.line_no) + ": the record cannot be read with the layout's format");
}

// Layouts with one fixed-format record per reflection and the angles in
// angle1..angle4 (4, 5, 6, 9), or the items of layout 8.
bool read_fixed_records(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r, std::string_view fmt_text,
                        char rule, bool integer_indices, bool stop_at_zero_numor, bool first_line_pending,
                        std::string pending) {
  // Parsed once ahead of the loop, so an invalid format stops the run before a row is stored.
  runtime::Edit_Format fmt;
  if (runtime::Parse_Edit_Format(fmt_text, fmt) != runtime::Io_Ok)
    return Input_Error(r.file, 1, "edit format", "the format " + std::string(fmt_text) + " is not valid");
  std::string line;
  while (true) {
    if (first_line_pending) {
      line = pending;
      first_line_pending = false;
    } else if (!r.next(line)) {
      break;
    }
    if (!room_for_row(s, r)) return false;
    // Only a candidate: n_refl moves on to n after the index rule has accepted the record, so
    // removed records leave no gaps in the rows.
    const int n = s.n_refl + 1;
    int numor = 0;
    int ih[3] = {0, 0, 0};
    Vec3 h{};
    float inten = 0, sig = 0, a[4] = {0, 0, 0, 0};
    int st;
    // Layout 8 has its angles ahead of the intensity and in another order than the table: omega
    // goes to angle2, nu to angle3 and gamma to angle4. a[0] stays 0 because complete_row computes
    // angle1 for this layout.
    if (s.hkl_type == 8) {
      float omega = 0, gamma = 0, nu = 0;
      st = runtime::Read_Internal(line, fmt, {numor, h[0], h[1], h[2], omega, gamma, nu, inten, sig});
      a[1] = omega;
      a[3] = gamma;
      a[2] = nu;
    } else if (integer_indices) {
      st = runtime::Read_Internal(line, fmt, {numor, ih[0], ih[1], ih[2], inten, sig, a[0], a[1], a[2], a[3]});
      h = {float(ih[0]), float(ih[1]), float(ih[2])};
    } else {
      st = runtime::Read_Internal(line, fmt, {numor, h[0], h[1], h[2], inten, sig, a[0], a[1], a[2], a[3]});
    }
    if (st != runtime::Io_Ok || !finite_all({h[0], h[1], h[2], inten, sig, a[0], a[1], a[2], a[3]})) {
      note_unreadable(r);
      break;
    }
    // Layout 4 alone asks for this: a record with numor 0 closes the data, whatever its indices
    // are.
    if (stop_at_zero_numor && numor == 0) break;
    Vec3 shown{};
    if (!Apply_Index_Rule(rule, s, h, shown)) {
      removed_message(shown);
      continue;
    }
    s.n_refl = n;
    t.numor[n] = numor;
    t.hkl[n] = h;
    t.inten[n] = inten;
    t.sigma[n] = sig;
    t.angle1[n] = a[0];
    t.angle2[n] = a[1];
    t.angle3[n] = a[2];
    t.angle4[n] = a[3];
    if (!complete_row(s, t, n, r)) return false;
  }
  return true;
}

// Read by column, so touching fields still separate: "   5   0  -410430.89" gives l = -4 from
// columns 9 to 12 and the intensity 10430.89 from columns 13 to 20.
bool read_layout0(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  std::string line;
  while (r.next(line)) {
    if (!room_for_row(s, r)) return false;
    int ih[3];
    float inten = 0, sig = 0;
    if (runtime::Read_Internal(line, "(3i4,2f8.2)", {ih[0], ih[1], ih[2], inten, sig}) != runtime::Io_Ok ||
        !finite_all({inten, sig})) {
      note_unreadable(r);
      break;
    }
    // The zero line ends the data before it is given a row; whatever follows it is not read.
    if (ih[0] == 0 && ih[1] == 0 && ih[2] == 0) break;
    Vec3 h{float(ih[0]), float(ih[1]), float(ih[2])}, shown{};
    // The result can be ignored because rule 'I' never removes a record.
    Apply_Index_Rule('I', s, h, shown);
    const int n = ++s.n_refl;
    t.hkl[n] = h;
    t.inten[n] = inten;
    t.sigma[n] = sig;
    if (!complete_row(s, t, n, r)) return false;
  }
  return true;
}

bool read_layout1(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  // The list read pulls its lines through this callback, so line_no stays right even when one
  // record is spread over several lines.
  const runtime::Record_Source source = [&](std::string& record) {
    return r.next(record) ? runtime::Io_Ok : runtime::Io_End_Of_File;
  };
  while (true) {
    Vec3 h{};
    float inten = 0, sig = 0;
    const int st = runtime::List_Read(source, {h[0], h[1], h[2], inten, sig});
    // The end of the file is the normal end here and gives no message, unlike a record that cannot
    // be read.
    if (st == runtime::Io_End_Of_File) break;
    if (st != runtime::Io_Ok || !finite_all({h[0], h[1], h[2], inten, sig})) {
      note_unreadable(r);
      break;
    }
    // h = k = l = 0 is no reflection: it ends the data, as it ends a SHELX
    // file (whose end line would otherwise be kept as the reflection 0 0 0).
    if (h[0] == 0 && h[1] == 0 && h[2] == 0) break;
    if (!room_for_row(s, r)) return false;
    Vec3 shown{};
    if (!Apply_Index_Rule('A', s, h, shown)) {
      removed_message(shown);
      continue;
    }
    const int n = ++s.n_refl;
    t.hkl[n] = h;
    t.inten[n] = inten;
    t.sigma[n] = sig;
    if (!complete_row(s, t, n, r)) return false;
  }
  return true;
}

bool read_layout2(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  const std::string_view fmt = "(i6,3f7.3,2f10.2,3f8.2)";
  s.line_buffer = fmt;
  std::string line;
  while (r.next(line)) {
    if (!room_for_row(s, r)) return false;
    int numor = 0;
    Vec3 h{};
    float inten = 0, sig = 0, gamma = 0, nu = 0, phi = 0;
    if (runtime::Read_Internal(line, fmt, {numor, h[0], h[1], h[2], inten, sig, gamma, nu, phi}) != runtime::Io_Ok ||
        !finite_all({h[0], h[1], h[2], inten, sig, gamma, nu, phi})) {
      note_unreadable(r);
      break;
    }
    std::string second;
    // The second line of the pair is taken before the index rule decides, so a removed reflection
    // also uses up both its lines and the next read starts on a first line. If the file ends
    // before the second line, the reflection is still handled and the loop stops after it.
    const bool more = r.next(second);
    Vec3 shown{};
    if (Apply_Index_Rule('B', s, h, shown)) {
      const int n = ++s.n_refl;
      t.numor[n] = numor;
      t.hkl[n] = h;
      t.inten[n] = inten;
      t.sigma[n] = sig;
      // The file's angles start at angle2, since complete_row fills angle1 with the computed
      // two-theta.
      t.angle2[n] = gamma;
      t.angle3[n] = nu;
      t.angle4[n] = phi;
      if (!complete_row(s, t, n, r)) return false;
    } else {
      removed_message(shown);
    }
    if (!more) break;
  }
  return true;
}

// The three header lines count by position: the first is read and dropped, the second is the edit
// format of the records, and the third gives the wavelength, which replaces the one in the
// settings.
bool read_layout3(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  std::string line, fmt_line;
  if (!r.next(line) || !r.next(fmt_line))
    return Input_Error(r.file, r.line_no + 1, "header", "the file ends before its third line");
  s.line_buffer = fmt_line;
  if (!r.next(line)) return Input_Error(r.file, r.line_no + 1, "header", "the file ends before its third line");
  float wave = 0;
  if (runtime::List_Read_Text(line, {wave}) != runtime::Io_Ok || !std::isfinite(wave))
    return Input_Error(r.file, 3, "wavelength", "one number expected");
  s.wavelength = wave;
  runtime::Edit_Format fmt;
  if (runtime::Parse_Edit_Format(runtime::Trim_Right(runtime::Adjust_Left(fmt_line)), fmt) != runtime::Io_Ok)
    return Input_Error(r.file, 2, "edit format", "the line is no valid edit format");
  while (r.next(line)) {
    if (!room_for_row(s, r)) return false;
    // discard takes the integer between sigma and the angles, so that the angles line up with
    // their fields; it is not stored.
    int ih[3] = {0, 0, 0}, discard = 0;
    float inten = 0, sig = 0, a[4] = {0, 0, 0, 0};
    if (runtime::Read_Internal(line, fmt, {ih[0], ih[1], ih[2], inten, sig, discard, a[0], a[1], a[2], a[3]}) !=
            runtime::Io_Ok ||
        !finite_all({inten, sig, a[0], a[1], a[2], a[3]})) {
      note_unreadable(r);
      break;
    }
    Vec3 h{float(ih[0]), float(ih[1]), float(ih[2])}, shown{};
    Apply_Index_Rule('I', s, h, shown);
    const int n = ++s.n_refl;
    t.hkl[n] = h;
    t.inten[n] = inten;
    t.sigma[n] = sig;
    t.angle1[n] = a[0];
    t.angle2[n] = a[1];
    t.angle3[n] = a[2];
    t.angle4[n] = a[3];
    if (!complete_row(s, t, n, r)) return false;
  }
  return true;
}

bool read_layout5(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  std::string first;
  if (!r.next(first)) return Input_Error(r.file, 1, "first line", "the file is empty");
  s.line_buffer = first;
  bool built = false;
  const std::string fmt = Layout5_Format(first, built);
  if (fmt.empty())
    return Input_Error(r.file, 1, "index fields",
                       "no edit format can be built: the line needs two decimal points, with a width below 100 "
                       "and fewer than 10 decimals between them");
  // built is false for the fixed format, so run_format changes and the console line appears only
  // when the format was derived from the file.
  if (built) {
    s.run_format = fmt;
    console(" => Will use format " + fmt);
  }
  return read_fixed_records(s, t, r, fmt, 'B', false, false, true, first);
}

bool read_layout7(Reduction_Settings& s, Reflection_Table& t, Line_Reader& r) {
  // With propagation vectors the stored indices are sums h + k and can be fractional, so the flag
  // is raised before the first record.
  if (s.kvec_given) s.real_indices = true;
  std::string line;
  bool have_format = false;
  while (r.next(line)) {
    s.line_buffer = line;
    // The header goes to Int_Unit line by line as it is read, so the copies keep the order of the
    // file. The search for the format ends at the first line that begins with "(".
    put_line(Int_Unit, line);
    if (!line.empty() && line[0] == '(') {
      s.run_format = std::string(runtime::Trim_Right(line.substr(0, std::min<std::size_t>(line.size(), 50))));
      have_format = true;
      break;
    }
  }
  if (!have_format) return Input_Error(r.file, r.line_no, "header", "no line beginning with \"(\" (the edit format)");
  runtime::Edit_Format fmt;
  if (runtime::Parse_Edit_Format(s.run_format, fmt) != runtime::Io_Ok)
    return Input_Error(r.file, r.line_no, "edit format", "the format " + s.run_format + " is not valid");
  // The line after the format is only copied. A file that ends here gives no error unless
  // propagation vectors are expected.
  if (r.next(line)) {
    s.line_buffer = line;
    put_line(Int_Unit, line);
  }
  int nk = 0;
  if (s.kvec_given) {
    if (!r.next(line)) return Input_Error(r.file, r.line_no + 1, "number of propagation vectors", "missing");
    s.line_buffer = line;
    put_line(Int_Unit, line);
    if (runtime::List_Read_Text(line, {nk}) != runtime::Io_Ok || nk < 0)
      return Input_Error(r.file, r.line_no, "number of propagation vectors", "one integer of 0 or more expected");
    if (nk > MAX_KVEC_LIST)
      return Input_Error(r.file, r.line_no, "number of propagation vectors",
                         "more than " + std::to_string(MAX_KVEC_LIST) + " vectors");
    // Entries run from 1, so the ivk of a record indexes kvec_list directly and 0 is left for a
    // reflection without a vector.
    for (int i = 1; i <= nk; ++i) {
      if (!r.next(line)) return Input_Error(r.file, r.line_no + 1, "propagation vector", "missing");
      s.line_buffer = line;
      put_line(Int_Unit, line);
      int unused = 0;
      Vec3& k = s.kvec_list[i];
      if (runtime::List_Read_Text(line, {unused, k[0], k[1], k[2]}) != runtime::Io_Ok || !finite_all({k[0], k[1], k[2]}))
        return Input_Error(r.file, r.line_no, "propagation vector", "an integer and three numbers expected");
    }
    s.n_kvec_list = nk;
  }
  while (r.next(line)) {
    s.line_buffer = line;
    // Comment lines among the data go to Int_Unit too and take up no row.
    if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
      put_line(Int_Unit, line);
      continue;
    }
    int ih[3] = {0, 0, 0}, ivk = 0, cod = 0;
    float inten = 0, sig = 0, lam = 0, tt = 0, ab = 0, tb = 0;
    const int st = s.kvec_given
                       ? runtime::Read_Internal(line, fmt, {ih[0], ih[1], ih[2], ivk, inten, sig, cod, lam, tt, ab, tb})
                       : runtime::Read_Internal(line, fmt, {ih[0], ih[1], ih[2], inten, sig, cod, lam, tt, ab, tb});
    if (st != runtime::Io_Ok || !finite_all({inten, sig, lam, tt, ab, tb})) {
      note_unreadable(r);
      break;
    }
    // With propagation vectors, 0 0 0 with ivk 1 is a satellite of the origin and is kept, so the
    // end mark needs ivk = 0 as well.
    if (ih[0] == 0 && ih[1] == 0 && ih[2] == 0 && (!s.kvec_given || ivk == 0)) break;
    if (s.kvec_given && (ivk < 0 || ivk > nk))
      return Input_Error(r.file, r.line_no, "ivk",
                         "the vector number " + std::to_string(ivk) + " lies outside 0 to " + std::to_string(nk));
    if (!room_for_row(s, r)) return false;
    Vec3 h{float(ih[0]), float(ih[1]), float(ih[2])};
    Vec3 q{};
    if (s.kvec_given && ivk >= 1) q = s.kvec_list[ivk];
    // For example, 1 0 0 with ivk 1 and the vector 0.5 0 0 is stored as 1.5 0 0.
    const Vec3 hq{h[0] + q[0], h[1] + q[1], h[2] + q[2]};
    Vec3 key = hq;
    if (s.trans_given) {
      const Vec3 mh = times(s.trans, h), mq = times(s.trans, q);
      key = {mh[0] + mq[0], mh[1] + mq[1], mh[2] + mq[2]};
    }
    const int n = ++s.n_refl;
    t.hkl[n] = hq;
    t.ivk[n] = ivk;
    t.cod[n] = cod;
    t.lambda[n] = lam;
    t.twotheta[n] = tt;
    t.absorpt[n] = ab;
    t.tbar[n] = tb;
    // Here angle1 holds sin(theta)/lambda and not two-theta, since each record brings its own
    // wavelength. Code that compares angle1 must allow for the layout.
    t.angle1[n] = s.cell_given ? reflections::Calc_SinTh_Lda_R({key[0], key[1], key[2]}, s.cell) : 0.0f;
    t.inten[n] = std::max(inten, 0.0001f);
    t.sigma[n] = sig < 0.00001f ? std::sqrt(std::fabs(t.inten[n])) : sig;
  }
  return true;
}

}  // namespace

// The cases are tried in order. 'I' takes the indices in any case, transformed if there is a
// matrix; the other rules first accept integral indices. Fractional ones survive through a
// propagation vector under 'A' and 'B', or else through the matrix. 'C' differs from 'B' only in
// not looking at the propagation vector.
bool Apply_Index_Rule(char rule, Reduction_Settings& s, Vec3& h, Vec3& shown) {
  shown = h;
  if (rule == 'I') {
    if (s.trans_given) h = times(s.trans, h);
    return true;
  }
  if (integral(h)) {
    // Without a matrix the indices become exact integers; a transformed triple is stored as
    // computed.
    h = s.trans_given ? times(s.trans, h) : nearest(h);
    return true;
  }
  if (s.kvec_given && (rule == 'A' || rule == 'B')) {
    // The indices are kept as read, and real_indices records that the table now holds fractional
    // ones.
    s.real_indices = true;
    return true;
  }
  // With no matrix nothing can make fractional indices integral, so the record goes; shown still
  // holds them as read.
  if (!s.trans_given) return false;
  const Vec3 m = times(s.trans, h);
  // Under 'A' the product must be integral: a matrix that doubles k turns 1 0.5 0 into 1 1 0,
  // which is kept, but 1 0.25 0 into 1 0.5 0, which is removed and reported in that transformed
  // form. 'B' and 'C' keep the product either way.
  if (rule == 'A') {
    shown = m;
    if (!integral(m)) return false;
  }
  h = m;
  return true;
}

std::string Layout5_Format(std::string_view first_line, bool& built) {
  built = false;
  // A point in column 10 fits f6.2 directly: after i6 the first index field covers columns 7 to
  // 12, with two digits behind the point.
  if (first_line.size() >= 10 && first_line[9] == '.') return "(i6,3f6.2,f8.0,f4.0,4f8.2)";
  const std::size_t p0 = first_line.find('.');
  if (p0 == std::string_view::npos) return {};
  const std::size_t p1 = first_line.find('.', p0 + 1);
  if (p1 == std::string_view::npos) return {};
  // p is the column, from 1, of the first point, and w the distance to the second, which is the
  // field width. The first index field ends at column 6 + w, so d = 6 + w - p digits stand behind
  // its point. With points in columns 11 and 19, p = 11, w = 8 and d = 3, which gives 3f8.3.
  const int p = int(p0) + 1;
  const int w = int(p1 - p0);
  const int d = w - p + 6;
  // d >= w means that the first point lies within the six columns of the numor, and d < 0 that it
  // lies beyond the first index field. Either way the assumed layout does not hold.
  if (w < 1 || w > 99 || d < 0 || d > 9 || d >= w) return {};
  std::string fmt = "(i6,3f" + std::to_string(w) + "." + std::to_string(d) + ",2f10.2,4f8.2)";
  runtime::Edit_Format check;
  if (runtime::Parse_Edit_Format(fmt, check) != runtime::Io_Ok) return {};
  built = true;
  return fmt;
}

bool Read_Reflections(Reduction_Settings& s, Reflection_Table& t) {
  const int code = s.hkl_type;
  const bool needs_cell = code == 0 || code == 1 || code == 2 || code == 7 || code == 8;
  // Layout 7 needs a cell but no wavelength here, because its records carry their own.
  const bool needs_wave = code == 0 || code == 1 || code == 2 || code == 8;
  if (needs_cell && !s.cell_given) return Stop_Run("  => UNIT CELL not GIVEN! Modify your input file.");
  if (needs_wave && !s.wave_given) return Stop_Run("  => WAVELENGTH not GIVEN! Modify your input file.");
  Line_Reader r{s.input_file};
  // Each reader takes its next row from n_refl, so the count must be zero before one starts; a
  // second call fills the table from row 1 again.
  s.n_refl = 0;
  switch (code) {
    case 0: return read_layout0(s, t, r);
    case 1: return read_layout1(s, t, r);
    case 2: return read_layout2(s, t, r);
    case 3: return read_layout3(s, t, r);
    case 4: return read_fixed_records(s, t, r, "(i6,3i4,2f10.2,4f8.2)", 'I', true, true, false, {});
    case 5: return read_layout5(s, t, r);
    case 6: return read_fixed_records(s, t, r, "(i4,3f6.2,2f10.2,4f8.2)", 'B', false, false, false, {});
    case 7: return read_layout7(s, t, r);
    case 8:
      s.line_buffer = "(i8,6f8.3,2f10.2)";
      return read_fixed_records(s, t, r, "(i8,6f8.3,2f10.2)", 'C', false, false, false, {});
    case 9: return read_fixed_records(s, t, r, "(i6,3f10.4,2f10.2,4f8.2)", 'B', false, false, false, {});
    default: return true;
  }
}

// For layout 7 the text includes run_format, which read_layout7 fills, so the description must be
// asked for after the reading.
std::vector<std::string> Layout_Description(const Reduction_Settings& s) {
  switch (s.hkl_type) {
    case 0: return {" Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)"};
    case 1: return {" Format of the reflections file =>  FREE format:  h k l intens sigma "};
    case 2:
      return {" Data from MUNT7 (two lines per reflection) *.fsq           ",
              " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) ",
              " For reading the items: Numor, h k l Int Sigma gamma nu phi"};
    case 3:
      return {" Data in Quorvane *.int format           ", " Format of the reflections read in the file ",
              " For reading the items:  h k l Int Sigma angles(1:4)"};
    case 4:
      return {" Data from MUNT7 (1 line per reflection) *.col (hkl-integer)      ",
              " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case 5:
      return {" Data from MUNT7 (1 line per reflection) *.col (hkl-real)",
              " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case 6:
      return {" Data from MUNT7 (1 line per reflection) *.col (hkl-real) 9P4-Sevrin",
              " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    case 7:
      return {" Data from SXD in format adequate for Quorvane",
              " Format of the reflections file => " + s.run_format,
              s.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                           : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "};
    case 8:
      return {" Data from Y6K file (1 line per reflection) *.bpbres (hkl-real) Y6K-Norvald",
              " (Warning: if the orientation of the crytal is not in a  ",
              "  symmetry direction, use 'P 1' as space group)",
              " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) ",
              " For reading the items: Numor, h k l omega gamma nu R Sigma(R) "};
    case 9:
      return {" Data from Modified MUNT7 (1 line per reflection) *.col (hkl-real)",
              " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) ",
              " For reading the items: Numor, h k l Int Sigma theta omega chi phi"};
    default: return {};
  }
}

}  // namespace qv::reduction
