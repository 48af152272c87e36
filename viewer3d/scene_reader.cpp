/*
 * Turns the keyword lines of a scene file, or of text already in memory, into the viewer's global
 * scene: cell, space group, atoms, bonds, polyhedra, magnetic model and moments. The two public
 * functions reset the options, collect the lines, clear the old scene and hand the lines to a
 * reader object. That object walks them with a cursor that can step back one line, which lets a
 * handler consume a run of like lines and return the first that does not belong. Options such as
 * colour, radius and scale are kept in members and picked up by the handlers that follow, so the
 * order of the lines matters. Bad input adds a viewer note with file and line number, and reading
 * goes on.
 */
#include "viewer3d/scene_reader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/polyhedra.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"

namespace qv::viewer3d {


namespace {

constexpr std::size_t line_length = 256;
constexpr std::size_t value_length = 132;  // the text after CELL, ATOM, MATOM, SKP
constexpr int max_texts = 384;
constexpr int max_vectors = 24;
constexpr int max_parts = 24;
constexpr int max_moments = 24;
constexpr float box_limit = 50;  // the box-limit spinners' range
constexpr std::uintmax_t max_file_size = 64u << 20;

// Kept from one read to the next: a file without LATTICE hands over the
// lattice of the read before.
thread_local std::string lattice_text = "P";

// Strips leading blanks alone; a tab counts as text, so callers replace tabs first where they can
// occur.
std::string left_adjusted(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string trimmed(std::string_view s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Keywords and words end at a blank or a comma and at nothing else, so a tab beside a keyword
// would hide it from find_word.
bool separator(char c) { return c == ' ' || c == ','; }

// The first whole-word occurrence of `word` in `upper`, or npos.
std::size_t find_word(std::string_view upper, std::string_view word) {
  // A hit inside a longer word is passed over and the search resumes one character on. Looking for
  // ATOM in "MATOM FE" hits at 1, where the M before it is no separator, so the result is npos;
  // ATOM and MATOM lines are told apart this way.
  for (std::size_t p = upper.find(word); p != std::string_view::npos; p = upper.find(word, p + 1)) {
    const bool before = p == 0 || separator(upper[p - 1]);
    const std::size_t e = p + word.size();
    const bool after = e >= upper.size() || separator(upper[e]);
    if (before && after) return p;
  }
  return std::string_view::npos;
}

// With no separator in the text, e is npos and substr returns all of it, so a lone keyword is its
// own first word.
std::string first_word(std::string_view upper) {
  const std::string s = left_adjusted(upper);
  const auto e = s.find_first_of(" ,");
  return s.substr(0, e);
}

// Reads n reals free-format; false unless all n read and are finite.
bool read_reals(std::string_view text, int n, float* v) {
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < n; ++i) {
    // NaN marks a value the read has not filled: an item that is skipped stays NaN and fails the
    // finite test below instead of passing as an uninitialised number.
    v[i] = std::numeric_limits<float>::quiet_NaN();
    items.emplace_back(v[i]);
  }
  bool given = false;
  const std::string record(text);
  // Hands out the text as one record and then reports end of file, so too few numbers make the
  // read fail rather than wait for another line. After a failure v may be partly filled or hold
  // NaN; callers must not use it.
  const runtime::Record_Source source = [&](std::string& r) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    r = record;
    return runtime::Io_Ok;
  };
  if (runtime::List_Read(source, items) != runtime::Io_Ok) return false;
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// v is written on success alone and keeps its old value otherwise.
bool read_int(std::string_view text, int& v) {
  int x = 0;
  if (runtime::List_Read_Text(text, {x}) != runtime::Io_Ok) return false;
  v = x;
  return true;
}

// The words of a line, counted from 1. Asking for a word that is not there gives an empty text,
// and n cuts the word: labels are taken with 10 characters, chemical symbols with 2.
struct Words {
  std::array<runtime::Fixed_Text<50>, 10> w;
  int count = 0;
  std::string operator()(int i, std::size_t n = 50) const {
    if (i < 1 || i > count) return {};
    return trimmed(w[static_cast<std::size_t>(i - 1)].view().substr(0, n));
  }
};

Words split(std::string_view text) {
  Words w;
  text::Split_Into_Words(text, text::Text_Array(w.w), w.count);
  return w;
}

// Holds the state of one pass over the lines. line_ and upper_ are the current line as written and
// in capitals; keywords are looked up in the second and values cut from the first at the same
// columns, so the two must be set together.
class Reader {
 public:
  Reader(std::string file, std::vector<std::string> lines, Quaternion* view)
      : file_(std::move(file)), lines_(std::move(lines)), view_(view) {}
  void run();

 private:
  // The lines of the file, read on demand; `back` gives the last one back.
  bool get(std::string& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  // Undoes the last get, so that the main loop meets the line again. It must follow a successful
  // get; after a get that found no more lines it would repeat a line already handled.
  void back() {
    if (next_ > 0) --next_;
  }
  // next_ is already one past the line taken last, which makes it that line's number counted from
  // 1.
  int line_number() const { return static_cast<int>(next_); }
  void note(std::string_view keyword, std::string_view what) {
    Add_Viewer_Note(file_ + ":" + std::to_string(line_number()) + ": " + std::string(keyword) + ": " +
                    std::string(what));
  }
  bool has(std::string_view word) const { return find_word(upper_, word) != std::string_view::npos; }
  bool holds_operator_form() const {
    return upper_.find("MX,MY,MZ") != std::string::npos || upper_.find("U,V,W") != std::string::npos || has("SHUB");
  }
  // The line after the keyword (same columns in the line as in the upper line).
  std::string after(std::string_view word) const {
    const std::size_t p = find_word(upper_, word);
    return p == std::string_view::npos ? std::string() : line_.substr(p + word.size());
  }
  // The text after the keyword with any parentheses blanked, so that a value written with its
  // uncertainty, such as 5.431(2), reads as 5.431.
  std::string value_text(std::string_view word) const {
    std::string t = after(word).substr(0, value_length);
    Blank_Parentheses(t);
    return t;
  }

  void line(const std::string& raw);
  void options();
  void view_keywords();
  void collect_group(std::string_view word, bool fixed);
  void crystal_keywords();
  void atom_line(std::string_view word);
  void magnetic_keywords();
  void vectors(std::string_view word);
  void operator_list();
  void matom_line();
  void skp_lines();
  bool skp(const std::string& text_line, Moment_Term& term);
  void hand_over_model();

  std::string file_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  Quaternion* view_;
  std::string line_, upper_;

  // Colour, radius and the flags below outlive the line that sets them. The exception is hide_,
  // which is set anew for each line that reaches options().
  Rgba colour_{0.5f, 0.5f, 0.5f, 1.0f};
  std::optional<float> radius_;
  float scale_ = 1.0f;
  bool group_flag_ = false, hide_ = false, spherical_ = false, oplist_form_ = false;
  bool symbol_given_ = false, genr_allowed_ = true, symm_allowed_ = true;
  // True between the opening and the closing line of a magnetic block. It decides whether MATOM
  // means an ordinary atom or a magnetic one, and whether SCALE is read.
  bool in_block_ = false;
  int atom_count_ = 0;
  Vec3 low_{2, 2, 2}, high_{-2, -2, -2};

  // op_dropped_ is true while the current SYMM operator is one that was not kept, so that its MSYM
  // lines are not attached to the operator before it.
  bool centric_ = false, time_reversal_ = false, msym_allowed_ = true, op_dropped_ = false;
  std::vector<Vec3> k_;
  std::vector<std::string> ops_;
  // Runs parallel to ops_: parts_[i] holds the magnetic parts of ops_[i], so whatever adds to one
  // must add to the other.
  std::vector<std::vector<std::string>> parts_;
  int part_count_ = 0;
  int magnetic_atom_count_ = 0;
  bool moments_allowed_ = false;
  bool cell_given_ = false;

  // The atom of the latest good MATOM line, held until its SKP lines are read and then added with
  // all its moments in one call.
  struct Pending_Atom {
    std::string label, species;
    Vec3 position{0, 0, 0};
    std::vector<Moment_Term> terms;
    Magnetic_Atom_Options options;
  } pending_;
};

void Reader::run() {
  std::string raw;
  while (get(raw)) line(raw);
  // A file with neither a cell nor an atom (a pattern or a listing given the
  // scene's extension) is said to be of the wrong kind, not shown as empty.
  if (!cell_given_ && atom_count_ == 0 && magnetic_atom_count_ == 0 && !Molecule_Mode)
    Add_Viewer_Note(file_ + ": no CELL and no ATOM line: this is not a scene or structure file (.kvs or .cfl); "
                            "nothing is shown");
  // Set after the last line, when the extremes of all atoms are known; in this mode it replaces
  // the limits of any BOX line.
  if (Molecule_Mode) Set_Scene_Box(low_[0], high_[0], low_[1], high_[1], low_[2], high_[2]);
}

// Handles one line from the main loop. The options come first because the handlers after them use
// the colour, radius and hide flag of this same line.
void Reader::line(const std::string& raw) {
  std::string l = raw;
  std::replace(l.begin(), l.end(), '\t', ' ');
  if (l.size() > line_length) {
    // stream_lines leaves one extra character on a line it cut, so this test still sees that
    // something other than blanks was lost.
    if (l.find_first_not_of(' ', line_length) != std::string::npos)
      note("line", "longer than 256 characters: the rest is not read");
    l.resize(line_length);
  }
  line_ = left_adjusted(l);
  if (line_.empty() || line_[0] == '!' || line_[0] == '#') return;
  upper_ = text::Upper_Case(line_);
  options();
  if (view_ != nullptr) view_keywords();
  for (const char* kw : {"SPACEG", "SPGR"})
    if (has(kw)) {
      const std::string symbol = trimmed(left_adjusted(after(kw).substr(0, 80)));
      if (symbol.empty()) {
        note(kw, "a space-group symbol expected");
        break;
      }
      symmetry::Reset_Symmetry_Error();
      Set_Scene_SpaceGroup(symbol);
      if (symmetry::Symmetry_Error_State.flag)
        note(kw, "'" + symbol + "':" + trimmed(symmetry::Symmetry_Error_State.message.view()));
      // Set even when the symbol was refused. From here on GENR and SYMM lines no longer define
      // the crystal group, and SYMM lines are left to the magnetic block.
      symbol_given_ = true;
      break;
    }
  if (has("GENR") && genr_allowed_ && !symbol_given_) {
    collect_group("GENR", false);
    genr_allowed_ = false;
    // The group is given: the SYMM lines of a magnetic block after it are
    // the magnetic operators, not a crystal operator list.
    symm_allowed_ = false;
  } else if (has("SYMM") && symm_allowed_ && !symbol_given_) {
    collect_group("SYMM", true);
    symm_allowed_ = false;
  } else {
    // Also reached by SYMM lines once the crystal group is settled, which is how those of a
    // magnetic block get to magnetic_keywords.
    crystal_keywords();
  }
}

void Reader::options() {
  if (has("MOLECULE")) Molecule_Mode = true;
  if (holds_operator_form()) oplist_form_ = true;
  if (has("ARROW_DISP")) Arrow_Offset = 0.0f;
  if (has("SPHERICAL")) spherical_ = true;
  if (has("GROUP")) group_flag_ = true;
  hide_ = has("NODISPLAY");
  if (has("COLOR")) {
    // Read into a local array so that a failed read leaves the colour in force as it was.
    float c[4];
    if (read_reals(after("COLOR"), 4, c))
      colour_ = {c[0], c[1], c[2], c[3]};
    else
      note("COLOR", "four numbers (red green blue alpha) expected");
  }
  if (has("RADIUS")) {
    float r;
    // On a bad value the earlier radius stays, and the handlers use it if there is one, since they
    // look for the word RADIUS and a radius that is set.
    if (read_reals(after("RADIUS"), 1, &r) && r >= 0)
      radius_ = r;
    else
      note("RADIUS", "a radius (a number not below 0) expected");
  }
  if (in_block_ && has("SCALE")) {
    float s;
    if (read_reals(after("SCALE"), 1, &s))
      scale_ = s;
    else
      note("SCALE", "a scale (a number) expected");
  }
}

// Sets the view rotation as a quaternion, scalar part first. The keywords are tried in a fixed
// order and ROTXYZ, ROTAX and SPHER replace q outright, so on a line with several of them the last
// one tested wins.
void Reader::view_keywords() {
  Quaternion& q = *view_;
  for (const char* kw : {"VIEW", "SVIEW"}) {
    if (!has(kw)) continue;
    float v[3];
    if (!read_reals(after(kw), 3, v)) {
      note(kw, "a direction u v w expected");
      break;
    }
    const float n = Vector_Norm({v[0], v[1], v[2]});
    if (n > 1e-5f) {
      // The angle between z and the direction, in degrees. Rounding can push v[2] / n just past 1,
      // where acos would give NaN, hence the clamp.
      const float t = std::acos(std::clamp(v[2] / n, -1.0f, 1.0f)) * 57.29578f;
      // The cross product of z and the unit direction, which is the axis that turns one into the
      // other. For VIEW 1 0 0 the angle is 90 and the axis 0 1 0, so q becomes about (0.707, 0,
      // 0.707, 0).
      Vec3 axis{-v[1] / n, v[0] / n, 0};
      // Along z the cross product vanishes and there is nothing to normalise, so q keeps its
      // value.
      if (Vector_Norm(axis) > 1e-5f) {
        axis = Unit_Vector(axis);
        const float s = math::Sin_Degrees(t / 2);
        q = {math::Cos_Degrees(t / 2), s * axis[0], s * axis[1], s * axis[2]};
      }
    }
    break;
  }
  if (has("ROTXYZ")) {
    float a[3];
    if (read_reals(after("ROTXYZ"), 3, a)) {
      const Quaternion qx{math::Cos_Degrees(a[0] / 2), math::Sin_Degrees(a[0] / 2), 0, 0};
      const Quaternion qy{math::Cos_Degrees(a[1] / 2), 0, math::Sin_Degrees(a[1] / 2), 0};
      const Quaternion qz{math::Cos_Degrees(a[2] / 2), 0, 0, math::Sin_Degrees(a[2] / 2)};
      // The order of the factors matters because turns about different axes do not commute.
      q = Quaternion_Product(Quaternion_Product(qz, qy), qx);
    } else {
      note("ROTXYZ", "three angles (degrees) expected");
    }
  }
  if (has("ROTAX")) {
    float a[4];
    if (read_reals(after("ROTAX"), 4, a))
      q = Quaternion_From_Axis_Angle(a[0], {a[1], a[2], a[3]});
    else
      note("ROTAX", "an angle (degrees) and an axis x y z expected");
  }
  if (has("SPHER")) {
    float a[2];
    if (read_reals(after("SPHER"), 2, a)) {
      // Again the cross product of z and the direction, here given by its polar angles: theta 90
      // and phi 0 lead to the same quaternion as VIEW 1 0 0.
      Vec3 axis{-math::Sin_Degrees(a[0]) * math::Sin_Degrees(a[1]), math::Sin_Degrees(a[0]) * math::Cos_Degrees(a[1]),
                0};
      if (Vector_Norm(axis) > 1e-5f) {
        axis = Unit_Vector(axis);
        const float s = math::Sin_Degrees(a[0] / 2);
        q = {math::Cos_Degrees(a[0] / 2), s * axis[0], s * axis[1], s * axis[2]};
      }
    } else {
      note("SPHER", "two angles theta phi (degrees) expected");
    }
  }
}

// The GENR (generators) or crystal SYMM (all operators) lines from this one
// on, and the group built from them.
void Reader::collect_group(std::string_view word, bool fixed) {
  std::vector<std::string> texts{trimmed(left_adjusted(after(word)).substr(0, 80))};
  bool over = false;
  std::string raw;
  while (get(raw)) {
    std::string u = text::Upper_Case(raw.substr(0, line_length));
    std::replace(u.begin(), u.end(), '\t', ' ');
    const std::size_t p = find_word(u, word);
    if (p == std::string::npos) {
      // The line belongs to another handler; without the step back it would be lost.
      back();
      break;
    }
    if (static_cast<int>(texts.size()) >= max_texts) {
      if (!over) note(word, "more than 384 operator texts: the rest are not kept");
      over = true;
      // Lines beyond the limit are still consumed, with a single note, so that they do not reach
      // the main loop as keywords.
      continue;
    }
    std::string r = raw.substr(0, line_length);
    std::replace(r.begin(), r.end(), '\t', ' ');
    // p was found in the capitals copy; it fits r because swapping a tab for a blank moves no
    // column.
    texts.push_back(trimmed(left_adjusted(r.substr(p + word.size())).substr(0, 80)));
  }
  symmetry::Reset_Symmetry_Error();
  Set_Scene_SpaceGroup(texts[0], &texts, fixed);
  if (symmetry::Symmetry_Error_State.flag || Scene_SpaceGroup->Multiplicity < 1)
    note(word, "the operators give no group:" + trimmed(symmetry::Symmetry_Error_State.message.view()));
}

// Handles the keywords of the crystal and its drawing, then opens or closes the magnetic block.
// The tests are independent, so one line may carry several of these keywords.
void Reader::crystal_keywords() {
  if (has("BKG")) {
    float c[4];
    if (read_reals(after("BKG"), 4, c))
      Background_Colour = {c[0], c[1], c[2], c[3]};
    else
      note("BKG", "four numbers (red green blue alpha) expected");
  }
  if (has("BOX")) {
    float b[6];
    bool ok = read_reals(after("BOX"), 6, b);
    // Also false for a limit that is NaN, because a comparison with NaN fails.
    for (float v : b) ok = ok && std::fabs(v) <= box_limit;
    if (ok) {
      Set_Scene_Box(b[0], b[1], b[2], b[3], b[4], b[5]);
    } else {
      note("BOX", "six limits xmin xmax ymin ymax zmin zmax from -50 to 50 expected: the default box is used");
      Set_Default_Box();
    }
  }
  if (has("CELL")) {
    cell_given_ = true;
    float c[6];
    if (read_reals(value_text("CELL"), 6, c)) {
      const Vec3 lengths{c[0], c[1], c[2]}, angles{c[3], c[4], c[5]};
      bool valid = true;
      for (float v : c) valid = valid && v > 0;
      if (valid) {
        cell::Cell_Type cl;
        cell::Set_Cell_Params(lengths, angles, cl);
        // The cell is kept twice: this one supplies the matrix and edge lengths that skp uses for
        // spherical moments, while Scene_Cell carries the display flags set below.
        Scene_Crystal_Cell = cl;
        Set_Scene_Cell(lengths, angles);
        Scene_Cell->Cell_NoDisplay = hide_;
        Scene_Cell->Cell_Multiple = has("MULTIPLE");
      } else {
        note("CELL", "lengths and angles above zero expected: the cell is not changed");
      }
    } else {
      note("CELL", "a b c alpha beta gamma expected: a cubic cell of 10 angstrom is used");
      Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    }
  }
  if (!in_block_) {
    if (has("ATOM"))
      atom_line("ATOM");
    else if (has("MATOM"))
      atom_line("MATOM");
  }
  // Passed on as a colour only if this line names one; otherwise the callee is told that none was
  // given, although colour_ still holds an earlier one.
  const std::optional<Rgba> line_colour = has("COLOR") ? std::optional<Rgba>(colour_) : std::nullopt;
  if (has("BOND")) {
    const Words w = split(after("BOND"));
    float d[2];
    if (w.count >= 4 && read_reals(w(3) + " " + w(4), 2, d)) {
      // A radius left over from an earlier line is not reused here: without RADIUS on the line it
      // goes back to 1.
      if (!has("RADIUS") || !radius_) radius_ = 1.0f;
      Add_Bond_Def(w(1, 10), w(2, 10), d[0], d[1], *radius_, hide_, line_colour);
    } else {
      note("BOND", "two atom labels and the distances dmin dmax expected");
    }
  }
  if (has("POLY")) {
    const Words w = split(after("POLY"));
    if (w.count >= 1) {
      std::array<float, 3> edge{0, 0, 0};
      if (has("EDGECOL") && !read_reals(after("EDGECOL"), 3, edge.data())) {
        note("EDGECOL", "three numbers (red green blue) expected");
        // The failed read may have left NaN in the array, so it is put back to black. The edges
        // are still drawn, since the word EDGECOL alone asks for them.
        edge = {0, 0, 0};
      }
      if (!Add_Scene_Polyhedra(w(1, 10), hide_, line_colour, has("EDGE") || has("EDGECOL"), edge,
                               radius_.value_or(1.0f)))
        note("POLY", "no atom " + w(1, 10) + " with bonds of a BOND or CONN line before it: no polyhedra");
    } else {
      note("POLY", "the label of the central atoms expected");
    }
  }
  if (has("CONN")) {
    const Words w = split(after("CONN"));
    float d[2];
    if (w.count >= 4 && read_reals(w(3) + " " + w(4), 2, d)) {
      // Grows and never shrinks during a read: after a dmax of 2.4 a later line with 2.1 leaves it
      // at 2.4.
      Max_Conn_Distance = std::max(Max_Conn_Distance, d[1]);
      if (!has("RADIUS") || !radius_) radius_ = 1.0f;
      Add_Conn_Def(w(1, 2), w(2, 2), d[0], d[1], *radius_, hide_, line_colour);
    } else {
      note("CONN", "two chemical symbols and the distances dmin dmax expected");
    }
  }
  // Comes after the ATOM test above, so an atom on the opening line itself is still an ordinary
  // one. The opening line then goes through magnetic_keywords too.
  if (!line_.empty() && line_[0] == '{') in_block_ = true;
  if (has("MAG_STRUCTURE")) in_block_ = true;
  if ((!line_.empty() && line_[0] == '}') || has("END_MAG_STRUCTURE")) {
    // Empties the lists so that the next block does not add to the operators and vectors of this
    // one.
    k_.clear();
    ops_.clear();
    parts_.clear();
    part_count_ = 0;
    in_block_ = false;
    op_dropped_ = false;
  }
  if (in_block_) magnetic_keywords();
}

// An ATOM line (or a MATOM line outside a block, or the ordinary atom of
// the first MATOM lines when no ATOM line came before).
void Reader::atom_line(std::string_view word) {
  const Words w = split(value_text(word));
  float x[3];
  bool ok = w.count >= 5;
  for (int i = 0; ok && i < 3; ++i) ok = read_reals(w(3 + i), 1, &x[i]);
  if (!ok) {
    note(word, "a label, a chemical symbol and the position x y z expected");
    return;
  }
  ++atom_count_;
  for (std::size_t i = 0; i < 3; ++i) {
    // The extremes are tracked in all modes but turned into a box only in molecule mode.
    low_[i] = std::min(low_[i], x[i]);
    high_[i] = std::max(high_[i], x[i]);
  }
  const std::string species = w(2, 2);
  // Without RADIUS on the line the element's own radius is used, and it stays in radius_ for the
  // lines after it.
  if (!has("RADIUS") || !radius_) radius_ = Set_Element_Radius(runtime::Fixed_Text<2>(species).view());
  Add_Scene_Atom(w(1, 10), species, {x[0], x[1], x[2]}, *radius_, hide_,
                 has("COLOR") ? std::optional<Rgba>(colour_) : std::nullopt);
}

// Collects lattice, k vectors and operators until a MATOM line hands them over as the model. SYMM,
// MSYM and K lines must therefore stand before the first MATOM line.
void Reader::magnetic_keywords() {
  if (has("LATTICE")) {
    const std::string t = left_adjusted(after("LATTICE")).substr(0, 2);
    std::string l = t;
    if (!t.empty() && t[0] == '-') {
      l = t.substr(1, 1);
      centric_ = true;
    }
    const std::string letter = text::Upper_Case(l.substr(0, 1));
    if (letter.empty() || std::string_view("PABCIRF").find(letter[0]) == std::string_view::npos)
      note("LATTICE", "a lattice letter P, A, B, C, I, R or F expected");
    else
      lattice_text = letter;
  }
  if (has("MAGCENT")) centric_ = true;
  const std::string first = first_word(upper_);
  // Compared with the first word of the line alone, because a bare K could also turn up further
  // along, for instance as a chemical symbol.
  if (first == "K" || first == "KVECT") {
    vectors(first);
    return;
  }
  if (has("SYMM")) {
    // A new operator starts with no magnetic parts and reopens the MSYM lines, which are closed
    // after each run.
    part_count_ = 0;
    msym_allowed_ = true;
    if (static_cast<int>(ops_.size()) >= max_texts) {
      note("SYMM", "more than 384 magnetic operators: the rest are not kept");
      op_dropped_ = true;
    } else {
      op_dropped_ = false;
      ops_.push_back(trimmed(left_adjusted(after("SYMM")).substr(0, 80)));
      // Keeps parts_ as long as ops_, and gives the MSYM lines that follow an entry to fill.
      parts_.emplace_back();
    }
  }
  if (has("MSYM") && msym_allowed_) {
    std::string text = after("MSYM");
    bool more = true;
    while (more) {
      if (ops_.empty() || op_dropped_) {
        if (!op_dropped_) note("MSYM", "no magnetic operator (SYMM line) before it: not kept");
      } else if (static_cast<int>(parts_.back().size()) >= max_parts) {
        note("MSYM", "more than 24 magnetic parts of one operator: the rest are not kept");
      } else {
        parts_.back().push_back(trimmed(left_adjusted(text)).substr(0, 80));
        // The count of the operator read last is the one that hand_over_model passes on for the
        // whole model.
        part_count_ = static_cast<int>(parts_.back().size());
      }
      std::string raw;
      more = false;
      if (get(raw)) {
        // The look-ahead overwrites line_ and upper_; if the line is not an MSYM line it is given
        // back, and the main loop sets both again from it.
        line_ = left_adjusted(raw.substr(0, line_length));
        upper_ = text::Upper_Case(line_);
        if (has("MSYM")) {
          text = after("MSYM");
          more = true;
        } else {
          back();
        }
      }
    }
    msym_allowed_ = false;
    return;
  }
  // The list starts at a line that holds one of the forms itself, so that a
  // later block of the same file is not taken for a list.
  if (oplist_form_ && ops_.empty() && part_count_ == 0 && holds_operator_form()) operator_list();
  if (has("MATOM")) matom_line();
  if (has("SKP") && moments_allowed_) skp_lines();
}

// Reads the current line and the K or KVECT lines directly after it, so several vectors are
// gathered in one call. A line that does not read is noted and the run goes on.
void Reader::vectors(std::string_view word) {
  std::string raw = line_;
  for (;;) {
    std::string u = text::Upper_Case(raw);
    const std::size_t p = u.find(word);
    float k[3];
    if (!read_reals(raw.substr(p + word.size()), 3, k))
      note(word, "a propagation vector kx ky kz expected");
    else if (static_cast<int>(k_.size()) >= max_vectors)
      note(word, "more than 24 propagation vectors: the rest are not kept");
    else
      k_.push_back({k[0], k[1], k[2]});
    if (!get(raw)) break;
    raw = left_adjusted(raw.substr(0, line_length));
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    if (first_word(text::Upper_Case(raw)) != word) {
      back();
      break;
    }
  }
}

// A magnetic group written as operator lines ("1 x,y,z mx,my,mz",
// "SHUB -x,y,-z -1") up to the first MATOM line.
void Reader::operator_list() {
  // Each operator of such a list carries exactly one magnetic part.
  part_count_ = 1;
  // The line that led here may already be an operator, so it is read again as part of the list.
  back();
  std::string raw;
  while (get(raw)) {
    if (raw.find("MATOM") != std::string::npos) {
      back();
      break;
    }
    std::string l = left_adjusted(raw.substr(0, line_length));
    std::replace(l.begin(), l.end(), '\t', ' ');
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    // Cuts a trailing comment before the line is split into words.
    const auto bang = l.find('!', 1);
    if (bang != std::string::npos) l.resize(bang);
    l = text::Lower_Case(l);
    const Words w = split(l);
    if (w.count < 3) {
      note("operator", "an operator x,y,z and its magnetic part (u,v,w, mx,my,mz or +1/-1) expected");
      continue;
    }
    // The first word, a running number or SHUB, is not used; the second is the operator and the
    // third its magnetic part.
    const std::string op = w(2), m = w(3);
    // A third word with neither u nor mx is taken for the time inversion. The flag then stays set,
    // so the lines after it are read the same way.
    if (m.find('u') == std::string::npos && m.find("mx") == std::string::npos) time_reversal_ = true;
    std::string part;
    if (time_reversal_) {
      math3d::Matrix3<int> R;
      math3d::Vector3<float> t{0, 0, 0};
      int tr = 0;
      symmetry::Reset_Symmetry_Error();
      symmetry::Read_SymOp_String(op, 1, R, &t);
      if (symmetry::Symmetry_Error_State.flag || !read_int(m, tr) || (tr != 1 && tr != -1)) {
        note("operator", "an operator x,y,z and the time inversion +1 or -1 expected");
        continue;
      }
      const int d = math3d::Determinant_3x3_Int(R);
      math3d::Matrix3<int> M;
      // A moment is an axial vector: it turns with R times its determinant, and time inversion
      // flips it. For "-x,y,-z -1" the determinant is 1, so M is minus R and the part becomes
      // u,-v,w.
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) M(i, j) = d * tr * R(i, j);
      runtime::Fixed_Text<80> text;
      symmetry::Write_SymOp_Triplet(M, {0, 0, 0}, text);
      part = trimmed(text.view());
      for (char& c : part) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
    } else if (m.find('u') != std::string::npos) {
      part = m;
    } else {
      // Drops each m and renames the axes, so "mx,-my,mz" becomes "u,-v,w".
      for (char c : m) {
        if (c == 'm' || c == 'M' || c == ' ') continue;
        part += c == 'x' || c == 'X' ? 'u' : c == 'y' || c == 'Y' ? 'v' : c == 'z' || c == 'Z' ? 'w' : c;
      }
    }
    if (static_cast<int>(ops_.size()) >= max_texts) {
      note("operator", "more than 384 magnetic operators: the rest are not kept");
      continue;
    }
    ops_.push_back(op.substr(0, 80));
    parts_.push_back({part + ",0.0"});
  }
  // With no ATOM line so far, the operators of the list also serve as the crystal group, and the
  // atoms drawn from the MATOM lines are repeated by it.
  if (atom_count_ == 0 && !ops_.empty()) Set_Scene_SpaceGroup(ops_[0], &ops_, true);
}

void Reader::hand_over_model() {
  if (centric_) {
    // The count is fixed beforehand because the loop appends to ops_; otherwise the partners would
    // get partners of their own.
    const std::size_t n = ops_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (ops_.size() >= static_cast<std::size_t>(max_texts)) {
        note("MATOM", "more than 384 operators with the centric partners: the rest are not kept");
        break;
      }
      math3d::Matrix3<int> R;
      math3d::Vector3<float> t{0, 0, 0};
      symmetry::Read_SymOp_String(ops_[i], 1, R, &t, false);
      // Multiplying by the inversion negates both rotation and translation: x+1/2,y,z gets the
      // partner -x-1/2,-y,-z.
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) R(a, b) = -R(a, b);
      for (auto& c : t) c = -c;
      runtime::Fixed_Text<80> text;
      symmetry::Write_SymOp_Triplet(R, t, text);
      ops_.push_back(trimmed(text.view()));
      // Inversion leaves an axial vector unchanged, so the partner takes over the same magnetic
      // parts.
      std::vector<std::string> same = parts_[i];
      parts_.push_back(std::move(same));
    }
  }
  Set_Magnetic_Model(lattice_text.empty() ? 'P' : lattice_text[0], k_, ops_, parts_, part_count_);
}

void Reader::matom_line() {
  // Done once, at the first MATOM line and before its words are checked, so the model is there
  // even if that line turns out bad.
  if (magnetic_atom_count_ == 0) hand_over_model();
  ++magnetic_atom_count_;
  const Words w = split(value_text("MATOM"));
  float x[3];
  bool ok = w.count >= 5;
  for (int i = 0; ok && i < 3; ++i) ok = read_reals(w(3 + i), 1, &x[i]);
  if (!ok) {
    note("MATOM", "a label, a chemical symbol and the position x y z expected");
    // Makes the SKP lines after a bad MATOM line pass unread instead of going to the atom before
    // it.
    moments_allowed_ = false;
    return;
  }
  pending_ = {};
  pending_.label = w(1, 10);
  pending_.species = w(2, 2);
  pending_.position = {x[0], x[1], x[2]};
  moments_allowed_ = true;
  const runtime::Fixed_Text<2> species(pending_.species);
  // The moments take this colour, so they follow the element unless COLOR stands on the MATOM line
  // or on an SKP line.
  if (!has("COLOR")) colour_ = Set_Element_Colour(species.view());
  // If the file has ATOM lines, they have drawn the atoms already and a MATOM line adds only the
  // magnetic side.
  if (atom_count_ == 0) {
    for (std::size_t i = 0; i < 3; ++i) {
      low_[i] = std::min(low_[i], x[i]);
      high_[i] = std::max(high_[i], x[i]);
    }
    if (!has("RADIUS") || !radius_) radius_ = Set_Element_Radius(species.view());
    Add_Scene_Atom(pending_.label, pending_.species, pending_.position, *radius_, hide_,
                   has("COLOR") ? std::optional<Rgba>(colour_) : std::nullopt);
  }
  auto& o = pending_.options;
  o.envelope = has("ENVELOP") || has("ENVELOPCOL");
  o.edge = has("EDGE") || has("EDGECOL");
  o.radius = radius_;
  o.edge_colour = Rgba{0, 0, 0, 1};
  if (has("EDGECOL")) {
    float c[3];
    if (read_reals(after("EDGECOL"), 3, c))
      o.edge_colour = Rgba{c[0], c[1], c[2], 1};
    else
      note("EDGECOL", "three numbers (red green blue) expected");
  }
  if (has("ENVELOPCOL")) {
    float c[4];
    if (read_reals(after("ENVELOPCOL"), 4, c))
      o.envelope_colour = Rgba{c[0], c[1], c[2], c[3]};
    else
      note("ENVELOPCOL", "four numbers (red green blue alpha) expected");
  }
}

// Reads one moment: two indices, three real and three imaginary components and the phase. It is
// called only after a good MATOM line, when the model has been handed over, and returns false with
// a note when the line is not usable.
bool Reader::skp(const std::string& text_line, Moment_Term& term) {
  const std::string u = text::Upper_Case(text_line);
  const std::size_t p = find_word(u, "SKP");
  std::string t = text_line.substr(p + 3).substr(0, value_length);
  Blank_Parentheses(t);
  int ki = 0, mi = 0;
  float v[9];
  // The two indices are whole numbers: read them as such first.
  if (!read_reals(t, 9, v) || v[0] != std::trunc(v[0]) || v[1] != std::trunc(v[1]) || std::fabs(v[0]) > 1e6f ||
      std::fabs(v[1]) > 1e6f) {
    note("SKP", "the indices of k and of the magnetic part, R1 R2 R3, I1 I2 I3 and the phase expected");
    return false;
  }
  ki = static_cast<int>(v[0]);
  mi = static_cast<int>(v[1]);
  // Both indices count from 1 and must name an existing vector and magnetic part.
  if (ki < 1 || ki > static_cast<int>(Mag_Model->K_Vectors.size()) || mi < 1 || mi > Mag_Model->nset) {
    note("SKP", "the index of k (1 to " + std::to_string(Mag_Model->K_Vectors.size()) +
                    ") or of the magnetic part (1 to " + std::to_string(Mag_Model->nset) +
                    ") names nothing of the model: the moment is not kept");
    return false;
  }
  term.K_Index = ki;
  term.MSym_Index = mi;
  Vec3 R{v[2], v[3], v[4]}, I{v[5], v[6], v[7]};
  if (spherical_) {
    // Converts to Cartesian and then to components along the cell axes. The matrix gives fractions
    // of the edges, and the lengths bring back the moment's own unit: with a 5 angstrom edge in a
    // right-angled cell, 3 becomes 0.6 and then 3 again. Without a cell the Cartesian values are
    // used as they are.
    auto along_axes = [&](const Vec3& s) {
      math3d::Vector3<float> c;
      math3d::Cartesian_From_Spherical(s[0], s[2], s[1], c, "D");
      if (!Scene_Crystal_Cell) return Vec3{c[0], c[1], c[2]};
      const auto& m = Scene_Crystal_Cell->Orth_Cr_cel;
      Vec3 f{0, 0, 0};
      for (int i = 1; i <= 3; ++i)
        f[static_cast<std::size_t>(i - 1)] = (m(i, 1) * c[0] + m(i, 2) * c[1] + m(i, 3) * c[2]) *
                                             Scene_Crystal_Cell->Lengths[static_cast<std::size_t>(i - 1)];
      return f;
    };
    R = along_axes(R);
    I = along_axes(I);
  }
  term.Rk = R;
  term.Ik = I;
  term.Phase = v[8];
  term.Colour = colour_;
  return true;
}

// Takes this SKP line and those directly after it, then adds the magnetic atom with the terms that
// were good. A MATOM line without any SKP line adds no magnetic atom.
void Reader::skp_lines() {
  std::string text = line_;
  for (;;) {
    Moment_Term term;
    if (static_cast<int>(pending_.terms.size()) >= max_moments)
      note("SKP", "more than 24 moments of one atom: the rest are not kept");
    else if (skp(text, term))
      pending_.terms.push_back(term);
    std::string raw;
    if (!get(raw)) break;
    line_ = left_adjusted(raw.substr(0, line_length));
    std::replace(line_.begin(), line_.end(), '\t', ' ');
    upper_ = text::Upper_Case(line_);
    // These lines do not pass through options(), so their colour is read here, before the moment
    // that uses it.
    if (has("COLOR")) {
      float c[4];
      if (read_reals(after("COLOR"), 4, c))
        colour_ = {c[0], c[1], c[2], c[3]};
      else
        note("COLOR", "four numbers (red green blue alpha) expected");
    }
    if (!has("SKP")) {
      back();
      break;
    }
    text = line_;
  }
  Add_Magnetic_Atom(pending_.label, pending_.species, pending_.position, pending_.terms, scale_, false, group_flag_,
                    pending_.options);
  // GROUP and SCALE hold for one magnetic atom; moments are closed until the next MATOM line.
  group_flag_ = false;
  moments_allowed_ = false;
  scale_ = 1.0f;
}

// The lines of a stream; longer lines are cut.
void stream_lines(std::istream& in, const std::string& file, std::vector<std::string>& lines) {
  std::string l;
  std::uintmax_t size = 0;
  while (std::getline(in, l)) {
    size += l.size() + 1;
    if (size > max_file_size) {
      Add_Viewer_Note(file + ": larger than 64 MB: the rest is not read");
      break;
    }
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > line_length) {
      // One character more tells a cut line from one that had only blanks
      // beyond the length.
      const bool more = l.find_first_not_of(' ', line_length) != std::string::npos;
      l.resize(line_length);
      // Pushes the line to 257 characters, which is what makes Reader::line report the cut.
      if (more) l.push_back('\x01');
    }
    lines.push_back(std::move(l));
  }
}

// The lines of the file, or nothing when it does not open.
bool read_lines(const std::string& file, bool retry, std::vector<std::string>& lines) {
  std::ifstream in;
  // With retry the open is tried ten times with 20 ms after each failure, so a file that never
  // opens costs about 200 ms.
  for (int attempt = 0; attempt < (retry ? 10 : 1); ++attempt) {
    in.clear();
    in.open(file, std::ios::binary);
    if (in.is_open()) break;
    if (retry) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!in.is_open()) return false;
  stream_lines(in, file, lines);
  return true;
}

// Puts the options that a file may change back to their defaults. It also clears the notes, so it
// must run before the lines are collected, which can add notes itself.
void start_read() {
  Clear_Viewer_Notes();
  Arrow_Offset = -0.5f;
  Molecule_Mode = false;
  Max_Conn_Distance = 1.9f;
  Set_Scene_SpaceGroup("P 1");
}

void read_lines_into_scene(const std::string& file, std::vector<std::string> lines, Quaternion* view, float offset) {
  // Everything of the previous scene goes before the first line is read, because the handlers add
  // to these lists.
  Set_Default_Box();
  Clear_Scene_Atoms();
  Clear_Bond_Defs();
  Clear_Magnetic_Atoms();
  Clear_Polyhedra();
  Clear_Magnetic_Model();
  if (view != nullptr) *view = {1, 0, 0, 0};
  Reader(file, std::move(lines), view).run();
  // offset is the value from before start_read; the arrow list is rebuilt only if the read ended
  // with a different one.
  if (Arrow_Offset != offset) Build_Moment_Arrow_List();
}

}  // namespace

// Overwrites each pair and its contents with blanks, so the length and the columns stay the same.
// Every pass removes at least one opening parenthesis, so the loop ends; an unmatched one stops it
// and stays in the text.
void Blank_Parentheses(std::string& text) {
  for (;;) {
    const auto open = text.find('(');
    if (open == std::string::npos) return;
    const auto close = text.find(')');
    if (close == std::string::npos || close < open) return;
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(open), text.begin() + static_cast<std::ptrdiff_t>(close) + 1,
              ' ');
  }
}

// view may be null, in which case the view keywords are ignored. If the file does not open, a note
// is left and the atoms of the scene before are not cleared.
void Read_Scene_File(std::string_view file_name, Quaternion* view, bool retry) {
  // Must be taken before start_read, which overwrites it.
  const float offset = Arrow_Offset;
  start_read();
  const std::string file(file_name);
  std::vector<std::string> lines;
  if (!read_lines(file, retry, lines)) {
    Add_Viewer_Note(file + ": file not found");
    return;
  }
  read_lines_into_scene(file, std::move(lines), view, offset);
}

// Same as reading a file, but from text in memory; file_name is used only to label the notes.
void Read_Scene_Text(std::string_view text, std::string_view file_name, Quaternion* view) {
  const float offset = Arrow_Offset;
  start_read();
  const std::string file(file_name);
  std::istringstream in{std::string(text)};
  std::vector<std::string> lines;
  stream_lines(in, file, lines);
  read_lines_into_scene(file, std::move(lines), view, offset);
}

}  // namespace qv::viewer3d
