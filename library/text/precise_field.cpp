/*
 * Writes a float into a fixed number of columns by trying edit descriptors in turn, reading each
 * text back and taking the first that is close enough. Precise_Field runs that search, with usable
 * judging the shape of a text and Keeps_Figures its value. The remaining functions call it with
 * their own widths and figures, and differ in what they return when no text fits or keeps enough.
 */
#include "library/text/precise_field.h"

#include <cmath>
#include <cstdlib>

#include "platform/runtime/edit_format.h"

namespace qv::text {

namespace {

std::string digits(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string formatted(const std::string& descriptor, float value) {
  return runtime::Format_Text("(" + descriptor + ")", {value});
}

// A text of exactly w columns that every reader takes for one number: a
// blank first, a digit before its point ("-.00015" is left to the other
// forms).
bool usable(const std::string& t, int w) {
  // A number too wide for its field comes out as asterisks. The length test comes first, and with
  // w at least 2 it also makes sure that t[0] exists.
  if (static_cast<int>(t.size()) != w || t.find('*') != std::string::npos || t[0] != ' ' ||
      t.find_first_of("0123456789") == std::string::npos)
    return false;
  const std::size_t dot = t.find('.');
  return dot == std::string::npos || (dot > 0 && t[dot - 1] >= '0' && t[dot - 1] <= '9');
}

double read_back(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// Half a unit of the `figures`-th significant figure of `value`.
double half_unit(double value, int figures) {
  // For 1.5234e-4 and five figures e is -4, which gives 0.5e-8. A zero has no logarithm, so the
  // caller handles it first. The last factor lets an exact half pass despite rounding.
  const double e = std::floor(std::log10(std::fabs(value)));
  return 0.5 * std::pow(10.0, e - figures + 1) * (1.0 + 1e-9);
}

}  // namespace

bool Keeps_Figures(const std::string& text, float value, int figures) {
  if (figures <= All_Figures) return std::strtof(text.c_str(), nullptr) == value;
  const double v = value;
  const double back = read_back(text);
  if (v == 0.0) return back == 0.0;
  return std::fabs(back - v) <= half_unit(v, figures);
}

std::string Precise_Field(float value, int w, int d, int figures) {
  if (!std::isfinite(value) || w < 2) return {};
  std::string nearest;
  double nearest_error = 0.0;
  // True when `descriptor` gives the text; keeps the nearest so far.
  auto take = [&](const std::string& descriptor) {
    std::string t = formatted(descriptor, value);
    if (!usable(t, w)) return false;
    if (Keeps_Figures(t, value, figures)) {
      nearest = std::move(t);
      return true;
    }
    const double error = std::fabs(read_back(t) - static_cast<double>(value));
    // The strict comparison keeps the earlier descriptor when two texts are equally near.
    if (nearest.empty() || error < nearest_error) {
      nearest = std::move(t);
      nearest_error = error;
    }
    return false;
  };
  const std::string fw = "F" + digits(w) + ".";
  if (take(fw + digits(d))) return nearest;
  for (int e = d + 1; e <= w - 2; ++e)
    if (take(fw + digits(e))) return nearest;
  for (int e = d - 1; e >= 0; --e)
    if (take(fw + digits(e))) return nearest;
  // Blank, digit, point, E and exponent sign take five columns and the exponent x: w = 10, x = 1
  // starts at m = 4, " 1.5234E-4". With a minus sign that text has no leading blank, so usable
  // turns it down and m = 3 follows.
  for (int x = 1; x <= 2; ++x)
    for (int m = w - 5 - x; m >= 0; --m)
      if (take("ES" + digits(w) + "." + digits(m) + "E" + digits(x))) return nearest;
  return nearest;
}

std::string Precise_Field_Widened(float value, int w, int d, int figures) {
  const std::string t = Precise_Field(value, w, d, figures);
  // The test is on Kept_Figures whatever `figures` asks for. When widening does not help either,
  // the text of w columns is returned, which may be empty.
  if (!t.empty() && Keeps_Figures(t, value, Kept_Figures)) return t;
  for (int wide = w + 1; wide <= w + 2; ++wide) {
    const std::string u = Precise_Field(value, wide, d, figures);
    if (!u.empty() && Keeps_Figures(u, value, Kept_Figures)) return u;
  }
  return t;
}

std::string Data_Field(float value, int w, int d) {
  std::string t = Precise_Field(value, w, d, 4);
  if (t.empty()) t = formatted("F" + digits(w) + "." + digits(d), value);
  return t;
}

std::string Plain_Value_Text(const std::string& plain, float value, int width) {
  if (!std::isfinite(value) || std::strtof(plain.c_str(), nullptr) == value) return plain;
  const std::string t = Precise_Field(value, width, 5, All_Figures);
  if (t.empty()) return plain;
  std::size_t b = t.find_first_not_of(' ');
  std::string out = t.substr(b);
  if (out[0] != '-') out.insert(out.begin(), ' ');
  return out;
}

}  // namespace qv::text
