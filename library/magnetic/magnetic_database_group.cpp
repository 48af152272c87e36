// A magnetic space group taken from the magnetic-group database.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/magnetic/magnetic_builders.h"
#include "library/magnetic/magnetic_group_common.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

namespace {

using detail::I3;
using detail::V3;

// Compared character for character with the right-trimmed setting, so the same setting written
// differently, such as with a leading blank, counts as a change and takes the transformation path.
const char* const Standard_Text = "a,b,c;0,0,0";

// The crystal system by serial number.
const char* crystal_system(int g) {
  // The ranges adjoin without gaps, so a number from 1 to 1651 gets exactly one name.
  if (g >= 1 && g <= 7) return "Triclinic";
  if (g >= 8 && g <= 98) return "Monoclinic";
  if (g >= 99 && g <= 660) return "Orthorhombic";
  if (g >= 661 && g <= 1230) return "Tetragonal";
  if (g >= 1231 && g <= 1338) return "Trigonal";
  if (g >= 1339 && g <= 1502) return "Hexagonal";
  if (g >= 1503 && g <= 1651) return "Cubic";
  return "Unknown";
}

std::string left_adjusted(std::string_view s) {
  // An all-blank text has no first character to cut at; it becomes the empty string, since substr
  // with npos would throw.
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

std::string first_word(std::string_view s) {
  // The text must already be left-adjusted: a leading blank would give an empty word.
  const std::size_t k = s.find(' ');
  return std::string(k == std::string_view::npos ? s : s.substr(0, k));
}

// The integer of a list-directed read of the text, if it is one.
std::optional<int> list_integer(std::string_view text) {
  int v = 0;
  if (runtime::List_Read_Text(text, {v}) != runtime::Io_Ok) return std::nullopt;
  return v;
}

int determinant(const I3& m) { return math3d::Determinant_3x3_Int(m); }

// With a parent text, splits it into symbol, optional number and transformation: "Pnma 62
// a,b,c;0,0,0" gives Pnma, 62 and a,b,c;0,0,0. Without one, derives the symbol and number from the
// database entry and leaves Transform_From_Parent as it was.
void fill_parent(Magnetic_Space_Group_Type& w, const Database_Group& grp, std::optional<std::string_view> parent) {
  if (parent) {
    std::string a = left_adjusted(*parent);
    if (a.size() > 132) a.resize(132);
    w.Parent_Symbol = first_word(a);
    const std::size_t b = a.find(' ');
    a = b == std::string::npos ? std::string() : left_adjusted(a.substr(b));
    std::size_t j = a.find(' ');
    if (j == std::string::npos) j = a.size();
    // A second word that is no integer is taken as the transformation itself, with parent number
    // 0. The empty test sends a text with nothing after the symbol the same way, whatever the read
    // makes of an empty string.
    if (const auto n = list_integer(a.substr(0, j)); n && !a.empty()) {
      w.Parent_Number = *n;
      a = left_adjusted(a.substr(j));
      w.Transform_From_Parent = first_word(a);
    } else {
      w.Parent_Number = 0;
      w.Transform_From_Parent = a.substr(0, j);
    }
    return;
  }
  const bool og = grp.Group_Type >= 4;
  const std::string_view number = (og ? grp.OG_Number : grp.BNS_Number).trimmed();
  // The digits before the first dot: "62.7.508" gives 62. A number without a dot is read whole,
  // and an unreadable one gives 0.
  w.Parent_Number = list_integer(number.substr(0, number.find('.'))).value_or(0);
  std::string sym(runtime::Fixed_Text<20>((og ? grp.OG_Symbol : grp.BNS_Symbol).view()).view());
  if (og) {
    // Removes the lattice subscript from an OG symbol: "P_2cccm" loses "_2c" and becomes "Pccm",
    // while "P_Immm" loses only "_I". The third character must be tested before it is blanked.
    const bool third_is_two = sym[2] == '2';
    sym[1] = sym[2] = ' ';
    if (third_is_two) sym[3] = ' ';
  }
  // Primes become blanks first, so that the one blank removal closes all the gaps: "Pn'ma'" gives
  // "Pnma".
  std::replace(sym.begin(), sym.end(), '\'', ' ');
  w.Parent_Symbol = text::Remove_Blanks(sym);
}

}  // namespace

void Set_Magnetic_Group_From_Loaded_Database(std::string_view symbol, std::string_view setting,
                                             Magnetic_Space_Group_Type& group,
                                             std::optional<std::string_view> parent, std::optional<bool> mxmymz) {
  // The result is cleared before the arguments are read, so the text views must not point into
  // group. The new group is built in w and handed over at the end, which keeps a half-built group
  // from the caller on failure.
  group = Magnetic_Space_Group_Type{};
  Magnetic_Space_Group_Type w;
  Reset_Magnetic_Error();
  auto fail = [&](std::string_view message) {
    group = Magnetic_Space_Group_Type{};
    lib::Set_Error(Magnetic_Error_State, message);
  };
  const Magnetic_Group_Database_Type* db = Magnetic_Group_Database();
  if (!db || db->Groups.size() < static_cast<std::size_t>(Magnetic_Groups_Count))
    return fail(" => The magnetic-group database is not loaded");

  // The group: a serial number, or the first BNS or OG symbol that matches.
  int g = 0;
  // A text that reads as an integer is a serial number and is not compared with any symbol.
  if (const auto n = list_integer(symbol)) {
    if (*n < 1 || *n > Magnetic_Groups_Count)
      return fail(runtime::Format_Text("(a,i4,a)", {" => The number of the Shubnikov group: ", *n, " is illegal!"}));
    g = *n;
  } else {
    // The lowest serial number wins, so an OG match in an earlier entry comes before a BNS match
    // in a later one.
    for (int k = 1; k <= Magnetic_Groups_Count && g == 0; ++k) {
      const Database_Group& grp = db->Groups[static_cast<std::size_t>(k - 1)];
      if (runtime::Text_Equal(symbol, grp.BNS_Symbol.view()) || runtime::Text_Equal(symbol, grp.OG_Symbol.view())) g = k;
    }
    if (g == 0)
      return fail(" => The BNS symbol: " + std::string(runtime::Trim_Right(symbol)) + " is illegal! ");
  }
  const Database_Group& grp = db->Groups[static_cast<std::size_t>(g - 1)];
  const std::string_view setting_text = runtime::Trim_Right(setting);
  const bool change = !setting_text.empty() && setting_text != Standard_Text;

  // The header.
  w.Shubnikov_Number = g;
  w.BNS_Number = grp.BNS_Number.view();
  w.OG_Number = grp.OG_Number.view();
  w.BNS_Symbol = grp.BNS_Symbol.view();
  w.OG_Symbol = grp.OG_Symbol.view();
  w.Group_Type = grp.Group_Type;
  w.Transform_To_Standard = Standard_Text;
  w.Transform_From_Standard = Standard_Text;
  w.Standard_Setting = true;
  w.Mxmymz_Notation = mxmymz.value_or(false);
  w.Magnetic_Cell = true;
  w.Moment_Constraints = false;
  fill_parent(w, grp, parent);
  w.Crystal_System = crystal_system(g);
  if (grp.Group_Type == 4)
    w.Lattice_Letter = grp.BNS_Symbol.view().substr(0, 3);
  else
    w.Lattice_Letter = grp.BNS_Symbol.view().substr(0, 1);
  w.Lattice_Symbol = w.Lattice_Letter.view();

  // The centrings: the lattice list after its three unit vectors.
  const int n_lattice = static_cast<int>(grp.BNS_Lattice.size());
  // Three unit vectors alone give one centring, the zero vector; four entries give two. Entry j
  // goes to index j - 3, which leaves index 0 at zero.
  w.Centring_Count = std::max(n_lattice - 2, 1);
  w.Centring_Vectors.assign(static_cast<std::size_t>(w.Centring_Count), V3{0.0f, 0.0f, 0.0f});
  for (int j = 4; j <= n_lattice; ++j) {
    const Database_Vector& v = grp.BNS_Lattice[static_cast<std::size_t>(j - 1)];
    for (std::size_t i = 0; i < 3; ++i)
      w.Centring_Vectors[static_cast<std::size_t>(j - 3)][i] =
          static_cast<float>(v.Numerators[i]) / static_cast<float>(v.Denominator);
  }

  // The base operators: the general position, each with the time inversion
  // its moment matrix shows.
  const auto general = Site_Positions(grp, 1);
  const int n = static_cast<int>(general.size());
  const int cc = w.Centring_Count;
  const bool grey = grp.Group_Type == 2;
  // The tabulated multiplicity counts the centring copies, the position list does not: 4 positions
  // with 2 centrings need multiplicity 8.
  if (grp.Sites.empty() || n < 1 || grp.Sites[0].Multiplicity != n * cc)
    return fail(" => Inconsistent general position of group " + std::to_string(g) + " in the database");
  w.Multiplicity = n * cc * (grey ? 2 : 1);
  detail::allocate_operators(w, w.Multiplicity);
  for (int i = 0; i < n; ++i) {
    const Database_Position& pos = general[static_cast<std::size_t>(i)];
    auto& op = w.Operators[static_cast<std::size_t>(i)];
    op.Rotation = pos.XYZ;
    for (std::size_t k = 0; k < 3; ++k)
      op.Translation[k] = static_cast<float>(pos.Offset[k]) / static_cast<float>(pos.Denominator);
    // A moment is an axial vector, so without time inversion its matrix is the rotation times its
    // determinant. For the mirror diag(1,1,-1) this is diag(-1,-1,1); a stored diag(1,1,-1) is the
    // negative and gives theta = -1. Grey groups skip the comparison and take theta = 1 here.
    const I3 plain = detail::scaled(pos.XYZ, determinant(pos.XYZ));
    int theta = 0;
    if (grey || pos.Moment == plain)
      theta = 1;
    else if (pos.Moment == detail::scaled(plain, -1))
      theta = -1;
    else
      return fail(" => Inconsistent moment matrix of position " + std::to_string(i + 1) + " of group " +
                  std::to_string(g) + " in the database");
    auto& mop = w.Magnetic_Operators[static_cast<std::size_t>(i)];
    mop.Rotation = detail::scaled(plain, theta);
    mop.Phase = static_cast<float>(theta);
    detail::set_operator_texts(w, static_cast<std::size_t>(i), w.Mxmymz_Notation);
  }
  // The centring copies, centring by centring.
  for (int c = 2; c <= cc; ++c)
    for (int i = 0; i < n; ++i) {
      const auto src = static_cast<std::size_t>(i);
      // Copies follow in blocks of n: with n = 4, operator 1 of the second centring lands at 5.
      // Centring 1 is the zero vector and needs no copy.
      const auto k = static_cast<std::size_t>(n * (c - 1) + i);
      w.Operators[k].Rotation = w.Operators[src].Rotation;
      V3 t = w.Operators[src].Translation;
      for (std::size_t a = 0; a < 3; ++a) t[a] += w.Centring_Vectors[static_cast<std::size_t>(c - 1)][a];
      w.Operators[k].Translation = detail::reduced(t);
      w.Magnetic_Operators[k] = w.Magnetic_Operators[src];
      detail::set_operator_texts(w, k, false);
      // A centring shifts only the translation, so the moment text is that of the source operator.
      w.Moment_Operator_Text[k] = w.Moment_Operator_Text[src];
    }
  // A grey group: the time-reversed copy of every operator after them.
  if (grey) {
    const int half = n * cc;
    for (int i = 0; i < half; ++i) {
      const auto src = static_cast<std::size_t>(i), k = static_cast<std::size_t>(half + i);
      w.Operators[k] = w.Operators[src];
      w.Magnetic_Operators[k].Rotation = detail::scaled(w.Magnetic_Operators[src].Rotation, -1);
      // Every phase in the first half of a grey group is 1, so the reversed copy has -1.
      w.Magnetic_Operators[k].Phase = -1.0f;
      detail::set_operator_texts(w, k, w.Mxmymz_Notation);
    }
  }
  // The anti-centring vectors.
  for (int i = 0; i < w.Multiplicity; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A pure translation combined with time inversion. In a grey group the reversed copy of the
    // identity also counts, with its zero translation.
    if (w.Operators[k].Rotation == I3::identity() && w.Magnetic_Operators[k].Phase < 0.0f)
      w.Anticentring_Vectors.push_back(w.Operators[k].Translation);
  }
  w.Anticentring_Count = static_cast<int>(w.Anticentring_Vectors.size());

  // Centrosymmetry, over the base operators.
  w.Centre_Code = 0;
  int last_inversion = -1;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Only an inversion without time reversal makes the group centrosymmetric here.
    if (!(w.Operators[k].Rotation == detail::minus_identity()) || !(w.Magnetic_Operators[k].Phase > 0.0f)) continue;
    if (w.Centre_Code < 2) w.Centre_Code = 1;
    last_inversion = i;
    const V3& t = w.Operators[k].Translation;
    // An inversion at the origin settles the matter and ends the search; otherwise the last one
    // found supplies the centre.
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 0.001f) {
      w.Centre_Code = 2;
      break;
    }
  }
  w.Reduced_Count = n;
  w.Centre_Text = "Non-Centrosymmetric";
  if (w.Centre_Code == 1) {
    w.Centre_Text = "Centrosymmetric, -1 not @the origin ";
    const V3& t = w.Operators[static_cast<std::size_t>(last_inversion)].Translation;
    // The inversion x -> t - x leaves t/2 fixed: a translation of (0.5, 0.5, 0) puts the centre at
    // (0.25, 0.25, 0).
    w.Centre_Point = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
  } else if (w.Centre_Code == 2) {
    w.Centre_Text = "Centrosymmetric, -1@the origin ";
    // With the inversion at the origin, half of the base operators suffice, the rest being their
    // products with it: 8 give 4.
    w.Reduced_Count = n / 2;
  }

  if (change)
    Set_Magnetic_Space_Group(setting, w, group);
  else
    group = std::move(w);
}

// Loads the text database, builds the group from it and by default-free choice of keep_database
// either frees or retains it; the load runs on each call, even when a database is already held.
void Set_Magnetic_Group_From_Database(std::string_view symbol, std::string_view setting,
                                      Magnetic_Space_Group_Type& group, std::optional<std::string_view> parent,
                                      std::optional<bool> mxmymz, bool keep_database) {
  group = Magnetic_Space_Group_Type{};
  Reset_Magnetic_Error();
  Allocate_Magnetic_Database();
  Load_Magnetic_Database_Text();
  if (Magnetic_Database_Error_State.flag) {
    // The database error is copied into the magnetic error state, the one that callers of the
    // group builder check, before the database can be freed.
    lib::Set_Error(Magnetic_Error_State, Magnetic_Database_Error_State.message.trimmed());
  } else {
    Set_Magnetic_Group_From_Loaded_Database(symbol, setting, group, parent, mxmymz);
  }
  if (!keep_database) Free_Magnetic_Database();
}

}  // namespace qv::magnetic
