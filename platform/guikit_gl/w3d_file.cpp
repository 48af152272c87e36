// The .w3d model file.
#include "platform/guikit_gl/w3d_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/guikit/kit_error.h"
#include "platform/guikit/text_words.h"
#include "platform/os/files.h"

namespace qv::guikit_gl {

namespace {

// w3d_text writes the number as part of its first line and the reader's messages spell it out too,
// so a change here has to be made in those places as well.
constexpr int w3d_version = 1;
// A facet of more vertices than this is taken for a damaged file.
constexpr int max_facet_vertices = 100000;
// Files are read whole; a larger one is refused before it is read.
constexpr std::streamoff max_file_bytes = std::streamoff{1} << 30;

std::string float_text(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The same for the doubles of scales and matrices, whose longest shortest form is 24 characters.
std::string double_text(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Reads the text once, front to back. next_line puts the words of one line into words_, the field
// methods check and convert them, and each fault goes through fail_here, whose false ends the
// read. The text, name and error string are held by reference and must outlive the reader, which
// serves for one read.
class Reader {
 public:
  Reader(std::string_view text, std::string_view name, std::string& error) : text_(text), name_(name), error_(error) {}

  // The order of the sections is part of the format: capacities come first because counts are
  // checked against them, and vertices come before the facets that name them. After false, m may
  // be partly filled.
  bool read(Model3D& m) {
    if (!next_line() || !word_is(0, "W3D")) return fail_here("not a .w3d file: its first line is not \"W3D 1\"");
    int version = 0;
    if (!count_field(1, "version", version) || !done(2)) return false;
    if (version != w3d_version) return fail_here("version " + std::to_string(version) + ", this kit reads version 1");
    if (!header("capacity", 4) || !count_field(1, "vertex capacity", m.max_vertices) ||
        !count_field(2, "facet capacity", m.max_facets) || !count_field(3, "text capacity", m.max_texts))
      return false;
    int n = 0;
    if (!section("materials", n)) return false;
    for (int i = 0; i < n; ++i) {
      if (!item_line("material", "materials", i, n, 2)) return false;
      int material = 0, colour = 0;
      if (!bounded(0, "material", 1, Max_Model_Material, material) || !bounded(1, "colour", 0, 0xFFFFFF, colour))
        return false;
      // A negative entry means the material has no colour. Colours start at 0, so black counts as
      // given too.
      if (m.materials[static_cast<std::size_t>(material)] >= 0)
        return fail_here("field 1 (material): material " + std::to_string(material) + " is given twice");
      m.materials[static_cast<std::size_t>(material)] = colour;
    }
    if (!section("vertices", n)) return false;
    // Checked as soon as the count is known, so the message names the count's line and no vertex
    // is read in vain.
    if (n > m.max_vertices)
      return fail_here(std::to_string(n) + " vertices, more than the capacity of " + std::to_string(m.max_vertices));
    for (int i = 0; i < n; ++i) {
      if (!item_line("vertex", "vertices", i, n, 3)) return false;
      float v[3];
      for (int k = 0; k < 3; ++k)
        if (!float_field(static_cast<std::size_t>(k), k == 0 ? "x" : k == 1 ? "y" : "z", v[k])) return false;
      m.x.push_back(v[0]);
      m.y.push_back(v[1]);
      m.z.push_back(v[2]);
    }
    if (!section("facets", n)) return false;
    if (n > m.max_facets)
      return fail_here(std::to_string(n) + " facets, more than the capacity of " + std::to_string(m.max_facets));
    for (int i = 0; i < n; ++i) {
      // The number of fields depends on the second one, so the length is checked below once that
      // is known.
      if (!item_line("facet", "facets", i, n, -1)) return false;
      Model_Facet f;
      int k = 0;
      if (!bounded(0, "material", 1, Max_Model_Material, f.material) ||
          !bounded(1, "number of vertices", 3, max_facet_vertices, k))
        return false;
      // The two checks above have shown that there are at least two words, so the subtraction in
      // the message cannot wrap round.
      if (words_.size() != static_cast<std::size_t>(k) + 2)
        return fail_here("a facet of " + std::to_string(k) + " vertices has " + std::to_string(words_.size() - 2) +
                         " vertex numbers");
      for (int j = 0; j < k; ++j) {
        int v = 0;
        if (!int_field(static_cast<std::size_t>(j) + 2, "vertex", v)) return false;
        // Vertices are numbered from 1. In "1 3 1 2 4" with three vertices the 4 is met at j = 2
        // and reported as field 5.
        if (v < 1 || v > m.vertex_count())
          return fail_here("field " + std::to_string(j + 3) + " (vertex): vertex " + std::to_string(v) +
                           " beyond the " + std::to_string(m.vertex_count()) + " vertices");
        f.vertices.push_back(v);
      }
      m.facets.push_back(std::move(f));
    }
    if (!section("texts", n)) return false;
    if (n > m.max_texts)
      return fail_here(std::to_string(n) + " texts, more than the capacity of " + std::to_string(m.max_texts));
    for (int i = 0; i < n; ++i) {
      // Font, justification, scale and material, 16 matrix elements and the text make 21, so
      // indices up to 20 can be used below without further checks.
      if (!item_line("text", "texts", i, n, 21)) return false;
      Model_Text t;
      int justify = 0;
      if (!bounded(0, "font", 101, 104, t.font) || !bounded(1, "justification", 0, 2, justify) ||
          !double_field(2, "scale", t.scale) || !bounded(3, "material", 1, Max_Model_Material, t.material))
        return false;
      if (!(t.scale > 0)) return fail_here("field 3 (scale): a scale of " + words_[2].text + ", not above 0");
      // The range 0 to 2 was checked above, before the number becomes an enumerator.
      t.justify = static_cast<guikit::Justify>(justify);
      for (int k = 0; k < 16; ++k)
        if (!double_field(static_cast<std::size_t>(k) + 4, "matrix", t.matrix[static_cast<std::size_t>(k)])) return false;
      if (!words_[20].quoted) return fail_here("field 21 (text): expected a text in double quotes");
      t.text = words_[20].text;
      m.texts.push_back(std::move(t));
    }
    if (!next_line() || !word_is(0, "end") || words_.size() != 1)
      return fail_here(at_end_ ? "the file ends without its \"end\" line" : "expected \"end\"");
    if (next_line()) return fail_here("more after the \"end\" line");
    return true;
  }

 private:
  // The next line with words; false at the end of the text or on a fault
  // of its words (then at_end_ is false and the error is set).
  bool next_line() {
    while (pos_ <= text_.size() && !at_end_) {
      const std::size_t nl = text_.find('\n', pos_);
      std::string_view line = text_.substr(pos_, nl == std::string_view::npos ? std::string_view::npos : nl - pos_);
      // Files are opened in binary, so a line ended by CR LF still has its CR here.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_no_;
      // The last line may lack its newline. It is still split and returned, and the next call
      // finds the end.
      if (nl == std::string_view::npos) at_end_ = true;
      else pos_ = nl + 1;
      std::string why;
      if (!guikit::split_words(line, true, words_, why)) {
        fail_here(why);
        broken_ = true;
        return false;
      }
      // Lines without words are passed over but have been counted, so reported numbers agree with
      // a text editor's.
      if (!words_.empty()) return true;
    }
    at_end_ = true;
    // Leaves no words of the line before for word_is and the size checks to find.
    words_.clear();
    return false;
  }

  // Returns false so that callers can report and leave in one statement. A bad line is reported
  // inside next_line, and the caller's own "the file ends" message then has to be dropped: an
  // unclosed quote stays the reported fault.
  bool fail_here(const std::string& what) {
    if (broken_) return false;  // the first fault found is the one reported
    error_ = std::string(name_) + ":" + std::to_string(line_no_) + ": " + what;
    broken_ = true;
    return false;
  }

  // A quoted word is data, so "end" in quotes does not end the file.
  bool word_is(std::size_t i, const char* w) const {
    return i < words_.size() && !words_[i].quoted && words_[i].text == w;
  }

  // Refuses surplus words and names the first of them. Too few words are left to the callers.
  bool done(std::size_t n) {
    if (words_.size() > n) return fail_here("unexpected '" + words_[n].text + "'");
    return true;
  }

  // A line "<word> ..." of `fields` words in all.
  bool header(const char* word, std::size_t fields) {
    if (!next_line()) return fail_here(std::string("the file ends before its \"") + word + "\" line");
    if (!word_is(0, word)) return fail_here(std::string("expected \"") + word + "\", found '" + words_[0].text + "'");
    if (words_.size() < fields) return fail_here(std::string("\"") + word + "\" needs " + std::to_string(fields - 1) + " numbers");
    return done(fields);
  }

  bool section(const char* word, int& n) { return header(word, 2) && count_field(1, "count", n); }

  // Item i of n of a section: a line of exactly `fields` words (any number
  // when negative).
  bool item_line(const char* what, const char* plural, int i, int n, int fields) {
    if (!next_line())
      return fail_here("the file ends after " + std::to_string(i) + " of its " + std::to_string(n) + " " +
                       (n == 1 ? what : plural));
    if (fields >= 0 && words_.size() != static_cast<std::size_t>(fields))
      return fail_here(std::string("a ") + what + " line of " + std::to_string(words_.size()) + " fields, not " +
                       std::to_string(fields));
    return true;
  }

  // Indices count from 0 in the code and from 1 in messages.
  std::string field_name(std::size_t i, const char* what) const {
    return "field " + std::to_string(i + 1) + " (" + what + ")";
  }

  bool int_field(std::size_t i, const char* what, int& v) {
    // The index is tested first because a first line of just "W3D" gets here without a second
    // word. The message then leaves out the "found" part.
    if (i >= words_.size() || !guikit::int_of(words_[i], v))
      return fail_here(field_name(i, what) + ": expected a whole number" +
                       (i < words_.size() ? ", found '" + words_[i].text + "'" : std::string()));
    return true;
  }

  bool bounded(std::size_t i, const char* what, int lo, int hi, int& v) {
    if (!int_field(i, what, v)) return false;
    if (v < lo || v > hi)
      return fail_here(field_name(i, what) + ": " + std::to_string(v) + " outside " + std::to_string(lo) + " to " +
                       std::to_string(hi));
    return true;
  }

  // The upper limit bounds what a damaged count can ask for before capacities are compared.
  bool count_field(std::size_t i, const char* what, int& v) { return bounded(i, what, 0, 10'000'000, v); }

  bool float_field(std::size_t i, const char* what, float& v) {
    const std::string& t = words_[i].text;
    const char* b = t.data();
    const char* e = b + t.size();
    // from_chars does not take a leading plus sign, so it is stepped over.
    if (b != e && *b == '+') ++b;
    const auto r = std::from_chars(b, e, v);
    // from_chars accepts "nan" and "inf", which isfinite refuses. 1e39 is beyond a float and sets
    // ec, and "1.5x" stops short of the end. Parsing straight into a float gives back exactly what
    // float_text wrote.
    if (words_[i].quoted || r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
      return fail_here(field_name(i, what) + ": expected a finite single-precision number, found '" + t + "'");
    return true;
  }

  bool double_field(std::size_t i, const char* what, double& v) {
    if (!guikit::real_of(words_[i], v))
      return fail_here(field_name(i, what) + ": expected a finite number, found '" + words_[i].text + "'");
    return true;
  }

  std::string_view text_;
  std::string_view name_;
  std::string& error_;
  // Where the next unread line starts.
  std::size_t pos_ = 0;
  // The number of the line words_ was taken from, counting from 1, as fail_here reports it.
  int line_no_ = 0;
  bool at_end_ = false;
  bool broken_ = false;
  std::vector<guikit::Token> words_;
};

}  // namespace

// The counterpart of Reader::read: sections, field order and counts must change in both together.
// Materials are written in ascending order, so equal models give equal text.
std::string w3d_text(const Model3D& m) {
  std::string s = "W3D 1\n";
  s += "capacity " + std::to_string(m.max_vertices) + " " + std::to_string(m.max_facets) + " " +
       std::to_string(m.max_texts) + "\n";
  int n = 0;
  // Each comparison adds 0 or 1. The same test picks the lines below, so the count matches them,
  // as the reader requires.
  for (int i = 1; i <= Max_Model_Material; ++i) n += m.materials[static_cast<std::size_t>(i)] >= 0;
  s += "materials " + std::to_string(n) + "\n";
  for (int i = 1; i <= Max_Model_Material; ++i)
    if (m.materials[static_cast<std::size_t>(i)] >= 0)
      s += std::to_string(i) + " " + std::to_string(m.materials[static_cast<std::size_t>(i)]) + "\n";
  s += "vertices " + std::to_string(m.vertex_count()) + "\n";
  for (std::size_t i = 0; i < m.x.size(); ++i)
    s += float_text(m.x[i]) + " " + float_text(m.y[i]) + " " + float_text(m.z[i]) + "\n";
  s += "facets " + std::to_string(m.facet_count()) + "\n";
  for (const auto& f : m.facets) {
    s += std::to_string(f.material) + " " + std::to_string(f.vertices.size());
    for (const int v : f.vertices) s += " " + std::to_string(v);
    s += "\n";
  }
  s += "texts " + std::to_string(m.texts.size()) + "\n";
  for (const auto& t : m.texts) {
    s += std::to_string(t.font) + " " + std::to_string(static_cast<int>(t.justify)) + " " + double_text(t.scale) + " " +
         std::to_string(t.material);
    for (const double v : t.matrix) s += " " + double_text(v);
    s += " " + guikit::quoted_word(t.text) + "\n";
  }
  return s + "end\n";
}

// Parses into a model of its own and moves it over the caller's once all of it has been accepted,
// so a refused file leaves the caller's model as it was.
bool read_w3d(std::string_view text, std::string_view name, Model3D& model, std::string& error) {
  Model3D m;
  Reader r(text, name, error);
  if (!r.read(m)) return false;
  model = std::move(m);
  return true;
}

bool save_model_file(std::string_view path) {
  const std::string p(path);
  // System calls take a name up to its first NUL, so a name with one inside could reach a
  // different file.
  if (p.empty() || p.find('\0') != std::string::npos) {
    guikit::set_error(guikit::Error_File, "a 3-D model file needs a name");
    return false;
  }
  // Written beside the file under a name of its own and renamed over it
  // when whole: a failed write leaves the file as it was.
  std::string why;
  if (!os::write_file_whole(p, w3d_text(current_model()), &why)) {
    guikit::set_error(guikit::Error_File, "cannot write the 3-D model file: " + why);
    return false;
  }
  return true;
}

bool load_model_file(std::string_view path) {
  const std::string p(path);
  // Opened at its end so that tellg gives the size before anything is read.
  std::ifstream f(p, std::ios::binary | std::ios::ate);
  if (!f) {
    guikit::set_error(guikit::Error_File, "cannot read the 3-D model file '" + p + "'");
    return false;
  }
  if (f.tellg() > max_file_bytes) {
    guikit::set_error(guikit::Error_File, "'" + p + "' is larger than 1 GB");
    return false;
  }
  f.seekg(0);
  std::ostringstream s;
  // An empty file puts nothing into s, and the reader then refuses the empty text as not being a
  // .w3d file.
  s << f.rdbuf();
  Model3D m;
  std::string error;
  // The path serves as the name in messages, which therefore start with the file and the line.
  if (!read_w3d(s.str(), p, m, error)) {
    guikit::set_error(guikit::Error_File, error);
    return false;
  }
  // Reached after the whole file has been accepted, so the failures above keep the current model.
  return set_current_model(std::move(m));
}

}  // namespace guikit_gl
