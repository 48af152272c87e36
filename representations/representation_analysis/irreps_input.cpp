/*
 * Reads the input file into Input_Lines, then carries out its keyword lines from top to bottom and
 * writes the listing along the way. Load_Irreps_Input stores the trimmed lines, and a Reader
 * dispatches on the first word of each. The order of the lines matters: SPGR or GEN, and an irreps
 * block where there is one, have to precede KVEC, which sets up the space group and the group of
 * k. ATOM uses both to split an orbit, and the CEL option of BASIR acts on the ATOM lines after
 * it. Results go to the run state, and the first line that fails ends the run.
 */
#include "representations/representation_analysis/irreps_input.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/it_generators.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "representations/representation_analysis/analysis_messages.h"
#include "representations/representation_analysis/irreps_blocks.h"
#include "representations/representation_analysis/irreps_listing.h"
#include "representations/representation_analysis/little_group.h"
#include "representations/representation_analysis/site_sublattices.h"

namespace qv::representation_analysis {

namespace {

using V3 = math3d::Vector3<float>;

// Coordinates and k components beyond this are refused: no crystal needs
// them, and the reductions into the cell step by whole cells.
constexpr float Max_Coordinate = 1000.0f;

// The column `from` (1-based) of `line` on, `n` characters.
std::string columns(const std::string& line, std::size_t from, std::size_t n) {
  // substr throws when the start lies beyond the end, so a line that is too short gives an empty
  // text instead.
  if (line.size() < from) return {};
  return line.substr(from - 1, n);
}

std::string first_word(const std::string& line) {
  const std::size_t b = line.find(' ');
  // The cut at 25 characters leaves room for the longest keyword, EXTENDED_LITTLE_GROUP, which has
  // 21.
  return line.substr(0, std::min<std::size_t>(b == std::string::npos ? line.size() : b, 25));
}

std::string quoted_text(std::string_view s) {
  std::string t(runtime::Trim_Right(s));
  if (t.size() > 80) t = t.substr(0, 77) + "...";
  return "\"" + t + "\"";
}

bool finite_and_bounded(const V3& v) {
  // A NaN would pass the comparison with the limit, so finiteness is tested on its own.
  for (float x : v)
    if (!std::isfinite(x) || std::abs(x) > Max_Coordinate) return false;
  return true;
}

// The nearest of the eleven fractions within 0.001, with the sign of x.
float snap_component(float x) {
  static const float table[] = {1.0f / 2, 1.0f / 3, 2.0f / 3, 1.0f / 4, 3.0f / 4, 1.0f / 6,
                                5.0f / 6, 1.0f / 8, 3.0f / 8, 5.0f / 8, 7.0f / 8};
  // 0.333 becomes 1/3 and -0.6667 becomes -2/3, while 0.34 is about 0.0067 away from 1/3 and
  // stays. 0 and 1 are not in the table and pass unchanged.
  for (float t : table)
    if (std::abs(std::abs(x) - t) <= 0.001f) return x < 0 ? -t : t;
  return x;
}

class Reader {
 public:
  explicit Reader(Irreps_Run_State& st) : st_(st) {}
  bool run();

 private:
  bool title(int l);
  bool spgr(int l);
  bool gen(int l);
  bool kvec(int l);
  bool basir(int l);
  bool atom(int l);
  bool subl(int l);
  void site_summary();
  bool register_site(std::string_view label, const V3& pos);

  const std::string& line(int l) const { return st_.Input_Lines[static_cast<std::size_t>(l - 1)]; }
  Irreps_Run_State& st_;
};

bool Reader::run() {
  // These fields are reset for the run; kvec_given, irreps_given and the SPGR and GEN flags keep
  // what the state brings in.
  st_.n_sites = 0;
  st_.polar_vectors = 1;
  st_.reduce_to_cell = false;
  st_.split_messages.clear();
  math::Set_Math_Tolerance(0.001f);
  const int n = static_cast<int>(st_.Input_Lines.size());
  for (int l = 1; l <= n; ++l) {
    const std::string& s = line(l);
    if (s.empty() || s[0] == '!' || s[0] == '#') continue;
    // A first word that is no keyword leaves ok true, and the line is passed over. The operator
    // and matrix lines of an irreps block and the position lines of SUBL are skipped in this way,
    // having been consumed from their header line; a data line that began with a keyword would be
    // carried out as one.
    const std::string key = text::Upper_Case(first_word(s));
    bool ok = true;
    if (key == "TITLE") ok = title(l);
    else if (key == "SHORT_OUTPUT") {
      st_.full_output = false;
      put_line(Listing_Unit, " => Short output selected. ");
    } else if (key == "SPGR") ok = spgr(l);
    else if (key == "GEN") ok = gen(l);
    else if (key == "LITTLE_GROUP" || key == "FULL_GROUP_IR" || key == "EXTENDED_LITTLE_GROUP")
      ok = Read_Irreps_Block(st_, l, key);
    else if (key == "KVEC") ok = kvec(l);
    else if (key == "BASIR") ok = basir(l);
    else if (key == "ATOM") ok = atom(l);
    else if (key == "SUBL") ok = subl(l);
    if (!ok) return false;
  }
  // The summary waits for the last line, when the number of sites and the split messages are
  // final.
  if (st_.atoms_given) site_summary();
  return true;
}

bool Reader::title(int l) {
  st_.title = columns(line(l), 6, 132);
  put_line(Listing_Unit, " => Title:" + std::string(st_.title.trimmed()));
  return true;
}

bool Reader::spgr(int l) {
  st_.spg_symbol = columns(line(l), 6, 20);
  put_line(Listing_Unit, " => Symbol of the space group: " + std::string(st_.spg_symbol.trimmed()));
  st_.spg_symbol_given = true;
  // A new symbol drops the generators of an earlier GEN line, so GEN has to come after SPGR to
  // take effect.
  st_.spg_generators_given = false;
  const std::string symbol = runtime::Adjust_Left(st_.spg_symbol.view());
  sg_tables::Get_IT_Generators(symbol, st_.spg_generators);
  // A symbol that the tables do not know is no error at this point: the symbol alone is kept, and
  // the KVEC step works from it.
  if (!sg_tables::Tables_Error_State.flag) {
    put_line(Listing_Unit, " => The given space group " + std::string(runtime::Trim_Right(symbol)) +
                               " is standard, IT generators will be used ");
    put_line(Listing_Unit, " => List of space group generators: " + std::string(st_.spg_generators.trimmed()));
    st_.spg_generators_given = true;
  }
  return true;
}

bool Reader::gen(int l) {
  st_.spg_generators = columns(line(l), 6, 120);
  put_line(Listing_Unit, " => List of space group generators: " + std::string(st_.spg_generators.trimmed()));
  st_.spg_generators_given = true;
  return true;
}

// Fixes k, gets the irreps either from a block read earlier or by calculation, lists them and sets
// up Gk. Both ways have to leave st.SpG built, because the lattice letter and the propagation
// group are taken from it afterwards.
bool Reader::kvec(int l) {
  const std::string& s = line(l);
  V3 k{};
  if (runtime::List_Read_Text(columns(s, 6, s.size()), {k[0], k[1], k[2]}) != runtime::Io_Ok)
    return Input_Error(st_, l, "KVEC", "three numbers expected after the keyword: " + quoted_text(s));
  if (!finite_and_bounded(k))
    return Input_Error(st_, l, "KVEC", "the components of k must be finite numbers within +-1000: " + quoted_text(s));
  // Snapping comes before k is stored, so the calculation, the listing and the propagation group
  // work with the same fractions.
  for (float& x : k) x = snap_component(x);
  st_.kvec = k;
  const std::string trimmed(runtime::Trim_Right(s));
  // The label is the last two characters: "KVEC 0.5 0 0 X1" gives X1, and a label of one letter
  // brings the blank before it. Three numbers have been read by now, so the line is longer than
  // two characters and the start cannot fall below 0.
  st_.k_label = trimmed.substr(trimmed.size() - 2);
  put_formatted(Listing_Unit, "(a,3f8.4)", {" => Propagation vector: ", k[0], k[1], k[2]});
  put_line(Listing_Unit, " => BZ-point labelled as " + std::string(st_.k_label.view().substr(0, 2)));
  if (!st_.spg_generators_given && !st_.spg_symbol_given) {
    put_line(Listing_Unit, " => No information on space group is given, please provide SPGR/GEN before KVEC !");
    return Input_Error(st_, l, "KVEC", "no SPGR or GEN line comes before it");
  }
  if (st_.irreps_given) {
    if (st_.full_group_irreps) {
      put_line(Listing_Unit, " => The full representations of the space group are read from the input file ");
    } else if (st_.extended_little_group) {
      put_line(Listing_Unit, " => The representations of the extended little group, G_(k,-k) are read from the input file ");
    }
    if (st_.full_group_irreps || st_.extended_little_group) {
      put_line(Listing_Unit, "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
      put_line(Listing_Unit, "    (the database of physically irreducible representations, version of 2011)");
    } else {
      put_line(Listing_Unit, " => The representations of Gk are read from the input file ");
    }
    if (!Read_Given_Irreps(st_, Listing_Unit)) return false;
  } else {
    put_line(Listing_Unit, " => The representations of Gk will be calculated ");
    bool ok;
    // With both at hand, as after an SPGR line with a standard symbol, the symbol is the input and
    // is also passed as the last argument. Generators alone are marked by the flag true.
    if (st_.spg_generators_given && st_.spg_symbol_given)
      ok = Calc_Little_Group_Irreps(st_, Listing_Unit, st_.kvec, st_.k_label.view(), st_.spg_symbol.view(), false,
                                    st_.spg_symbol.view());
    else if (st_.spg_generators_given)
      ok = Calc_Little_Group_Irreps(st_, Listing_Unit, st_.kvec, st_.k_label.view(), st_.spg_generators.view(), true);
    else
      ok = Calc_Little_Group_Irreps(st_, Listing_Unit, st_.kvec, st_.k_label.view(), st_.spg_symbol.view(), false);
    if (!ok) return false;
  }
  st_.lattice_symbol = st_.SpG.Bravais_Letter(1);
  // This clears the texts of all sites, including sites entered before this line.
  st_.atom_op_text.fill(runtime::Fixed_Text<60>());
  st_.atom_symop.fill(runtime::Fixed_Text<60>());
  Write_Irreps(st_);
  put_line(Listing_Unit, "");
  put_line(Listing_Unit, "");
  put_line(Listing_Unit, " => Alternative evaluation of the propagation vector group. ");
  put_line(Listing_Unit, "    The ordering of the symmetry operators may be different ");
  put_line(Listing_Unit, "    than the sequence numbering given above                 ");
  put_line(Listing_Unit, "    --------------------------------------------------------");
  kvectors::Set_Propagation_Group(st_.kvec, st_.SpG, st_.Gk);
  kvectors::Print_Propagation_Group(st_.Gk, Listing_Unit);
  st_.k_equiv_minus_k = st_.Gk.K_Equiv_Minus_K;
  // From here on an ATOM line splits the orbit of its position instead of entering a single site.
  st_.kvec_given = true;
  return true;
}

bool Reader::basir(int l) {
  const std::string& s = line(l);
  // Fragments are enough, so AXI and AXIAL select the same, and the two options may stand in
  // either order. A line with neither leaves polar vectors and no reduction, as set in run().
  if (s.find("AXI") != std::string::npos) st_.polar_vectors = 0;
  if (s.find("CEL") != std::string::npos) st_.reduce_to_cell = true;
  st_.basir_given = true;
  return true;
}

// One more site, unless the table is full: then it is counted and refused.
bool Reader::register_site(std::string_view label, const V3& pos) {
  if (st_.n_sites >= Max_Sites) {
    // The count passes the limit by one for each refused call; site_summary prints it and returns
    // before using it as a bound.
    ++st_.n_sites;
    st_.too_many_sites = true;
    return false;
  }
  // The count is raised first because its new value is the slot of this site.
  ++st_.n_sites;
  Build_Site_Sublattices(st_, st_.reduce_to_cell, label, pos, st_.n_sites);
  st_.atoms_given = true;
  return true;
}

bool Reader::atom(int l) {
  std::string s = columns(line(l), 1, 120);
  // The words go one by one: the keyword is dropped, the second word is kept as the label within
  // five characters, and the species is dropped, so that GETNUM starts at x.
  text::Cut_First_Word(s);
  runtime::Fixed_Text<5> label;
  text::Cut_First_Word(s, nullptr, label.ref());
  text::Cut_First_Word(s);
  float values[64];
  int ivalues[64];
  int count = 0;
  text::GETNUM(s, lib::Vector_View<float>(values), lib::Vector_View<int>(ivalues), count);
  // The count decides whether the line is good, so an error state left by GETNUM is cleared and
  // cannot be taken for one of a later call.
  text::Reset_Text_Error();
  if (count < 3)
    return Input_Error(st_, l, "ATOM", "x, y and z expected after the label and the species: " + quoted_text(line(l)));
  V3 pos{values[0], values[1], values[2]};
  if (!finite_and_bounded(pos))
    return Input_Error(st_, l, "ATOM", "the coordinates must be finite numbers within +-1000: " + quoted_text(line(l)));
  if (st_.reduce_to_cell) {
    pos = [&] {
      V3 w{};
      math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(pos), lib::Vector_View<float>(w));
      for (float& x : w)
        if (x < 0.0f || x >= 1.0f) x -= std::floor(x);
      return w;
    }();
  }
  const std::string lab(label.trimmed());
  if (!st_.kvec_given) {
    console_and_listing(" => Warning! The ATOM line " + std::to_string(l) +
                        " comes before KVEC: its site is the one atom given, not an orbit of the group of k");
    register_site(lab, pos);
    return true;
  }
  // The sub-orbits of the orbit under SpG split by the group of k.
  std::vector<int> ops;
  if (st_.full_group_irreps || st_.extended_little_group) {
    for (int i = 1; i <= st_.n_ops; ++i) ops.push_back(i);
  } else {
    for (int i = 0; i < st_.Gk.Ngk; ++i) ops.push_back(st_.Gk.Op_Numerals[static_cast<std::size_t>(i)]);
  }
  int multiplicity = 0;
  std::vector<symmetry::Point> orbit;
  std::vector<int> marks;
  // A flag left over from an earlier call would be read below as a failure of this one.
  symmetry::Reset_Symmetry_Error();
  symmetry::Build_Split_Orbit(pos, st_.SpG, std::span<const int>(ops), multiplicity, orbit, marks);
  if (symmetry::Symmetry_Error_State.flag) {
    const std::string why(runtime::Trim_Right(runtime::Adjust_Left(symmetry::Symmetry_Error_State.message.view())));
    symmetry::Reset_Symmetry_Error();
    return Input_Error(st_, l, "ATOM", "the orbit of the position cannot be split by the group of k: " + why);
  }
  int n_split = 0;
  // The marks number the sub-orbits, so the largest is their count; the floor of 1 keeps one site
  // when no point carries a mark.
  for (int m : marks) n_split = std::max(n_split, m);
  n_split = std::max(n_split, 1);
  for (int s_orbit = 1; s_orbit <= n_split; ++s_orbit) {
    // Sub-orbit 1 is represented by the position as given, a further one by the first orbit point
    // with its mark. With marks 1, 1, 2, 2 the second site starts from the third point.
    V3 p = pos;
    if (s_orbit > 1)
      for (std::size_t i = 0; i < marks.size() && i < orbit.size(); ++i)
        if (marks[i] == s_orbit) {
          p = orbit[i];
          break;
        }
    const std::string site_label = n_split >= 2 ? Split_Site_Label(lab, s_orbit) : lab;
    // A full table ends the loop, but the ATOM line still succeeds; the excess is reported in
    // site_summary.
    if (!register_site(site_label, p)) break;
  }
  if (n_split >= 2) {
    std::string m = runtime::Format_Text("(a,a,a,i2,a)", {"   -> The atom site: ", lab, " is split in ", n_split, " orbits"});
    m.resize(80, ' ');
    st_.split_messages.push_back(m);
  }
  return true;
}

// Takes the positions of a site as they are listed on the n lines after the header, without
// building an orbit. Unlike ATOM, it treats a full table as an error at once.
bool Reader::subl(int l) {
  if (st_.n_sites >= Max_Sites)
    return Input_Error(st_, l, "SUBL", "a site beyond the limit of 250 sites");
  std::string s = line(l);
  text::Cut_First_Word(s);
  runtime::Fixed_Text<5> label;
  text::Cut_First_Word(s, nullptr, label.ref());
  int n = 0;
  if (runtime::List_Read_Text(s, {n}) != runtime::Io_Ok)
    return Input_Error(st_, l, "SUBL", "the number of positions does not read: " + quoted_text(line(l)));
  if (n < 1 || n > Max_Site_Atoms)
    return Input_Error(st_, l, "SUBL", "the number of positions, " + std::to_string(n) + ", is not in 1..48");
  // The site number is taken before the positions are read. A failure below ends the run before
  // the summary, so a half-filled site is not listed.
  const int site = ++st_.n_sites;
  const std::string lab(label.trimmed());
  const int n_lines = static_cast<int>(st_.Input_Lines.size());
  for (int i = 1; i <= n; ++i) {
    const int pl = l + i;
    V3 p{};
    // The range test has to come first, since line(pl) beyond the end would read outside
    // Input_Lines.
    const bool read = pl <= n_lines &&
                      runtime::List_Read_Text(columns(line(pl), 5, line(pl).size()), {p[0], p[1], p[2]}) == runtime::Io_Ok;
    if (!read || !finite_and_bounded(p)) {
      put_line(Listing_Unit, "  ERROR! -> exception occurred when reading sublattice positions ");
      if (pl > n_lines)
        return Input_Error(st_, l, "SUBL",
                           "the file ends before position " + std::to_string(i) + " of " + std::to_string(n));
      return Input_Error(st_, pl, "SUBL",
                         "position " + std::to_string(i) + " needs x, y and z (finite, within +-1000) from column 5: " +
                             quoted_text(line(pl)));
    }
    st_.atom_pos(i, site) = p;
    st_.atom_label(i, site) = lab + "_" + std::to_string(i);
  }
  st_.n_sub(site) = n;
  if (!Check_Site_Sublattice(st_, site)) return false;
  st_.atoms_given = true;
  return true;
}

void Reader::site_summary() {
  const int u = Listing_Unit;
  put_line(u, "");
  put_line(u, "");
  put_line(u, "      DATA ABOUT ATOMS ");
  put_line(u, "      ================ ");
  put_line(u, "");
  if (!st_.split_messages.empty()) {
    for (const auto& m : st_.split_messages) put_line(u, m);
    put_line(u, "   -> The total number of sites has been increased consequently");
  }
  put_line(u, "");
  put_formatted(u, "(a,i5)", {" => No. of sites:", st_.n_sites});
  // n_sites is above Max_Sites here, so the list below, which runs up to n_sites, must not be
  // reached; atoms_given is withdrawn as well.
  if (st_.too_many_sites) {
    put_line(u, " ");
    put_line(u, " => Too many sites! Diminish the input number of atoms!");
    put_formatted(u, "(a,i3)", {" => The number of sites is limited to: ", Max_Sites});
    st_.atoms_given = false;
    return;
  }
  if (!st_.basir_given) {
    put_line(u, "");
    put_line(u, " => Warning no BASIR keyword given ... default calculation for polar vectors");
  }
  put_line(u, "");
  put_line(u, st_.polar_vectors != 0 ? " => Calculation for polar vectors" : " => Calculation for axial vectors");
  put_line(u, "");
  put_line(u, " => List of atoms within a primitive unit cell: ");
  for (int i = 1; i <= st_.n_sites; ++i) {
    // A field of two columns would show asterisks from 100 on.
    put_formatted(u, i < 100 ? "(a,i2)" : "(a,i0)", {"                 X       Y       Z           for site: ", i});
    for (int j = 1; j <= st_.n_sub(i); ++j) {
      const V3& p = st_.atom_pos(j, i);
      put_formatted(u, "(a,a8,a,3f8.4,a,a)", {" -> ", st_.atom_label(j, i), ": ", p[0], p[1], p[2], "  : ",
                                              st_.atom_op_text(j, i).trimmed()});
    }
  }
}

}  // namespace

// The number takes the place of the end of the label so that both fit into five characters: Fe12a
// gives Fe123 for s = 3 and Fe112 for s = 12. A number of five digits or more leaves nothing of
// the label.
std::string Split_Site_Label(std::string_view label, int s) {
  const std::string num = std::to_string(s);
  const std::size_t keep = num.size() >= 5 ? 0 : 5 - num.size();
  return std::string(runtime::Trim_Right(label).substr(0, std::min(keep, runtime::Trim_Right(label).size()))) + num;
}

bool Interpret_Irreps_Input(Irreps_Run_State& st) { return Reader(st).run(); }

// The names must match the branches of Reader::run. A keyword added there alone would not count
// here, and a file with no other keyword would be refused by Load_Irreps_Input.
bool Is_Input_Keyword_Line(std::string_view line) {
  static constexpr std::string_view keys[] = {"TITLE", "SHORT_OUTPUT",          "SPGR", "GEN",  "LITTLE_GROUP",
                                              "FULL_GROUP_IR", "EXTENDED_LITTLE_GROUP", "KVEC", "BASIR", "ATOM",
                                              "SUBL"};
  if (line.empty() || line[0] == '!' || line[0] == '#') return false;
  const std::string key = text::Upper_Case(first_word(std::string(line)));
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// Takes at most n_lines records from Input_Unit and closes the unit both on success and on
// refusal.
bool Load_Irreps_Input(Irreps_Run_State& st, int n_lines) {
  st.Input_Lines.clear();
  // The limit is set before the first record is read, so it holds for the whole file.
  runtime::Set_Record_Limit(Input_Unit, static_cast<std::size_t>(Input_Line_Length));
  auto refuse = [&](const std::string& why) {
    // A refused file leaves no lines behind, so nothing can go on with a part of it.
    st.Input_Lines.clear();
    st.Input_Lines.shrink_to_fit();
    runtime::Close_Unit(Input_Unit);
    return Report_Failure(" => Error reading the input file: " + why);
  };
  bool keyword = false;
  for (int i = 0; i < n_lines; ++i) {
    std::string rec;
    const int status = runtime::Read_Record(Input_Unit, rec);
    if (status == runtime::Io_End_Of_File) break;
    if (status != runtime::Io_Ok) {
      // A line too long for the format, or a file that is no text: named
      // with its line (and the limit), and nothing of it is taken.
      std::string why = runtime::Read_Refusal_Text(Input_Unit);
      if (why.empty()) why = st.input_file + ": line " + std::to_string(i + 1) + " could not be read";
      return refuse(why);
    }
    // The test stands after the read: a file of exactly Max_Input_Lines lines meets its end first
    // and passes, and one record more is refused.
    if (i == Max_Input_Lines)
      return refuse(st.input_file + " has more than " + std::to_string(Max_Input_Lines) + " lines: it is not read");
    const std::size_t k = rec.find_first_not_of(' ');
    // Blanks on the left go too, so a keyword starts at the first character, and the fixed columns
    // of the readers count from there. Blank lines are kept as empty strings, which keeps the line
    // numbers in the messages true to the file.
    rec = k == std::string::npos ? std::string() : std::string(runtime::Trim_Right(std::string_view(rec).substr(k)));
    keyword = keyword || Is_Input_Keyword_Line(rec);
    st.Input_Lines.push_back(std::move(rec));
  }
  // A file without one keyword line is no input of the program (an empty
  // file, a file of another kind given by mistake): nothing would be read
  // from it.
  if (st.Input_Lines.empty()) return refuse(st.input_file + " is empty");
  if (!keyword)
    return refuse(st.input_file +
                  " holds no keyword line (TITLE, SPGR, GEN, KVEC, BASIR, ATOM, SUBL or an irreps block)");
  runtime::Close_Unit(Input_Unit);
  return true;
}

void Write_Listing_Banner() {
  const int u = Listing_Unit;
  put_line(u, " ");
  put_line(u, "");
  put_line(u, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  put_line(u, "   +++ PROGRAM:TolUvern (Version 5.00, July 2016)    +++");
  put_line(u, "   +++ Quorvane suite: analysis of representations   +++");
  put_line(u, "   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  put_line(u, "");
  put_line(u, "  The calculation of the IRREPS of the little group is based in ");
  put_line(u, "  the procedure of ZAK provided within the program KAREP       ");
  put_line(u, "  (E. Hovestreydt, M. Aroyo, S. Sattler, H. Wondratschek: J.Appl.Cryst. 25, 544 (1992))");
  put_line(u, "  The program is built on the Quorvane crystallographic library");
  put_line(u, "  It follows the version 4.10 (November 2012) of the program");
  put_line(u, " ");
}

bool Read_Irreps_Input(Irreps_Run_State& st, int n_lines) {
  // The banner goes out before the file is read, so the listing has its heading even when the file
  // is refused.
  Write_Listing_Banner();
  if (!Load_Irreps_Input(st, n_lines)) return false;
  return Interpret_Irreps_Input(st);
}

}  // namespace qv::representation_analysis
